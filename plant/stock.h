#pragma once

#include <optional>

#include "data/Decimal.h"

namespace odbc {
class Connection;
}

// Stock rows (stk_stocks.stock): every change of a balance, a reserve or a stock price is made
// here and nowhere else. Each function runs inside the caller's transaction (it opens none): it
// is one step of an action. A reservation is one conditional statement, so two workstations
// reserving the same row at once can never push its reserve past its count. A quantity below
// zero is refused with InputError naming its box, before anything is written, except by a
// write-off, which moves count and reserve back together.
namespace stock {

// One item in one warehouse. `paint` picks the row of that colour (0 unpainted); without it the
// statement takes the item's rows of the warehouse whatever their colour, as the raw-materials
// side does (its items are never painted, so that is their one row).
struct Place {
    qint64 warehouse = 0;         // id_stock
    qint64 item = 0;              // id_ii
    std::optional<qint64> paint;  // id_ral
};

// The prices a stock row carries: the unit cost, and for products its parts (blank, labour,
// paint).
struct Prices {
    Decimal price, goods, job, paint;  // price, gds_price, job_price, ral_price
};

// A row keeps 0 <= reserve <= count (the table checks it). Every step below that lowers a
// reserve or a count is one conditional statement: where the row does not hold what the step
// takes, it returns false with nothing changed, and the action refuses with shortage().

// Raises the reserve by `quantity` where the free stock (count - reserve) covers it; false, with
// nothing changed, where it does not.
[[nodiscard]] bool reserve(odbc::Connection& db, const Place& place, const Decimal& quantity);
// Lowers the reserve by `quantity`: a reservation given back. False where the reserve is smaller.
[[nodiscard]] bool releaseReserve(odbc::Connection& db, const Place& place,
                                  const Decimal& quantity);
// Lowers count and reserve by `quantity`: reserved goods that leave the warehouse. False where
// the reserve is smaller.
[[nodiscard]] bool writeOffReserved(odbc::Connection& db, const Place& place,
                                    const Decimal& quantity);
// Goods used up where `reserved` of them had been reserved for that use: the count falls by
// `used`, the reserve by `reserved` (the two differ only by the rounding of the reservation).
// False where the reserve is smaller than `reserved` or the count would fall below what stays
// reserved.
[[nodiscard]] bool consume(odbc::Connection& db, const Place& place, const Decimal& used,
                           const Decimal& reserved);
// Ships reserved goods: they leave (writeOffReserved), except for a customer who leaves his
// goods in safe keeping, where only the reserve goes and the goods stay counted. False where
// the reserve is smaller.
[[nodiscard]] bool shipReserved(odbc::Connection& db, const Place& place, const Decimal& quantity,
                                bool goodsStay);

// The refusal of a step the row did not hold, naming the item and the warehouse: "Недостаточно
// «Лист 2 мм» в резерве склада «Склад металла»!" where the reserve is below `reserved` (or there
// is no such row), "... на складе ..." where the goods fall short.
QString shortage(odbc::Connection& db, const Place& place, const Decimal& reserved);

// A row's free stock as it is now; 0 when there is no such row.
Decimal freeStock(odbc::Connection& db, const Place& place);

// Moves `quantity` of stock row `fromRow` to the row of the same item and colour in
// `toWarehouse` (created with the source's prices when missing). Only free stock moves, judged
// by the row as it is now: false, with nothing changed, when it does not cover the quantity.
bool transfer(odbc::Connection& db, qint64 fromRow, qint64 toWarehouse, const Decimal& quantity);

// Bought material received at `average`, the weighted cost the caller computed: the warehouse's
// row of the item grows (or is created), every row of the item and the item's own cost price
// take the new average.
void receiveMaterial(odbc::Connection& db, const Place& place, const Decimal& quantity,
                     const Decimal& average);

// Made products received at the weighted costs `average`: the row of the product's colour in
// the warehouse grows (or is created); every row of that product and colour takes the new
// prices; the item's cost price takes the new unit cost.
void receiveProduct(odbc::Connection& db, const Place& place, const Decimal& quantity,
                    const Prices& average);

// The count-weighted average cost of what is held and what arrives; none when the two counts
// add up to zero (nothing to spread a cost over).
std::optional<double> weightedAverage(double heldCost, double heldCount, double addedCost,
                                      double addedCount);
// The same where what arrives is known by its total cost (a production line's labour, say).
std::optional<double> averageWithTotal(double heldCost, double heldCount, double addedTotal,
                                       double addedCount);

}  // namespace stock
