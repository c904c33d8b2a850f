/*
 * Keeps the lines of one receipt order, together with the two windows that feed it. TForm38 lists
 * the order's spec_in lines, accepts a line on double click and deletes lines not yet accepted
 * through the warehouse functions, then rereads its lines at the same row. New lines come from
 * TForm40, which builds one line by hand from a picked item, a quantity and a price, or from
 * TForm65, which takes several state-1 purchase lines into the order at once. The lines are reread
 * only when one of these reports that it wrote something.
 */
#include "warehouse/receipt_lines.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "app/history.h"
#include "data/DataModule.h"
#include "data/Decimal.h"
#include "plant/warehouse.h"
#include "reference/items.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/Guard.h"
#include "ui/ItemQuantityPrice.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/PickerRow.h"
#include "ui/Refusal.h"

namespace {

// The shared connection and the journal's orders dataset of DataModule6; the header of the lines
// window reads from that same dataset.
odbc::Connection& db() { return DataModule6->ADO_DB; }
Dataset& orders() { return DataModule6->stock_in; }

// Rose: a line not yet taken into stock.
const QColor pendingColour(255, 238, 238);

// The lines of one order, with :id_stock_in bound in showLinesOf. summa is price times cnt_gds,
// e.g. 2.5 × 4 = 10. plus turns the accept flag into 'ok' or 'no', and lines sort by marka, then
// by id.
const QString linesSql = QStringLiteral(
    "select ii.marka, si.*, (si.price*si.cnt_gds) as summa, m.s_identification as msm_caption, "
    "(select ps.id_purchase_doc from stk_purchase.purchase_spec ps where si.id_purchase_spec "
    "=ps.id),\n"
    "case when si.accept then 'ok' else 'no' end as plus \n"
    "from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m\n"
    "where si.id_gds = ii.id and si.id_msm = m.id and si.id_stock_in = :id_stock_in\n"
    "order by ii.marka, si.id");

// Rows for the item picker. id_type 1 and id 0 are excluded, and tp_cnt counts the item's
// proc_tech rows. s_caption_gds, id_gds and cost_price are filled with fixed values, so the result
// still has those columns.
const QString itemPickSql = QStringLiteral(
    "SELECT os.s_caption as s_type, ii.marka, massa, width, ral, ral_cons, thick, ii.id, id_nom,  "
    "n.s_caption s_nom, ii.id_type, ii.id_msm, (select count(pt.id) from  "
    "mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, (CASE ral WHEN "
    "true THEN '+' END) as s_ral, m.s_identification, n.s_caption, NULL as s_caption_gds, 0::t_id "
    "as id_gds, 0.0 as cost_price, ii.massa_kg FROM cmn_inventory_items.inventory_items ii left "
    "join cmn_inventory_items.nomenclature n on  ii.id_nom = n.id left join cmn_msm.msm m on "
    "ii.id_msm = m.id left join mnf_operation.operation_state os on os.id = ii.id_type where "
    "ii.id_type != 1 and ii.id<>0 order by ii.marka");

// Only purchase lines with state 1 are listed, so every row shows 'Закупка'. The id column is the
// purchase line id that takeSelected hands on.
const QString purchaseLinesSql = QStringLiteral(
    "SELECT ps.id, ps.id_gds as id_ii, ii.marka ii_s_caption, ii.id_msm, \n"
    "m.s_identification as msm_s_caption, cnt, id_purchase_doc, ps.state, ps.gds_price,\n"
    "case \n"
    "when ps.state=0 then 'Оформление' \n"
    "when ps.state=1 then 'Закупка' \n"
    "else 'На складе' end as s_state\n"
    "FROM stk_purchase.purchase_spec ps \n"
    "left join cmn_inventory_items.inventory_items ii on ps.id_gds = ii.id\n"
    "left join cmn_msm.msm m on m.id = ii.id_msm\n"
    "where state=1");

// The item picker of the hand-entered line.
constexpr int itemPickTag = 4;

}  // namespace

TForm38::TForm38(QWidget* parent) : DocumentLinesForm(parent), m_lines(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ведение спецификаций (38)"));
    m_lines.setObjectName(QStringLiteral("spec_in"));
    m_lines.setSql(linesSql);

    // The order as the journal shows it.
    buildHeader(QStringLiteral("Приходный ордер"),
                {{"DBText1", "Номер:", "id", 300},
                 {"DBText2", "Дата:", "date_in", 300},
                 {"DBText3", "Сопроводит. док-т:", "id_accomp_doc", 300},
                 {"DBText4", "Контрагент:", "jp_caption", 300},
                 {"DBText5", "Спецификация:", "dep_caption", 300}},
                {.fieldsPerRow = 1}, &orders());

    linesGrid()->setColumns({{QStringLiteral("marka"), QStringLiteral("ТМЦ"), 280},
                             {QStringLiteral("cnt_gds"), QStringLiteral("Кол-во")},
                             {QStringLiteral("msm_caption"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("price"), QStringLiteral("Цена")},
                             {QStringLiteral("summa"), QStringLiteral("Сумма")},
                             {QStringLiteral("plus"), QStringLiteral("  ")}});
    linesGrid()->setMinimumSize(700, 320);
    // The colour is chosen per row from the accept field: 0 gives the rose colour, and any other
    // value gives the default QColor().
    linesGrid()->setRowColor([](const Dataset& ds, int row) {
        return ds.integer(row, ds.fieldIndex(QStringLiteral("accept"))) == 0 ? pendingColour
                                                                             : QColor();
    });
    linesGrid()->setDataset(&m_lines);
    linesGrid()->setHistorySource({QStringLiteral("stk_stocks.spec_in"), QStringLiteral("id")});

    // Enter presses "Заявка", not "Добавить".
    m_purchaseButton = namedButton("Button6", QStringLiteral("Заявка"), this);
    addButton()->setDefault(false);
    m_purchaseButton->setDefault(true);
    // The order's own changes and its lines', deleted lines too.
    auto* historyButton = namedButton("historyButton", QStringLiteral("История изменений"), this);
    // m_orderId is read when the button is clicked, so the history shown is that of the order last
    // opened by showLinesOf. Its lines are tied to it through id_stock_in.
    onClicked(historyButton, this, [this] {
        Form81->showDocument(
            {QStringLiteral("stk_stocks.stock_in"), QStringLiteral("Ордер"), headerTitles()},
            QString::number(m_orderId),
            {QStringLiteral("stk_stocks.spec_in"), QStringLiteral("Строка"),
             TForm81::titlesOf(linesGrid()->columns())},
            QStringLiteral("id_stock_in"));
    });
    buildLayout(static_cast<QWidget*>(nullptr), {m_purchaseButton, historyButton});

    // A double click is the only way to accept the current line; there is no separate accept
    // button.
    connect(linesGrid(), &DbGrid::rowDoubleClicked, this, guard([this] { acceptLine(); }));
    onClicked(addButton(), this, [this] { addLine(); });
    onClicked(deleteButton(), this, [this] { deleteLine(); });
    onClicked(m_purchaseButton, this, [this] { takePurchaseLines(); });
    setupWindow(true);
}

void TForm38::showLinesOf(const Dataset& journal) {
    Tag = 1;
    // The order id comes from the journal's current row. It is bound as the query parameter before
    // showLines opens the lines.
    m_orderId = journal.field(QStringLiteral("id")).asInteger();
    m_lines.setParam(QStringLiteral("id_stock_in"), m_orderId);
    showLines(m_lines, true);
    // In its order and at its place.
    if (orders().isOpen()) behaviours::reopenKeepingPlace(orders());
}

void TForm38::addLine() {
    Form40->openForOrder(m_orderId);
    // The lines are reread only when Form40 closed after an accepted save; cancelling leaves the
    // list as it was.
    if (Form40->showModal() == QDialog::Accepted) m_lines.reopen();
}

void TForm38::takePurchaseLines() {
    if (Form65->showForOrder(m_orderId)) m_lines.reopen();
}

void TForm38::acceptLine() {
    // A closed or empty list, or a line that is already accepted, is ignored without a message, so
    // double clicking an accepted line again does nothing.
    if (!m_lines.isOpen() || m_lines.isEmpty()) return;
    if (m_lines.field(QStringLiteral("accept")).asInteger() != 0) return;
    // The row number is taken before the database call, so reopenAt can put the cursor back on the
    // same line after the reload; e.g. the third line stays current.
    const int recNo = m_lines.recNo();
    const Outcome o =
        warehouse::acceptReceiptLine(db(), m_lines.field(QStringLiteral("id")).asInteger());
    // Refused or not, the lines show what the database holds now (another workstation may
    // have accepted the line meanwhile).
    if (DataModule6->stock.isOpen()) behaviours::reopenKeepingPlace(DataModule6->stock);
    behaviours::reopenAt(m_lines, recNo);
    shown(o);
}

void TForm38::deleteLine() {
    if (!m_lines.isOpen() || m_lines.isEmpty()) return;
    if (m_lines.field(QStringLiteral("accept")).asInteger() != 0) {
        Messages::error(warehouse::acceptedLineStays());
        return;
    }
    const int recNo = m_lines.recNo();
    if (!Messages::confirmDelete(QStringLiteral("Удалить строку?"))) return;
    const Outcome o =
        warehouse::deleteReceiptLine(db(), m_lines.field(QStringLiteral("id")).asInteger());
    behaviours::reopenAt(m_lines, recNo);
    shown(o);
}

// ---------------------------------------------------------------------------------------------

TForm40::TForm40(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение спецификации (40)"));
    // The numbers keep the point or comma as typed.
    m_lineBox = new ItemQuantityPrice(
        QStringLiteral("Приходный ордер № "),
        {.itemCaption = QStringLiteral("ТМЦ:"), .unitLabel = "Label5", .priceEdit = "Edit4"},
        DecimalPoint::AsTyped, this);
    buildLayout(m_lineBox, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_lineBox->itemRow()->edit());

    onClicked(m_lineBox->itemRow()->button(), this, [this] { pickItem(); });
    // Form3 calls back with the picked row for tag 4, the same tag that pickItem passes, so a pick
    // made from here lands in this window.
    TForm3::registerPick(itemPickTag, [this](const Dataset& item) { takeItem(item); });
    setupWindow(true);
}

void TForm40::openForOrder(qint64 orderId) {
    Tag = 1;
    m_orderId = orderId;
    // startLine empties the box and captions it with the order number; closed() calls it again
    // with the same order.
    m_lineBox->startLine(orderId);
}

// Nothing of the last line stays in the boxes, its item's unit neither.
void TForm40::closed() { m_lineBox->startLine(m_orderId); }

// Every item but the products and the placeholder: materials, blanks and paints arrive.
void TForm40::pickItem() { Form3->pickItem(itemPickTag, itemPickSql); }

void TForm40::takeItem(const Dataset& item) {
    // The item's name and unit caption are trimmed for display, while its id and unit id are kept
    // for save.
    m_lineBox->showItem(item.field(QStringLiteral("marka")).asString().trimmed(),
                        item.field(QStringLiteral("s_identification")).asString().trimmed());
    m_itemId = item.field(QStringLiteral("id")).asInteger();
    m_unitId = item.field(QStringLiteral("id_msm")).asInteger();
}

bool TForm40::save() {
    if (!m_lineBox->allFilled()) return false;
    // The quantity is checked first.
    const Decimal quantity = m_lineBox->quantity();
    const Decimal price = m_lineBox->price();
    // The line is written to the order given by openForOrder, with the item and unit from the last
    // pick.
    warehouse::addReceiptLine(db(), m_orderId, m_itemId, m_unitId, quantity, price);
    return true;
}

// ---------------------------------------------------------------------------------------------

TForm65::TForm65(QWidget* parent) : FormBase(parent), m_purchaseLines(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Заявки на закупку (65)"));
    m_purchaseLines.setObjectName(QStringLiteral("purchase_spec"));
    m_purchaseLines.setSql(purchaseLinesSql);

    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("Edit2"));
    m_linesGrid = new DbGrid(this);
    m_linesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_linesGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_linesGrid->setColumns({{QStringLiteral("ii_s_caption"), QStringLiteral("Наименование"), 280},
                             {QStringLiteral("msm_s_caption"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("cnt"), QStringLiteral("Количество")},
                             {QStringLiteral("id_purchase_doc"), QStringLiteral("Заявка")},
                             {QStringLiteral("gds_price"), QStringLiteral("Цена")},
                             {QStringLiteral("s_state"), QStringLiteral("Состояние")}});
    m_linesGrid->setMinimumSize(720, 360);
    m_linesGrid->setDataset(&m_purchaseLines);

    m_takeButton = namedButton("Button2", QStringLiteral("Выбрать"), this);
    m_takeButton->setDefault(true);
    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_takeButton);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_searchEdit);
    layout->addWidget(m_linesGrid);
    layout->addLayout(buttons);

    onClicked(m_takeButton, this, [this] { takeSelected(); });
    connect(m_linesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { takeSelected(); }));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

bool TForm65::showForOrder(qint64 orderId) {
    m_orderId = orderId;
    // m_taken is reset on every opening, so an earlier take does not carry over. The list is read
    // afresh and closed by the guard once showModal returns.
    m_taken = false;
    const auto release = qScopeGuard([this] { m_purchaseLines.close(); });
    m_purchaseLines.reopen();
    showModal();
    return m_taken;
}

void TForm65::takeSelected() {
    if (!m_purchaseLines.isOpen() || m_purchaseLines.isEmpty()) return;
    QList<int> rows;
    // The selected grid rows give dataset row numbers in selection order; a current row that is
    // not selected is not counted.
    for (const QModelIndex& index : m_linesGrid->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty()) return;

    const int idColumn = m_purchaseLines.fieldIndex(QStringLiteral("id"));
    QList<qint64> chosen;
    // Each row number becomes that row's purchase line id, e.g. rows 0 and 2 give the two ids
    // found there. All the ids go to the order in one call.
    for (int row : rows) chosen << m_purchaseLines.integer(row, idColumn);
    const Outcome o = warehouse::takePurchaseLines(db(), m_orderId, chosen);
    // On a refusal the list is read again, since the states may have changed, and the window stays
    // open for another choice.
    if (!o) {
        m_purchaseLines.reopen();
        Messages::error(o.refusal());
        return;
    }
    m_taken = true;
    accept();
}
