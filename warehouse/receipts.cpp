/*
 * Lists the receipt orders of the shared stock_in dataset and edits their headers. TForm37 opens
 * the journal newest first and hands the current order to Form39 for adding or editing, or to
 * Form38 for its lines. It deletes an order only after a separate count query finds no accepted
 * lines in it. TForm39 either blanks its boxes or fills them from the journal's current row,
 * writes the header through the warehouse functions on save, and reopens the journal so the change
 * shows.
 */
#include "warehouse/receipts.h"

#include <QColor>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>

#include "app/forms.h"
#include "data/DataModule.h"
#include "plant/warehouse.h"
#include "reference/contractors.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/PickerRow.h"
#include "ui/Refusal.h"
#include "warehouse/receipt_lines.h"

namespace {

Dataset& orders() { return DataModule6->stock_in; }

// Rose: the order still has lines that are not in stock.
const QColor openOrderColour(255, 238, 238);

// The dataset is closed before the parameter changes, so that open runs the query for this order.
// The count is read while the dataset is open, and the guard closes it afterwards; e.g. an order
// with two accepted lines returns 2.
qint64 acceptedLinesOf(Dataset& acceptedLines, qint64 order) {
    const auto release = qScopeGuard([&acceptedLines] { acceptedLines.close(); });
    acceptedLines.close();
    acceptedLines.setParam(QStringLiteral("id_stock_in"), order);
    acceptedLines.open();
    return acceptedLines.field(QStringLiteral("cnt")).asInteger();
}

}  // namespace

TForm37::TForm37(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent, Search::None),
      m_acceptedLines(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Приходные ордера (37)"));
    m_acceptedLines.setObjectName(QStringLiteral("cnt_order_in"));
    m_acceptedLines.setSql(
        QStringLiteral("select count(si.id) as cnt\n"
                       "from stk_stocks.spec_in si\n"
                       "where si.id_stock_in = :id_stock_in and si.accept=true"));

    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    grid()->setColumns({{QStringLiteral("date_in"), QStringLiteral("Дата")},
                        {QStringLiteral("id"), QStringLiteral("№ ордера")},
                        {QStringLiteral("id_accomp_doc"), QStringLiteral("№ сопр. док-та"), 120},
                        {QStringLiteral("jp_caption"), QStringLiteral("Контрагент"), 260},
                        {QStringLiteral("dep_caption"), QStringLiteral("Склад"), 160},
                        {QString(), QString(), 22, true}});
    grid()->setMinimumSize(760, 420);
    // A row is coloured when its cnt_accept value, read as a number, is above zero.
    grid()->setRowColor([](const Dataset& ds, int row) {
        return ds.number(row, ds.fieldIndex(QStringLiteral("cnt_accept"))) > 0 ? openOrderColour
                                                                               : QColor();
    });
    // Each sortable column gets two ordering expressions. Their secondary keys break ties: by id
    // for the date column, and by date_in newest first for the text columns.
    behaviours::installTitleSort(
        grid(), {{QStringLiteral("date_in"),
                  {QStringLiteral("date_in DESC, id ASC"), QStringLiteral("date_in, id ASC")}},
                 {QStringLiteral("id"), {QStringLiteral("id DESC"), QStringLiteral("id ASC")}},
                 {QStringLiteral("id_accomp_doc"),
                  {QStringLiteral("id_accomp_doc, date_in DESC"),
                   QStringLiteral("id_accomp_doc  ASC, date_in DESC")}},
                 {QStringLiteral("jp_caption"),
                  {QStringLiteral("jp_caption, date_in DESC"),
                   QStringLiteral("jp_caption ASC, date_in DESC")}},
                 {QStringLiteral("dep_caption"),
                  {QStringLiteral("dep_caption, date_in DESC"),
                   QStringLiteral("dep_caption ASC, date_in DESC")}}});
    addButton()->setDefault(true);
    buildLayout();

    onClicked(addButton(), this, [this] { addOrder(); });
    onClicked(editButton(), this, [this] { editOrder(); });
    onClicked(deleteButton(), this, [this] { deleteOrder(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { openLines(); }));
    // Both a double click and cellButtonClicked open the current order's lines.
    connect(grid(), &DbGrid::cellButtonClicked, this, guard([this] { openLines(); }));
    setupWindow(false);
    setListDataset(&orders());
    grid()->setHistorySource({QStringLiteral("stk_stocks.stock_in"), QStringLiteral("id")});
}

void TForm37::showJournal() {
    // Tag 0 and openForWork prepare the journal before the orders are read. The guard closes the
    // orders after showModal returns, so each showing reads them afresh.
    Tag = 0;
    openForWork();
    const auto release = qScopeGuard([] { orders().close(); });
    orders().open();
    orders().setSort(QStringLiteral("date_in DESC"));
    showModal();
}

void TForm37::addOrder() {
    Form39->openForAdding();
    Form39->showModal();
}

void TForm37::editOrder() {
    if (!orders().isOpen() || orders().isEmpty()) return;
    // Form39 copies the fields of the current row, so a closed or empty journal does nothing.
    Form39->openForEditing(orders());
    Form39->showModal();
}

void TForm37::openLines() {
    if (!orders().isOpen() || orders().isEmpty()) return;
    Form38->showLinesOf(orders());
}

void TForm37::deleteOrder() {
    Dataset& list = orders();
    if (!list.isOpen() || list.isEmpty()) return;
    const qint64 order = list.field(QStringLiteral("id")).asInteger();
    // The check runs before the confirmation: an order with any accepted line is refused with a
    // message, and nothing is asked.
    if (acceptedLinesOf(m_acceptedLines, order) != 0) {
        Messages::error(warehouse::orderHasAcceptedLines());
        return;
    }
    const int recNo = list.recNo();
    // The guard runs when the method leaves, either after the reopen below or after a declined
    // confirmation. It moves back to the remembered record when any rows remain.
    const auto backToPlace = qScopeGuard([&list, recNo] {
        if (list.isOpen() && list.recordCount() > 0) list.setRecNo(recNo);
    });
    if (!Messages::confirmDelete(
            QStringLiteral("Удалить ордер (будут удалены все строки спецификации)?")))
        return;

    // The outcome is shown first, and then the journal is reopened whatever the outcome, so a
    // deleted order leaves the list.
    const Outcome o = warehouse::deleteReceiptOrder(DataModule6->ADO_DB, order);
    shown(o);
    list.close();
    list.open();
}

// ---------------------------------------------------------------------------------------------

TForm39::TForm39(QWidget* parent) : EditForm(parent), m_warehouses(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ведение приходных ордеров (39)"));
    m_warehouses.setObjectName(QStringLiteral("department"));
    m_warehouses.setSql(QStringLiteral(
        "SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =2"));

    auto* box = new QGroupBox(QStringLiteral("Приходный ордер"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    m_numberEdit = new QLineEdit(box);
    m_numberEdit->setObjectName(QStringLiteral("Edit1"));
    m_numberEdit->setEnabled(false);
    m_contractorRow = new PickerRow(QStringLiteral("Edit3"), QStringLiteral("Button3"), box);
    m_contractorRow->edit()->setMinimumWidth(320);
    m_dateEdit = new QDateTimeEdit(box);
    m_dateEdit->setObjectName(QStringLiteral("DateTimePicker1"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_documentEdit = new QLineEdit(box);
    m_documentEdit->setObjectName(QStringLiteral("Edit2"));
    m_warehouseBox = new DbLookupCombo(box);
    m_warehouseBox->setObjectName(QStringLiteral("cb_department"));
    m_warehouseBox->setListSource(&m_warehouses, QStringLiteral("id"), QStringLiteral("s_caption"));
    installDigitFilter(m_numberEdit);
    installDigitFilter(m_documentEdit);

    auto* fields = new QFormLayout(box);
    fields->addRow(QStringLiteral("Номер:"), m_numberEdit);
    fields->addRow(QStringLiteral("Контрагент:"), m_contractorRow);
    fields->addRow(QStringLiteral("Дата:"), m_dateEdit);
    fields->addRow(QStringLiteral("Сопроводит. док-т:"), m_documentEdit);
    fields->addRow(QStringLiteral("Склад:"), m_warehouseBox);
    buildLayout(box, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_contractorRow->edit());

    onClicked(m_contractorRow->button(), this, [this] { pickContractor(); });
    // Tag 39 ties this registration to pickSupplierFor(39). intoHeader is given m_contractorId and
    // the contractor box to fill with the picked supplier.
    TForm34::registerPick(39, TForm34::intoHeader(m_contractorId, m_contractorRow->edit()));
    setupWindow(false);
}

void TForm39::openForAdding() {
    // Tag 1 makes save add a new order; nothing is read from the journal.
    Tag = 1;
    m_orderId = 0;
    m_numberEdit->clear();
    m_documentEdit->clear();
    m_contractorRow->clear();
    m_dateEdit->setDate(QDate::currentDate());
    m_warehouses.open();
    // Key -1 leaves no warehouse chosen, so save refuses until one is picked.
    m_warehouseBox->setKeyValue(-1);
}

void TForm39::openForEditing(const Dataset& orders) {
    // Tag 0 makes save change order m_orderId. The warehouse list is opened before setKeyValue
    // looks up id_department in it.
    Tag = 0;
    m_warehouses.open();
    m_orderId = orders.field(QStringLiteral("id")).asInteger();
    m_numberEdit->setText(QString::number(m_orderId));
    m_documentEdit->setText(orders.field(QStringLiteral("id_accomp_doc")).asString());
    m_contractorRow->setText(orders.field(QStringLiteral("jp_caption")).asString());
    m_dateEdit->setDate(orders.field(QStringLiteral("date_in")).asDate());
    m_contractorId = orders.field(QStringLiteral("id_jur_pers")).asInteger();
    m_warehouseBox->setKeyValue(orders.field(QStringLiteral("id_department")).asInteger());
}

void TForm39::closed() { m_warehouses.close(); }

void TForm39::pickContractor() { Form34->pickSupplierFor(39); }

bool TForm39::save() {
    const QVariant key = m_warehouseBox->keyValue();
    // A missing key counts as -1, so both an empty combo and the -1 set by openForAdding fail the
    // check below.
    const qint64 chosenWarehouse = key.isValid() ? key.toLongLong() : -1;
    if (m_contractorRow->text().isEmpty() || chosenWarehouse < 0) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const warehouse::ReceiptOrder header{m_dateEdit->date(), m_documentEdit->text(), m_contractorId,
                                         chosenWarehouse};
    if (Tag == 1)
        warehouse::addReceiptOrder(DataModule6->ADO_DB, header);
    else
        warehouse::changeReceiptOrder(DataModule6->ADO_DB, m_orderId, header);
    // The journal is closed and reopened so that the new or changed order shows; its current row
    // is not kept.
    orders().close();
    orders().open();
    return true;
}
