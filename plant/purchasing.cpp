/*
 * Writes purchase requests and their lines through named-parameter SQL, each public action in one
 * transaction of its own or through the plant helpers. Guarded line actions first read the line
 * joined to its request with lineNow, which locks the line row until commit. From that row they
 * decide whether to refuse, do nothing or go on, then run a statement that repeats the state
 * condition, so a line another workstation moved in between matches no row. States are compared by
 * order: a line at or past InReceipt counts as taken by the warehouse and is not edited, switched
 * or deleted here. Every path that writes ends in commit; refusals and no-op exits return before
 * it.
 */
#include "plant/purchasing.h"

#include "data/Command.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"
#include "plant/OneStatement.h"
#include "plant/states.h"

namespace purchasing {

namespace {

// RETURNING id yields the key that addRequest returns as its result.
const QString addRequestSql = QStringLiteral(R"sql(
INSERT INTO stk_purchase.purchase_doc(id_jur_person, id_person, d_in)
VALUES (:contractor, :person, :delivery) RETURNING id)sql");
const QString changeRequestSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_doc SET id_jur_person = :contractor, id_person = :person,
                                     d_in = :delivery
 WHERE id = :request)sql");
const QString deleteRequestSql = QStringLiteral(R"sql(
DELETE FROM stk_purchase.purchase_doc WHERE id = :request)sql");
// Touches only the supplier column, leaving the executor and delivery date as they are.
const QString setSupplierSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_doc SET id_jur_person = :contractor WHERE id = :request)sql");

// A line with its request, held until the action ends.
const QString lineSql = QStringLiteral(R"sql(
SELECT ps.state, ps.gds_price, CAST(:qty AS numeric) < ps.cnt_need AS below_need, pd.state AS request_state,
       pd.id_jur_person
  FROM stk_purchase.purchase_spec ps JOIN stk_purchase.purchase_doc pd ON pd.id = ps.id_purchase_doc
 WHERE ps.id = :line FOR UPDATE OF ps)sql");
// Conditional on the state the user saw: a line the warehouse has just taken into a receipt
// order is not pulled back.
const QString switchLineSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_spec SET state = :to WHERE id = :line AND state = :seen)sql");
// Repeats deleteLine's state check in SQL, so the row goes only while it is still being drawn up.
const QString deleteLineSql = QStringLiteral(R"sql(
DELETE FROM stk_purchase.purchase_spec WHERE id = :line AND state = :drafting)sql");

// Two workstations adding the same item to one request: the second waits here and then finds
// the first one's line.
const QString lockRequestSql = QStringLiteral(R"sql(
SELECT id FROM stk_purchase.purchase_doc WHERE id = :request FOR UPDATE)sql");
// Runs after lockRequestSql in the same transaction, so the count also sees a line that a
// concurrent addLine for this request committed first.
const QString sameItemSql = QStringLiteral(R"sql(
SELECT count(*) AS cnt FROM stk_purchase.purchase_spec
 WHERE id_gds = :item AND id_purchase_doc = :request)sql");
// :qty fills both cnt and cnt_need, so a new line needs exactly what it orders, and changeQuantity
// can later raise it but not lower it.
const QString addLineSql = QStringLiteral(R"sql(
INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, gds_price, cnt_need)
VALUES (:item, :qty, :request, :price, :qty))sql");

// A line the warehouse took into a receipt order meanwhile keeps the quantity and price it
// was taken with.
const QString changePriceSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_spec SET gds_price = :value WHERE id = :line AND state < :taken)sql");
// Same guard as changePriceSql: a line at or past InReceipt matches no row.
const QString changeQuantitySql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_spec SET cnt = :value WHERE id = :line AND state < :taken)sql");

// One statement decides the release: the request moves to Purchasing only while it is still
// Drafting and no line of it is in the line Drafting state; otherwise no row matches and nothing
// changes.
const QString releaseSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_doc SET state = :purchasing
 WHERE id = :request AND state = :drafting
   AND NOT EXISTS (SELECT 1 FROM stk_purchase.purchase_spec ps
                    WHERE ps.id_purchase_doc = :request AND ps.state = :line_drafting))sql");

// Shared by addRequest and changeRequest, so both write the same three header columns from the
// same fields.
Params headerParams(const RequestHeader& header) {
    Params p;
    p.id(QStringLiteral("contractor"), header.contractor)
        .id(QStringLiteral("person"), header.person)
        .date(QStringLiteral("delivery"), header.deliveryOn);
    return p;
}

Params requestParams(qint64 request) {
    Params p;
    p.id(QStringLiteral("request"), request);
    return p;
}

// The line as it is now; `qty` for the comparison with its need.
Rows lineNow(odbc::Connection& db, qint64 line, const Decimal& qty = Decimal()) {
    // With the default Decimal(), below_need is still computed, but only changeQuantity reads it.
    Params p;
    p.id(QStringLiteral("line"), line).money(QStringLiteral("qty"), qty);
    return Rows::select(db, lineSql, p);
}

// The row count is not looked at, so a taken or missing line still yields done. The callers also
// ignore the returned Outcome.
Outcome changeLine(odbc::Connection& db, const QString& sql, qint64 line, const Decimal& value) {
    Params p;
    p.id(QStringLiteral("line"), line)
        .money(QStringLiteral("value"), value)
        .id(QStringLiteral("taken"), purchaseLineState::InReceipt);
    runStatement(db, sql, p);
    return Outcome::done();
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
    runStatement(db, deleteRequestSql, requestParams(request));
    t.commit();
    return Outcome::done();
}

Outcome setSupplier(odbc::Connection& db, qint64 request, qint64 contractor) {
    Transaction t(db);
    Params p = requestParams(request);
    p.id(QStringLiteral("contractor"), contractor);
    runStatement(db, setSupplierSql, p);
    t.commit();
    return Outcome::done();
}

Outcome switchLine(odbc::Connection& db, qint64 line, int seen) {
    Transaction t(db);
    // The line row stays locked as read until commit, so the checks below still hold when the
    // update runs.
    const Rows now = lineNow(db, line);
    // Gone, or its request released meanwhile: nothing to switch.
    if (now.isEmpty() ||
        now.id(0, QStringLiteral("request_state")) != purchaseRequestState::Drafting)
        return Outcome::done();
    // These two checks come before the `seen` test. A line without a price, or a request without a
    // supplier, is therefore refused whichever way the switch goes, even for a line the user saw
    // as taken.
    if (now.decimal(0, QStringLiteral("gds_price")).isZero())
        return Outcome::refused(QStringLiteral("Цена не может быть 0!"));
    if (now.id(0, QStringLiteral("id_jur_person")) == 0)
        return Outcome::refused(QStringLiteral("Необходимо указать контрагента!"));
    // A line the user saw as taken is not switched; the method returns before commit without
    // writing.
    if (seen >= purchaseLineState::InReceipt) return Outcome::done();
    Params p;
    // Drafting goes to ToBuy; any other seen state below InReceipt goes back to Drafting.
    p.id(QStringLiteral("line"), line)
        .id(QStringLiteral("seen"), seen)
        .id(QStringLiteral("to"), seen == purchaseLineState::Drafting
                                      ? purchaseLineState::ToBuy
                                      : purchaseLineState::Drafting);
    runStatement(db, switchLineSql, p);
    t.commit();
    return Outcome::done();
}

Outcome deleteLine(odbc::Connection& db, qint64 line) {
    Transaction t(db);
    const Rows now = lineNow(db, line);
    // A line already gone counts as deleted.
    if (now.isEmpty()) return Outcome::done();
    const qint64 state = now.id(0, QStringLiteral("state"));
    // Taken lines are left in place without a refusal.
    if (state >= purchaseLineState::InReceipt) return Outcome::done();
    // Any state between Drafting and InReceipt, such as ToBuy, is refused.
    if (state != purchaseLineState::Drafting)
        return Outcome::refused(QStringLiteral("Невозможно удалить принятую строку спецификации!"));
    Params p;
    p.id(QStringLiteral("line"), line).id(QStringLiteral("drafting"), purchaseLineState::Drafting);
    runStatement(db, deleteLineSql, p);
    t.commit();
    return Outcome::done();
}

Outcome addLine(odbc::Connection& db, qint64 request, qint64 item, const Decimal& quantity,
                const Decimal& price) {
    Transaction t(db);
    Params p = requestParams(request);
    p.id(QStringLiteral("item"), item);
    // Locks the request row, so two addLine calls for one request run one after the other. Without
    // the lock, both could count zero and insert the item twice.
    runStatement(db, lockRequestSql, p);
    // count(*) always returns exactly one row, so row 0 exists even when no line matches.
    if (Rows::select(db, sameItemSql, p).id(0, QStringLiteral("cnt")) >= 1)
        return Outcome::refused(QStringLiteral("Такая позиция есть в спецификации!"));
    // The same Params serve the lock, the count and the insert; quantity and price are bound only
    // once the duplicate check passes.
    p.money(QStringLiteral("qty"), quantity).money(QStringLiteral("price"), price);
    runStatement(db, addLineSql, p);
    t.commit();
    return Outcome::done();
}

Outcome changePrice(odbc::Connection& db, qint64 line, const Decimal& price) {
    // A line cannot be released without a price, so it cannot lose it afterwards either.
    if (!price.isPositive()) return Outcome::refused(QStringLiteral("Цена не может быть 0"));
    // The price is checked before the transaction opens, so a refusal runs no statement at all.
    Transaction t(db);
    changeLine(db, changePriceSql, line, price);
    t.commit();
    return Outcome::done();
}

Outcome changeQuantity(odbc::Connection& db, qint64 line, const Decimal& quantity) {
    Transaction t(db);
    // Example: cnt_need 10 and quantity 8 give below_need true and a refusal, while 10 or 12 pass.
    // A missing line gives no row, and the update below then matches nothing.
    const Rows now = lineNow(db, line, quantity);
    if (!now.isEmpty() && now.flag(0, QStringLiteral("below_need")))
        return Outcome::refused(QStringLiteral("Количество не может быть меньше потребности"));
    changeLine(db, changeQuantitySql, line, quantity);
    t.commit();
    return Outcome::done();
}

Outcome release(odbc::Connection& db, qint64 request) {
    Transaction t(db);
    Params p = requestParams(request);
    p.id(QStringLiteral("purchasing"), purchaseRequestState::Purchasing)
        .id(QStringLiteral("drafting"), purchaseRequestState::Drafting)
        .id(QStringLiteral("line_drafting"), purchaseLineState::Drafting);
    // Returns done whether or not the request moved. A line still in Drafting leaves the request
    // unreleased, with no refusal.
    runStatement(db, releaseSql, p);
    t.commit();
    return Outcome::done();
}

}  // namespace purchasing
