#include "app/LoginWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "app/AppStyle.h"
#include "app/BuildStamp.h"
#include "app/Endpoint.h"
#include "app/LoginSession.h"
#include "app/MainWindow.h"
#include "app/Termination.h"
#include "app/VersionCheck.h"
#include "app/forms.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "reference/items.h"
#include "shopfloor/journal.h"
#include "ui/FirstPaint.h"
#include "ui/Guard.h"
#include "ui/Messages.h"

TForm23::TForm23(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Авторизация"));
    m_loginEdit = new QLineEdit(this);
    m_loginEdit->setObjectName(QStringLiteral("Edit1"));
    m_loginEdit->setMinimumWidth(220);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("Edit2"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setText(presetCode);
    m_styleBox = new QComboBox(this);
    m_styleBox->setObjectName(QStringLiteral("ComboBox1"));
    m_styleBox->setFocusPolicy(Qt::ClickFocus);  // Tab skips it
    m_serverLabel = new QLabel(this);
    m_serverLabel->setObjectName(QStringLiteral("Label3"));
    m_logInButton = new QPushButton(QStringLiteral("Вход"), this);
    m_logInButton->setObjectName(QStringLiteral("Button1"));
    m_logInButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setObjectName(QStringLiteral("Button2"));
    m_endTimer = new QTimer(this);
    m_endTimer->setObjectName(QStringLiteral("Timer1"));
    m_endTimer->setInterval(5500);
    m_endTimer->setSingleShot(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Логин"), m_loginEdit);
    form->addRow(QStringLiteral("Пароль"), m_passwordEdit);
    form->addRow(QStringLiteral("Стиль"), m_styleBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_logInButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_serverLabel);
    layout->addLayout(buttons);

    onClicked(m_logInButton, this, [this] { logIn(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_styleBox, &QComboBox::activated, this, guard([this] { applyStyle(); }));
    connect(m_endTimer, &QTimer::timeout, this, [] { termination::terminate(); });

    setupWindow(true);
    QStringList styles = appstyle::names();
    styles.sort();
    m_styleBox->addItems(styles);
    connectBuiltInAccount();
    // Activation can come before the first paint; what it does waits for the server, so then
    // it runs once the window is on screen.
    afterFirstPaint(this, [this] {
        m_painted = true;
        if (std::exchange(m_activatedUnpainted, false) && !termination::requested())
            guarded([this] { showBuildAndServer(); });
    });
}

// Before anyone logs in, the client works with the built-in account: the version check of
// the first activation needs the database.
void TForm23::connectBuiltInAccount() {
    const Endpoint endpoint = currentEndpoint();
    Form1->setServerCaption(endpoint.mainCaption());
    const QString builtIn = endpoint.connectionString(builtInLogin, builtInPassword);
    if (DataModule6->connectionString() == builtIn) {
        // On the default data source the data module is opening this very connection on a
        // worker thread: opening it a second time would double the wait, and waiting for it
        // here would keep this window off the screen. The first activation makes sure of it.
        m_unconfirmedBuiltIn = builtIn;
        return;
    }
    openBuiltInAccount(builtIn);
}

void TForm23::confirmBuiltInAccount() {
    const QString builtIn = std::exchange(m_unconfirmedBuiltIn, QString());
    if (builtIn.isEmpty()) return;
    const odbc::Connection& db = DataModule6->ADO_DB;
    if (!db.isOpen() || db.isDead()) openBuiltInAccount(builtIn);
}

void TForm23::openBuiltInAccount(const QString& connectionString) {
    try {
        DataModule6->reconnect(connectionString);
    } catch (const DbError&) {
        // The driver's words may repeat the connection string; the user sees only where.
        Messages::error(currentEndpoint().failureMessage());
        termination::terminate();
    }
}

bool TForm23::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !termination::requested()) {
        if (isVisible() && !m_painted)
            m_activatedUnpainted = true;  // see the constructor
        else
            guarded([this] { showBuildAndServer(); });
    }
    return FormBase::event(e);
}

void TForm23::showBuildAndServer() {
    confirmBuiltInAccount();
    if (termination::requested()) return;
    VersionCheck();
    if (termination::requested()) return;
    const BuildStamp stamp = buildStamp();
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)")
                       .arg(buildDateOf(stamp.date))
                       .arg(buildTimeOf(stamp.time)));
    m_serverLabel->setText(currentEndpoint().serverLine());
    m_styleBox->setCurrentIndex(m_styleBox->findText(appstyle::activeName()));
}

void TForm23::logIn() {
    // A click that came before start-up created the other windows.
    createRemainingForms();
    loginSession.cur_smena = 1;
    QString login = m_loginEdit->text().trimmed();
    QString password = m_passwordEdit->text().trimmed();
    if (password == presetCode) {
        login = builtInLogin;
        password = builtInPassword;
    }
    loginSession.user_login = login.toLocal8Bit();
    loginSession.user_password = password.toLocal8Bit();

    const Endpoint endpoint = currentEndpoint();
    Form1->setServerCaption(endpoint.mainCaption());
    try {
        DataModule6->reconnect(endpoint.connectionString(login, password));
    } catch (const DbError&) {
        // The driver reports a refused password and a server out of reach alike (08001, the
        // server's own SQLSTATE is not passed on): the built-in account, which opened at
        // start-up, tells them apart. Where it opens again the server refused this login; the
        // window keeps working on that link and the user types again.
        openBuiltInAccount(endpoint.connectionString(builtInLogin, builtInPassword));
        if (termination::requested()) return;
        Messages::error(wrongLoginText);
        m_passwordEdit->setFocus();
        m_passwordEdit->selectAll();
        return;
    }

    loginSession.rights = rightsFor(login);
    Form1->allowReferenceData(loginSession.rights.referenceData);
    // The item picker of request, receipt and purchase lines leads into the processes too.
    Form3->allowReferenceEditing(loginSession.rights.referenceData);
    Form45->applyLogin(loginSession.user_login, loginSession.user_password, loginSession.rights);

    for (Dataset* shift :
         {&DataModule6->Smena1, &DataModule6->Smena2, &DataModule6->Smena3, &DataModule6->Smena4})
        shift->setParam(QStringLiteral("OK"), QStringLiteral("ta"));

    hide();
    Form1->showModal();
    close();
}

void TForm23::applyStyle() {
    const QString name = m_styleBox->currentText();
    appstyle::apply(name, true);
    appstyle::remember(name);
}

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

void TForm23::endProgramSoon() { m_endTimer->start(); }
