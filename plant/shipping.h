#pragma once

#include <QDate>
#include <QString>

#include "data/Decimal.h"
#include "plant/Outcome.h"

namespace odbc {
class Connection;
}

// Shipment requests (stk_stocks.stock_out) and their lines (stk_stocks.spec_out): finished
// products leave the plant. A line takes goods of one production request line (product and
// colour of one production request) and reserves them on one finished-goods warehouse row;
// shipping the line takes them out of that row, and the last shipment closes the production
// request line, the production request and the shipment request once every piece has left.
namespace shipping {

// The customer whose goods stay with us on safe keeping: shipping to him releases the reserve
// and leaves the goods counted in the warehouse.
constexpr qint64 safeKeepingCustomer = 7777;

// The refusals the line actions give, also shown by the quantity window's own checks.
extern const QString moreThanNeeded;  // "Количество не может быть больше потребности"
extern const QString notEnoughStock;  // "Недостаточно ресурсов!"
extern const QString lineInWork;      // a shipped line cannot be deleted
extern const QString requestShipped;  // a closed shipment request takes no new line

// The ready-to-ship list: goods of production request lines made ("Готово") or already partly
// on shipments ("Отгрузка") and received into the finished-goods warehouse, with `done_shipped`
// the pieces made and not yet put on a shipment line.
extern const QString readyToShipSql;

// The header marketing fills in: who handles the request, for whom, and when it leaves.
struct RequestHeader {
    qint64 person = 0;      // id_person: the executor
    qint64 contractor = 0;  // id_jur_pers: the customer
    QDate shipDate;         // date_out
};

// A new shipment request, open ("Отгрузка"); its key.
Result<qint64> createRequest(odbc::Connection& db, const RequestHeader& header);
// The header of request `request` written again; its warehouse is not the header's to change.
Outcome changeRequest(odbc::Connection& db, qint64 request, const RequestHeader& header);

// Goods of a production request line put on a shipment request.
struct Goods {
    qint64 request = 0;            // id_stock_out: the shipment request
    qint64 productionRequest = 0;  // id_app_doc
    qint64 item = 0;               // id_gds / id_ii: the product
    qint64 colour = 0;             // id_ral
    qint64 warehouse = 0;          // id_stock: the finished-goods warehouse reserved on
    Decimal quantity;              // cnt_gds
    Decimal price;                 // the production request line's price
};

// A new line of the shipment request; its key. The goods are reserved on the warehouse's row
// and counted as put on shipments for their production request line, which moves to
// "Отгрузка". Refused, with nothing written, when the shipment request is shipped already
// (requestShipped), when the row's free stock does not cover the quantity (notEnoughStock),
// or when the quantity would put more on shipment lines than was made and received
// (moreThanNeeded); all judged as the rows are now, so two workstations cannot get the same
// goods, and the request is held as shipping its last line holds it.
Result<qint64> addGoods(odbc::Connection& db, const Goods& goods);

// Deletes a line still to ship: its quantity is no longer counted as put on shipments, its
// reserve is given back, and its production request line goes back to "Отгрузка" while other
// shipment lines hold some of its goods, to "Готово" when none does, so the ready-to-ship
// list offers the pieces again; the shipment request is shipped when every line left on it
// is. Refused (lineInWork), with nothing written, when the line was
// shipped, here or on another workstation, or is gone, or when its warehouse row no longer
// holds that reserve (stock::shortage).
Outcome deleteLine(odbc::Connection& db, qint64 line);

// What shipping a line came to.
struct Shipment {
    bool lineShipped = false;    // false: the line was already shipped or deleted, nothing done
    bool requestClosed = false;  // the request's last line: the request is "Отгружено"
};

// Ships line `line`: the reserved goods leave their warehouse row (the safe-keeping customer's
// stay counted); once every piece of the production request line's goods has been shipped,
// all that was ordered and all that was made beyond it, the line becomes "Отгружено", and its
// production request too when it was the last one; the shipment request closes with its last
// line. `toggleMark` first flips the storekeeper's mark of the line. A line shipped already is
// shipped once: nothing is written again. Refused, with nothing written, when the warehouse
// row no longer holds the line's reserve (stock::shortage).
Result<Shipment> shipLine(odbc::Connection& db, qint64 line, bool toggleMark);

}  // namespace shipping
