#include "reference/operation_editor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/ListBehaviours.h"
#include "app/forms.h"
#include "app/ui/Guard.h"
#include "app/ui/KeyFilters.h"
#include "app/ui/EditLayout.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/SqlText.h"
#include "reference/operations.h"
#include "reference/processes.h"

TForm10::TForm10(QWidget* parent) : FormBase(parent) {
    setWindowTitle(QStringLiteral("Операция (10)"));

    operation_state.setConnection(&DataModule6->ADO_DB);
    operation_state.setSql(QStringLiteral("select * from mnf_operation.operation_state"));
    operation_state.setFilter(QStringLiteral("id<2"));
    operation_state.setFiltered(true);
    max_num.setConnection(&DataModule6->ADO_DB);
    max_num.setSql(QStringLiteral(
        "select (case when max(o.orderby) is null then 0 else max(o.orderby) end) +1 as orderby "
        "from mnf_operation.operation o where o.id_proc_tech=:id_pt"));

    GroupBox1 = new QGroupBox(QStringLiteral("Цена операции"), this);
    Edit1 = new QLineEdit(GroupBox1);
    installDigitFilter(Edit1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setReadOnly(true);
    Edit2->setEnabled(false);
    Button4 = new QPushButton(QStringLiteral("..."), GroupBox1);
    Button4->setAutoDefault(false);
    Button4->setFixedWidth(30);
    Edit3 = new QLineEdit(GroupBox1);
    installDecimalFilter(Edit3);
    cb_operation_state = new DbLookupCombo(GroupBox1);
    cb_operation_state->setListSource(&operation_state, QStringLiteral("id"),
                                      QStringLiteral("s_caption"));

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(Edit2);
    typeRow->addWidget(Button4);
    auto* form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("№ по порядку"), Edit1);
    form->addRow(QStringLiteral("Операция"), typeRow);
    form->addRow(QStringLiteral("Цена"), Edit3);
    form->addRow(QStringLiteral("Вид"), cb_operation_state);

    Button3 = new QPushButton(QStringLiteral("Записать"), this);
    Button3->setDefault(true);
    Button5 = new QPushButton(QStringLiteral("Отмена"), this);
    Button5->setAutoDefault(false);
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    layoutEditWindow(this, GroupBox1, {Button3, Button5});

    onClicked(Button3, this, [this] { Button1Click(); });
    onClicked(Button4, this, [this] { Button4Click(); });
    setupWindow(false);
}

void TForm10::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    Button3->setFocus();
}

void TForm10::Button4Click() {
    Dataset& types = DataModule6->operation_type;
    Form8->Tag = 1;
    types.open();
    Form8->enterPickMode(1);
    Form8->showModal();
    Form8->Button2->setDefault(false);
    Form8->Edit1->hide();
    types.close();
}

void TForm10::Button1Click() {
    if (!behaviours::allFilled({Edit1->text(), Edit2->text()})) return;

    // Everything typed is checked before anything is sent.
    const QString orderby = sql::integer(Edit1->text().trimmed(), QStringLiteral("№ по порядку"));
    const QString price = sql::number(Edit3->text(), QStringLiteral("Цена"));
    bool ok = false;
    const int state = cb_operation_state->keyValue().toInt(&ok);
    if (!ok) throw InputError(QStringLiteral("Не выбран вид операции."));

    Dataset& operations = DataModule6->operation;
    QString statement;
    if (Tag == 1) {
        statement = QStringLiteral("INSERT INTO mnf_operation.operation(id_type, id_state, price, "
                                   "id_inventory_items, id_proc_tech, orderby)VALUES(") +
                    sql::key(id_type) + QStringLiteral(",") + sql::key(state) + QStringLiteral(" ,") +
                    price + QStringLiteral(", ") + sql::key(Form33->id_ii) + QStringLiteral(", ") +
                    sql::key(Form33->id_proc_tech) + QStringLiteral(", ") + orderby +
                    QStringLiteral(")");
    } else {
        if (operations.isEmpty()) return;
        statement = QStringLiteral("UPDATE mnf_operation.operation SET id_type=") + sql::key(id_type) +
                    QStringLiteral(", id_state=") + sql::key(state) + QStringLiteral(", price=") +
                    price + QStringLiteral(", id_inventory_items=") + sql::key(Form33->id_ii) +
                    QStringLiteral(", orderby=") + orderby + QStringLiteral(" WHERE id=") +
                    sql::key(operations.field(QStringLiteral("id")).asInteger());
    }
    behaviours::execute(statement);
    operations.close();
    operations.open();
    accept();
}
