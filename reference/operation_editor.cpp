/*
 * Edits one operation of a production process. The process editor calls openForAdding or
 * openForEditing and then shows the window. save checks the typed fields, builds a
 * reference::Operation, adds it or changes it, and then reloads the shared operations list. The
 * type can only be set through the operation-type list opened in pick mode, which fills the greyed
 * box and m_typeId. The two private datasets are opened by the opening calls and closed again by
 * closed().
 */
#include "reference/operation_editor.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "reference/lookups.h"
#include "reference/operations.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/PickerRow.h"

TForm10::TForm10(QWidget* parent)
    : EditForm(parent),
      m_states(&DataModule6->ADO_DB, this),
      m_nextPosition(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Операция (10)"));

    m_states.setObjectName(QStringLiteral("operation_state"));
    m_states.setSql(QStringLiteral("select * from mnf_operation.operation_state"));
    // With filtering switched on, the "Вид" box offers only the states whose id is below 2.
    m_states.setFilter(QStringLiteral("id<2"));
    m_states.setFiltered(true);
    m_nextPosition.setObjectName(QStringLiteral("max_num"));
    // Gives one row: the highest orderby of the process plus one, or 1 when the process has no
    // operations yet, because a null max becomes 0. Example: positions 1, 2 and 5 give 6.
    m_nextPosition.setSql(QStringLiteral(
        "select (case when max(o.orderby) is null then 0 else max(o.orderby) end) +1 as orderby "
        "from mnf_operation.operation o where o.id_proc_tech=:id_pt"));

    auto* group = new QGroupBox(QStringLiteral("Цена операции"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_positionEdit = new QLineEdit(group);
    m_positionEdit->setObjectName(QStringLiteral("Edit1"));
    installDigitFilter(m_positionEdit);
    m_typeRow = new PickerRow(QStringLiteral("Edit2"), QStringLiteral("Button4"), group);
    // The type is shown greyed, as always; only "..." changes it.
    m_typeRow->edit()->setEnabled(false);
    m_priceEdit = new QLineEdit(group);
    m_priceEdit->setObjectName(QStringLiteral("Edit3"));
    installDecimalFilter(m_priceEdit);
    m_stateBox = new DbLookupCombo(group);
    m_stateBox->setObjectName(QStringLiteral("cb_operation_state"));
    m_stateBox->setListSource(&m_states, QStringLiteral("id"), QStringLiteral("s_caption"));

    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("№ по порядку"), m_positionEdit);
    form->addRow(QStringLiteral("Операция"), m_typeRow);
    form->addRow(QStringLiteral("Цена"), m_priceEdit);
    form->addRow(QStringLiteral("Вид"), m_stateBox);

    buildLayout(group, QStringLiteral("Button3"), QStringLiteral("Button5"));
    setInitialFocus(saveButton());
    // "..." opens the type list in pick mode. A chosen type replaces both the shown caption and
    // m_typeId.
    onClicked(m_typeRow->button(), this, [this] { pickType(); });
    setupWindow(false);
}

void TForm10::openForAdding(int processId, int itemId) {
    Tag = 1;
    m_processId = processId;
    m_itemId = itemId;
    m_operationId = 0;
    // Closing first makes open run the query again for this process rather than keep an earlier
    // process's number.
    m_nextPosition.close();
    m_nextPosition.setParam(QStringLiteral("id_pt"), processId);
    m_nextPosition.open();
    m_positionEdit->setText(m_nextPosition.field(QStringLiteral("orderby")).asString());
    m_typeRow->clear();
    m_priceEdit->clear();
    m_states.open();
    // The state list is opened before the key is set, so the box has rows in which to find key 0.
    m_stateBox->setKeyValue(0);
}

// m_processId is left as it was, since only adding uses it.
void TForm10::openForEditing(const Dataset& operations, int itemId) {
    Tag = 0;
    m_itemId = itemId;
    m_operationId = operations.field(QStringLiteral("id")).asInteger();
    m_typeId = int(operations.field(QStringLiteral("id_type")).asInteger());
    m_positionEdit->setText(operations.field(QStringLiteral("orderby")).asString());
    m_typeRow->setText(operations.field(QStringLiteral("s_type")).asString());
    m_priceEdit->setText(operations.field(QStringLiteral("price")).asString());
    m_states.open();
    m_stateBox->setKeyValue(operations.field(QStringLiteral("id_state")).asInteger());
}

// openForAdding and openForEditing both open the lists again, so each showing queries afresh.
void TForm10::closed() {
    m_nextPosition.close();
    m_states.close();
}

void TForm10::pickType() {
    // The argument 1 is this editor's caller number. When the user leaves without choosing, the
    // caption and m_typeId stay as they were.
    if (const auto type = Form8->pickType(1)) {
        m_typeRow->setText(type->caption);
        m_typeId = type->id;
    }
}

bool TForm10::save() {
    // Only the position and the type are required; the price may be empty.
    if (!behaviours::allFilled({m_positionEdit->text(), m_typeRow->text()})) return false;

    // Everything typed is checked before anything is sent.
    bool ok = false;
    // When no state is chosen the key does not convert, ok stays false, and the operation is sent
    // with no state.
    const int state = m_stateBox->keyValue().toInt(&ok);
    const reference::Operation operation{m_positionEdit->text(), m_typeId,
                                         ok ? std::optional<qint64>(state) : std::nullopt,
                                         m_priceEdit->text(), m_itemId};
    Outcome o;
    if (Tag == 1) {
        o = reference::addOperation(DataModule6->ADO_DB, m_processId, operation).outcome;
    } else {
        // A change with no operation id is refused before anything is sent.
        if (m_operationId == 0) return false;
        o = reference::changeOperation(DataModule6->ADO_DB, m_operationId, operation);
    }
    // On a failed outcome, save returns false before the list is touched.
    if (!shown(o)) return false;
    // The shared list is closed and opened again, so the process editor's grid shows the added or
    // changed row.
    Dataset& operations = DataModule6->operation;
    operations.close();
    operations.open();
    return true;
}
