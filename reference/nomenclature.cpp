#include "reference/nomenclature.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/EditLayout.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "reference/items.h"

namespace {

Dataset& kinds() { return DataModule6->nomenclature; }

}  // namespace

TForm28::TForm28(QWidget* parent) : ListForm(parent) {
    setWindowTitle(QStringLiteral("Номенклатура"));
    DBGridEh1 = DBGrid1;
    Button5 = Button1;
    Button4 = ButtonExit;
    // The third column holds no data, only the button that lists the kind's items.
    GridColumn items{QString(), QString(), 40};
    items.cellButton = true;
    DBGridEh1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Наименование"), 240},
                           {QStringLiteral("s_department"), QStringLiteral("Подразделение"), 220},
                           items});
    DBGridEh1->setMinimumSize(540, 360);
    buildLayout();
    Button5->setDefault(true);
    installSearch([](const QString& t) { return QStringLiteral("s_caption like '") + t + QStringLiteral("%'"); },
                  behaviours::SearchKeys::ConsumeAll);
    onClicked(Button5, this, [this] { Button5Click(); });
    onClicked(Button2, this, [this] { Button2Click(); });
    onClicked(Button3, this, [this] { Button3Click(); });
    connect(DBGridEh1, &DbGrid::rowDoubleClicked, this, guard([this] { Button2Click(); }));
    connect(DBGridEh1, &DbGrid::cellButtonClicked, this, guard([this](const QString&) { ItemsClick(); }));
    setupWindow();
    setListDataset(&DataModule6->nomenclature);
}

void TForm28::showEvent(QShowEvent* e) {
    ListForm::showEvent(e);
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm28::Button5Click() {
    Form29->Tag = 1;
    Form29->Edit1->clear();
    // The departments are offered on adding too, with none chosen.
    Form29->cb_department.open();
    Form29->p_department->setKeyValue(QVariant());
    Form29->showModal();
}

void TForm28::Button2Click() {
    Dataset& list = kinds();
    if (!list.isOpen() || list.isEmpty()) return;
    const int recNo = list.recNo();
    Form29->Tag = 0;
    Form29->Edit1->setText(list.field(QStringLiteral("s_caption")).asString().trimmed());
    Form29->cb_department.open();
    Form29->p_department->setKeyValue(list.field(QStringLiteral("id_department")).asInteger());
    Form29->showModal();
    if (list.isOpen() && list.recordCount() > 0) list.setRecNo(recNo);
}

void TForm28::Button3Click() {
    behaviours::deleteCurrent(kinds(), QStringLiteral("cmn_inventory_items.nomenclature"));
}

void TForm28::ItemsClick() {
    Dataset& list = kinds();
    if (!list.isOpen() || list.isEmpty()) return;
    Form3->showKind(list.field(QStringLiteral("id")).asInteger());
}

// ---------------------------------------------------------------------------------------------

TForm29::TForm29(QWidget* parent) : FormBase(parent), cb_department(&DataModule6->ADO_DB) {
    setWindowTitle(QStringLiteral("Номенклатура"));
    cb_department.setSql(QStringLiteral("select * from cmn_department.department order by s_caption"));
    GroupBox1 = new QGroupBox(QStringLiteral("Данные о позиции"), this);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setMinimumWidth(300);
    p_department = new DbLookupCombo(GroupBox1);
    p_department->setListSource(&cb_department, QStringLiteral("id"), QStringLiteral("s_caption"));
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("Наименование"), Edit1);
    form->addRow(QStringLiteral("Склад"), p_department);
    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    layoutEditWindow(this, GroupBox1, {Button1, Button2});
    onClicked(Button1, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    behaviours::installWheelStepping(this, {p_department});
    setupWindow();
}

void TForm29::showEvent(QShowEvent* e) {
    FormBase::showEvent(e);
    Edit1->setFocus();
}

void TForm29::done(int result) {
    // The list opens the departments each time it shows the editor.
    cb_department.close();
    FormBase::done(result);
}

void TForm29::Button1Click() {
    if (!behaviours::allFilled({Edit1->text()})) return;
    // No department chosen is department 0, the "none" row, so the kind stays listed.
    const QVariant key = p_department->keyValue();
    bool ok = false;
    const qint64 dep = key.isValid() ? key.toLongLong(&ok) : 0;
    const QString department = sql::key(ok && dep > 0 ? dep : 0);
    const QString caption = sql::text(Edit1->text().trimmed());
    Dataset& list = kinds();
    if (Tag == 1)
        behaviours::execute(QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, id_department)VALUES(") +
                            caption + QStringLiteral(" ,") + department + QLatin1Char(')'));
    else
        behaviours::execute(QStringLiteral("UPDATE cmn_inventory_items.nomenclature SET s_caption=") + caption +
                            QStringLiteral(", id_department=") + department + QStringLiteral(" where id=") +
                            sql::key(list.field(QStringLiteral("id")).asInteger()));
    list.close();
    list.open();
    accept();
}

void TForm28::showFromMenu() {
    DataModule6->nomenclature.open();
    showModal();
    DataModule6->nomenclature.close();
}
