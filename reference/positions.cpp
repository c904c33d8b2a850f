#include "reference/positions.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/EditLayout.h"
#include "data/DataModule.h"
#include "data/SqlText.h"

TForm26::TForm26(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Должности"));
    Button4 = ButtonExit;
    DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 220},
                         {QStringLiteral("s_description"), QStringLiteral("Описание"), 260},
                         {QStringLiteral("s_dep"), QStringLiteral("Подразделение"), 180}});
    DBGrid1->setMinimumSize(680, 380);
    Button1->setDefault(true);
    buildLayout();
    installSearch([](const QString& t) { return QStringLiteral("s_caption like '") + t + QStringLiteral("%'"); },
                  behaviours::SearchKeys::ConsumeAll);
    onClicked(Button1, this, [this] { Button1Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(DBGrid1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    setupWindow(false);
    setListDataset(&DataModule6->staffpos);
}

void TForm26::showEvent(QShowEvent* event) {
    ListForm::showEvent(event);
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm26::Button1Click() {
    Form27->Tag = 1;
    Form27->cb_department.open();
    Form27->Edit1->clear();
    Form27->Edit2->clear();
    // The department box keeps its last key: positions are usually entered department by
    // department.
    Form27->cb_department.first();
    Form27->showModal();
}

void TForm26::Button2Click() {
    Dataset& list = DataModule6->staffpos;
    if (list.isEmpty()) return;
    const int recNo = list.recNo();
    Form27->Tag = 0;
    Form27->Edit1->setText(list.field(QStringLiteral("s_caption")).asString().trimmed());
    Form27->Edit2->setText(list.field(QStringLiteral("s_description")).asString().trimmed());
    Form27->cb_department.open();
    Form27->p_department->setKeyValue(list.field(QStringLiteral("id_department")).asInteger());
    Form27->showModal();
    if (list.isOpen() && list.recordCount() > 0) list.setRecNo(recNo);
    Form27->cb_department.close();
}

void TForm26::Button3Click() {
    behaviours::deleteCurrent(DataModule6->staffpos, QStringLiteral("hrms_staffpos.staffpos"));
}

TForm27::TForm27(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Ведение должностей"));
    cb_department.setConnection(&DataModule6->ADO_DB);
    cb_department.setSql(QStringLiteral("select * from cmn_department.department order by s_caption"));

    GroupBox1 = new QGroupBox(QStringLiteral("Данные о позиции"), this);
    Edit1 = new QLineEdit(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit1->setMinimumWidth(320);
    p_department = new DbLookupCombo(GroupBox1);
    p_department->setListSource(&cb_department, QStringLiteral("id"), QStringLiteral("s_caption"));
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("Наименование"), Edit1);
    form->addRow(QStringLiteral("Описание"), Edit2);
    form->addRow(QStringLiteral("Подразделение"), p_department);

    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    layoutEditWindow(this, GroupBox1, {Button1, Button2});

    onClicked(Button1, this, [this] { Button1Click(); });
    behaviours::installWheelStepping(this, {p_department});
    setupWindow(false);
}

void TForm27::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    Edit1->setFocus();
}

void TForm27::Button1Click() {
    if (!behaviours::allFilled({Edit1->text()})) return;
    Dataset& list = DataModule6->staffpos;
    const QString caption = sql::text(Edit1->text().trimmed());
    const QString description = sql::text(Edit2->text().trimmed());
    const QVariant key = p_department->keyValue();
    const QString dep = sql::key(key.isValid() ? key.toLongLong() : 0);
    if (Tag == 1) {
        behaviours::execute(QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, s_description, "
                                           "id_department)VALUES(") +
                            caption + QStringLiteral(" ,") + description + QStringLiteral(", ") + dep +
                            QLatin1Char(')'));
    } else {
        if (list.isEmpty()) return;
        behaviours::execute(QStringLiteral("UPDATE hrms_staffpos.staffpos SET s_caption=") + caption +
                            QStringLiteral(", s_description=") + description + QStringLiteral(", id_department=") +
                            dep + QStringLiteral(" where id=") +
                            sql::key(list.field(QStringLiteral("id")).asInteger()));
    }
    list.close();
    list.open();
    accept();
}
