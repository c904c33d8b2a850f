#include "reference/roles.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/EditLayout.h"
#include "data/DataModule.h"
#include "data/SqlText.h"

TForm32::TForm32(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Роли"));
    Button5 = Button1;
    Button4 = ButtonExit;
    DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 240},
                         {QStringLiteral("s_name"), QStringLiteral("Системное имя"), 180}});
    DBGrid1->setMinimumSize(460, 340);
    buildLayout();
    // Roles are changed only from the administration list; here the buttons stay without action.
    installSearch([](const QString& t) { return QStringLiteral("s_caption like '") + t + QStringLiteral("%'"); },
                  behaviours::SearchKeys::ConsumeAll);
    setupWindow();
    setListDataset(&DataModule6->role);
}

void TForm32::showEvent(QShowEvent* e) {
    ListForm::showEvent(e);
    Edit1->setFocus();
}

// ---------------------------------------------------------------------------------------------

TForm35::TForm35(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Роли"));
    DBGridEh1 = DBGrid1;
    Button4 = ButtonExit;
    DBGridEh1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 220},
                           {QStringLiteral("s_name"), QStringLiteral("Системное имя"), 150},
                           {QStringLiteral("d_begin"), QStringLiteral("Дата начала"), 90},
                           {QStringLiteral("d_end"), QStringLiteral("Дата оконч."), 90},
                           {QStringLiteral("yesno"), QStringLiteral("Активна"), 70, false, Qt::AlignCenter}});
    DBGridEh1->setMinimumSize(660, 340);
    buildLayout();
    Button1->setDefault(true);
    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    connect(DBGridEh1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    setupWindow(true);
    setListDataset(&DataModule6->role);
}

void TForm35::FormActivate() {
    DataModule6->role.open();
}

void TForm35::showEvent(QShowEvent* e) {
    ListForm::showEvent(e);
    guarded([this] { FormActivate(); });
}

void TForm35::done(int result) {
    DataModule6->role.close();
    ListForm::done(result);
}

void TForm35::Button1Click() {
    Form58->Edit1->clear();
    Form58->Edit2->clear();
    Form58->CheckBox1->setChecked(true);
    Form58->Tag = 0;
    Form58->showModal();
    DataModule6->role.close();
    DataModule6->role.open();
}

void TForm35::Button2Click() {
    Dataset& list = DataModule6->role;
    if (list.isEmpty()) return;
    const int recNo = list.recNo();
    Form58->Tag = 1;
    Form58->Edit2->setText(list.field(QStringLiteral("s_caption")).asString().trimmed());
    Form58->Edit1->setText(list.field(QStringLiteral("s_name")).asString().trimmed());
    Form58->CheckBox1->setChecked(list.field(QStringLiteral("b_active")).asInteger() != 0);
    Form58->showModal();
    behaviours::reopenAt(list, recNo);
}

// ---------------------------------------------------------------------------------------------

TForm58::TForm58(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Ведение ролей (58)"));
    Edit2 = new QLineEdit(this);
    Edit2->setMaxLength(254);
    Edit2->setMinimumWidth(280);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(30);  // the column's width
    CheckBox1 = new QCheckBox(QStringLiteral("Активна"), this);
    Button5 = new QPushButton(QStringLiteral("Записать"), this);
    Button5->setDefault(true);
    Button4 = new QPushButton(QStringLiteral("Выход"), this);

    auto* group = new QGroupBox(QStringLiteral("Данные о роли"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Наименование"), Edit2);
    form->addRow(QStringLiteral("Ситемное имя"), Edit1);
    form->addRow(QString(), CheckBox1);
    layoutEditWindow(this, group, {Button5, Button4});
    onClicked(Button5, this, [this] { Button5Click(); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm58::showEvent(QShowEvent* e) {
    FormBase::showEvent(e);
    Edit2->setFocus();
}

void TForm58::Button5Click() {
    if (!behaviours::allFilled({Edit1->text(), Edit2->text()})) return;
    const QString active = CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString name = sql::text(Edit1->text().trimmed());
    const QString caption = sql::text(Edit2->text().trimmed());
    if (Tag == 0) {
        behaviours::execute(QStringLiteral("INSERT INTO adm_role.roles(s_name, s_caption, d_begin, b_active)VALUES(") +
                            name + QStringLiteral(", ") + caption + QStringLiteral(", now()::t_date, ") + active +
                            QStringLiteral("::t_boolean)"));
    } else {
        const QString id = sql::key(DataModule6->role.field(QStringLiteral("id")).asInteger());
        const QString head = QStringLiteral("UPDATE adm_role.roles SET s_caption=") + caption +
                             QStringLiteral(", s_name= ") + name + QStringLiteral(", b_active= ") + active +
                             QStringLiteral("::t_boolean, ");
        // An active role starts its activity again today; switching off stamps the end date.
        if (CheckBox1->isChecked())
            behaviours::execute(head + QStringLiteral("d_begin=now()::t_date, d_end=NULL where id=") + id);
        else
            behaviours::execute(head + QStringLiteral("d_end=now()::t_date where id=") + id);
    }
    accept();
}

void TForm32::showFromMenu() {
    DataModule6->role.open();
    showModal();
    DataModule6->role.close();
}

void TForm35::showFromMenu() {
    openForWork();
    DataModule6->role.open();
    showModal();
    DataModule6->role.close();
}
