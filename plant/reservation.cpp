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

const QString splitLineSql = QStringLiteral(R"sql(
SELECT mnf_app.ins_app_spec(:product, :qty, :request, :paint, :blank, :price, :cost_price)
       AS ins_app_spec)sql");
const QString shortenLineSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET cnt = cnt - :qty WHERE id = :line)sql");

// The excess line: the server takes the blank quantity and turns it back into pieces, and gives
// the line the plan of the request's line in production (the trailing 1).
const QString excessLineSql = QStringLiteral(R"sql(
SELECT mnf_app.ins_app_spec(:product, :qty, :request, :paint, :blank, :price, :cost_price, 1)
       AS ins_app_spec)sql");

const QString issueRowSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, price, d_datetime, accept,
                                 id_app_doc, id_app_spec, id_stock)
VALUES (:item, 0, :qty, :price, now()::t_datetime, :accepted, :request, :line, :warehouse))sql");

const QString takenIntoWorkSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET accept = true, state = :state WHERE id = :line)sql");
const QString acceptIssueRowsSql = QStringLiteral(R"sql(
UPDATE stk_stocks.spec_out SET accept = true WHERE id_app_spec = :line)sql");

// The material cost of a line: its first issue row, and its paint row where there is one.
const QString issuedCostSql = QStringLiteral(R"sql(
SELECT so.price*so.cnt_gds::t_money AS all_price_gds
  FROM stk_stocks.spec_out so, cmn_inventory_items.inventory_items ii, cmn_msm.msm m,
       cmn_department.department d, mnf_app.app_spec as2
 where ii.id = so.id_gds and ii.id_msm = m.id and d.id = so.id_stock and as2.id=id_app_spec
   and id_app_spec = :line
 order by so.accept, id_app_spec, ii.marka)sql");
const QString issuedPaintCostSql = QStringLiteral(R"sql(
SELECT (so.price*so.cnt_gds)::t_money AS price
  FROM stk_stocks.spec_out so where so.id_gds = :paint and id_app_spec = :line)sql");
const QString materialCostSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET state = :state, gds_price = :cost WHERE id = :line)sql");

const QString blankShort = QStringLiteral("Недостаточно ТМЦ!");
const QString paintShort = QStringLiteral("Недостаточно краски!");

// A shortage counts from the fourth decimal on, as everywhere in the reserve.
bool covers(const Decimal& free, const Decimal& need) {
    return std::round((need.toDouble() - free.toDouble()) * 10000) / 10000 <= 0;
}

stock::Place blankPlace(const IssuePlan& plan) {
    return {plan.blankWarehouse, plan.line.blank, {}};
}

stock::Place paintPlace(const IssuePlan& plan) {
    return {plan.paintWarehouse, plan.line.paint, {}};
}

struct Process {
    qint64 blank = 0;
    Decimal price;
};

std::optional<Process> processOf(odbc::Connection& db, qint64 product) {
    Params p;
    p.id(QStringLiteral("product"), product);
    const Rows rows = Rows::select(db, processSql, p);
    if (rows.isEmpty()) return std::nullopt;
    return Process{rows.id(0, QStringLiteral("id_gds")), rows.decimal(0, QStringLiteral("price"))};
}

Decimal paintPrice(odbc::Connection& db, qint64 paint) {
    Params p;
    p.id(QStringLiteral("paint"), paint);
    const Rows rows = Rows::select(db, paintPriceSql, p);
    return rows.isEmpty() ? Decimal() : rows.decimal(0, QStringLiteral("price"));
}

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
    if (plan.line.paint <= 0) return true;
    writeIssueRow(db, plan.line.paint, plan.paintNeed, paintPrice(db, plan.line.paint), plan, line,
                  plan.paintWarehouse, accepted);
    return stock::reserve(db, paintPlace(plan), plan.paintNeed);
}

// What the excess line's material cost: the blank's row, and the paint's where it is written
// already (the paint row comes after the cost, so only the blank counts).
Decimal issuedCost(odbc::Connection& db, const IssuePlan& plan, qint64 line) {
    Params p;
    p.id(QStringLiteral("line"), line).id(QStringLiteral("paint"), plan.line.paint);
    const Rows blank = Rows::select(db, issuedCostSql, p);
    const Rows paint = Rows::select(db, issuedPaintCostSql, p);
    double cost = 0;
    if (!blank.isEmpty()) cost += blank.real(0, QStringLiteral("all_price_gds"));
    if (!paint.isEmpty()) cost += paint.real(0, QStringLiteral("price"));
    return Decimal::fromDouble(cost);
}

}  // namespace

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
    const Rows line = Rows::select(db, lineNowSql, now);
    if (line.isEmpty() || line.flag(0, QStringLiteral("accept")))
        return {Outcome::refused(QStringLiteral("Позиция уже в работе!"))};
    if (line.flag(0, QStringLiteral("over")))
        return {Outcome::refused(QStringLiteral("Указано избыточное кол-во изделий!"))};
    const std::optional<Process> process = processOf(db, plan.line.product);
    if (!process) return {Outcome::refused(QStringLiteral("Техпроцесс не найден!"))};

    qint64 reserved = plan.line.line;
    if (!line.flag(0, QStringLiteral("exact"))) {
        reserved = newLine(db, splitLineSql, plan.line, plan.pieces);
        runStatement(db, shortenLineSql, now);
    }
    writeIssueRow(db, process->blank, plan.blankNeed, process->price, plan, reserved,
                  plan.blankWarehouse, false);
    takeIntoWork(db, reserved, lineState::Warehouse);
    if (!stock::reserve(db, blankPlace(plan), plan.blankNeed))
        return {Outcome::refused(blankShort)};
    if (!reservePaint(db, plan, reserved, false)) return {Outcome::refused(paintShort)};
    t.commit();
    return {Outcome::done(), reserved};
}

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
    runStatement(db, acceptIssueRowsSql, issued);

    Params cost;
    cost.id(QStringLiteral("line"), line)
        .whole(QStringLiteral("state"), lineState::Production)
        .money(QStringLiteral("cost"), issuedCost(db, plan, line));
    runStatement(db, materialCostSql, cost);

    if (!reservePaint(db, plan, line, true)) return {Outcome::refused(paintShort)};
    t.commit();
    return {Outcome::done(), line};
}

}  // namespace reservation
