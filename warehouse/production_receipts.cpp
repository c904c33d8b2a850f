/*
 * Holds three windows for receiving finished goods: the journal of receipt orders (TForm51), a
 * dialog that creates an order header (TForm54), and a window that fills an order from finished
 * request lines or shows an order already filled (TForm53). Adding in the journal opens Form54,
 * then reloads the list and moves to the new order. A double-click or the cell button opens Form53
 * on the current order. Delete is refused while any line of the order is accepted. In Form53 the
 * lines are marked one at a time, and Save passes the marked ids to warehouse::receiveProducts.
 * After that it reloads the journal, DataModule6->stock and Form50's stock list. All writes go
 * through the warehouse module; the windows only read lists and reopen them.
 */
#include "warehouse/production_receipts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "data/DataModule.h"
#include "data/FreshRow.h"
#include "plant/states.h"
#include "plant/warehouse.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/Refusal.h"
#include "warehouse/finished_goods.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }

// Only orders whose receiving department is of type 0 or 1, newest id first.
const QString ordersSql = QStringLiteral(
    "select si.*, d.s_caption as dep_caption, d1.s_caption as jp_caption\n"
    "from stk_stocks.stock_in si, cmn_department.department d, cmn_department.department d1  \n"
    "where si.id_department = d.id and si.id_jur_pers = d1.id and (d.\"type\" =0 or d.\"type\" "
    "=1)\n"
    "order by si.id DESC");

// Counts the accepted lines of one order; any count other than zero blocks deleting the order.
const QString acceptedLinesSql = QStringLiteral(
    "select count(si.id) as cnt\n"
    "from stk_stocks.spec_in si\n"
    "where si.id_stock_in = :id_stock_in and si.accept=true");

// Departments of type -1 are the sending units; the warehouse query below uses types 0 and 1, the
// same types ordersSql accepts.
const QString departmentsSql = QStringLiteral(
    "SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =-1");
const QString warehousesSql = QStringLiteral(
    "SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =0 or "
    "d.type=1");

// The labour column is the cost marking stores.
const QString candidatesSql =
    QStringLiteral("select as2.*, ii.marka, ii2.marka as ral_s_caption, \n") +
    warehouse::lineLabourColumn() +
    QStringLiteral(
        " as job_price_s, \n"
        "(as2.job_price + as2.gds_price)::t_money as one_price, case when as2.accept_stock=1 then "
        "'+' else '-' end as plus\n"
        "from mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii, "
        "cmn_inventory_items.inventory_items ii2 where as2.state >2 and as2.done >0 and "
        "ii.id=as2.id_ii and accept_stock<>2 and ii2.id = as2.id_ral \n"
        "order by ii.marka, as2.id");

// price holds the line total, and one_price divides it by the count: a total of 1500 over cnt_gds
// 3 gives 500.
const QString linesSql = QStringLiteral(
    "select ii.marka, si.*, (si.price/si.cnt_gds)::t_money as one_price, m.s_identification as "
    "msm_caption, as2.id_app_doc, \n"
    "case when si.accept then 'ok' else 'no' end as plus \n"
    "from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
    "mnf_app.app_spec as2 \n"
    "where si.id_gds = ii.id and si.id_msm = m.id and as2.id = si.id_app_spec and si.id_stock_in "
    "= :id_stock_in order by ii.marka\n");

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm51::TForm51(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent, Search::None),
      m_orders(&DataModule6->ADO_DB, this),
      m_acceptedLines(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Приход ГП (51)"));
    m_orders.setObjectName(QStringLiteral("stock_in"));
    m_orders.setSql(ordersSql);
    m_acceptedLines.setObjectName(QStringLiteral("cnt_order_in"));
    m_acceptedLines.setSql(acceptedLinesSql);

    grid()->setObjectName(QStringLiteral("DBGridEh1"));
    exitButton()->setObjectName(QStringLiteral("Button4"));
    grid()->setColumns({{QStringLiteral("date_in"), QStringLiteral("Дата"), 90},
                        {QStringLiteral("id"), QStringLiteral("№ ордера"), 80},
                        {QStringLiteral("jp_caption"), QStringLiteral("Подразделение"), 220},
                        {QStringLiteral("dep_caption"), QStringLiteral("Склад"), 220},
                        {QString(), QString(), 30, true}});
    grid()->setMinimumSize(680, 380);
    // Enter in the journal adds an order.
    addButton()->setDefault(true);
    buildLayout();

    onClicked(addButton(), this, [this] { addOrder(); });
    // "Изменить" has nothing to change: an order is filled once.
    onClicked(deleteButton(), this, [this] { deleteOrder(); });
    // A double-click and the grid's cell button both open the current order.
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { openOrder(); }));
    connect(grid(), &DbGrid::cellButtonClicked, this, guard([this] { openOrder(); }));
    setupWindow(true);
    setListDataset(&m_orders);
}

void TForm51::showJournal() {
    openForWork();
    // The journal list stays open only while the modal window is shown.
    const auto release = qScopeGuard([this] { m_orders.close(); });
    m_orders.open();
    showModal();
}

void TForm51::addOrder() {
    Form54->openForAdding();
    Form54->showModal();
    // Reread whether or not an order was saved, since Form54 may have added a row.
    m_orders.close();
    m_orders.open();
    // The new order is the newest and comes first; found by its key all the same, since
    // another workstation may have added one meanwhile.
    if (Form54->addedOrder() > 0) m_orders.locate(QStringLiteral("id"), Form54->addedOrder());
}

void TForm51::deleteOrder() {
    // A closed or empty list has no order to delete.
    if (!m_orders.isOpen() || m_orders.isEmpty()) return;
    const qint64 id = m_orders.field(QStringLiteral("id")).asInteger();
    m_acceptedLines.setParam(QStringLiteral("id_stock_in"), id);
    qint64 accepted = 0;
    // The accepted count is read fresh for the current order at the moment Delete is clicked, not
    // taken from the list.
    readFreshRow(m_acceptedLines,
                 [&](const Dataset& q) { accepted = q.field(QStringLiteral("cnt")).asInteger(); });
    if (accepted != 0) {
        Messages::error(warehouse::orderHasAcceptedLines());
        return;
    }
    const int recNo = m_orders.recNo();
    // The cursor goes back to the same row number, not the same order, on every return path,
    // including when the user declines.
    const auto restore = qScopeGuard([this, recNo] {
        if (m_orders.isOpen() && m_orders.recordCount() > 0) m_orders.setRecNo(recNo);
    });
    if (!Messages::confirmDelete(QStringLiteral("Удалить заявку?"))) return;
    // The order may have been filled on another workstation since the check: its lines
    // are in stock and must not vanish with it.
    const Outcome o = warehouse::deleteProductionReceipt(db(), id);
    // Reread whatever the outcome, so the list shows the database as it stands before the outcome
    // is reported.
    m_orders.close();
    m_orders.open();
    shown(o);
}

void TForm51::openOrder() {
    // A closed or empty list has no order to open.
    if (!m_orders.isOpen() || m_orders.isEmpty()) return;
    Form53->showOrder(m_orders);
}

// ---------------------------------------------------------------------------------------------

TForm54::TForm54(QWidget* parent)
    : EditForm(parent),
      m_departments(&DataModule6->ADO_DB, this),
      m_warehouses(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Приход (54)"));
    m_departments.setObjectName(QStringLiteral("dep_from"));
    m_departments.setSql(departmentsSql);
    m_warehouses.setObjectName(QStringLiteral("dep_in"));
    m_warehouses.setSql(warehousesSql);

    auto* group = new QGroupBox(QStringLiteral("Приходный ордер"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_datePicker = new QDateEdit(group);
    m_datePicker->setObjectName(QStringLiteral("DateT"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_departmentBox = new DbLookupCombo(group);
    m_departmentBox->setObjectName(QStringLiteral("lcb_dep_from"));
    m_departmentBox->setListSource(&m_departments, QStringLiteral("id"),
                                   QStringLiteral("s_caption"));
    m_departmentBox->setMinimumWidth(260);
    m_warehouseBox = new DbLookupCombo(group);
    m_warehouseBox->setObjectName(QStringLiteral("lcb_stock"));
    m_warehouseBox->setListSource(&m_warehouses, QStringLiteral("id"), QStringLiteral("s_caption"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Дата:"), m_datePicker);
    form->addRow(QStringLiteral("Подразделение:"), m_departmentBox);
    form->addRow(QStringLiteral("Склад отгрузки:"), m_warehouseBox);

    buildLayout(group, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_departmentBox);
    setupWindow(true);
}

void TForm54::openForAdding() {
    Tag = 1;
    // Reset so that a dialog closed without saving reports 0, and the journal then locates
    // nothing.
    m_addedOrder = 0;
    m_datePicker->setDate(QDate::currentDate());
    m_departments.open();
    m_warehouses.open();
    // Both boxes start empty; save refuses until each one shows text.
    m_departmentBox->setKeyValue(QVariant());
    m_warehouseBox->setKeyValue(QVariant());
}

void TForm54::closed() {
    m_departments.close();
    m_warehouses.close();
}

bool TForm54::save() {
    // The check looks at the text shown in the boxes, not at whether it matches a list row.
    if (!behaviours::allFilled({m_departmentBox->currentText(), m_warehouseBox->currentText()}))
        return false;
    const Result<qint64> added = warehouse::addProductionReceipt(
        db(), m_datePicker->date(), m_departmentBox->keyValue().toLongLong(),
        m_warehouseBox->keyValue().toLongLong());
    // Kept for addedOrder(); the journal moves to it only when it is above zero.
    m_addedOrder = added.value;
    return true;
}

// ---------------------------------------------------------------------------------------------

TForm53::TForm53(QWidget* parent)
    : FormBase(parent),
      m_lines(&DataModule6->ADO_DB, this),
      m_candidates(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Приход готовой продукци (53)"));
    m_lines.setObjectName(QStringLiteral("spec_in"));
    m_lines.setSql(linesSql);
    m_candidates.setObjectName(QStringLiteral("app_spec_in"));
    m_candidates.setSql(candidatesSql);

    auto* header = new QGroupBox(QStringLiteral("Приходный ордер"), this);
    header->setObjectName(QStringLiteral("GroupBox1"));
    m_departmentText = new DbText(header);
    m_departmentText->setObjectName(QStringLiteral("DBText1"));
    m_dateText = new DbText(header);
    m_dateText->setObjectName(QStringLiteral("DBText2"));
    m_warehouseText = new DbText(header);
    m_warehouseText->setObjectName(QStringLiteral("DBText3"));
    auto* form = new QFormLayout(header);
    form->addRow(QStringLiteral("Подразделение:"), m_departmentText);
    form->addRow(QStringLiteral("Дата:"), m_dateText);
    form->addRow(QStringLiteral("Склад отгрузки:"), m_warehouseText);

    m_candidatesGrid = new DbGrid(this);
    m_candidatesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_candidatesGrid->setColumns(
        {{QStringLiteral("marka"), QStringLiteral("Продукция"), 240},
         {QStringLiteral("done"), QStringLiteral("Кол-во"), 80},
         {QStringLiteral("ral_s_caption"), QStringLiteral("Краска"), 100},
         {QStringLiteral("job_price_s"), QStringLiteral("Работа (р.)"), 100},
         {QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 70},
         {QStringLiteral("plus"), QStringLiteral("!"), 30}});
    m_candidatesGrid->setMinimumSize(700, 360);
    m_candidatesGrid->setDataset(&m_candidates);
    m_linesGrid = new DbGrid(this);
    m_linesGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_linesGrid->setColumns({{QStringLiteral("marka"), QStringLiteral("Продукция"), 240},
                             {QStringLiteral("cnt_gds"), QStringLiteral("Кол-во"), 80},
                             {QStringLiteral("msm_caption"), QStringLiteral("Ед. изм."), 60},
                             {QStringLiteral("one_price"), QStringLiteral("Цена"), 100},
                             {QStringLiteral("price"), QStringLiteral("Сумма"), 100},
                             {QStringLiteral("id_app_doc"), QStringLiteral("Заявка"), 70}});
    m_linesGrid->setMinimumSize(700, 360);
    m_linesGrid->setDataset(&m_lines);

    m_markButton = new QPushButton(QStringLiteral("Принять"), this);
    m_markButton->setObjectName(QStringLiteral("Button1"));
    // Enter marks or unmarks the current candidate.
    m_markButton->setDefault(true);
    m_receiveButton = new QPushButton(QStringLiteral("Сохранить"), this);
    m_receiveButton->setObjectName(QStringLiteral("Button3"));
    m_receiveButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setObjectName(QStringLiteral("Button4"));
    m_cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_markButton, m_receiveButton, m_cancelButton}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(m_candidatesGrid);
    layout->addWidget(m_linesGrid);
    layout->addLayout(buttons);

    onClicked(m_markButton, this, [this] { toggleMark(); });
    // A double-click on a candidate does the same as the Mark button.
    connect(m_candidatesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { toggleMark(); }));
    onClicked(m_receiveButton, this, [this] { receiveMarked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm53::showOrder(Dataset& orders) {
    Tag = 1;
    // Kept so that a successful receipt can reread the journal and return to this order.
    m_orders = &orders;
    m_orderId = orders.field(QStringLiteral("id")).asInteger();
    // The receiving warehouse is taken from the order, not chosen in this window.
    m_warehouse = orders.field(QStringLiteral("id_department")).asInteger();
    // The header fields are bound to the journal's current row, which is the order being shown.
    m_departmentText->setDataSource(&orders, QStringLiteral("jp_caption"));
    m_dateText->setDataSource(&orders, QStringLiteral("date_in"));
    m_warehouseText->setDataSource(&orders, QStringLiteral("dep_caption"));

    const auto release = qScopeGuard([this] {
        m_lines.close();
        m_candidates.close();
    });
    // Closed before the parameter is set, so the lines are read for this order.
    m_lines.close();
    m_candidates.close();
    m_lines.setParam(QStringLiteral("id_stock_in"), m_orderId);
    m_lines.open();
    // An order is filled once: with lines it is only looked at.
    const bool filled = !m_lines.isEmpty();
    m_linesGrid->setVisible(filled);
    m_candidatesGrid->setVisible(!filled);
    m_markButton->setVisible(!filled);
    m_receiveButton->setVisible(!filled);
    // Candidates are opened only for an empty order; with a filled order the list stays closed,
    // and toggleMark and receiveMarked return at once.
    if (!filled) m_candidates.open();
    showModal();
}

void TForm53::toggleMark() {
    if (!m_candidates.isOpen() || m_candidates.isEmpty()) return;
    const qint64 line = m_candidates.field(QStringLiteral("id")).asInteger();
    // Each change only from the state the list shows: a line another workstation has marked,
    // unmarked or received meanwhile is left as it is and shown as it now stands.
    if (m_candidates.field(QStringLiteral("accept_stock")).asInteger() == stockAcceptance::None)
        warehouse::markForReceipt(db(), line);
    else
        warehouse::unmarkForReceipt(db(), line);
    // Reread at the same place, so the new mark, or a change made on another workstation, shows in
    // the "!" column.
    behaviours::reopenKeepingPlace(m_candidates);
}

void TForm53::receiveMarked() {
    if (!m_candidates.isOpen()) return;
    QList<qint64> marked;
    const int idColumn = m_candidates.fieldIndex(QStringLiteral("id"));
    const int markColumn = m_candidates.fieldIndex(QStringLiteral("accept_stock"));
    // Collects the ids marked as the list last read them: rows whose accept_stock is Marked.
    for (int r = 0; r < m_candidates.recordCount(); ++r)
        if (m_candidates.integer(r, markColumn) == stockAcceptance::Marked)
            marked << m_candidates.integer(r, idColumn);

    // Uses the order and warehouse that showOrder took from the journal row.
    const Outcome o = warehouse::receiveProducts(db(), m_orderId, m_warehouse, marked);
    // On refusal the window stays open, and the candidates are reread so the marks show as they
    // now stand.
    if (!o) {
        Messages::error(o.refusal());
        behaviours::reopenKeepingPlace(m_candidates);
        return;
    }
    // Reread and moved back to this order, so the journal reflects the filled order.
    if (m_orders && m_orders->isOpen()) {
        m_orders->close();
        m_orders->open();
        m_orders->locate(QStringLiteral("id"), m_orderId);
    }
    // The shared stock list is reread only if something has it open.
    if (DataModule6->stock.isOpen()) behaviours::reopenKeepingPlace(DataModule6->stock);
    Form50->refreshKeepingPlace();
    // Closing with accept ends showModal in showOrder, whose guard then closes both lists.
    accept();
}
