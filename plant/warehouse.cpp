#include "plant/warehouse.h"

#include <cmath>

#include "data/Command.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"
#include "plant/OneStatement.h"
#include "plant/states.h"
#include "plant/stock.h"

namespace warehouse {

namespace {

// ---- Receipt orders

const QString addOrderSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)
VALUES (:date, :document, :supplier, :warehouse) RETURNING id)sql");
const QString changeOrderSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock_in SET id_jur_pers = :supplier, id_accomp_doc = :document,
                               date_in = :date, id_department = :warehouse
 WHERE id = :order)sql");

// A line being accepted on another workstation right now is waited for, so that the delete
// below sees it.
const QString lockOrderLinesSql = QStringLiteral(R"sql(
SELECT id FROM stk_stocks.spec_in WHERE id_stock_in = :order FOR UPDATE)sql");
const QString buyOrderLinesAgainSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_spec SET state = :to_buy
 WHERE id IN (SELECT si.id_purchase_spec FROM stk_stocks.spec_in si WHERE si.id_stock_in = :order))sql");
// The lines go with the order (the database cascades the delete).
const QString deleteOrderSql = QStringLiteral(R"sql(
DELETE FROM stk_stocks.stock_in
 WHERE id = :order
   AND NOT EXISTS (SELECT 1 FROM stk_stocks.spec_in si WHERE si.id_stock_in = :order AND si.accept))sql");
const QString acceptedLinesSql = QStringLiteral(R"sql(
SELECT count(*) AS cnt FROM stk_stocks.spec_in WHERE id_stock_in = :order AND accept)sql");

// ---- Lines

const QString addLineSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price)
VALUES (:item, :order, :unit, :qty, :price))sql");

const QString takePurchaseLineSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_spec SET state = :in_receipt WHERE id = :line AND state = :to_buy)sql");
// Item, unit, quantity and price as the purchase line has them.
const QString lineFromPurchaseSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec)
SELECT ps.id_gds, :order, ii.id_msm, ps.cnt, ps.gds_price, ps.id
  FROM stk_purchase.purchase_spec ps
  LEFT JOIN cmn_inventory_items.inventory_items ii ON ii.id = ps.id_gds
 WHERE ps.id = :line)sql");

// Accepted on another workstation meanwhile: it stays.
const QString deleteLineSql = QStringLiteral(R"sql(
DELETE FROM stk_stocks.spec_in WHERE id = :line AND NOT accept RETURNING id_purchase_spec)sql");
const QString buyAgainSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_spec SET state = :to_buy WHERE id = :line)sql");

const QString lineItemSql = QStringLiteral(R"sql(
SELECT id_gds FROM stk_stocks.spec_in WHERE id = :line)sql");
// Acceptances of one item, and receipts of one product, wait for each other: each one prices
// the item's stock as the one before left it.
const QString lockItemSql = QStringLiteral(R"sql(
SELECT id FROM cmn_inventory_items.inventory_items WHERE id = :item FOR NO KEY UPDATE)sql");
// The line is taken into stock once, however many workstations accept it at once.
const QString acceptLineSql = QStringLiteral(R"sql(
UPDATE stk_stocks.spec_in si SET accept = true
 WHERE si.id = :line AND NOT si.accept
 RETURNING si.id_gds, si.cnt_gds, si.price, si.id_purchase_spec,
           (SELECT so.id_department FROM stk_stocks.stock_in so WHERE so.id = si.id_stock_in)
               AS warehouse,
           (SELECT ps.id_purchase_doc FROM stk_purchase.purchase_spec ps
             WHERE ps.id = si.id_purchase_spec) AS purchase_doc)sql");
// Every row of an item carries the same price once it has been through an acceptance; rows
// that have not (opening balances entered at different prices) count with their quantities,
// so price times cnt is the value of the item's whole stock either way.
const QString itemStockSql = QStringLiteral(R"sql(
SELECT CASE WHEN sum(s.count) <> 0 THEN sum(s.count * s.price) / sum(s.count)
            ELSE max(s.price) END AS price,
       sum(s.count) AS cnt
  FROM stk_stocks.stock s WHERE s.id_ii = :item)sql");
const QString purchaseLineDoneSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_spec SET accept = true WHERE id = :line)sql");
const QString purchaseRequestDoneSql = QStringLiteral(R"sql(
UPDATE stk_purchase.purchase_doc SET state = :done WHERE id = :request)sql");

// ---- Finished goods

// The department handing the goods over stands where a supplier would; no document comes
// with them.
const QString addProductionReceiptSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)
VALUES (:date, 0, :department, :warehouse) RETURNING id)sql");
const QString deleteProductionReceiptSql = QStringLiteral(R"sql(
DELETE FROM stk_stocks.stock_in
 WHERE id = :order
   AND NOT EXISTS (SELECT 1 FROM stk_stocks.spec_in si
                    WHERE si.id_stock_in = stock_in.id AND si.accept = true))sql");

const QString lineLabourSql = QStringLiteral(R"sql(
SELECT %1 AS labour FROM mnf_app.app_spec as2 WHERE as2.id = :line)sql")
                                  .arg(lineLabourColumn());
const QString markSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET accept_stock = :marked, job_price = :labour
 WHERE id = :line AND accept_stock = :none)sql");
const QString unmarkSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET accept_stock = :none, job_price = 0
 WHERE id = :line AND accept_stock = :marked)sql");

// The line as it is now, locked to the end: another workstation may have unmarked or received
// it since the list was read.
const QString markedLineSql = QStringLiteral(R"sql(
SELECT as2.id_ii, as2.id_ral, as2.done, as2.job_price, as2.gds_price,
       (as2.job_price + as2.gds_price)::t_money AS one_price, ii.marka
  FROM mnf_app.app_spec as2, cmn_inventory_items.inventory_items ii
 WHERE ii.id = as2.id_ii AND as2.accept_stock = :marked AND as2.id = :line
   FOR UPDATE OF as2)sql");
// The rows the receipt writes its costs to: the product in the received colour, in every
// warehouse. What they hold counts with its quantity.
const QString productStockSql = QStringLiteral(R"sql(
SELECT coalesce(sum(s.count), 0) AS cnt,
       CASE WHEN sum(s.count) <> 0 THEN sum(s.count * s.price) / sum(s.count) END AS price,
       CASE WHEN sum(s.count) <> 0 THEN sum(s.count * s.job_price) / sum(s.count) END AS job_price,
       CASE WHEN sum(s.count) <> 0 THEN sum(s.count * s.gds_price) / sum(s.count) END AS gds_price
  FROM stk_stocks.stock s WHERE s.id_ii = :item AND s.id_ral = :paint)sql");
// Unit 4: pieces.
const QString productLineSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, accept)
VALUES (:item, :order, 4, :qty, :price, :line, true))sql");
const QString lineReceivedSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET accept_stock = :received, id_stock_in = :order WHERE id = :line)sql");
const QString workRecordsReceivedSql = QStringLiteral(R"sql(
UPDATE accounts_dep.smena SET ok = :received WHERE id_doc_item = :line)sql");

// A material's average keeps fifteen significant digits, as the stock rows have always held
// it; the next acceptance averages over it again.
Decimal averageValue(double value) {
    if (!std::isfinite(value) || value == 0) return Decimal::fromDouble(value);
    const int whole = int(std::floor(std::log10(std::abs(value)))) + 1;
    QString text = QString::number(value, 'f', qBound(0, 15 - whole, 30));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return Decimal::stored(text);
}

Params headerParams(const ReceiptOrder& header) {
    const QString document =
        header.document.trimmed().isEmpty() ? QStringLiteral("0") : header.document.trimmed();
    Params p;
    p.date(QStringLiteral("date"), header.date)
        .text(QStringLiteral("document"), document, QStringLiteral("Сопроводит. док-т"))
        .id(QStringLiteral("supplier"), header.supplier)
        .id(QStringLiteral("warehouse"), header.warehouse);
    return p;
}

Params lineParam(qint64 line) {
    Params p;
    p.id(QStringLiteral("line"), line);
    return p;
}

// One marked request line into stock; a refusal when its costs cannot be averaged.
Outcome receiveProduct(odbc::Connection& db, qint64 order, qint64 warehouse, qint64 line) {
    Params current = lineParam(line);
    current.whole(QStringLiteral("marked"), stockAcceptance::Marked);
    const Rows l = Rows::select(db, markedLineSql, current);
    if (l.isEmpty()) return Outcome::done();
    const qint64 item = l.id(0, QStringLiteral("id_ii"));
    const qint64 paint = l.id(0, QStringLiteral("id_ral"));
    const double T = round4(l.real(0, QStringLiteral("one_price")));
    const double Tj = round4(l.real(0, QStringLiteral("job_price")));
    const double Tg = round4(l.real(0, QStringLiteral("gds_price")));
    const double q = round4(l.real(0, QStringLiteral("done")));

    // Receipts of one product wait for each other, as acceptances of one material do: each one
    // averages over the stock as the one before left it.
    Params held;
    held.id(QStringLiteral("item"), item).id(QStringLiteral("paint"), paint);
    Rows::select(db, lockItemSql, held);
    const Rows s = Rows::select(db, productStockSql, held);
    // Averages of rows at different costs stay unrounded: times the count they give back the
    // value held.
    const double P = s.real(0, QStringLiteral("price"));
    const double Cj = s.real(0, QStringLiteral("job_price"));
    const double Cg = s.real(0, QStringLiteral("gds_price"));
    const double C = round4(s.real(0, QStringLiteral("cnt")));
    if (round4(C + q) == 0)
        return Outcome::refused(
            QStringLiteral("Невозможно рассчитать себестоимость «%1»: остаток на складах "
                           "вместе с принимаемым кол-вом равен нулю.\nНичего не принято.")
                .arg(l.text(0, QStringLiteral("marka")).trimmed()));
    // The line's costs are totals for its quantity.
    const auto average = [&](double held, double added) {
        return Decimal::fromDouble(round4(stock::averageWithTotal(held, C, added, q).value_or(0)));
    };
    const stock::Prices prices{average(P, T), average(Cg, Tg), average(Cj, Tj), Decimal()};

    const Decimal done = l.decimal(0, QStringLiteral("done"));
    Params written = lineParam(line);
    written.id(QStringLiteral("item"), item)
        .id(QStringLiteral("order"), order)
        .money(QStringLiteral("qty"), done)
        .money(QStringLiteral("price"), l.decimal(0, QStringLiteral("one_price")));
    runStatement(db, productLineSql, written);
    stock::receiveProduct(db, stock::Place{warehouse, item, paint}, done, prices);

    Params received = lineParam(line);
    received.whole(QStringLiteral("received"), stockAcceptance::Received)
        .id(QStringLiteral("order"), order);
    runStatement(db, lineReceivedSql, received);
    Params records = lineParam(line);
    records.text(QStringLiteral("received"), QLatin1String(workRecordMark::Received));
    runStatement(db, workRecordsReceivedSql, records);
    return Outcome::done();
}

}  // namespace

QString lineLabourColumn() {
    // Each operation at the rate its work records carry; where that rate changed between
    // shifts, at their average weighted by pieces. A brigade's shares of one operation are one
    // operation.
    return QStringLiteral(R"sql(round(as2.cnt * coalesce(
    (SELECT sum(r.rate) FROM (
        SELECT CASE WHEN sum(s.kol_vo) > 0 THEN sum(s.cena * s.kol_vo) / sum(s.kol_vo)
                    ELSE max(s.cena) END AS rate
          FROM accounts_dep.smena s WHERE s.id_doc_item = as2.id GROUP BY s.o_id) r),
    (SELECT sum(o.price) FROM mnf_proc_tech.tp_operation tp
       JOIN mnf_operation.operation o ON o.ref_key = tp.operation_id
      WHERE tp.app_spec_id = as2.id),
    0), 4)::t_money)sql");
}

QString alreadyAccepted() { return QStringLiteral("Строка спецификации уже принята!"); }
QString lineGone() {
    return QStringLiteral("Строка спецификации не найдена: её удалили на другом рабочем месте.");
}
QString acceptedLineStays() {
    return QStringLiteral("Невозможно удалить принятую строку спецификации!");
}
QString orderHasAcceptedLines() {
    return QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно.");
}
QString notEnoughToTransfer() { return QStringLiteral("Недостаточно ресурсов для передачи!"); }

// ---- Receipt orders -------------------------------------------------------------------------

Result<qint64> addReceiptOrder(odbc::Connection& db, const ReceiptOrder& header) {
    return plant::insertRow(db, addOrderSql, headerParams(header));
}

Outcome changeReceiptOrder(odbc::Connection& db, qint64 order, const ReceiptOrder& header) {
    Params p = headerParams(header);
    p.id(QStringLiteral("order"), order);
    return plant::runAlone(db, changeOrderSql, p);
}

Outcome deleteReceiptOrder(odbc::Connection& db, qint64 order) {
    Params p;
    p.id(QStringLiteral("order"), order);
    Transaction t(db);
    Rows::select(db, lockOrderLinesSql, p);
    // The purchase lines the order's lines were taken from are to be bought again, as when a
    // single line is deleted; otherwise they would stay "На складе" for goods that never came.
    Params again = p;
    again.whole(QStringLiteral("to_buy"), purchaseLineState::ToBuy);
    runStatement(db, buyOrderLinesAgainSql, again);
    if (runStatement(db, deleteOrderSql, p) == 0) {
        const bool accepted = Rows::select(db, acceptedLinesSql, p).id(0, QStringLiteral("cnt"));
        return accepted ? Outcome::refused(orderHasAcceptedLines()) : Outcome::done();
    }
    t.commit();
    return Outcome::done();
}

// ---- Lines of a receipt order ---------------------------------------------------------------

Outcome addReceiptLine(odbc::Connection& db, qint64 order, qint64 item, qint64 unit,
                       const Decimal& quantity, const Decimal& price) {
    Params p;
    p.id(QStringLiteral("item"), item)
        .id(QStringLiteral("order"), order)
        .id(QStringLiteral("unit"), unit)
        .money(QStringLiteral("qty"), quantity)
        .money(QStringLiteral("price"), price);
    Transaction t(db);
    runStatement(db, addLineSql, p);
    t.commit();
    return Outcome::done();
}

Outcome takePurchaseLines(odbc::Connection& db, qint64 order, const QList<qint64>& purchaseLines) {
    Transaction t(db);
    for (qint64 line : purchaseLines) {
        Params taken = lineParam(line);
        taken.whole(QStringLiteral("in_receipt"), purchaseLineState::InReceipt)
            .whole(QStringLiteral("to_buy"), purchaseLineState::ToBuy);
        if (runStatement(db, takePurchaseLineSql, taken) == 0)
            return Outcome::refused(
                QStringLiteral("Строка заявки на закупку уже взята в приходный ордер!"));
        Params into = lineParam(line);
        into.id(QStringLiteral("order"), order);
        runStatement(db, lineFromPurchaseSql, into);
    }
    t.commit();
    return Outcome::done();
}

Outcome deleteReceiptLine(odbc::Connection& db, qint64 line) {
    Transaction t(db);
    const Rows deleted = Rows::select(db, deleteLineSql, lineParam(line));
    if (deleted.isEmpty()) return Outcome::refused(acceptedLineStays());
    // The purchase line is to be bought again and is offered to the orders anew.
    if (const qint64 purchaseLine = deleted.id(0, QStringLiteral("id_purchase_spec"))) {
        Params again = lineParam(purchaseLine);
        again.whole(QStringLiteral("to_buy"), purchaseLineState::ToBuy);
        runStatement(db, buyAgainSql, again);
    }
    t.commit();
    return Outcome::done();
}

Outcome acceptReceiptLine(odbc::Connection& db, qint64 line) {
    Transaction t(db);
    const Rows found = Rows::select(db, lineItemSql, lineParam(line));
    if (found.isEmpty()) return Outcome::refused(lineGone());
    Params itemParam;
    itemParam.id(QStringLiteral("item"), found.id(0, QStringLiteral("id_gds")));
    Rows::select(db, lockItemSql, itemParam);

    const Rows accepted = Rows::select(db, acceptLineSql, lineParam(line));
    if (accepted.isEmpty()) {
        // Accepted or deleted (with its order, perhaps) on another workstation meanwhile.
        const bool stillThere = !Rows::select(db, lineItemSql, lineParam(line)).isEmpty();
        return Outcome::refused(stillThere ? alreadyAccepted() : lineGone());
    }
    const qint64 item = accepted.id(0, QStringLiteral("id_gds"));
    const Decimal quantity = accepted.decimal(0, QStringLiteral("cnt_gds"));

    const Rows held = Rows::select(db, itemStockSql, itemParam);
    const std::optional<double> average = stock::weightedAverage(
        held.real(0, QStringLiteral("price")), held.real(0, QStringLiteral("cnt")),
        accepted.real(0, QStringLiteral("price")), quantity.toDouble());
    if (!average)
        return Outcome::refused(QStringLiteral(
            "Невозможно рассчитать среднюю цену: количество ТМЦ на складах вместе со строкой "
            "равно нулю!"));

    stock::receiveMaterial(db, stock::Place{accepted.id(0, QStringLiteral("warehouse")), item, {}},
                           quantity, averageValue(*average));
    if (const qint64 purchaseLine = accepted.id(0, QStringLiteral("id_purchase_spec"))) {
        runStatement(db, purchaseLineDoneSql, lineParam(purchaseLine));
        if (!accepted.isNull(0, QStringLiteral("purchase_doc"))) {
            Params request;
            request.id(QStringLiteral("request"), accepted.id(0, QStringLiteral("purchase_doc")))
                .whole(QStringLiteral("done"), purchaseRequestState::Done);
            runStatement(db, purchaseRequestDoneSql, request);
        }
    }
    t.commit();
    return Outcome::done();
}

// ---- Finished goods from production ---------------------------------------------------------

Result<qint64> addProductionReceipt(odbc::Connection& db, const QDate& date, qint64 department,
                                    qint64 warehouse) {
    Params p;
    p.date(QStringLiteral("date"), date)
        .id(QStringLiteral("department"), department)
        .id(QStringLiteral("warehouse"), warehouse);
    return plant::insertRow(db, addProductionReceiptSql, p);
}

Outcome deleteProductionReceipt(odbc::Connection& db, qint64 order) {
    Params p;
    p.id(QStringLiteral("order"), order);
    Transaction t(db);
    if (runStatement(db, deleteProductionReceiptSql, p) == 0)
        return Outcome::refused(orderHasAcceptedLines());
    t.commit();
    return Outcome::done();
}

Outcome markForReceipt(odbc::Connection& db, qint64 requestLine) {
    Transaction t(db);
    const Rows l = Rows::select(db, lineLabourSql, lineParam(requestLine));
    if (l.isEmpty()) return Outcome::done();
    const Decimal labour = l.decimal(0, QStringLiteral("labour"));
    Params p = lineParam(requestLine);
    p.whole(QStringLiteral("marked"), stockAcceptance::Marked)
        .whole(QStringLiteral("none"), stockAcceptance::None)
        .money(QStringLiteral("labour"), labour);
    runStatement(db, markSql, p);
    t.commit();
    return Outcome::done();
}

Outcome unmarkForReceipt(odbc::Connection& db, qint64 requestLine) {
    Params p = lineParam(requestLine);
    p.whole(QStringLiteral("marked"), stockAcceptance::Marked)
        .whole(QStringLiteral("none"), stockAcceptance::None);
    Transaction t(db);
    runStatement(db, unmarkSql, p);
    t.commit();
    return Outcome::done();
}

Outcome receiveProducts(odbc::Connection& db, qint64 order, qint64 warehouse,
                        const QList<qint64>& requestLines) {
    Transaction t(db);
    for (qint64 line : requestLines) {
        const Outcome o = receiveProduct(db, order, warehouse, line);
        if (!o) return o;
    }
    t.commit();
    return Outcome::done();
}

// ---- Transfer -------------------------------------------------------------------------------

Outcome transfer(odbc::Connection& db, qint64 fromRow, qint64 toWarehouse,
                 const Decimal& quantity) {
    if (!quantity.isPositive())
        return Outcome::refused(QStringLiteral("Кол-во для перемещения должно быть больше нуля!"));
    Transaction t(db);
    if (!stock::transfer(db, fromRow, toWarehouse, quantity))
        return Outcome::refused(notEnoughToTransfer());
    t.commit();
    return Outcome::done();
}

}  // namespace warehouse
