#pragma once

#include <QDate>

#include "data/Decimal.h"
#include "plant/Outcome.h"

namespace odbc {
class Connection;
}

// Material for a production request line: its blanks and paint reserved in the warehouses the
// storekeeper chose (the line waits in the warehouse), or issued for pieces a worker made beyond
// the line's need (a line of its own, straight into production); and the orders placed for
// what the warehouses lack.
namespace reservation {

// The request line the material is for, as the reserve lists read it.
struct LineMaterial {
    qint64 line = 0;     // mnf_app.app_spec.id
    qint64 request = 0;  // id_app_doc
    qint64 product = 0;  // id_ii
    qint64 blank = 0;    // id_gds: what the product's process starts from
    qint64 paint = 0;    // id_ral, 0 for an unpainted product
    Decimal price, costPrice;
};

// What the issue window hands over: how many products the material is for, the blank and
// paint that takes, and the warehouses chosen to take them from.
struct IssuePlan {
    LineMaterial line;
    Decimal pieces;
    Decimal blankNeed;
    Decimal paintNeed;
    qint64 blankWarehouse = 0;
    qint64 paintWarehouse = 0;  // 0 for an unpainted product
};

// Whether the warehouses chosen hold the free blank and paint the plan takes: a read only,
// made while the user still chooses ("Недостаточно ТМЦ!", "Недостаточно краски!"). The
// writing actions judge again as they reserve.
Outcome chosenStockCovers(odbc::Connection& db, const IssuePlan& plan);

// Reserves the blank and paint for `plan.pieces` products of the line; fewer than the line
// still needs split the line, so the reserved part gets a line of its own. The line goes to
// the warehouse, taken into work. Returns the line the reserve is on. Refused, with nothing
// written, when the line was taken into work or reserved meanwhile, or a chosen warehouse
// lacks the free stock.
Result<qint64> reserveForLine(odbc::Connection& db, const IssuePlan& plan);

// Issues the blank and paint for products made beyond the line's need: a new line of the
// request carries them, straight in production, its issue rows accepted and its material cost
// (blank and paint) recorded. Returns the new line. Runs in the caller's transaction when
// there is one, so the work record that made the excess and its issue are written together.
Result<qint64> issueExcess(odbc::Connection& db, const IssuePlan& plan);

// A line whose warehouses lack its blanks or paint, as the orders for them need it.
struct OrderLine {
    LineMaterial material;
    qint64 person = 0;  // the request's executor
    qint64 jurPerson = 0;
    QDate made, shipped;  // the request's production and shipping dates
};

// The orders for a line's shortage, each with the line locked so that two planners ordering for
// one line cannot both place it; refused, with nothing written, when the order was placed
// already (the blank's purchase and the paint's are orders of their own). Bought blanks and
// paint land on the open automatic purchase request that holds the item, or a new one for the
// line's executor and production date; blanks made here get a request of their own derived from
// the line, of `material`, at the blank's cost price. An order for blanks moves the line to the
// warehouse; one for paint leaves it where it is.
Outcome orderBoughtBlanks(odbc::Connection& db, const OrderLine& line, const Decimal& shortage);
Outcome orderMadeBlanks(odbc::Connection& db, const OrderLine& line, const Decimal& shortage,
                        qint64 material);
Outcome orderPaint(odbc::Connection& db, const OrderLine& line, const Decimal& shortage);

}  // namespace reservation
