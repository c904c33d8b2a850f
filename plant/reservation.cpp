/*
 * Writes the material side of production request lines, each action in its own Transaction:
 * reserving a line's blank and paint in the chosen warehouses, issuing them for excess pieces on a
 * fresh line, and ordering what the warehouses lack. The writing actions read or lock the request
 * line first, then write issue rows into stk_stocks.spec_out and call stock::reserve, and reach
 * t.commit() only after every step succeeded; a refused return skips the commit. processOf
 * supplies the blank and its stock price, and lineParams turns a LineMaterial into the parameters
 * both the split and the excess insert take.
 */
#include "plant/reservation.h"

#include <cmath>

#include "data/Command.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"
#include "plant/states.h"
#include "plant/stock.h"

namespace reservation {

namespace {

// The lines of the product's processes with the blank they start from and a stock price of it;
// the first one is the line's process.
const QString processSql = QStringLiteral(R"sql(
SELECT pt.*, s.price, ii.marka, ii.id_type FROM mnf_proc_tech.proc_tech pt
  left join stk_stocks.stock s on s.id_ii = pt.id_gds
  left join cmn_inventory_items.inventory_items ii on ii.id=pt.id_gds
 where pt.id_inventory_items = :product)sql");

// A stock price of the paint, whichever row comes first.
const QString paintPriceSql = QStringLiteral(R"sql(
SELECT s.price FROM stk_stocks.stock s where s.id_ii = :paint)sql");

// The line as it is now, locked to the end of the action: another workstation may have taken it
// into work or reserved part of it since the window read it.
const QString lineNowSql = QStringLiteral(R"sql(
SELECT accept, cnt - done = :qty AS exact, :qty > cnt - done AS over
  FROM mnf_app.app_spec WHERE id = :line FOR UPDATE)sql");

// Makes a line for the reserved part of a split, with the same product, request, paint, blank and
// prices; its returned id is the line the reserve goes on.
const QString splitLineSql = QStringLiteral(R"sql(
SELECT mnf_app.ins_app_spec(:product, :qty, :request, :paint, :blank, :price, :cost_price)
       AS ins_app_spec)sql");
// Runs right after the split with the same :qty, so the original line keeps only what was not
// split off.
const QString shortenLineSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET cnt = cnt - :qty WHERE id = :line)sql");

// The excess line: the server takes the blank quantity and turns it back into pieces, and gives
// the line the plan of the request's line in production (the trailing 1).
const QString excessLineSql = QStringLiteral(R"sql(
SELECT mnf_app.ins_app_spec(:product, :qty, :request, :paint, :blank, :price, :cost_price, 1)
       AS ins_app_spec)sql");

// Every row written here has id_stock_out 0, the filter issuedCostSql sums on; the time is the
// server's now().
const QString issueRowSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, price, d_datetime, accept,
                                 id_app_doc, id_app_spec, id_stock)
VALUES (:item, 0, :qty, :price, now()::t_datetime, :accepted, :request, :line, :warehouse))sql");

// Sets accept, the flag lineNowSql refuses on, so a second reserve for the same line is turned
// away.
const QString takenIntoWorkSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET accept = true, state = :state WHERE id = :line)sql");
// Accepts every issue row of the line written so far, not just one.
const QString acceptIssueRowsSql = QStringLiteral(R"sql(
UPDATE stk_stocks.spec_out SET accept = true WHERE id_app_spec = :line)sql");

// The material cost of a line: what its issue rows, the blank's and the paint's, took.
const QString issuedCostSql = QStringLiteral(R"sql(
SELECT coalesce(sum((so.price*so.cnt_gds)::t_money), 0) AS cost
  FROM stk_stocks.spec_out so where so.id_app_spec = :line and so.id_stock_out = 0)sql");
const QString materialCostSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET state = :state, gds_price = :cost WHERE id = :line)sql");

// The selected id is not used; only the row lock, held to the end of the transaction, matters.
const QString lockLineSql = QStringLiteral(R"sql(
select id from mnf_app.app_spec where id = :line for update)sql");
// A line may have two purchases, its bought blank and its paint: each order looks for its own.
const QString purchaseLinesSql = QStringLiteral(R"sql(
select ps.id from stk_purchase.purchase_spec ps
 where ps.id_app_spec = :line and ps.id_gds = :item)sql");
// Any drafting automatic (is_ai = 1) purchase request that already has a line for the item
// qualifies; the caller takes row 0.
const QString openPurchaseSql = QStringLiteral(R"sql(
select pd.id from stk_purchase.purchase_doc pd, stk_purchase.purchase_spec ps
 where ps.id_gds = :item and ps.id_purchase_doc = pd.id and pd.state = :drafting and is_ai = 1)sql");
// The date goes as the workstation's dd.mm.yyyy text, which the server function reads.
const QString newPurchaseSql = QStringLiteral(R"sql(
select stk_purchase.ins_purch_doc(:person, :made) as ins_purch_doc)sql");
// The shortage goes in as both the ordered and the needed quantity; :request here is the purchase
// request's id.
const QString purchaseLineSql = QStringLiteral(R"sql(
INSERT INTO stk_purchase.purchase_spec (id_gds, cnt, id_purchase_doc, cnt_need, id_app_spec)
VALUES (:item, :qty, :request, :qty, :line))sql");
const QString lineToWarehouseSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET state = :state WHERE id = :line)sql");
// Any production request derived from the line counts as the blanks already ordered.
const QString derivedRequestSql = QStringLiteral(R"sql(
select ad.id from mnf_app.app_doc ad where ad.id_app_spec = :line)sql");
const QString blankCostSql = QStringLiteral(R"sql(
select ii.cost_price from cmn_inventory_items.inventory_items ii where ii.id = :blank)sql");
const QString derivedDocSql = QStringLiteral(R"sql(
INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec)
VALUES (:jur_person, :person, :made, :shipped, :request, :line) returning id)sql");
// id_ral 0 leaves the derived line unpainted.
const QString derivedLineSql = QStringLiteral(R"sql(
INSERT INTO mnf_app.app_spec (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price,
                              master_id)
VALUES (:blank, :qty, :request, 0, :material, :price, :cost_price, -1))sql");

const QString blankShort = QStringLiteral("Недостаточно ТМЦ!");
const QString paintShort = QStringLiteral("Недостаточно краски!");

// A shortage counts from the fourth decimal on, as everywhere in the reserve.
bool covers(const Decimal& free, const Decimal& need) {
    // The shortage is rounded to four decimals before the test: free 2, need 2.00004 gives 0.4,
    // which rounds to 0 and is covered; need 2.0001 gives 1 and is short.
    return std::round((need.toDouble() - free.toDouble()) * 10000) / 10000 <= 0;
}

stock::Place blankPlace(const IssuePlan& plan) {
    return {plan.blankWarehouse, plan.line.blank, {}};
}

stock::Place paintPlace(const IssuePlan& plan) {
    return {plan.paintWarehouse, plan.line.paint, {}};
}

// Row 0 of processSql: the blank the process starts from (id_gds) and the stock price joined for
// it.
struct Process {
    qint64 blank = 0;
    Decimal price;
};

// Only row 0 is read; a product with no process row gives nullopt, which the actions refuse as
// "Техпроцесс не найден!".
std::optional<Process> processOf(odbc::Connection& db, qint64 product) {
    Params p;
    p.id(QStringLiteral("product"), product);
    const Rows rows = Rows::select(db, processSql, p);
    if (rows.isEmpty()) return std::nullopt;
    return Process{rows.id(0, QStringLiteral("id_gds")), rows.decimal(0, QStringLiteral("price"))};
}

// No stock row gives the paint a default Decimal as its price on the issue row.
Decimal paintPrice(odbc::Connection& db, qint64 paint) {
    Params p;
    p.id(QStringLiteral("paint"), paint);
    const Rows rows = Rows::select(db, paintPriceSql, p);
    return rows.isEmpty() ? Decimal() : rows.decimal(0, QStringLiteral("price"));
}

// Shared by the split and the excess insert; callers differ only in the quantity, the pieces for a
// split and the blank quantity for an excess line.
Params lineParams(const LineMaterial& line, const Decimal& quantity) {
    Params p;
    p.id(QStringLiteral("product"), line.product)
        .money(QStringLiteral("qty"), quantity)
        .id(QStringLiteral("request"), line.request)
        .id(QStringLiteral("paint"), line.paint)
        .id(QStringLiteral("blank"), line.blank)
        .money(QStringLiteral("price"), line.price)
        .money(QStringLiteral("cost_price"), line.costPrice);
    return p;
}

qint64 newLine(odbc::Connection& db, const QString& sql, const LineMaterial& line,
               const Decimal& quantity) {
    const Rows rows = Rows::select(db, sql, lineParams(line, quantity));
    return rows.id(0, QStringLiteral("ins_app_spec"));
}

// `line` is the line the row belongs to, which after a split is not plan.line.line; `warehouse` is
// the blank's or the paint's chosen warehouse.
void writeIssueRow(odbc::Connection& db, qint64 item, const Decimal& quantity, const Decimal& price,
                   const IssuePlan& plan, qint64 line, qint64 warehouse, bool accepted) {
    Params p;
    p.id(QStringLiteral("item"), item)
        .money(QStringLiteral("qty"), quantity)
        .money(QStringLiteral("price"), price)
        .flag(QStringLiteral("accepted"), accepted)
        .id(QStringLiteral("request"), plan.line.request)
        .id(QStringLiteral("line"), line)
        .id(QStringLiteral("warehouse"), warehouse);
    runStatement(db, issueRowSql, p);
}

void takeIntoWork(odbc::Connection& db, qint64 line, int state) {
    Params p;
    p.id(QStringLiteral("line"), line).whole(QStringLiteral("state"), state);
    runStatement(db, takenIntoWorkSql, p);
}

// The paint row and its reserve, for a painted product; false when the chosen warehouse lacks
// the paint.
bool reservePaint(odbc::Connection& db, const IssuePlan& plan, qint64 line, bool accepted) {
    // An unpainted product (paint 0) needs neither a row nor a reserve, so it counts as success.
    if (plan.line.paint <= 0) return true;
    // The row is written before the reserve; when the reserve fails, the caller returns without
    // committing it.
    writeIssueRow(db, plan.line.paint, plan.paintNeed, paintPrice(db, plan.line.paint), plan, line,
                  plan.paintWarehouse, accepted);
    return stock::reserve(db, paintPlace(plan), plan.paintNeed);
}

// What the excess line's material cost, once its blank and paint rows are written.
Decimal issuedCost(odbc::Connection& db, qint64 line) {
    Params p;
    p.id(QStringLiteral("line"), line);
    return Rows::select(db, issuedCostSql, p).decimal(0, QStringLiteral("cost"));
}

Params lineKey(qint64 line) {
    Params p;
    p.id(QStringLiteral("line"), line);
    return p;
}

// Two planners ordering for one line at the same moment: the second waits here and then finds
// the first one's order.
void lockLine(odbc::Connection& db, qint64 line) { Rows::select(db, lockLineSql, lineKey(line)); }

// Looks for a purchase line of this item only, so a blank order and a paint order never block each
// other.
bool purchaseOrdered(odbc::Connection& db, qint64 line, qint64 item) {
    Params p = lineKey(line);
    p.id(QStringLiteral("item"), item);
    return !Rows::select(db, purchaseLinesSql, p).isEmpty();
}

// The open automatic purchase request that already holds the item, or a new one for the line's
// executor and production date.
qint64 purchaseRequestFor(odbc::Connection& db, qint64 item, const OrderLine& line) {
    Params open;
    open.id(QStringLiteral("item"), item)
        .id(QStringLiteral("drafting"), purchaseRequestState::Drafting);
    const Rows found = Rows::select(db, openPurchaseSql, open);
    if (!found.isEmpty()) return found.id(0, QStringLiteral("id"));
    Params made;
    made.id(QStringLiteral("person"), line.person);
    // An invalid production date goes as null instead of an empty text.
    if (line.made.isValid())
        made.text(QStringLiteral("made"), line.made.toString(QStringLiteral("dd.MM.yyyy")));
    else
        made.null(QStringLiteral("made"));
    return Rows::select(db, newPurchaseSql, made).id(0, QStringLiteral("ins_purch_doc"));
}

void orderPurchase(odbc::Connection& db, qint64 item, const Decimal& shortage,
                   const OrderLine& line) {
    Params p;
    p.id(QStringLiteral("item"), item)
        .money(QStringLiteral("qty"), shortage)
        .id(QStringLiteral("request"), purchaseRequestFor(db, item, line))
        .id(QStringLiteral("line"), line.material.line);
    runStatement(db, purchaseLineSql, p);
}

void lineToWarehouse(odbc::Connection& db, qint64 line) {
    Params p = lineKey(line);
    p.whole(QStringLiteral("state"), lineState::Warehouse);
    runStatement(db, lineToWarehouseSql, p);
}

}  // namespace

// Only reads; the paint is checked only for a painted product, and the blank is checked first, so
// a plan short of both reports the blank.
Outcome chosenStockCovers(odbc::Connection& db, const IssuePlan& plan) {
    if (!covers(stock::freeStock(db, blankPlace(plan)), plan.blankNeed))
        return Outcome::refused(blankShort);
    if (plan.line.paint > 0 && !covers(stock::freeStock(db, paintPlace(plan)), plan.paintNeed))
        return Outcome::refused(paintShort);
    return Outcome::done();
}

Result<qint64> reserveForLine(odbc::Connection& db, const IssuePlan& plan) {
    Transaction t(db);
    Params now;
    now.id(QStringLiteral("line"), plan.line.line).money(QStringLiteral("qty"), plan.pieces);
    // The FOR UPDATE read holds the line, so the accept and quantity checks stay true while the
    // rows below are written.
    const Rows line = Rows::select(db, lineNowSql, now);
    // A missing line (empty result) is refused the same way as one already taken into work.
    if (line.isEmpty() || line.flag(0, QStringLiteral("accept")))
        return {Outcome::refused(QStringLiteral("Позиция уже в работе!"))};
    if (line.flag(0, QStringLiteral("over")))
        return {Outcome::refused(QStringLiteral("Указано избыточное кол-во изделий!"))};
    const std::optional<Process> process = processOf(db, plan.line.product);
    if (!process) return {Outcome::refused(QStringLiteral("Техпроцесс не найден!"))};

    qint64 reserved = plan.line.line;
    // Example: cnt 10, done 4; reserving 6 is exact and uses the line itself, while reserving 4
    // splits off a new line of 4 and shortens this one to 6, leaving 2 to do.
    if (!line.flag(0, QStringLiteral("exact"))) {
        reserved = newLine(db, splitLineSql, plan.line, plan.pieces);
        runStatement(db, shortenLineSql, now);
    }
    // The blank row is written and the line marked before stock::reserve decides; a refusal after
    // this point returns without commit.
    writeIssueRow(db, process->blank, plan.blankNeed, process->price, plan, reserved,
                  plan.blankWarehouse, false);
    takeIntoWork(db, reserved, lineState::Warehouse);
    if (!stock::reserve(db, blankPlace(plan), plan.blankNeed))
        return {Outcome::refused(blankShort)};
    if (!reservePaint(db, plan, reserved, false)) return {Outcome::refused(paintShort)};
    t.commit();
    return {Outcome::done(), reserved};
}

// The line is neither read nor locked; the new line is made from plan.blankNeed, which the server
// turns into pieces.
Result<qint64> issueExcess(odbc::Connection& db, const IssuePlan& plan) {
    Transaction t(db);
    const std::optional<Process> process = processOf(db, plan.line.product);
    if (!process) return {Outcome::refused(QStringLiteral("Техпроцесс не найден!"))};

    const qint64 line = newLine(db, excessLineSql, plan.line, plan.blankNeed);
    writeIssueRow(db, process->blank, plan.blankNeed, process->price, plan, line,
                  plan.blankWarehouse, true);
    takeIntoWork(db, line, lineState::Production);
    if (!stock::reserve(db, blankPlace(plan), plan.blankNeed))
        return {Outcome::refused(blankShort)};
    Params issued;
    issued.id(QStringLiteral("line"), line);
    // Accepts the blank row just written; the paint row that follows is written already accepted.
    runStatement(db, acceptIssueRowsSql, issued);
    if (!reservePaint(db, plan, line, true)) return {Outcome::refused(paintShort)};

    // The cost is summed once both rows exist, so it includes the paint: 3 blanks at 100 and 0.5
    // paint at 40 give 320.
    Params cost;
    cost.id(QStringLiteral("line"), line)
        .whole(QStringLiteral("state"), lineState::Production)
        .money(QStringLiteral("cost"), issuedCost(db, line));
    runStatement(db, materialCostSql, cost);
    t.commit();
    return {Outcome::done(), line};
}

// Only a purchase line for the blank stops this; a paint order placed earlier does not. Afterwards
// the line moves to the warehouse.
Outcome orderBoughtBlanks(odbc::Connection& db, const OrderLine& line, const Decimal& shortage) {
    Transaction t(db);
    lockLine(db, line.material.line);
    if (purchaseOrdered(db, line.material.line, line.material.blank))
        return Outcome::refused(QStringLiteral("Заявка на закупку МТР уже создана"));
    orderPurchase(db, line.material.blank, shortage, line);
    lineToWarehouse(db, line.material.line);
    t.commit();
    return Outcome::done();
}

Outcome orderMadeBlanks(odbc::Connection& db, const OrderLine& line, const Decimal& shortage,
                        qint64 material) {
    Transaction t(db);
    lockLine(db, line.material.line);
    // Refuses when any request already derives from the line, whatever it ordered.
    if (!Rows::select(db, derivedRequestSql, lineKey(line.material.line)).isEmpty())
        return Outcome::refused(QStringLiteral("Заявка на производство заготовок уже создана"));
    Params blank;
    blank.id(QStringLiteral("blank"), line.material.blank);
    // No inventory row for the blank leaves the derived line's cost price at a default Decimal.
    const Rows cost = Rows::select(db, blankCostSql, blank);

    Params doc = lineKey(line.material.line);
    doc.id(QStringLiteral("jur_person"), line.jurPerson)
        .id(QStringLiteral("person"), line.person)
        .date(QStringLiteral("made"), line.made)
        .date(QStringLiteral("shipped"), line.shipped)
        .id(QStringLiteral("request"), line.material.request);
    // The new request's id becomes the request of the derived line written next.
    const qint64 request = Rows::select(db, derivedDocSql, doc).id(0, QStringLiteral("id"));

    Params spec;
    spec.id(QStringLiteral("blank"), line.material.blank)
        .money(QStringLiteral("qty"), shortage)
        .id(QStringLiteral("request"), request)
        .id(QStringLiteral("material"), material)
        .money(QStringLiteral("price"), line.material.price)
        .money(QStringLiteral("cost_price"),
               cost.isEmpty() ? Decimal() : cost.decimal(0, QStringLiteral("cost_price")));
    runStatement(db, derivedLineSql, spec);
    lineToWarehouse(db, line.material.line);
    t.commit();
    return Outcome::done();
}

// Like bought blanks but for the paint item, and the line's state is left unchanged.
Outcome orderPaint(odbc::Connection& db, const OrderLine& line, const Decimal& shortage) {
    Transaction t(db);
    lockLine(db, line.material.line);
    if (purchaseOrdered(db, line.material.line, line.material.paint))
        return Outcome::refused(QStringLiteral("Заявка на закупку краски уже создана"));
    orderPurchase(db, line.material.paint, shortage, line);
    t.commit();
    return Outcome::done();
}

}  // namespace reservation
