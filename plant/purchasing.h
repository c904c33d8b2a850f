#pragma once

#include <QDate>

#include "data/Decimal.h"
#include "plant/Outcome.h"

namespace odbc {
class Connection;
}

// Purchase requests (stk_purchase.purchase_doc) and their lines (purchase_spec): drawing them
// up, switching lines between drawing up and purchasing, releasing a request to purchasing,
// and the orders the material reserve places for a request line. Each action is one
// transaction; a refusal has written nothing.
namespace purchasing {

// The header of a purchase request as its editor holds it.
struct RequestHeader {
    qint64 contractor = 0;  // id_jur_person
    qint64 person = 0;      // id_person: the executor
    QDate deliveryOn;       // d_in
};

// A new request, being drawn up; its key.
Result<qint64> addRequest(odbc::Connection& db, const RequestHeader& header);
Outcome changeRequest(odbc::Connection& db, qint64 request, const RequestHeader& header);
// The request; its lines go with it through the database's cascade.
Outcome deleteRequest(odbc::Connection& db, qint64 request);
// The supplier of a request, changed at once from the journal.
Outcome setSupplier(odbc::Connection& db, qint64 request, qint64 contractor);

// A line between "Оформление" and "Закупка", from the state `seen` the user saw. Refused when
// the line has no price or its request no supplier. A line that has meanwhile left `seen`
// (taken into a receipt order, say) is left where it is.
Outcome switchLine(odbc::Connection& db, qint64 line, int seen);
// A line still being drawn up; refused once it is out for purchase. A line the warehouse has
// taken is left alone.
Outcome deleteLine(odbc::Connection& db, qint64 line);
// A new line of `quantity` at `price`; what is asked for is also what is needed. Refused when
// the request holds the item already.
Outcome addLine(odbc::Connection& db, qint64 request, qint64 item, const Decimal& quantity,
                const Decimal& price);
// The price of a line; refused at 0. A line the warehouse has taken keeps the price it was
// taken with.
Outcome changePrice(odbc::Connection& db, qint64 line, const Decimal& price);
// The quantity of a line; refused below what the line needs. A line the warehouse has taken
// keeps its quantity.
Outcome changeQuantity(odbc::Connection& db, qint64 line, const Decimal& quantity);
// Request `request` goes to purchasing, when it is still drawn up and none of its lines is:
// a line added from another workstation meanwhile keeps it being drawn up.
Outcome release(odbc::Connection& db, qint64 request);

}  // namespace purchasing
