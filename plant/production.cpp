#include "plant/production.h"

#include "data/Command.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"
#include "plant/OneStatement.h"
#include "plant/states.h"

namespace production {

namespace {

const QString lineInWork =
    QStringLiteral("Невозможно удалить принятую в работу строку спецификации!");

const QString addRequestSql = QStringLiteral(R"sql(
INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)
VALUES (:contractor, :person, :made, :shipped) RETURNING id)sql");
const QString changeRequestSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_doc SET id_jur_person = :contractor, id_person = :person, d_mnf = :made,
                           d_out = :shipped
 WHERE id = :request)sql");

// The lines of a request, held until the action ends so that nobody takes one into work
// while the request goes.
const QString requestLinesSql = QStringLiteral(R"sql(
SELECT id, state FROM mnf_app.app_spec WHERE id_app_doc = :request FOR UPDATE)sql");
const QString deleteRequestShipSql = QStringLiteral(R"sql(
DELETE FROM mnf_app.app_spec_ship WHERE id_app_doc = :request)sql");
const QString deleteRequestLinesSql = QStringLiteral(R"sql(
DELETE FROM mnf_app.app_spec WHERE id_app_doc = :request)sql");
const QString deleteRequestSql = QStringLiteral(R"sql(
DELETE FROM mnf_app.app_doc WHERE id = :request)sql");

// Two workstations adding the same product to one request: the second waits here and then
// finds the first one's line.
const QString lockRequestSql = QStringLiteral(R"sql(
SELECT id FROM mnf_app.app_doc WHERE id = :request FOR UPDATE)sql");
const QString sameLinesSql = QStringLiteral(R"sql(
SELECT count(*) AS cnt FROM mnf_app.app_spec
 WHERE id_ii = :product AND id_app_doc = :request AND id_ral = :colour)sql");
// The cost is stored without VAT, as the item's cost price stands when the line is written.
const QString addLineSql = QStringLiteral(R"sql(
INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price, master_id)
VALUES (:product, :qty, :request, :colour, :blank, :price,
        coalesce((SELECT ii.cost_price::t_money FROM cmn_inventory_items.inventory_items ii
                   WHERE ii.id = :product), 0),
        0))sql");
const QString addShipSql = QStringLiteral(R"sql(
INSERT INTO mnf_app.app_spec_ship(id_ii, id_app_doc, id_ral, cnt)
VALUES (:product, :request, :colour, :qty))sql");

const QString groupRowsSql = QStringLiteral(R"sql(
SELECT id, state FROM mnf_app.app_spec
 WHERE id_ii = :product AND id_ral = :colour AND id_app_doc = :request FOR UPDATE)sql");
const QString deleteGroupSql = QStringLiteral(R"sql(
DELETE FROM mnf_app.app_spec WHERE id_ii = :product AND id_ral = :colour AND id_app_doc = :request)sql");
const QString deleteGroupShipSql = QStringLiteral(R"sql(
DELETE FROM mnf_app.app_spec_ship
 WHERE id_ii = :product AND id_ral = :colour AND id_app_doc = :request)sql");

// A line released on two workstations at once gets one plan: the second waits here and then
// finds the line in production, with no operations left to copy.
const QString lockLineSql = QStringLiteral(R"sql(
SELECT id FROM mnf_app.app_spec WHERE id = :line FOR UPDATE)sql");
// The operations of every process of the line's product, only while the line waits at the
// warehouse.
const QString operationsFrom = QStringLiteral(R"sql(
  FROM mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii,
       mnf_operation.operation o, mnf_operation.operation_type ot
 WHERE as1.id_ii = ii.id AND as1.state = :waiting AND pt.id_inventory_items = ii.id
   AND o.id_proc_tech = pt.id AND o.id_type = ot.id AND as1.id = :line)sql");
const QString operationsCountSql = QStringLiteral("SELECT count(*) AS cnt") + operationsFrom;
const QString copyPlanSql = QStringLiteral(R"sql(
INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, orderby)
SELECT as1.id, pt.id, o.id, 0, as1.cnt, o.orderby)sql") +
                            operationsFrom;
const QString releaseLinesSql = QStringLiteral(R"sql(
UPDATE stk_stocks.spec_out SET accept = true WHERE id_app_spec = :line)sql");
// The line's material cost: its blank's total and what its paint line costs.
const QString intoProductionSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec
   SET state = :production,
       gds_price = :blank_total
                   + coalesce((SELECT (so.price * so.cnt_gds)::t_money FROM stk_stocks.spec_out so
                                WHERE so.id_gds = :paint AND so.id_app_spec = :line
                                ORDER BY so.id LIMIT 1), 0)
 WHERE id = :line)sql");

Params headerParams(const RequestHeader& header) {
    Params p;
    p.id(QStringLiteral("contractor"), header.contractor)
        .id(QStringLiteral("person"), header.person)
        .date(QStringLiteral("made"), header.madeOn)
        .date(QStringLiteral("shipped"), header.shippedOn);
    return p;
}

Params groupParams(qint64 request, qint64 product, qint64 colour) {
    Params p;
    p.id(QStringLiteral("request"), request)
        .id(QStringLiteral("product"), product)
        .id(QStringLiteral("colour"), colour);
    return p;
}

Params requestParams(qint64 request) {
    Params p;
    p.id(QStringLiteral("request"), request);
    return p;
}

Params lineParams(qint64 line) {
    Params p;
    p.id(QStringLiteral("line"), line);
    return p;
}

bool allDrafting(const Rows& rows) {
    for (int row = 0; row < rows.count(); ++row)
        if (rows.id(row, QStringLiteral("state")) != lineState::Drafting) return false;
    return true;
}

}  // namespace

Result<qint64> addRequest(odbc::Connection& db, const RequestHeader& header) {
    return plant::insertRow(db, addRequestSql, headerParams(header));
}

Outcome changeRequest(odbc::Connection& db, qint64 request, const RequestHeader& header) {
    Params p = headerParams(header);
    p.id(QStringLiteral("request"), request);
    return plant::runAlone(db, changeRequestSql, p);
}

Outcome deleteRequest(odbc::Connection& db, qint64 request) {
    Transaction t(db);
    const Params p = requestParams(request);
    if (!allDrafting(Rows::select(db, requestLinesSql, p)))
        return Outcome::refused(
            QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."));
    // The database cascades too, but the lines and their shipment quantities go here in the
    // same transaction, not by chance.
    runStatement(db, deleteRequestShipSql, p);
    runStatement(db, deleteRequestLinesSql, p);
    runStatement(db, deleteRequestSql, p);
    t.commit();
    return Outcome::done();
}

qint64 colourWritten(bool painted, qint64 chosen) { return painted && chosen > 0 ? chosen : 0; }

Outcome addLine(odbc::Connection& db, const NewLine& line) {
    Transaction t(db);
    Params p = groupParams(line.request, line.product, colourWritten(line.painted, line.colour));
    runStatement(db, lockRequestSql, p);
    if (Rows::select(db, sameLinesSql, p).id(0, QStringLiteral("cnt")) >= 1)
        return Outcome::refused(QStringLiteral("Такая позиция есть в спецификации!"));
    if (line.painted && line.colour <= 0)
        return Outcome::refused(QStringLiteral("Необходимо указать RAL!"));
    p.id(QStringLiteral("blank"), line.blank)
        .money(QStringLiteral("qty"), line.quantity)
        .money(QStringLiteral("price"), line.price);
    runStatement(db, addLineSql, p);
    runStatement(db, addShipSql, p);
    t.commit();
    return Outcome::done();
}

Outcome deleteLineGroup(odbc::Connection& db, qint64 request, qint64 product, qint64 colour) {
    Transaction t(db);
    const Params p = groupParams(request, product, colour);
    // Another row of the same product and colour (at another price) may be in work already.
    if (!allDrafting(Rows::select(db, groupRowsSql, p))) return Outcome::refused(lineInWork);
    runStatement(db, deleteGroupSql, p);
    runStatement(db, deleteGroupShipSql, p);
    t.commit();
    return Outcome::done();
}

Outcome releaseMaterials(odbc::Connection& db, qint64 line, qint64 paintItem,
                         const Decimal& blankTotal) {
    Transaction t(db);
    Params p = lineParams(line);
    runStatement(db, lockLineSql, p);
    p.id(QStringLiteral("waiting"), lineState::Warehouse);
    if (Rows::select(db, operationsCountSql, p).id(0, QStringLiteral("cnt")) == 0)
        return Outcome::refused(QStringLiteral("Нет операций!"));
    runStatement(db, copyPlanSql, p);
    runStatement(db, releaseLinesSql, p);
    p.id(QStringLiteral("production"), lineState::Production)
        .id(QStringLiteral("paint"), paintItem)
        .money(QStringLiteral("blank_total"), blankTotal);
    runStatement(db, intoProductionSql, p);
    t.commit();
    return Outcome::done();
}

}  // namespace production
