#include "reference/departments.h"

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

TForm30::TForm30(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Подразделения (30)"));
    Button5 = Button1;
    Button4 = ButtonExit;
    DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 200},
                         {QStringLiteral("s_description"), QStringLiteral("Примечание"), 220},
                         {QStringLiteral("s_parent"), QStringLiteral("Род.  подразделение"), 180},
                         {QStringLiteral("s_type"), QStringLiteral("Тип склада"), 130}});
    DBGrid1->setMinimumSize(760, 380);
    buildLayout();
    Button5->setDefault(true);
    installSearch([](const QString& t) { return QStringLiteral("s_caption like '") + t + QStringLiteral("%'"); },
                  behaviours::SearchKeys::ConsumeAll);
    onClicked(Button5, this, [this] { Button5Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(DBGrid1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    setupWindow();
    setListDataset(&DataModule6->department);
}

void TForm30::showEvent(QShowEvent* e) {
    ListForm::showEvent(e);
    Edit1->setFocus();
}

void TForm30::Button5Click() {
    Form31->Tag = 1;
    // Reopened so that departments added since the last time are offered as parents.
    Form31->cb_department.close();
    Form31->cb_department.open();
    Form31->cb_department.first();
    Form31->Edit1->clear();
    Form31->Edit2->clear();
    Form31->showKind(-1);
    Form31->p_department->setKeyValue(QVariant());
    Form31->showModal();
    DataModule6->department.close();
    DataModule6->department.open();
}

void TForm30::Button2Click() {
    Dataset& list = DataModule6->department;
    if (list.isEmpty()) return;
    const int recNo = list.recNo();
    Form31->Tag = 0;
    Form31->Edit1->setText(list.field(QStringLiteral("s_caption")).asString().trimmed());
    Form31->Edit2->setText(list.field(QStringLiteral("s_description")).asString().trimmed());
    Form31->cb_department.close();
    Form31->cb_department.open();
    const Field type = list.field(QStringLiteral("type"));
    // A missing kind is read as "not a warehouse", not as kind 0.
    Form31->showKind(type.isNull() ? -1 : int(type.asInteger()));
    Form31->p_department->setKeyValue(list.field(QStringLiteral("id_parent")).asInteger());
    Form31->showModal();
    behaviours::reopenAt(list, recNo);
}

void TForm30::Button3Click() {
    behaviours::deleteCurrent(DataModule6->department, QStringLiteral("cmn_department.department"));
}

// ---------------------------------------------------------------------------------------------

TForm31::TForm31(QWidget* parent) : FormBase(parent), cb_department(&DataModule6->ADO_DB) {
    setWindowTitle(QStringLiteral("Ведение подразделений (31)"));
    cb_department.setSql(QStringLiteral("select * from cmn_department.department order by s_caption"));

    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(254);
    Edit1->setMinimumWidth(320);
    Edit2 = new QLineEdit(this);
    Edit2->setMaxLength(4000);
    CheckBox1 = new QCheckBox(QStringLiteral("Склад"), this);
    LabelType = new QLabel(QStringLiteral("Тип склада"), this);
    type_combo = new QComboBox(this);
    type_combo->addItems({QStringLiteral("Склад ГП"), QStringLiteral("Склад заготовок"), QStringLiteral("Склад сырья")});
    p_department = new DbLookupCombo(this);
    p_department->setListSource(&cb_department, QStringLiteral("id"), QStringLiteral("s_caption"));
    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);

    auto* group = new QGroupBox(QStringLiteral("Данные о позиции"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Наименование"), Edit1);
    form->addRow(QStringLiteral("Описание"), Edit2);
    form->addRow(QString(), CheckBox1);
    form->addRow(LabelType, type_combo);
    form->addRow(QStringLiteral("Род. подразделение"), p_department);
    layoutEditWindow(this, group, {Button1, Button2});

    // clicked, not toggled: only the user's click picks the first kind; showKind sets the box
    // without that.
    connect(CheckBox1, &QCheckBox::clicked, this, guard([this] { CheckBox1Click(); }));
    onClicked(Button1, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    behaviours::installWheelStepping(this, {p_department});
    setupWindow();
    showKind(-1);
}

void TForm31::showEvent(QShowEvent* e) {
    FormBase::showEvent(e);
    Edit1->setFocus();
}

void TForm31::done(int result) {
    cb_department.close();
    FormBase::done(result);
}

void TForm31::showKind(int type) {
    const bool warehouse = type >= 0 && type < type_combo->count();
    CheckBox1->setChecked(warehouse);
    type_combo->setEnabled(warehouse);
    LabelType->setEnabled(warehouse);
    type_combo->setCurrentIndex(warehouse ? type : -1);
}

void TForm31::CheckBox1Click() {
    showKind(CheckBox1->isChecked() ? 0 : -1);
}

void TForm31::Button1Click() {
    if (!behaviours::allFilled({Edit1->text()})) return;
    const QVariant parentKey = p_department->keyValue();
    const QString parent = sql::key(parentKey.isValid() && !parentKey.isNull() ? parentKey.toLongLong() : 0);
    const int kind = type_combo->currentIndex();  // -1 when none is selected
    const QString kindText = sql::text(kind < 0 ? QString() : type_combo->currentText());
    const QString caption = sql::text(Edit1->text().trimmed());
    const QString description = sql::text(Edit2->text().trimmed());
    Dataset& list = DataModule6->department;
    if (Tag == 1)
        behaviours::execute(
            QStringLiteral("insert into cmn_department.department(s_caption, s_description, id_parent, type, s_type)VALUES(") +
            caption + QStringLiteral(" ,") + description + QStringLiteral(", ") + parent + QStringLiteral(", ") +
            QString::number(kind) + QLatin1Char(',') + kindText + QLatin1Char(')'));
    else
        behaviours::execute(QStringLiteral("UPDATE cmn_department.department SET s_caption=") + caption +
                            QStringLiteral(", s_description=") + description + QStringLiteral(", id_parent=") + parent +
                            QStringLiteral(", type='") + QString::number(kind) + QStringLiteral("', s_type=") +
                            kindText + QStringLiteral(" where id=") +
                            sql::key(list.field(QStringLiteral("id")).asInteger()));
    list.close();
    list.open();
    accept();
}

void TForm30::showFromMenu() {
    DataModule6->department.open();
    showModal();
    DataModule6->department.close();
}
