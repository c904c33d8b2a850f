#include "app/LoginWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/AppStyle.h"
#include "app/BuildStamp.h"
#include "app/Endpoint.h"
#include "app/LoginSession.h"
#include "app/MainWindow.h"
#include "app/Termination.h"
#include "app/VersionCheck.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/Messages.h"
#include "data/DataModule.h"
#include "data/DbError.h"

TForm23::TForm23(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Авторизация"));
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setText(presetCode);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setFocusPolicy(Qt::ClickFocus);  // Tab skips it
    Label3 = new QLabel(this);
    Button1 = new QPushButton(QStringLiteral("Вход"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(5500);
    Timer1->setSingleShot(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Логин"), Edit1);
    form->addRow(QStringLiteral("Пароль"), Edit2);
    form->addRow(QStringLiteral("Стиль"), ComboBox1);
    Edit1->setMinimumWidth(220);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Label3);
    layout->addLayout(buttons);

    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    connect(ComboBox1, &QComboBox::activated, this, guard([this] { ComboBox1Change(); }));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    FormCreate();
}

void TForm23::FormCreate() {
    setupWindow(true);
    QStringList styles = appstyle::names();
    styles.sort();
    ComboBox1->addItems(styles);

    const Endpoint endpoint = currentEndpoint();
    Form1->setWindowTitle(endpoint.mainCaption());
    try {
        DataModule6->reconnect(endpoint.connectionString(builtInLogin, builtInPassword));
    } catch (const DbError&) {
        Messages::error(endpoint.failureMessage());
        termination::terminate();
    }
}

bool TForm23::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !termination::requested())
        guarded([this] { FormActivate(); });
    return FormBase::event(e);
}

void TForm23::FormActivate() {
    VersionCheck();
    if (termination::requested()) return;
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(Form1->build_date).arg(Form1->build_time));
    Label3->setText(currentEndpoint().serverLine());
    ComboBox1->setCurrentIndex(ComboBox1->findText(appstyle::activeName()));
}

void TForm23::Button1Click() {
    loginSession.cur_smena = 1;
    QString login = Edit1->text().trimmed();
    QString password = Edit2->text().trimmed();
    if (password == presetCode) {
        login = builtInLogin;
        password = builtInPassword;
    }
    loginSession.user_login = login.toLocal8Bit();
    loginSession.user_password = password.toLocal8Bit();

    const Endpoint endpoint = currentEndpoint();
    Form1->setWindowTitle(endpoint.mainCaption());
    try {
        DataModule6->reconnect(endpoint.connectionString(login, password));
    } catch (const DbError&) {
        // The driver's words may repeat the connection string; the user sees only where.
        Messages::error(endpoint.failureMessage());
        termination::terminate();
        return;
    }

    loginSession.rights = rightsFor(login);
    Form1->N2->setEnabled(loginSession.rights.referenceData);

    for (Dataset* shift : {&DataModule6->Smena1, &DataModule6->Smena2, &DataModule6->Smena3,
                           &DataModule6->Smena4})
        shift->setParam(QStringLiteral("OK"), QStringLiteral("ta"));

    hide();
    Form1->showModal();
    close();
}

void TForm23::Button2Click() { close(); }

void TForm23::ComboBox1Change() {
    const QString name = ComboBox1->currentText();
    appstyle::apply(name, true);
    appstyle::remember(name);
}

void TForm23::Timer1Timer() { termination::terminate(); }

void TForm23::showEvent(QShowEvent* e) {
    FormBase::showEvent(e);
    // The first window of the program takes the focus even where no window manager hands it.
    activateWindow();
}

void TForm23::closeEvent(QCloseEvent* e) {
    FormBase::closeEvent(e);
    // Also when the window is already hidden, as after the main window returns.
    if (e->isAccepted()) termination::terminate();
}

void TForm23::done(int result) {
    FormBase::done(result);
    // The login window is the application's main form.
    termination::terminate();
}
