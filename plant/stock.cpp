/*
 * Each stock step here is one SQL statement built from a fixed head, the place's row condition
 * and, for the steps that take something away, a trailing condition that the row must meet. A
 * conditional step reports success by whether any row changed, so a row that does not hold enough
 * is simply left untouched and the step returns false; shortage() then reads the row back to say
 * what fell short. transfer() takes from one row by id and adds to the matching row of the target
 * warehouse, creating it when missing. Receipts grow or create a row, then write the new average
 * to every row of the item (or the item and colour) and to the item's cost price.
 */
#include "plant/stock.h"

#include <cmath>

#include "data/Command.h"
#include "data/DbError.h"
#include "data/Params.h"
#include "data/Rows.h"

namespace stock {

namespace {

// The row condition of a Place; `:paint` only where the place names a colour.
QString where(const Place& place) {
    // where() and placeParams() both test place.paint, so :paint is bound exactly when the clause
    // names it; the conditions appended after it begin with AND.
    return place.paint ? QStringLiteral(
                             " WHERE id_stock=:warehouse AND id_ii=:item AND "
                             "id_ral=:paint")
                       : QStringLiteral(" WHERE id_stock=:warehouse AND id_ii=:item");
}

// A paint of 0 is still a value and binds, picking the unpainted row; only an empty optional
// leaves the colour free.
Params placeParams(const Place& place) {
    Params p;
    p.id(QStringLiteral("warehouse"), place.warehouse).id(QStringLiteral("item"), place.item);
    if (place.paint) p.id(QStringLiteral("paint"), *place.paint);
    return p;
}

// A reservation, its release, a transfer and a receipt take a quantity of zero or more: a
// negative one would run the step backwards (a reservation that frees stock, a transfer that
// fills its source) past every check here. A write-off keeps its sign: an item's consumption may
// hold a correction below zero, and count and reserve then move back together.
void requireNotNegative(const Decimal& quantity) {
    // The box name is prefixed only when the quantity carries one; the typed text is cut to 40
    // characters.
    if (quantity.isNegative())
        throw InputError(
            (quantity.box().isEmpty() ? QString() : QStringLiteral("«%1»: ").arg(quantity.box())) +
            QStringLiteral("«%1» — число меньше нуля здесь недопустимо. Введите число от 0")
                .arg(quantity.text().left(40)));
}

// Binds :qty with its sign as given; writeOffReserved calls this directly, while the other steps
// go through withQuantity.
Params withSignedQuantity(const Place& place, const Decimal& quantity) {
    Params p = placeParams(place);
    p.money(QStringLiteral("qty"), quantity);
    return p;
}

Params withQuantity(const Place& place, const Decimal& quantity) {
    requireNotNegative(quantity);
    return withSignedQuantity(place, quantity);
}

const QString reserveSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET reserve = reserve + :qty)sql");
// Check and raise happen in one UPDATE. Example: count 10, reserve 7, qty 4 gives 10 - 7 = 3 < 4,
// so no row matches and reserve() returns false.
const QString freeCondition = QStringLiteral(" AND count - reserve >= :qty");
const QString releaseSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET reserve = reserve - :qty)sql");
// Example: count 10, reserve 7, qty 5 leaves count 5, reserve 2, and the free 3 unchanged.
const QString writeOffSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET count = count - :qty, reserve = reserve - :qty)sql");
// What is released or written off must be reserved; a write-off of reserved goods then leaves
// count - reserve as it was.
const QString reserveCovers = QStringLiteral(" AND reserve >= :qty");
const QString consumeSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET count = count - :used, reserve = reserve - :reserved)sql");
// Example: count 10, reserve 6, used 5, reserved 4 passes, since 6 >= 4 and 10 - 5 = 5 >= 6 - 4 =
// 2, leaving count 5 and reserve 2.
const QString consumeCovered =
    QStringLiteral(" AND reserve >= :reserved AND count - :used >= reserve - :reserved");
// The item and warehouse of a place, and whether its reserve holds `reserved` (so that the
// goods are what falls short); one row even where the place has no stock row.
const QString rowShortSql = QStringLiteral(R"sql(
SELECT (SELECT marka FROM cmn_inventory_items.inventory_items WHERE id = :item) AS item,
       (SELECT s_caption FROM cmn_department.department WHERE id = :warehouse) AS warehouse,
       coalesce((SELECT bool_and(reserve >= :reserved) FROM stk_stocks.stock)sql");
// This closes the subquery after where(place) is spliced in. With no matching row, bool_and gives
// null and coalesce turns it into false, the reserve wording.
const QString rowShortEnd = QStringLiteral("), false) AS goods_short");
// Without a paint this sums the item's rows of every colour in the warehouse; with no row at all,
// coalesce gives 0.
const QString freeStockSql = QStringLiteral(R"sql(
SELECT coalesce(sum(count - reserve), 0) AS free FROM stk_stocks.stock)sql");

// The row is picked by its id and lowered only where its free stock covers the quantity. RETURNING
// supplies the item, colour and prices used to build the target row.
const QString takeFreeSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET count = count - :qty
 WHERE id = :row AND count - reserve >= :qty
 RETURNING id_ii, id_ral, price, gds_price, job_price, ral_price)sql");
// The colour is matched exactly, with the value taken from the source row.
const QString addSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET count = count + :qty
 WHERE id_stock = :warehouse AND id_ii = :item AND id_ral = :paint)sql");
// The new row starts with no reserve.
const QString insertWithPricesSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, reserve, price, gds_price,
                              job_price, ral_price)
VALUES (:warehouse, :item, :paint, :qty, 0, :price, :gds_price, :job_price, :ral_price))sql");

// Material rows are matched without a colour.
const QString materialGrowsSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET count = count + :qty, price = :price
 WHERE id_stock = :warehouse AND id_ii = :item)sql");
const QString materialRowSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price)
VALUES (:warehouse, :item, :qty, :price))sql");
// Every row of the item, in every warehouse, takes the new average.
const QString materialPriceSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET price = :price WHERE id_ii = :item)sql");
const QString itemCostSql = QStringLiteral(R"sql(
UPDATE cmn_inventory_items.inventory_items SET cost_price = :price WHERE id = :item)sql");

const QString productGrowsSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET count = count + :qty, price = :price, job_price = :job_price,
                            gds_price = :gds_price
 WHERE id_stock = :warehouse AND id_ii = :item AND id_ral = :paint)sql");
const QString productRowSql = QStringLiteral(R"sql(
INSERT INTO stk_stocks.stock (id_stock, id_ii, id_ral, count, price, job_price, gds_price)
VALUES (:warehouse, :item, :paint, :qty, :price, :job_price, :gds_price))sql");
// All rows of the product in this colour, in any warehouse, take the new prices, including the row
// just grown or created.
const QString productPricesSql = QStringLiteral(R"sql(
UPDATE stk_stocks.stock SET price = :price, job_price = :job_price, gds_price = :gds_price
 WHERE id_ii = :item AND id_ral = :paint)sql");

}  // namespace

bool reserve(odbc::Connection& db, const Place& place, const Decimal& quantity) {
    return runStatement(db, reserveSql + where(place) + freeCondition,
                        withQuantity(place, quantity)) > 0;
}

bool releaseReserve(odbc::Connection& db, const Place& place, const Decimal& quantity) {
    return runStatement(db, releaseSql + where(place) + reserveCovers,
                        withQuantity(place, quantity)) > 0;
}

bool writeOffReserved(odbc::Connection& db, const Place& place, const Decimal& quantity) {
    return runStatement(db, writeOffSql + where(place) + reserveCovers,
                        withSignedQuantity(place, quantity)) > 0;
}

bool consume(odbc::Connection& db, const Place& place, const Decimal& used,
             const Decimal& reserved) {
    Params p = placeParams(place);
    p.money(QStringLiteral("used"), used).money(QStringLiteral("reserved"), reserved);
    return runStatement(db, consumeSql + where(place) + consumeCovered, p) > 0;
}

// Releasing keeps the count, so goods in safe keeping stay on the books.
bool shipReserved(odbc::Connection& db, const Place& place, const Decimal& quantity,
                  bool goodsStay) {
    return goodsStay ? releaseReserve(db, place, quantity) : writeOffReserved(db, place, quantity);
}

QString shortage(odbc::Connection& db, const Place& place, const Decimal& reserved) {
    Params p = placeParams(place);
    p.money(QStringLiteral("reserved"), reserved);
    // The scalar subqueries make this return one row even where the place has no stock row.
    const Rows row = Rows::select(db, rowShortSql + where(place) + rowShortEnd, p);
    return QStringLiteral("Недостаточно «%1» %2 «%3»!")
        .arg(row.text(0, QStringLiteral("item")).trimmed(),
             row.flag(0, QStringLiteral("goods_short")) ? QStringLiteral("на складе")
                                                        : QStringLiteral("в резерве склада"),
             row.text(0, QStringLiteral("warehouse")).trimmed());
}

Decimal freeStock(odbc::Connection& db, const Place& place) {
    const Rows rows = Rows::select(db, freeStockSql + where(place), placeParams(place));
    return rows.decimal(0, QStringLiteral("free"));
}

// The sign is checked before any statement runs. If the source row does not cover the quantity,
// nothing has been written and false comes back.
bool transfer(odbc::Connection& db, qint64 fromRow, qint64 toWarehouse, const Decimal& quantity) {
    requireNotNegative(quantity);
    Params taken;
    taken.id(QStringLiteral("row"), fromRow).money(QStringLiteral("qty"), quantity);
    const Rows source = Rows::select(db, takeFreeSql, taken);
    if (source.isEmpty()) return false;
    Params dest;
    dest.id(QStringLiteral("warehouse"), toWarehouse)
        .id(QStringLiteral("item"), source.id(0, QStringLiteral("id_ii")))
        .id(QStringLiteral("paint"), source.id(0, QStringLiteral("id_ral")))
        .money(QStringLiteral("qty"), quantity);
    // An existing target row just grows. Otherwise the source's prices, as RETURNING reported
    // them, are added to the parameters and a row is inserted.
    if (runStatement(db, addSql, dest) > 0) return true;
    for (const char* price : {"price", "gds_price", "job_price", "ral_price"})
        dest.money(QLatin1String(price), source.decimal(0, QLatin1String(price)));
    runStatement(db, insertWithPricesSql, dest);
    return true;
}

void receiveMaterial(odbc::Connection& db, const Place& place, const Decimal& quantity,
                     const Decimal& average) {
    // The place is rebuilt without a paint, so no :paint is bound, matching the material
    // statements, which name no colour.
    Params p = withQuantity(Place{place.warehouse, place.item, {}}, quantity);
    p.money(QStringLiteral("price"), average);
    if (runStatement(db, materialGrowsSql, p) == 0) runStatement(db, materialRowSql, p);
    runStatement(db, materialPriceSql, p);
    runStatement(db, itemCostSql, p);
}

void receiveProduct(odbc::Connection& db, const Place& place, const Decimal& quantity,
                    const Prices& average) {
    // An unpainted product is bound with colour 0, because every product statement matches id_ral.
    Params p = withQuantity(Place{place.warehouse, place.item, place.paint.value_or(0)}, quantity);
    p.money(QStringLiteral("price"), average.price)
        .money(QStringLiteral("job_price"), average.job)
        .money(QStringLiteral("gds_price"), average.goods);
    // Update first; only when no row changed is a row inserted, carrying the same prices.
    if (runStatement(db, productGrowsSql, p) == 0) runStatement(db, productRowSql, p);
    runStatement(db, productPricesSql, p);
    runStatement(db, itemCostSql, p);
}

std::optional<double> weightedAverage(double heldCost, double heldCount, double addedCost,
                                      double addedCount) {
    // The unit cost is turned into a total. Example: 10 held at 5 plus 30 arriving at 9 gives (50
    // + 270) / 40 = 8.
    return averageWithTotal(heldCost, heldCount, addedCost * addedCount, addedCount);
}

std::optional<double> averageWithTotal(double heldCost, double heldCount, double addedTotal,
                                       double addedCount) {
    // A negative count can cancel out: -2 held plus 2 arriving totals 0 and gives no average.
    const double total = heldCount + addedCount;
    // Quantities carry six decimals: anything closer to zero than that is zero.
    if (std::abs(total) < 1e-9) return std::nullopt;
    return (heldCost * heldCount + addedTotal) / total;
}

}  // namespace stock
