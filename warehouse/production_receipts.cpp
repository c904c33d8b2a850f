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
#include "data/Command.h"
#include "data/DataModule.h"
#include "data/FreshRow.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "production/request_line.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "ui/Guard.h"
#include "ui/ListBehaviours.h"
#include "ui/Messages.h"
#include "warehouse/finished_goods.h"

namespace {

odbc::Connection& db() { return DataModule6->ADO_DB; }

const QString ordersSql = QStringLiteral(
    "select si.*, d.s_caption as dep_caption, d1.s_caption as jp_caption\n"
    "from stk_stocks.stock_in si, cmn_department.department d, cmn_department.department d1  \n"
    "where si.id_department = d.id and si.id_jur_pers = d1.id and (d.\"type\" =0 or d.\"type\" "
    "=1)\n"
    "order by si.id DESC");

const QString acceptedLinesSql = QStringLiteral(
    "select count(si.id) as cnt\n"
    "from stk_stocks.spec_in si\n"
    "where si.id_stock_in = :id_stock_in and si.accept=true");

const QString departmentsSql = QStringLiteral(
    "SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =-1");
const QString warehousesSql = QStringLiteral(
    "SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =0 or "
    "d.type=1");

const QString candidatesSql = QStringLiteral(
    "select as2.*, ii.marka, ii2.marka as ral_s_caption, \n"
    "(select max(s.cena)::t_money from accounts_dep.smena s where s.i_id=as2.id_ii and "
    "s.id_doc=as2.id_app_doc)*cnt::t_money as job_price_s, \n"
    "(as2.job_price + as2.gds_price)::t_money as one_price, case when as2.accept_stock=1 then "
    "'+' else '-' end as plus\n"
    "from mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii, "
    "cmn_inventory_items.inventory_items ii2 where as2.state >2 and as2.done >0 and "
    "ii.id=as2.id_ii and accept_stock<>2 and ii2.id = as2.id_ral \n"
    "order by ii.marka, as2.id");

const QString linesSql = QStringLiteral(
    "select ii.marka, si.*, (si.price/si.cnt_gds)::t_money as one_price, m.s_identification as "
    "msm_caption, as2.id_app_doc, \n"
    "case when si.accept then 'ok' else 'no' end as plus \n"
    "from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
    "mnf_app.app_spec as2 \n"
    "where si.id_gds = ii.id and si.id_msm = m.id and as2.id = si.id_app_spec and si.id_stock_in "
    "= :id_stock_in order by ii.marka\n");

const QString rowCountSql = QStringLiteral(
    "select count(id) as cnt from stk_stocks.stock s where id_stock = :p_id_stock\n"
    "and s.id_ii = :p_id_ii and s.id_ral=:id_ral");

const QString stockPriceSql = QStringLiteral(
    "select price as price,job_price as job_price, gds_price as gds_price, sum(count) as cnt from "
    "stk_stocks.stock s where id_ii=:id_ii group by s.price, s.job_price, s.gds_price ");

const QString jobPriceSql = QStringLiteral(
    "select sum(s.cena)::t_money as job_price from accounts_dep.smena s where s.i_id=:id_ii and "
    "s.id_doc=:id_app_doc");

const QString refusedDelete =
    QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно.");

double field4(const Dataset& ds, const char* name) {
    return round4(ds.field(QLatin1String(name)).asFloat());
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm51::TForm51(QWidget* parent)
    : ListForm(DataModule6->ADO_DB, parent),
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
    addButton()->setDefault(true);
    buildLayout();
    // The journal has no search box.
    searchEdit()->hide();

    onClicked(addButton(), this, [this] { addOrder(); });
    // "Изменить" has nothing to change: an order is filled once.
    onClicked(deleteButton(), this, [this] { deleteOrder(); });
    connect(grid(), &DbGrid::rowDoubleClicked, this, guard([this] { openOrder(); }));
    connect(grid(), &DbGrid::cellButtonClicked, this, guard([this] { openOrder(); }));
    setupWindow(true);
    setListDataset(&m_orders);
}

void TForm51::showJournal() {
    openForWork();
    const auto release = qScopeGuard([this] { m_orders.close(); });
    m_orders.open();
    showModal();
}

void TForm51::addOrder() {
    Form54->openForAdding();
    Form54->showModal();
    m_orders.close();
    m_orders.open();
    // The new order is the newest and comes first; found by its key all the same, since
    // another workstation may have added one meanwhile.
    if (Form54->addedOrder() > 0) m_orders.locate(QStringLiteral("id"), Form54->addedOrder());
}

void TForm51::deleteOrder() {
    if (!m_orders.isOpen() || m_orders.isEmpty()) return;
    const qint64 id = m_orders.field(QStringLiteral("id")).asInteger();
    m_acceptedLines.setParam(QStringLiteral("id_stock_in"), id);
    qint64 accepted = 0;
    readFreshRow(m_acceptedLines,
                 [&](const Dataset& q) { accepted = q.field(QStringLiteral("cnt")).asInteger(); });
    if (accepted != 0) {
        Messages::error(refusedDelete);
        return;
    }
    const int recNo = m_orders.recNo();
    const auto restore = qScopeGuard([this, recNo] {
        if (m_orders.isOpen() && m_orders.recordCount() > 0) m_orders.setRecNo(recNo);
    });
    if (!Messages::confirmDelete(QStringLiteral("Удалить заявку?"))) return;
    // The order may have been filled on another workstation since the check: its lines
    // are in stock and must not vanish with it.
    Transaction t(db());
    const qint64 deleted = runStatement(
        db(), QStringLiteral("delete from stk_stocks.stock_in where id=") + sql::key(id) +
                  QStringLiteral(" and not exists (select 1 from stk_stocks.spec_in si where "
                                 "si.id_stock_in=stock_in.id and si.accept=true)"));
    t.commit();
    m_orders.close();
    m_orders.open();
    if (deleted < 1) Messages::error(refusedDelete);
}

void TForm51::openOrder() {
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
    m_addedOrder = 0;
    m_datePicker->setDate(QDate::currentDate());
    m_departments.open();
    m_warehouses.open();
    m_departmentBox->setKeyValue(QVariant());
    m_warehouseBox->setKeyValue(QVariant());
}

void TForm54::closed() {
    m_departments.close();
    m_warehouses.close();
}

bool TForm54::save() {
    if (!behaviours::allFilled({m_departmentBox->currentText(), m_warehouseBox->currentText()}))
        return false;
    Transaction t(db());
    Dataset insert(&db());
    insert.setSql(QStringLiteral("INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, "
                                 "id_jur_pers, id_department)VALUES(") +
                  sql::date(m_datePicker->date()) + QStringLiteral(", 0, ") +
                  sql::key(m_departmentBox->keyValue().toLongLong()) + QStringLiteral(", ") +
                  sql::key(m_warehouseBox->keyValue().toLongLong()) +
                  QStringLiteral(") returning id"));
    insert.open();
    const qint64 added = insert.field(QStringLiteral("id")).asInteger();
    insert.close();
    t.commit();
    m_addedOrder = added;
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
    connect(m_candidatesGrid, &DbGrid::rowDoubleClicked, this, guard([this] { toggleMark(); }));
    onClicked(m_receiveButton, this, [this] { receiveMarked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setupWindow(true);
}

void TForm53::showOrder(Dataset& orders) {
    Tag = 1;
    m_orders = &orders;
    m_orderId = orders.field(QStringLiteral("id")).asInteger();
    m_warehouse = orders.field(QStringLiteral("id_department")).asInteger();
    m_departmentText->setDataSource(&orders, QStringLiteral("jp_caption"));
    m_dateText->setDataSource(&orders, QStringLiteral("date_in"));
    m_warehouseText->setDataSource(&orders, QStringLiteral("dep_caption"));

    const auto release = qScopeGuard([this] {
        m_lines.close();
        m_candidates.close();
    });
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
    if (!filled) m_candidates.open();
    showModal();
}

void TForm53::toggleMark() {
    if (!m_candidates.isOpen() || m_candidates.isEmpty()) return;
    const Dataset& c = m_candidates;
    const qint64 line = c.field(QStringLiteral("id")).asInteger();
    // Each change only from the state the list shows: a line another workstation has marked,
    // unmarked or received meanwhile is left as it is and shown as it now stands.
    if (c.field(QStringLiteral("accept_stock")).asInteger() == 0) {
        double labour = c.field(QStringLiteral("job_price_s")).asFloat();
        if (labour == 0) {
            Dataset rates(&db());
            rates.setSql(jobPriceSql);
            rates.setParam(QStringLiteral("id_ii"), c.field(QStringLiteral("id_ii")).asInteger());
            rates.setParam(QStringLiteral("id_app_doc"),
                           c.field(QStringLiteral("id_app_doc")).asInteger());
            readFreshRow(rates, [&](const Dataset& q) {
                labour = round4(c.field(QStringLiteral("cnt")).asFloat() *
                                q.field(QStringLiteral("job_price")).asFloat());
            });
        }
        behaviours::execute(
            db(), QStringLiteral("UPDATE mnf_app.app_spec SET accept_stock=1, job_price=") +
                      sqlQuantity(labour) + QStringLiteral(" where id=") + sql::key(line) +
                      QStringLiteral(" and accept_stock=0"));
    } else {
        behaviours::execute(db(), QStringLiteral("UPDATE mnf_app.app_spec SET accept_stock=0, "
                                                 "job_price=0 where id=") +
                                      sql::key(line) + QStringLiteral(" and accept_stock=1"));
    }
    behaviours::reopenKeepingPlace(m_candidates);
}

void TForm53::receiveMarked() {
    if (!m_candidates.isOpen()) return;
    QList<qint64> marked;
    const int idColumn = m_candidates.fieldIndex(QStringLiteral("id"));
    const int markColumn = m_candidates.fieldIndex(QStringLiteral("accept_stock"));
    for (int r = 0; r < m_candidates.recordCount(); ++r)
        if (m_candidates.integer(r, markColumn) == 1) marked << m_candidates.integer(r, idColumn);

    const QString refusal = writeReceipt(marked);
    if (!refusal.isEmpty()) {
        Messages::error(refusal);
        behaviours::reopenKeepingPlace(m_candidates);
        return;
    }
    if (m_orders && m_orders->isOpen()) {
        m_orders->close();
        m_orders->open();
        m_orders->locate(QStringLiteral("id"), m_orderId);
    }
    if (DataModule6->stock.isOpen()) behaviours::reopenKeepingPlace(DataModule6->stock);
    Form50->refreshKeepingPlace();
    accept();
}

QString TForm53::writeReceipt(const QList<qint64>& lines) {
    Transaction t(db());
    for (qint64 line : lines) {
        const QString refusal = receiveLine(line);
        if (!refusal.isEmpty()) return refusal;
    }
    t.commit();
    return {};
}

QString TForm53::receiveLine(qint64 line) {
    // The line as it is now, locked to the end: another workstation may have unmarked or
    // received it since the list was read.
    Dataset current(&db());
    current.setSql(QStringLiteral("select as2.id_ii, as2.id_ral, as2.done, as2.job_price, "
                                  "as2.gds_price, (as2.job_price + as2.gds_price)::t_money as "
                                  "one_price, ii.marka from mnf_app.app_spec as2, "
                                  "cmn_inventory_items.inventory_items ii where ii.id=as2.id_ii "
                                  "and as2.accept_stock=1 and as2.id=") +
                   sql::key(line) + QStringLiteral(" for update of as2"));
    current.open();
    if (current.isEmpty()) return {};
    const qint64 item = current.field(QStringLiteral("id_ii")).asInteger();
    const qint64 paint = current.field(QStringLiteral("id_ral")).asInteger();
    const QString done = current.field(QStringLiteral("done")).asString();
    const QString onePrice = current.field(QStringLiteral("one_price")).asString();
    const double T = field4(current, "one_price");
    const double Tj = field4(current, "job_price");
    const double Tg = field4(current, "gds_price");
    const double q = field4(current, "done");

    double P = 0, Cj = 0, Cg = 0, C = 0;
    Dataset prices(&db());
    prices.setSql(stockPriceSql);
    prices.setParam(QStringLiteral("id_ii"), item);
    readFreshRow(prices, [&](const Dataset& s) {
        P = field4(s, "price");
        Cj = field4(s, "job_price");
        Cg = field4(s, "gds_price");
        C = field4(s, "cnt");
    });
    if (round4(C + q) == 0)
        return QStringLiteral(
                   "Невозможно рассчитать себестоимость «%1»: остаток на складах "
                   "вместе с принимаемым кол-вом равен нулю.\nНичего не принято.")
            .arg(current.field(QStringLiteral("marka")).asString().trimmed());
    const QString A = sqlQuantity(round4((P * C + T) / (C + q)));
    const QString Aj = sqlQuantity(round4((Cj * C + Tj) / (C + q)));
    const QString Ag = sqlQuantity(round4((Cg * C + Tg) / (C + q)));

    const QString O = sql::key(m_orderId);
    const QString W = sql::key(m_warehouse);
    const QString ii = sql::key(item);
    const QString ral = sql::key(paint);
    const QString id = sql::key(line);
    runStatement(
        db(), QStringLiteral("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, "
                             "price, id_app_spec, accept) VALUES(") +
                  ii + QStringLiteral(", ") + O + QStringLiteral(", 4, ") + NormalizeDecimal(done) +
                  QStringLiteral(", ") + NormalizeDecimal(onePrice) + QStringLiteral(", ") + id +
                  QStringLiteral(", true)"));

    Dataset rows(&db());
    rows.setSql(rowCountSql);
    rows.setParam(QStringLiteral("p_id_stock"), m_warehouse);
    rows.setParam(QStringLiteral("p_id_ii"), item);
    rows.setParam(QStringLiteral("id_ral"), paint);
    qint64 held = 0;
    readFreshRow(rows,
                 [&](const Dataset& s) { held = s.field(QStringLiteral("cnt")).asInteger(); });
    if (held != 0)
        runStatement(
            db(), QStringLiteral("UPDATE stk_stocks.stock SET count=count+") +
                      NormalizeDecimal(done) + QStringLiteral(", price=") + A +
                      QStringLiteral(", job_price=") + Aj + QStringLiteral(", gds_price=") + Ag +
                      QStringLiteral(" WHERE id_stock=") + W + QStringLiteral(" AND id_ii=") + ii +
                      QStringLiteral(" AND id_ral=") + ral);
    else
        runStatement(
            db(),
            QStringLiteral("INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, price, "
                           "job_price, gds_price)VALUES(") +
                W + QStringLiteral(", ") + ii + QStringLiteral(", ") + ral + QStringLiteral(", ") +
                NormalizeDecimal(done) + QStringLiteral(", ") + A + QStringLiteral(", ") + Aj +
                QStringLiteral(", ") + Ag + QLatin1Char(')'));
    runStatement(db(), QStringLiteral("UPDATE stk_stocks.stock SET price=") + A +
                           QStringLiteral(", job_price=") + Aj + QStringLiteral(", gds_price=") +
                           Ag + QStringLiteral(" WHERE id_ii=") + ii +
                           QStringLiteral(" AND id_ral=") + ral);
    runStatement(
        db(), QStringLiteral("UPDATE cmn_inventory_items.inventory_items set cost_price = ") + A +
                  QStringLiteral(" WHERE id=") + ii);
    runStatement(db(), QStringLiteral("UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=") +
                           O + QStringLiteral(" where id=") + id);
    runStatement(db(),
                 QStringLiteral("UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=") + id);
    return {};
}
