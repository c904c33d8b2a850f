#pragma once

#include <QDate>

#include "data/Decimal.h"
#include "plant/Outcome.h"

namespace odbc {
class Connection;
}

// Production requests (mnf_app.app_doc) and their lines (mnf_app.app_spec): drawing them up,
// deleting them while nothing of them is in work, handing a line's materials to the shop, and
// the request for blanks a line derives when its blanks are made here. Each action is one
// transaction; a refusal has written nothing.
namespace production {

// The header of a request as its editor holds it.
struct RequestHeader {
    qint64 contractor = 0;  // id_jur_person
    qint64 person = 0;      // id_person: the employee in charge
    QDate madeOn;           // d_mnf
    QDate shippedOn;        // d_out
};

// A new request, being drawn up; its key.
Result<qint64> addRequest(odbc::Connection& db, const RequestHeader& header);
// The header of request `request` as the editor holds it.
Outcome changeRequest(odbc::Connection& db, qint64 request, const RequestHeader& header);
// The request with its lines and their shipment quantities; refused while any of its lines is
// past drawing up.
Outcome deleteRequest(odbc::Connection& db, qint64 request);

// A product ordered in a request, as the line editor holds it.
struct NewLine {
    qint64 request = 0;    // id_app_doc
    qint64 product = 0;    // id_ii
    qint64 blank = 0;      // id_gds: what the product's process starts from
    bool painted = false;  // the product is made in a colour
    qint64 colour = 0;     // the colour chosen; kept only for a painted product
    Decimal quantity;
    Decimal price;
};
// The colour a line of `painted` is written with: a colour chosen for a product made without
// one is not kept.
qint64 colourWritten(bool painted, qint64 chosen);
// The line and its shipment quantity, at the product's cost price as it is now. Refused when
// the request holds the product in that colour already, or when a painted product has no
// colour.
Outcome addLine(odbc::Connection& db, const NewLine& line);
// Every row of a product and colour in a request (whatever their prices) with its shipment
// quantity; refused when any of them is past drawing up.
Outcome deleteLineGroup(odbc::Connection& db, qint64 request, qint64 product, qint64 colour);

// Hands the materials of request line `line` to the shop: the line gets the operations of its
// product's processes as its plan, all its material lines are released, it records what its
// blank (`blankTotal`) and its paint line (of item `paintItem`, 0 none) cost, and goes into
// production. Refused when the line yields no operations (it is not waiting at the warehouse).
Outcome releaseMaterials(odbc::Connection& db, qint64 line, qint64 paintItem,
                         const Decimal& blankTotal);

}  // namespace production
