/*
 * Manages the goods lines of a shipment request. TForm69 shows the lines of one request, read by
 * linesSql into m_lines, for marketing to add and delete or for the warehouse to ship one line at
 * a time. Adding goes through TForm70, which lists goods ready to ship narrowed to the request's
 * executor. TForm70 uses TForm71 to ask for a quantity and a warehouse holding free stock of that
 * item and colour. TForm70 writes the choice with shipping::addGoods and reports through
 * chooseForShipment whether anything was added; TForm69 then rereads its lines. Each line action
 * rereads m_lines at the row it stood on.
 */
#include "shipping/shipment_lines.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "app/forms.h"
#include "app/history.h"
#include "data/DataModule.h"
#include "plant/shipping.h"
#include "plant/states.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Display.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/Refusal.h"

namespace {

// The shared connection that every write in this file goes through.
odbc::Connection& db() { return DataModule6->ADO_DB; }

// Reads the lines of the request in :id_stock_out with item, unit, colour and warehouse names.
// so_state 0 shows as "Отгрузка" and 1 as "Отгружено". Rows are ordered by item name, then id.
const QString linesSql = QStringLiteral(
    "SELECT ii.marka as s_ii, m.s_identification as s_msm, ii1.marka as s_ral, d.s_caption as "
    "s_stock_out, ii.id as id_ii, so2.id_jur_pers, case when so.so_state=0 then 'Отгрузка' when "
    "so.so_state=1 then 'Отгружено' else '' end as s_state, so.* FROM stk_stocks.spec_out so, "
    "cmn_inventory_items.inventory_items ii, cmn_department.department d, "
    "cmn_inventory_items.inventory_items ii1, cmn_msm.msm m, stk_stocks.stock_out so2 where "
    "so.id_stock_out =:id_stock_out and ii.id = so.id_gds and so.id_stock = d.id and "
    "ii1.id=so.id_ral and m.id =ii.id_msm and so2.id=so.id_stock_out order by s_ii, id");

// Lists warehouses holding item :id_ii in colour :id_ral with free stock (count minus reserve)
// above zero. s_full_caption combines warehouse, item, the free amount to two decimals and the
// unit into one text for the lookup box.
const QString stocksSql = QStringLiteral(
    "SELECT d.id as id_stock, d.s_caption, s.count-s.reserve as cnt, s.id_ii, ii.marka as "
    "ii_s_caption, m.s_identification as msm_s_caption, format('%s - %s - свободно %s "
    "%s'::text,d.s_caption, ii.marka, (s.count-s.reserve)::numeric(10,2), m.s_identification) "
    "AS s_full_caption FROM cmn_department.department d, cmn_inventory_items.inventory_items ii, "
    "cmn_msm.msm m, stk_stocks.stock s where s.id_ii = ii.id and m.id = ii.id_msm and d.id = "
    "s.id_stock and ii.id=:id_ii and s.count-s.reserve>0 and s.id_ral=:id_ral");

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm69::TForm69(QWidget* parent) : DocumentLinesForm(parent), m_lines(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Спецификация (69)"));
    m_lines.setObjectName(QStringLiteral("app_spec"));
    m_lines.setSql(linesSql);

    // The request as the list showed it when the window opened; the date on the right.
    buildHeader(QStringLiteral("Заявка"),
                {{"DBEdit1", "Номер:", "id"},
                 {"DBEdit3", "Дата отгр.:", "date_out"},
                 {"DBEdit2", "Контрагент:", "jp_caption"},
                 {"DBEdit4", "Исполнитель:", "p_caption"}},
                {.fieldsPerRow = 2, .disabled = true, .filledBoxes = true});

    m_shipButton = namedButton("Button5", QStringLiteral("Отгрузить"), this);
    linesGrid()->setColumns({{QStringLiteral("s_ii"), QStringLiteral("Изделие")},
                             {QStringLiteral("s_stock_out"), QStringLiteral("Склад")},
                             {QStringLiteral("s_ral"), QStringLiteral("Цвет")},
                             {QStringLiteral("cnt_gds"), QStringLiteral("Требуется")},
                             {QStringLiteral("s_msm"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("price"), QStringLiteral("Цена")},
                             {QStringLiteral("s_state"), QStringLiteral("Состояние")}});
    linesGrid()->setMinimumSize(760, 340);
    linesGrid()->setDataset(&m_lines);
    linesGrid()->setHistorySource({QStringLiteral("stk_stocks.spec_out"), QStringLiteral("id")});
    // The storekeeper's "Отгрузить" stands above the grid, at the right.
    auto* linesTitle = new QHBoxLayout;
    linesTitle->addWidget(new QLabel(QStringLiteral("Спецификация:"), this));
    linesTitle->addStretch();
    linesTitle->addWidget(m_shipButton);
    // The request's own changes and its lines', deleted lines too.
    auto* historyButton = namedButton("historyButton", QStringLiteral("История изменений"), this);
    onClicked(historyButton, this, [this] {
        // The history window gets the request by its id and the lines by their id_stock_out, with
        // column titles taken from the header and the grid.
        Form81->showDocument(
            {QStringLiteral("stk_stocks.stock_out"), QStringLiteral("Заявка"), headerTitles()},
            QString::number(m_stockOut),
            {QStringLiteral("stk_stocks.spec_out"), QStringLiteral("Строка"),
             TForm81::titlesOf(linesGrid()->columns())},
            QStringLiteral("id_stock_out"));
    });
    buildLayout(linesTitle, {historyButton});

    onClicked(addButton(), this, [this] { addLines(); });
    onClicked(deleteButton(), this, [this] { deleteLine(); });
    onClicked(m_shipButton, this, [this] { shipCurrentLine(); });
    connect(linesGrid(), &DbGrid::rowDoubleClicked, this, guard([this] { lineDoubleClicked(); }));
    setupWindow(true);
}

void TForm69::showLinesOf(const Dataset& requests, bool warehouse) {
    m_warehouse = warehouse;
    Tag = 67;
    m_stockOut = requests.field(QStringLiteral("id")).asInteger();
    m_person = requests.field(QStringLiteral("id_person")).asInteger();
    fillHeader(requests);

    // Marketing draws the lines up, the warehouse ships them; a shipped request is only
    // looked at.
    const bool shipped =
        requests.field(QStringLiteral("state")).asInteger() == shipmentState::Shipped;
    // Only the warehouse sees "Отгрузить", and it is disabled for a request already shipped.
    m_shipButton->setVisible(warehouse);
    m_shipButton->setEnabled(!shipped);
    // The guard re-enables the button once showLines returns, so neither this setting nor a
    // lockChanges during the session carries into the next opening.
    const auto release = qScopeGuard([this] { m_shipButton->setEnabled(true); });
    m_lines.setParam(QStringLiteral("id_stock_out"), m_stockOut);
    // The second argument is true only for marketing on a request not yet shipped.
    showLines(m_lines, !warehouse && !shipped);
}

// A shipped request is only looked at.
void TForm69::lockChanges() {
    // Runs when shipping a line has closed the whole request, so nothing more can change in this
    // session.
    for (QPushButton* b : {addButton(), deleteButton(), m_shipButton}) b->setEnabled(false);
}

void TForm69::addLines() {
    // The lines are reread only when TForm70 reports that something was added.
    if (Form70->chooseForShipment(m_stockOut, m_person)) m_lines.reopen();
}

void TForm69::deleteLine() {
    if (!m_lines.isOpen() || m_lines.isEmpty()) return;
    // Only a line still in the Shipping state can be deleted; any other line gets the lineInWork
    // message.
    if (m_lines.field(QStringLiteral("so_state")).asInteger() != shipmentState::Shipping) {
        Messages::error(shipping::lineInWork);
        return;
    }
    const int recNo = m_lines.recNo();
    if (!Messages::confirmDelete(QStringLiteral("Удалить строку?"))) return;
    const Outcome o = shipping::deleteLine(db(), m_lines.field(QStringLiteral("id")).asInteger());
    // The list is reread before the outcome is reported, so the message appears over the current
    // lines.
    behaviours::reopenAt(m_lines, recNo);
    // Shipped on another workstation since the list was read.
    shown(o);
}

void TForm69::lineDoubleClicked() {
    // The storekeeper's double click also flips the line's mark; in both modes it ships.
    const bool toggle =
        m_warehouse && m_lines.isOpen() && !m_lines.isEmpty() &&
        m_lines.field(QStringLiteral("so_state")).asInteger() == shipmentState::Shipping;
    // Marketing's double click ships with no toggle; shipCurrentLine itself skips any line that is
    // not in the Shipping state.
    shipCurrentLine(toggle);
}

void TForm69::shipCurrentLine(bool toggleAccept) {
    if (!m_lines.isOpen() || m_lines.isEmpty() ||
        m_lines.field(QStringLiteral("so_state")).asInteger() != shipmentState::Shipping)
        return;
    // The row number is taken before the write, so both rereads return to it.
    const int recNo = m_lines.recNo();
    // The list is read again however the action ended, but not from a scope guard: a read that
    // fails there too (the link lost meanwhile) would throw out of a destructor and end the
    // program.
    const auto readAgain = [this, recNo] { behaviours::reopenAt(m_lines, recNo); };
    // If shipLine throws, the list is reread and the exception passed on. On a normal return the
    // reread comes after lockChanges below.
    const Result<shipping::Shipment> r = [&] {
        try {
            return shipping::shipLine(db(), m_lines.field(QStringLiteral("id")).asInteger(),
                                      toggleAccept);
        } catch (...) {
            readAgain();
            throw;
        }
    }();
    // lockChanges runs only when the ship succeeded and the result says the request is closed.
    if (shown(r.outcome) && r.value.requestClosed) lockChanges();
    readAgain();
}

// ---------------------------------------------------------------------------------------------

TForm70::TForm70(QWidget* parent) : FormBase(parent), m_goods(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Спецификация (70)"));
    m_goods.setObjectName(QStringLiteral("app_spec"));
    // The goods ready to ship; chooseForShipment narrows them by executor through the dataset's
    // filter.
    m_goods.setSql(shipping::readyToShipSql);

    m_goodsGrid = new DbGrid(this);
    m_goodsGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_goodsGrid->setColumns({{QStringLiteral("id_app_doc"), QStringLiteral("Заявка")},
                             {QStringLiteral("d_out"), QStringLiteral("Дата отгр.")},
                             {QStringLiteral("s_full_caption"), QStringLiteral("Контрагент")},
                             {QStringLiteral("p_s_caption"), QStringLiteral("Исполнитель")},
                             {QStringLiteral("ii_s_caption"), QStringLiteral("Изделие")},
                             {QStringLiteral("ral_s_caption"), QStringLiteral("Цвет")},
                             {QStringLiteral("s_identification"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("done"), QStringLiteral("Готово")},
                             {QStringLiteral("shipped"), QStringLiteral("Отгружено")},
                             {QStringLiteral("cnt"), QStringLiteral("Требуется")},
                             {QStringLiteral("stk_cnt"), QStringLiteral("На складе")},
                             {QStringLiteral("price"), QStringLiteral("Цена")}});
    m_goodsGrid->setMinimumSize(980, 400);
    m_goodsGrid->setDataset(&m_goods);

    m_chooseButton = namedButton("Button1", QStringLiteral("Выбрать"), this);
    m_chooseButton->setDefault(true);
    m_allBox = new QCheckBox(QStringLiteral("Все"), this);
    m_allBox->setObjectName(QStringLiteral("CheckBox1"));
    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_chooseButton);
    buttons->addWidget(m_allBox);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_goodsGrid);
    layout->addLayout(buttons);

    onClicked(m_chooseButton, this, [this] { choose(); });
    connect(m_goodsGrid, &DbGrid::rowDoubleClicked, this, guard([this] { choose(); }));
    connect(m_allBox, &QCheckBox::toggled, this, guard([this](bool on) { showAll(on); }));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm70::showFromMenu() {
    // Tag 0 makes choose do nothing, so from the menu the goods are only looked at.
    Tag = 0;
    m_goods.setFiltered(false);
    // Ticking "Все" shows everything. If this changes the box, the toggled handler calls
    // showAll(true), which matches the unfiltered state set above.
    m_allBox->setChecked(true);
    m_chooseButton->setEnabled(false);
    // The guard re-enables "Выбрать" for chooseForShipment and closes the goods when the window
    // closes.
    const auto release = qScopeGuard([this] {
        m_chooseButton->setEnabled(true);
        m_goods.close();
    });
    m_goods.open();
    showModal();
}

bool TForm70::chooseForShipment(qint64 stockOut, qint64 person) {
    Tag = 1;
    m_stockOut = stockOut;
    m_added = false;
    // For example, executor 17 gives the filter "id_person=17".
    m_goods.setFilter(QStringLiteral("id_person=") + QString::number(person));
    m_goods.setFiltered(true);
    // Unticking the box through showAll(false) keeps the filter on, since a filter is now set.
    m_allBox->setChecked(false);
    const auto release = qScopeGuard([this] { m_goods.close(); });
    m_goods.open();
    showModal();
    // choose sets m_added only after addGoods succeeded; any other exit leaves it false.
    return m_added;
}

void TForm70::showAll(bool all) {
    // From the main menu no executor was ever given: there is nothing to narrow to.
    if (!all && m_goods.filter().isEmpty()) return;
    m_goods.setFiltered(!all);
}

void TForm70::choose() {
    if (Tag != 1 || !m_goods.isOpen() || m_goods.isEmpty()) return;
    const double left = m_goods.field(QStringLiteral("done_shipped")).asFloat();
    // What is left is cut to whole units, so 0.6 left counts as 0 and nothing is offered.
    if (qint64(left) <= 0) return;
    Form71->prepareQuantity(left, m_goods.field(QStringLiteral("id_ii")).asInteger(),
                            m_goods.field(QStringLiteral("id_ral")).asInteger());
    Form71->showModal();
    m_shipQty = Form71->quantity();
    m_shipStock = Form71->stock();
    // If TForm71 was cancelled or refused, stock stays 0 from prepareQuantity and nothing is
    // written.
    if (!m_shipQty.isPositive() || m_shipStock <= 0) return;
    shipping::Goods goods;
    goods.request = m_stockOut;
    goods.productionRequest = m_goods.field(QStringLiteral("id_app_doc")).asInteger();
    goods.item = m_goods.field(QStringLiteral("id_ii")).asInteger();
    goods.colour = m_goods.field(QStringLiteral("id_ral")).asInteger();
    goods.warehouse = m_shipStock;
    goods.quantity = m_shipQty;
    goods.price = Decimal::stored(m_goods.field(QStringLiteral("price")).asString());
    const Result<qint64> added = shipping::addGoods(db(), goods);
    // On a refusal the goods are reread keeping the row, so the operator sees current amounts and
    // can choose again.
    if (!added) {
        Messages::error(added.outcome.refusal());
        behaviours::reopenKeepingPlace(m_goods);
        return;
    }
    m_added = true;
    accept();
}

// ---------------------------------------------------------------------------------------------

TForm71::TForm71(QWidget* parent) : EditForm(parent), m_stocks(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ввод количества (71)"));
    m_stocks.setObjectName(QStringLiteral("stock"));
    m_stocks.setSql(stocksSql);

    auto* box = new QGroupBox(QStringLiteral("Заявка на отгрузку №"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* fields = new QFormLayout(box);
    m_quantityEdit = new QLineEdit(box);
    m_quantityEdit->setObjectName(QStringLiteral("Edit1"));
    // The quantity box accepts a decimal number, with the decimal point turned into a comma.
    installDecimalFilter(m_quantityEdit, false, DecimalPoint::ToComma);
    m_stockBox = new DbLookupCombo(box);
    m_stockBox->setObjectName(QStringLiteral("cb_stock"));
    // The lookup is keyed by id_stock and shows s_full_caption from stocksSql.
    m_stockBox->setListSource(&m_stocks, QStringLiteral("id_stock"),
                              QStringLiteral("s_full_caption"));
    m_stockBox->setMinimumWidth(420);
    fields->addRow(QStringLiteral("Количество:"), m_quantityEdit);
    fields->addRow(QStringLiteral("Склад отгрузки ГП:"), m_stockBox);
    buildLayout(box, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_quantityEdit);
    setupWindow(true);
}

void TForm71::prepareQuantity(double left, qint64 item, qint64 colour) {
    m_left = left;
    // The results are reset so that a cancelled dialog hands back no quantity and no warehouse.
    m_quantity = Decimal();
    m_stock = 0;
    // The whole remainder is offered first, printed with up to 15 significant digits, so 12.5
    // starts as "12.5" before formatDecimalText.
    m_quantityEdit->setText(formatDecimalText(QString::number(left, 'g', 15)));
    m_stocks.close();
    m_stocks.setParam(QStringLiteral("id_ii"), item);
    m_stocks.setParam(QStringLiteral("id_ral"), colour);
    m_stocks.open();
    // No warehouse is preselected; save refuses until one matches.
    m_stockBox->setKeyValue(QVariant());
}

// The stock list is open only while the dialog is in use.
void TForm71::closed() { m_stocks.close(); }

bool TForm71::save() {
    if (m_quantityEdit->text().trimmed().isEmpty() || !m_stockBox->hasMatch()) {
        Messages::error(QStringLiteral("Все поля должны быть заполнены!"));
        return false;
    }
    const Decimal quantity = Decimal::typed(m_quantityEdit->text(), QStringLiteral("Количество"));
    // For example, with 10 left, typing 12 is refused.
    if (quantity.toDouble() > m_left) {
        Messages::error(shipping::moreThanNeeded);
        return false;
    }
    // The quantity is kept before the stock check. A refusal below still leaves m_stock at 0, so
    // choose writes nothing.
    m_quantity = quantity;
    // The lookup box stands its list on the chosen warehouse.
    if (m_stocks.field(QStringLiteral("cnt")).asFloat() < quantity.toDouble()) {
        Messages::error(shipping::notEnoughStock);
        return false;
    }
    m_stock = m_stockBox->keyValue().toLongLong();
    return true;
}
