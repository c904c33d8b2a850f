#include "plant/shipping.h"

#include "data/Command.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"
#include "plant/OneStatement.h"
#include "plant/states.h"
#include "plant/stock.h"

namespace shipping {

const QString moreThanNeeded = QStringLiteral("Количество не может быть больше потребности");
const QString notEnoughStock = QStringLiteral("Недостаточно ресурсов!");
const QString lineInWork =
    QStringLiteral("Невозможно удалить принятую в работу строку спецификации!");
const QString requestShipped =
    QStringLiteral("Заявка на отгрузку уже отгружена: добавить в неё строку нельзя!");

const QString readyToShipSql = QStringLiteral(
    "select ad.id as id_app_doc, jp.s_full_caption, m.s_identification, ii.marka as "
    "ii_s_caption, ii1.marka as ral_s_caption,p.s_caption as p_s_caption, as1.price, "
    "sum(as1.done) as done, ash.shipped, sum(as1.done)-ash.shipped as done_shipped, ash.cnt, "
    "(select sum(s.count-s.reserve) from stk_stocks.stock s where s.id_ii=as1.id_ii and "
    "s.id_ral=as1.id_ral) as stk_cnt, ad.d_out, as1.id_ii, ad.id_person, as1.id_ral from "
    "mnf_app.app_spec as1,cmn_inventory_items.inventory_items ii, cmn_msm.msm m, "
    "mnf_app.app_doc ad, cmn_contractor.jur_person jp,cmn_inventory_items.inventory_items ii1, "
    "cmn_contractor.person p, mnf_app.app_spec_ship ash where(as1.state=3 or as1.state=4) and "
    "as1.accept_stock =2 and as1.id_ii = ii.id and m.id = ii.id_msm and ad.id =as1.id_app_doc "
    "and jp.id = ad.id_jur_person and as1.id_ral = ii1.id and ad.id_person = p.id and ash.id_ii "
    "= as1.id_ii and ash.id_ral = as1.id_ral and ash.id_app_doc = as1.id_app_doc group by "
    "jp.s_full_caption, m.s_identification, ii.marka, ii1.marka, "
    "ash.shipped,as1.id_ii,as1.id_ral,ad.id_person,ad.d_out, as1.price, "
    "as1.cost_price,as1.id_ii,p.s_caption, ad.id, ash.cnt order by d_out, p.s_caption, "
    "ii.marka");

namespace {

const QString createRequestSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.stock_out(id_person, id_jur_pers, id_accomp_doc, date_out)
VALUES (:person, :contractor, 0, :date_out)
RETURNING id)sql");

const QString changeRequestSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock_out SET id_person = :person, id_jur_pers = :contractor,
                                id_accomp_doc = 0, date_out = :date_out
 WHERE id = :request)sql");

// The shipment request, held until the action ends, as shipping one of its lines holds it: a
// line is never added beside the last line being shipped, and a closed request takes none.
const QString lockRequestSql = QStringLiteral(R"sql(
SELECT state FROM stk_stocks.stock_out WHERE id = :request FOR UPDATE)sql");

// What is on shipment lines grows only within what was made and received into the
// finished-goods warehouse: the same pieces cannot go on two shipments.
const QString countOnShipmentsSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec_ship SET shipped = shipped + :qty
 WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc
   AND shipped + :qty <= (SELECT coalesce(sum(done), 0) FROM mnf_app.app_spec
                           WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc
                             AND accept_stock = :received))sql");

const QString insertLineSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, id_app_spec, id_app_doc,
                                id_stock, id_ral)
VALUES (:item, :request, :qty, :price, 0, :doc, :warehouse, :paint)
RETURNING id)sql");

const QString productionLineToShippingSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET state = :shipping
 WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc AND state = :made)sql");

// A line still to ship, held until the action ends: another workstation shipping or deleting it
// meanwhile either waits, or went first and leaves nothing to read here.
const QString lineToShipSql = QStringLiteral(R"sql(
SELECT id_gds, id_ral, id_app_doc, id_stock, cnt_gds FROM stk_stocks.spec_out
 WHERE id = :line AND so_state = :to_ship
   FOR UPDATE)sql");

const QString deleteLineSql = QStringLiteral(R"sql(
DELETE FROM stk_stocks.spec_out WHERE id = :line AND so_state = :to_ship)sql");

const QString uncountOnShipmentsSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec_ship SET shipped = shipped - :qty
 WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc
RETURNING shipped)sql");

// The goods' production lines go back to where they stood before the deleted line took them:
// still on shipments while other lines hold some of the goods, made and waiting otherwise. A
// line closed while goods of it were still to ship (older builds closed it as soon as the
// whole order was on shipment lines) opens again, and so does its request.
const QString productionLineBackSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET state = :back
 WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc
   AND state IN (:shipping, :shipped) AND state <> :back)sql");

const QString productionRequestReopenedSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_doc SET state = :open
 WHERE id = :doc AND state = :request_shipped
   AND EXISTS (SELECT 1 FROM mnf_app.app_spec WHERE id_app_doc = :doc AND state < :shipped))sql");

// The request first: two lines of one request shipped at once from two workstations see each
// other's state when the last of them decides whether the request is shipped.
const QString lockRequestOfLineSql = QStringLiteral(R"sql(
SELECT id, id_jur_pers FROM stk_stocks.stock_out
 WHERE id = (SELECT id_stock_out FROM stk_stocks.spec_out WHERE id = :line)
   FOR UPDATE)sql");

const QString toggleMarkSql = QStringLiteral(R"sql(
UPDATE stk_stocks.spec_out SET accept = (not accept) WHERE id = :line AND so_state = :to_ship)sql");

const QString markShippedSql = QStringLiteral(R"sql(
UPDATE stk_stocks.spec_out SET so_state = :shipped WHERE id = :line AND so_state = :to_ship)sql");

// Every piece of the goods has left: the shipped lines cover what was ordered and all that
// was made (more than ordered when the shop made extra), and no line of the goods is still
// being made. Lines merely put on shipments do not count until they are shipped.
const QString goodsAllShippedSql = QStringLiteral(R"sql(
SELECT (SELECT coalesce(sum(cnt_gds), 0) FROM stk_stocks.spec_out
         WHERE id_gds = :item AND id_ral = :paint AND id_app_doc = :doc
           AND id_stock_out <> 0 AND so_state = :line_shipped)
       >= greatest((SELECT cnt FROM mnf_app.app_spec_ship
                     WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc),
                   (SELECT coalesce(sum(done), 0) FROM mnf_app.app_spec
                     WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc))
   AND NOT EXISTS (SELECT 1 FROM mnf_app.app_spec
                    WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc
                      AND state < :made) AS all_shipped)sql");

const QString lockProductionRequestSql = QStringLiteral(R"sql(
SELECT id FROM mnf_app.app_doc WHERE id = :doc FOR UPDATE)sql");

const QString productionLineShippedSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_spec SET state = :shipped
 WHERE id_ii = :item AND id_ral = :paint AND id_app_doc = :doc AND state = :shipping)sql");

const QString minStateSql = QStringLiteral(
    "select min(state) as min_state from mnf_app.app_spec ad where id_app_doc =:id_app_doc");

const QString productionRequestShippedSql = QStringLiteral(R"sql(
UPDATE mnf_app.app_doc SET state = :shipped WHERE id = :doc)sql");

const QString minSoStateSql = QStringLiteral(
    "select min(so_state) as min_state from stk_stocks.spec_out ad where id_stock_out "
    "=:id_stock_out");

const QString requestShippedSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock_out SET state = :shipped WHERE id = :request)sql");

Params headerParams(const RequestHeader& header) {
    Params p;
    p.id(QStringLiteral("person"), header.person)
        .id(QStringLiteral("contractor"), header.contractor)
        .date(QStringLiteral("date_out"), header.shipDate);
    return p;
}

// The goods of one production request line: product, colour and production request.
Params goodsParams(qint64 item, qint64 colour, qint64 doc) {
    Params p;
    p.id(QStringLiteral("item"), item)
        .id(QStringLiteral("paint"), colour)
        .id(QStringLiteral("doc"), doc);
    return p;
}

// A shipment line as its row holds it.
struct LineRow {
    qint64 item = 0;
    qint64 colour = 0;
    qint64 doc = 0;
    qint64 warehouse = 0;
    Decimal quantity;

    explicit LineRow(const Rows& r)
        : item(r.id(0, QStringLiteral("id_gds"))),
          colour(r.id(0, QStringLiteral("id_ral"))),
          doc(r.id(0, QStringLiteral("id_app_doc"))),
          warehouse(r.id(0, QStringLiteral("id_stock"))),
          quantity(r.decimal(0, QStringLiteral("cnt_gds"))) {}

    stock::Place place() const { return stock::Place{warehouse, item, colour}; }
    Params goods() const { return goodsParams(item, colour, doc); }
};

// The first number of a one-row read; 0 when it gives no row or NULL.
double firstNumber(odbc::Connection& db, const QString& sql, const Params& params,
                   const QString& field) {
    const Rows r = Rows::select(db, sql, params);
    return r.isEmpty() ? 0 : r.real(0, field);
}

// Once every piece of the line's goods has been shipped, their production request line is
// shipped, and its production request with its last line.
void closeProductionLineIfAllShipped(odbc::Connection& db, const LineRow& line) {
    Params doc;
    doc.id(QStringLiteral("doc"), line.doc);
    Rows::select(db, lockProductionRequestSql, doc);
    Params which = line.goods();
    which.whole(QStringLiteral("line_shipped"), shipmentState::Shipped)
        .whole(QStringLiteral("made"), lineState::Made);
    const Rows all = Rows::select(db, goodsAllShippedSql, which);
    if (!all.flag(0, QStringLiteral("all_shipped"))) return;

    Params shipped = line.goods();
    shipped.whole(QStringLiteral("shipped"), lineState::Shipped)
        .whole(QStringLiteral("shipping"), lineState::Shipping);
    runStatement(db, productionLineShippedSql, shipped);

    Params request;
    request.id(QStringLiteral("id_app_doc"), line.doc);
    if (firstNumber(db, minStateSql, request, QStringLiteral("min_state")) != lineState::Shipped)
        return;
    doc.whole(QStringLiteral("shipped"), requestState::Shipped);
    runStatement(db, productionRequestShippedSql, doc);
}

// After a line still to ship was deleted: its goods' production lines in "Отгрузка" (or
// closed too early) go back to "Отгрузка" while other shipment lines still hold some of the
// goods, to "Готово" when none does; the ready-to-ship list offers the pieces again.
void reopenProductionLine(odbc::Connection& db, const LineRow& line, bool stillOnShipments) {
    Params doc;
    doc.id(QStringLiteral("doc"), line.doc);
    Rows::select(db, lockProductionRequestSql, doc);
    Params back = line.goods();
    back.whole(QStringLiteral("back"), stillOnShipments ? lineState::Shipping : lineState::Made)
        .whole(QStringLiteral("shipping"), lineState::Shipping)
        .whole(QStringLiteral("shipped"), lineState::Shipped);
    if (runStatement(db, productionLineBackSql, back) == 0) return;
    doc.whole(QStringLiteral("open"), requestState::Drafting)
        .whole(QStringLiteral("request_shipped"), requestState::Shipped)
        .whole(QStringLiteral("shipped"), lineState::Shipped);
    runStatement(db, productionRequestReopenedSql, doc);
}

// The shipment request is shipped when its last line is; true when it closed.
bool closeRequestIfAllShipped(odbc::Connection& db, qint64 request) {
    Params lines;
    lines.id(QStringLiteral("id_stock_out"), request);
    if (firstNumber(db, minSoStateSql, lines, QStringLiteral("min_state")) !=
        shipmentState::Shipped)
        return false;
    Params p;
    p.id(QStringLiteral("request"), request)
        .whole(QStringLiteral("shipped"), shipmentState::Shipped);
    runStatement(db, requestShippedSql, p);
    return true;
}

}  // namespace

Result<qint64> createRequest(odbc::Connection& db, const RequestHeader& header) {
    return plant::insertRow(db, createRequestSql, headerParams(header));
}

Outcome changeRequest(odbc::Connection& db, qint64 request, const RequestHeader& header) {
    Params p = headerParams(header);
    p.id(QStringLiteral("request"), request);
    return plant::runAlone(db, changeRequestSql, p);
}

Result<qint64> addGoods(odbc::Connection& db, const Goods& goods) {
    Transaction t(db);
    Params request;
    request.id(QStringLiteral("request"), goods.request);
    const Rows header = Rows::select(db, lockRequestSql, request);
    if (header.isEmpty() || header.id(0, QStringLiteral("state")) == shipmentState::Shipped)
        return {Outcome::refused(requestShipped)};
    if (!stock::reserve(db, stock::Place{goods.warehouse, goods.item, goods.colour},
                        goods.quantity))
        return {Outcome::refused(notEnoughStock)};

    Params counted = goodsParams(goods.item, goods.colour, goods.productionRequest);
    counted.money(QStringLiteral("qty"), goods.quantity)
        .whole(QStringLiteral("received"), stockAcceptance::Received);
    if (runStatement(db, countOnShipmentsSql, counted) == 0)
        return {Outcome::refused(moreThanNeeded)};

    Params line = goodsParams(goods.item, goods.colour, goods.productionRequest);
    line.id(QStringLiteral("request"), goods.request)
        .id(QStringLiteral("warehouse"), goods.warehouse)
        .money(QStringLiteral("qty"), goods.quantity)
        .money(QStringLiteral("price"), goods.price);
    const Rows inserted = Rows::select(db, insertLineSql, line);

    Params state = goodsParams(goods.item, goods.colour, goods.productionRequest);
    state.whole(QStringLiteral("shipping"), lineState::Shipping)
        .whole(QStringLiteral("made"), lineState::Made);
    runStatement(db, productionLineToShippingSql, state);
    t.commit();
    return {Outcome::done(), inserted.id(0, QStringLiteral("id"))};
}

Outcome deleteLine(odbc::Connection& db, qint64 line) {
    Params p;
    p.id(QStringLiteral("line"), line).whole(QStringLiteral("to_ship"), shipmentState::Shipping);
    Transaction t(db);
    // The request first, as shipping takes it: the delete and a shipment of its last other
    // line see each other when they decide whether the request is shipped.
    const Rows request = Rows::select(db, lockRequestOfLineSql, p);
    // Only a line still to ship goes, and only once: one another workstation shipped or
    // deleted meanwhile gives back nothing.
    const Rows toShip = Rows::select(db, lineToShipSql, p);
    if (request.isEmpty() || toShip.isEmpty()) return Outcome::refused(lineInWork);
    const LineRow row(toShip);
    runStatement(db, deleteLineSql, p);
    Params uncounted = row.goods();
    uncounted.money(QStringLiteral("qty"), row.quantity);
    const Rows counter = Rows::select(db, uncountOnShipmentsSql, uncounted);
    const bool stillOnShipments =
        !counter.isEmpty() && counter.decimal(0, QStringLiteral("shipped")).isPositive();
    if (!stock::releaseReserve(db, row.place(), row.quantity))
        return Outcome::refused(stock::shortage(db, row.place(), row.quantity));
    reopenProductionLine(db, row, stillOnShipments);
    // The last line still to ship gone, the rest shipped: the request is shipped too.
    closeRequestIfAllShipped(db, request.id(0, QStringLiteral("id")));
    t.commit();
    return Outcome::done();
}

Result<Shipment> shipLine(odbc::Connection& db, qint64 line, bool toggleMark) {
    Params p;
    p.id(QStringLiteral("line"), line)
        .whole(QStringLiteral("to_ship"), shipmentState::Shipping)
        .whole(QStringLiteral("shipped"), shipmentState::Shipped);

    Transaction t(db);
    const Rows request = Rows::select(db, lockRequestOfLineSql, p);
    if (request.isEmpty()) return {Outcome::done(), {}};
    // A line is shipped once: after a second click, or a shipment on another workstation,
    // there is nothing to read here, and the mark stays as it was.
    const Rows toShip = Rows::select(db, lineToShipSql, p);
    if (toShip.isEmpty()) return {Outcome::done(), {}};
    const LineRow row(toShip);
    if (toggleMark) runStatement(db, toggleMarkSql, p);
    runStatement(db, markShippedSql, p);

    // The stock row before the production request, as adding a line takes them.
    const bool goodsStay = request.id(0, QStringLiteral("id_jur_pers")) == safeKeepingCustomer;
    if (!stock::shipReserved(db, row.place(), row.quantity, goodsStay))
        return {Outcome::refused(stock::shortage(db, row.place(), row.quantity))};
    closeProductionLineIfAllShipped(db, row);
    Shipment done;
    done.lineShipped = true;
    done.requestClosed = closeRequestIfAllShipped(db, request.id(0, QStringLiteral("id")));
    t.commit();
    return {Outcome::done(), done};
}

}  // namespace shipping
