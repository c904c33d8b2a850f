#include "warehouse/receipt_lines.h"

#include <QColor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>

#include "app/forms.h"
#include "data/Command.h"
#include "data/DataModule.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "production/request_line.h"
#include "reference/items.h"
#include "ui/Buttons.h"
#include "ui/DbGrid.h"
#include "ui/DbText.h"
#include "ui/Guard.h"
#include "ui/KeyFilters.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "ui/PickerRow.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }
Dataset& orders() { return DataModule6->stock_in; }

// Rose: a line not yet taken into stock.
const QColor pendingColour(255, 238, 238);

const QString linesSql = QStringLiteral(
    "select ii.marka, si.*, (si.price*si.cnt_gds) as summa, m.s_identification as msm_caption, "
    "(select ps.id_purchase_doc from stk_purchase.purchase_spec ps where si.id_purchase_spec "
    "=ps.id),\n"
    "case when si.accept then 'ok' else 'no' end as plus \n"
    "from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m\n"
    "where si.id_gds = ii.id and si.id_msm = m.id and si.id_stock_in = :id_stock_in\n"
    "order by ii.marka, si.id");

const QString warehouseRowsSql = QStringLiteral(
    "select count(id) as cnt from stk_stocks.stock s where id_stock = :p_id_stock\n"
    "and s.id_ii = :p_id_ii");

// Every row of an item carries the same price once it has been through an acceptance; rows
// that have not (opening balances entered at different prices) count with their quantities,
// so price times cnt is the value of the item's whole stock either way.
const QString itemStockSql = QStringLiteral(
    "select case when sum(s.count)<>0 then sum(s.count*s.price)/sum(s.count) else max(s.price) "
    "end as price, sum(s.count) as cnt from stk_stocks.stock s where s.id_ii = :id_ii");

const QString itemPickSql = QStringLiteral(
    "SELECT os.s_caption as s_type, ii.marka, massa, width, ral, ral_cons, thick, ii.id, id_nom,  "
    "n.s_caption s_nom, ii.id_type, ii.id_msm, (select count(pt.id) from  "
    "mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, (CASE ral WHEN "
    "true THEN '+' END) as s_ral, m.s_identification, n.s_caption, NULL as s_caption_gds, 0::t_id "
    "as id_gds, 0.0 as cost_price, ii.massa_kg FROM cmn_inventory_items.inventory_items ii left "
    "join cmn_inventory_items.nomenclature n on  ii.id_nom = n.id left join cmn_msm.msm m on "
    "ii.id_msm = m.id left join mnf_operation.operation_state os on os.id = ii.id_type where "
    "ii.id_type != 1 and ii.id<>0 order by ii.marka");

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

TForm38::TForm38(QWidget* parent)
    : FormBase(parent),
      m_lines(&DataModule6->ADO_DB, this),
      m_warehouseRows(&DataModule6->ADO_DB, this),
      m_itemStock(&DataModule6->ADO_DB, this) {
    setWindowTitle(QStringLiteral("Ведение спецификаций (38)"));
    m_lines.setObjectName(QStringLiteral("spec_in"));
    m_lines.setSql(linesSql);
    m_warehouseRows.setObjectName(QStringLiteral("cnt_stock"));
    m_warehouseRows.setSql(warehouseRowsSql);
    m_itemStock.setObjectName(QStringLiteral("price_stock"));
    m_itemStock.setSql(itemStockSql);

    // The order as the journal shows it.
    auto* header = new QGroupBox(QStringLiteral("Приходный ордер"), this);
    header->setObjectName(QStringLiteral("GroupBox1"));
    auto* headerFields = new QGridLayout(header);
    const struct {
        const char* label;
        const char* field;
    } shown[] = {{"Номер:", "id"},
                 {"Дата:", "date_in"},
                 {"Сопроводит. док-т:", "id_accomp_doc"},
                 {"Контрагент:", "jp_caption"},
                 {"Спецификация:", "dep_caption"}};
    int row = 0;
    for (const auto& s : shown) {
        auto* text = new DbText(header);
        text->setObjectName(QStringLiteral("DBText%1").arg(row + 1));
        text->setDataSource(&orders(), QLatin1String(s.field));
        text->setFrameShape(QFrame::StyledPanel);
        text->setMinimumWidth(300);
        headerFields->addWidget(new QLabel(QString::fromUtf8(s.label), header), row, 0);
        headerFields->addWidget(text, row, 1);
        ++row;
    }
    headerFields->setColumnStretch(2, 1);

    m_linesGrid = new DbGrid(this);
    m_linesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_linesGrid->setColumns({{QStringLiteral("marka"), QStringLiteral("ТМЦ"), 280},
                             {QStringLiteral("cnt_gds"), QStringLiteral("Кол-во")},
                             {QStringLiteral("msm_caption"), QStringLiteral("Ед. изм.")},
                             {QStringLiteral("price"), QStringLiteral("Цена")},
                             {QStringLiteral("summa"), QStringLiteral("Сумма")},
                             {QStringLiteral("plus"), QStringLiteral("  ")}});
    m_linesGrid->setMinimumSize(700, 320);
    m_linesGrid->setRowColor([](const Dataset& ds, int row) {
        return ds.integer(row, ds.fieldIndex(QStringLiteral("accept"))) == 0 ? pendingColour
                                                                             : QColor();
    });
    m_linesGrid->setDataset(&m_lines);

    m_addButton = namedButton("Button1", QStringLiteral("Добавить"), this);
    m_deleteButton = namedButton("Button3", QStringLiteral("Удалить"), this);
    m_purchaseButton = namedButton("Button6", QStringLiteral("Заявка"), this);
    m_purchaseButton->setDefault(true);
    m_exitButton = namedButton("Button4", QStringLiteral("Выход"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_purchaseButton);
    buttons->addStretch();
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(m_linesGrid);
    layout->addLayout(buttons);

    connect(m_linesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { acceptLine(); }));
    onClicked(m_addButton, this, [this] { addLine(); });
    onClicked(m_deleteButton, this, [this] { deleteLine(); });
    onClicked(m_purchaseButton, this, [this] { takePurchaseLines(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm38::showLinesOf(const Dataset& journal) {
    Tag = 1;
    m_orderId = journal.field(QStringLiteral("id")).asInteger();
    const auto release = qScopeGuard([this] { m_lines.close(); });
    m_lines.close();
    m_lines.setParam(QStringLiteral("id_stock_in"), m_orderId);
    m_lines.open();
    showModal();
    // In its order and at its place.
    if (orders().isOpen()) behaviours::reopenKeepingPlace(orders());
}

void TForm38::addLine() {
    Form40->openForOrder(m_orderId);
    if (Form40->showModal() == QDialog::Accepted) m_lines.reopen();
}

void TForm38::takePurchaseLines() {
    if (Form65->showForOrder(m_orderId)) m_lines.reopen();
}

void TForm38::acceptLine() {
    if (!m_lines.isOpen() || m_lines.isEmpty()) return;
    if (m_lines.field(QStringLiteral("accept")).asInteger() != 0) return;
    const int recNo = m_lines.recNo();
    const QString refusal = writeAcceptance(m_lines.field(QStringLiteral("id")).asInteger());
    // Refused or not, the lines show what the database holds now (another workstation may
    // have accepted the line meanwhile).
    if (DataModule6->stock.isOpen()) behaviours::reopenKeepingPlace(DataModule6->stock);
    behaviours::reopenAt(m_lines, recNo);
    if (!refusal.isEmpty()) Messages::error(refusal);
}

QString TForm38::writeAcceptance(qint64 lineId) {
    const qint64 item = m_lines.field(QStringLiteral("id_gds")).asInteger();
    const QString quantityText = m_lines.field(QStringLiteral("cnt_gds")).asString();
    const double quantity = m_lines.field(QStringLiteral("cnt_gds")).asFloat();
    const double price = m_lines.field(QStringLiteral("price")).asFloat();
    const qint64 purchaseLine = m_lines.field(QStringLiteral("id_purchase_spec")).asInteger();
    const Field purchaseDocField = m_lines.field(QStringLiteral("id_purchase_doc"));
    const bool hasPurchaseDoc = !purchaseDocField.isNull();
    const qint64 purchaseDoc = purchaseDocField.asInteger();
    const QString itemKey = sql::key(item);

    Transaction t(db());
    // Acceptances of one item wait for each other: each one prices the item's stock as the
    // one before left it.
    runStatement(DataModule6->ADO_DB,
                 QStringLiteral("select id from cmn_inventory_items.inventory_items where id=") +
                     itemKey + QStringLiteral(" for no key update"));
    // The line is taken into stock once, however many workstations accept it at once.
    if (runStatement(DataModule6->ADO_DB,
                     QStringLiteral("UPDATE stk_stocks.spec_in SET accept=true WHERE id=") +
                         sql::key(lineId) + QStringLiteral(" AND NOT accept")) == 0)
        return QStringLiteral("Строка спецификации уже принята!");

    // The warehouse the order names now.
    Dataset order(&db());
    order.setSql(QStringLiteral("select id_department from stk_stocks.stock_in where id=") +
                 sql::key(m_orderId));
    order.open();
    const qint64 warehouseId = order.field(QStringLiteral("id_department")).asInteger();
    const QString warehouse = sql::key(warehouseId);

    const auto closeQueries = qScopeGuard([this] {
        m_warehouseRows.close();
        m_itemStock.close();
    });
    m_warehouseRows.close();
    m_warehouseRows.setParam(QStringLiteral("p_id_stock"), warehouseId);
    m_warehouseRows.setParam(QStringLiteral("p_id_ii"), item);
    m_warehouseRows.open();
    m_itemStock.close();
    m_itemStock.setParam(QStringLiteral("id_ii"), item);
    m_itemStock.open();

    const double stockPrice = m_itemStock.field(QStringLiteral("price")).asFloat();
    const double stockCount = m_itemStock.field(QStringLiteral("cnt")).asFloat();
    // Quantities carry six decimals: anything closer to zero than that is zero.
    if (std::abs(stockCount + quantity) < 1e-9)
        return QStringLiteral(
            "Невозможно рассчитать среднюю цену: количество ТМЦ на складах вместе со строкой "
            "равно нулю!");
    const QString average =
        sqlQuantity((stockPrice * stockCount + price * quantity) / (stockCount + quantity));
    const QString added = NormalizeDecimal(quantityText);

    if (m_warehouseRows.field(QStringLiteral("cnt")).asInteger() != 0)
        runStatement(DataModule6->ADO_DB,
                     QStringLiteral("UPDATE stk_stocks.stock SET count=count+") + added +
                         QStringLiteral(", price=") + average + QStringLiteral(" WHERE id_stock=") +
                         warehouse + QStringLiteral(" AND id_ii=") + itemKey);
    else
        runStatement(DataModule6->ADO_DB,
                     QStringLiteral("INSERT INTO stk_stocks.stock (id_stock, id_ii, count, "
                                    "price)VALUES(") +
                         warehouse + QStringLiteral(", ") + itemKey + QStringLiteral(", ") + added +
                         QStringLiteral(", ") + average + QLatin1Char(')'));
    if (purchaseLine != 0) {
        runStatement(DataModule6->ADO_DB,
                     QStringLiteral("UPDATE stk_purchase.purchase_spec SET accept=true WHERE id=") +
                         sql::key(purchaseLine));
        if (hasPurchaseDoc)
            runStatement(DataModule6->ADO_DB,
                         QStringLiteral("UPDATE stk_purchase.purchase_doc SET state=2 WHERE id=") +
                             sql::key(purchaseDoc));
    }
    runStatement(DataModule6->ADO_DB, QStringLiteral("UPDATE stk_stocks.stock SET price=") +
                                          average + QStringLiteral(" WHERE id_ii=") + itemKey);
    runStatement(DataModule6->ADO_DB,
                 QStringLiteral("UPDATE cmn_inventory_items.inventory_items set cost_price = ") +
                     average + QStringLiteral(" WHERE id=") + itemKey);
    t.commit();
    return {};
}

void TForm38::deleteLine() {
    if (!m_lines.isOpen() || m_lines.isEmpty()) return;
    const QString accepted = QStringLiteral("Невозможно удалить принятую строку спецификации!");
    if (m_lines.field(QStringLiteral("accept")).asInteger() != 0) {
        Messages::error(accepted);
        return;
    }
    const int recNo = m_lines.recNo();
    if (!Messages::confirmDelete(QStringLiteral("Удалить строку?"))) return;
    const QString line = sql::key(m_lines.field(QStringLiteral("id")).asInteger());
    const qint64 purchaseLine = m_lines.field(QStringLiteral("id_purchase_spec")).asInteger();
    bool deleted = false;
    {
        Transaction t(db());
        // Accepted on another workstation meanwhile: it stays.
        deleted = runStatement(DataModule6->ADO_DB,
                               QStringLiteral("delete from stk_stocks.spec_in where id=") + line +
                                   QStringLiteral(" and not accept")) > 0;
        if (deleted) {
            // The purchase line is to be bought again and is offered to the orders anew.
            if (purchaseLine != 0)
                runStatement(DataModule6->ADO_DB,
                             QStringLiteral("UPDATE stk_purchase.purchase_spec SET state=1 WHERE "
                                            "id=") +
                                 sql::key(purchaseLine));
            t.commit();
        }
    }
    behaviours::reopenAt(m_lines, recNo);
    if (!deleted) Messages::error(accepted);
}

// ---------------------------------------------------------------------------------------------

TForm40::TForm40(QWidget* parent) : EditForm(parent) {
    setWindowTitle(QStringLiteral("Ведение спецификации (40)"));
    m_orderBox = new QGroupBox(QStringLiteral("Приходный ордер № "), this);
    m_orderBox->setObjectName(QStringLiteral("GroupBox1"));
    m_itemRow = new PickerRow(QStringLiteral("Edit2"), QStringLiteral("Button5"), m_orderBox);
    m_itemRow->edit()->setMinimumWidth(300);
    m_quantityEdit = new QLineEdit(m_orderBox);
    m_quantityEdit->setObjectName(QStringLiteral("Edit3"));
    m_unitLabel = new QLabel(m_orderBox);
    m_unitLabel->setObjectName(QStringLiteral("Label5"));
    m_priceEdit = new QLineEdit(m_orderBox);
    m_priceEdit->setObjectName(QStringLiteral("Edit4"));
    installDecimalFilter(m_quantityEdit);
    installDecimalFilter(m_priceEdit);

    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(m_quantityEdit);
    quantityRow->addWidget(m_unitLabel);
    auto* fields = new QFormLayout(m_orderBox);
    fields->addRow(QStringLiteral("ТМЦ:"), m_itemRow);
    fields->addRow(QStringLiteral("Количество:"), quantityRow);
    fields->addRow(QStringLiteral("Цена:"), m_priceEdit);
    buildLayout(m_orderBox, QStringLiteral("Button1"), QStringLiteral("Button2"));
    setInitialFocus(m_itemRow->edit());

    onClicked(m_itemRow->button(), this, [this] { pickItem(); });
    TForm3::registerPick(itemPickTag, [this](const Dataset& item) { takeItem(item); });
    setupWindow(true);
}

void TForm40::openForOrder(qint64 orderId) {
    Tag = 1;
    m_orderId = orderId;
    m_itemRow->clear();
    m_quantityEdit->clear();
    m_priceEdit->clear();
    m_orderBox->setTitle(QStringLiteral("Приходный ордер № ") + QString::number(orderId));
}

void TForm40::closed() { m_unitLabel->clear(); }

// Every item but the products and the placeholder: materials, blanks and paints arrive.
void TForm40::pickItem() { Form3->pickItem(itemPickTag, itemPickSql); }

void TForm40::takeItem(const Dataset& item) {
    m_itemRow->setText(item.field(QStringLiteral("marka")).asString().trimmed());
    m_itemId = item.field(QStringLiteral("id")).asInteger();
    m_unitId = item.field(QStringLiteral("id_msm")).asInteger();
    m_unitLabel->setText(item.field(QStringLiteral("s_identification")).asString().trimmed());
}

bool TForm40::save() {
    if (!behaviours::allFilled({m_itemRow->text(), m_quantityEdit->text(), m_priceEdit->text()}))
        return false;
    const QString quantity = sql::number(m_quantityEdit->text(), QStringLiteral("Количество"));
    const QString price = sql::number(m_priceEdit->text(), QStringLiteral("Цена"));
    behaviours::execute(db(), QStringLiteral("INSERT INTO stk_stocks.spec_in(id_gds, "
                                             "id_stock_in, id_msm, cnt_gds, price) VALUES(") +
                                  sql::key(m_itemId) + QStringLiteral(", ") + sql::key(m_orderId) +
                                  QStringLiteral(", ") + sql::key(m_unitId) + QStringLiteral(", ") +
                                  quantity + QStringLiteral(", ") + price + QLatin1Char(')'));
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
    m_taken = false;
    const auto release = qScopeGuard([this] { m_purchaseLines.close(); });
    m_purchaseLines.reopen();
    showModal();
    return m_taken;
}

void TForm65::takeSelected() {
    if (!m_purchaseLines.isOpen() || m_purchaseLines.isEmpty()) return;
    QList<int> rows;
    for (const QModelIndex& index : m_linesGrid->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty()) return;

    const Dataset& ds = m_purchaseLines;
    const auto column = [&ds](const char* name) { return ds.fieldIndex(QLatin1String(name)); };
    const int id = column("id"), item = column("id_ii"), unit = column("id_msm"),
              quantity = column("cnt"), price = column("gds_price");
    QString refusal;
    {
        Transaction t(db());
        for (int row : rows) {
            const QString line = sql::key(ds.integer(row, id));
            // Taken into another order meanwhile: nothing of this choice is taken.
            if (runStatement(
                    DataModule6->ADO_DB,
                    QStringLiteral("UPDATE stk_purchase.purchase_spec SET state=2 WHERE id=") +
                        line + QStringLiteral(" AND state=1")) == 0) {
                refusal = QStringLiteral("Строка заявки на закупку уже взята в приходный ордер!");
                break;
            }
            runStatement(DataModule6->ADO_DB,
                         QStringLiteral("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, "
                                        "id_msm, cnt_gds, price, id_purchase_spec) VALUES(") +
                             sql::key(ds.integer(row, item)) + QStringLiteral(", ") +
                             sql::key(m_orderId) + QStringLiteral(", ") +
                             sql::key(ds.integer(row, unit)) + QStringLiteral(", ") +
                             NormalizeDecimal(ds.text(row, quantity)) + QStringLiteral(", ") +
                             NormalizeDecimal(ds.text(row, price)) + QStringLiteral(", ") + line +
                             QLatin1Char(')'));
        }
        if (refusal.isEmpty()) t.commit();
    }
    if (!refusal.isEmpty()) {
        m_purchaseLines.reopen();
        Messages::error(refusal);
        return;
    }
    m_taken = true;
    accept();
}
