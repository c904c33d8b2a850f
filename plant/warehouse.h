#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "data/Decimal.h"
#include "plant/Outcome.h"

namespace odbc {
class Connection;
}

// The warehouse's own documents: receipt orders of bought goods and their lines, receipts of
// finished goods from production, and transfers between warehouses. Each function is one user
// action in one transaction; stock rows change only through the stock module.
namespace warehouse {

// ---- Receipt orders of bought goods ---------------------------------------------------------

// The header of a receipt order as the user fills it in. An accompanying document left empty
// is kept as "0", as the journal has always shown it.
struct ReceiptOrder {
    QDate date;
    QString document;      // id_accomp_doc: text, so "007" stays "007"
    qint64 supplier = 0;   // id_jur_pers
    qint64 warehouse = 0;  // id_department
};

// A new order; its key.
Result<qint64> addReceiptOrder(odbc::Connection& db, const ReceiptOrder& header);
Outcome changeReceiptOrder(odbc::Connection& db, qint64 order, const ReceiptOrder& header);

// Deletes an order with its lines; the purchase lines they were taken from are to be bought
// again. Refused while any line is in stock (accepted here or on another workstation since the
// user was asked). An order already gone is done with.
Outcome deleteReceiptOrder(odbc::Connection& db, qint64 order);

// ---- Lines of a receipt order ---------------------------------------------------------------

// A line entered by hand.
Outcome addReceiptLine(odbc::Connection& db, qint64 order, qint64 item, qint64 unit,
                       const Decimal& quantity, const Decimal& price);

// Purchase lines out for purchase taken into the order, with their item, quantity and price;
// all of them or, when another order took one of them meanwhile, none.
Outcome takePurchaseLines(odbc::Connection& db, qint64 order, const QList<qint64>& purchaseLines);

// Deletes a line not yet in stock; its purchase line is to be bought again. Refused for an
// accepted line.
Outcome deleteReceiptLine(odbc::Connection& db, qint64 line);

// Takes a line into stock once: its quantity into the order's warehouse at the count-weighted
// average of the item's whole stock and the line, which every row of the item and the item's
// cost price then carry; its purchase line and purchase request are done. Refused when the line
// is accepted already, when it or its order was deleted elsewhere, or when stock and line add up
// to nothing to average over.
Outcome acceptReceiptLine(odbc::Connection& db, qint64 line);

// ---- Finished goods from production ---------------------------------------------------------

// A new, empty receipt order from production department `department` into `warehouse`; its key.
Result<qint64> addProductionReceipt(odbc::Connection& db, const QDate& date, qint64 department,
                                    qint64 warehouse);

// Deletes an order none of whose lines is in stock; refused otherwise (it may have been filled
// on another workstation since the user was asked).
Outcome deleteProductionReceipt(odbc::Connection& db, qint64 order);

// The labour cost of a request line, as a column of a query over mnf_app.app_spec aliased as2:
// its pieces (cnt) times the sum of the piece rates of its operations, taken from its work
// records, or from its operation plan where it has none; 0 with neither. The candidates list
// shows it and marking stores it.
QString lineLabourColumn();

// Marks a finished request line for the receipt being drawn up, with its labour cost
// (lineLabourColumn); unmarks it again. Each only from the state the list showed: a line
// changed elsewhere meanwhile is left as it is.
Outcome markForReceipt(odbc::Connection& db, qint64 requestLine);
Outcome unmarkForReceipt(odbc::Connection& db, qint64 requestLine);

// Receives the marked request lines into order `order` of `warehouse`: a line of the order for
// each, the goods into stock at the weighted costs, the line and its work records received.
// A product's costs are averaged over the rows they are written to, the product in the
// received colour in every warehouse, each row counting with its quantity, and the line.
// A line no longer marked is passed over. Refused, with nothing received, when a product's stock
// and quantity add up to nothing to average over.
Outcome receiveProducts(odbc::Connection& db, qint64 order, qint64 warehouse,
                        const QList<qint64>& requestLines);

// ---- Transfer -------------------------------------------------------------------------------

// Moves `quantity` of stock row `fromRow` to the same item and colour in `toWarehouse`. Only
// free stock moves, judged by the row as it is now.
Outcome transfer(odbc::Connection& db, qint64 fromRow, qint64 toWarehouse, const Decimal& quantity);

// The refusals the windows compare against.
QString alreadyAccepted();        // the line is in stock already
QString lineGone();               // the line (or its order) was deleted elsewhere
QString acceptedLineStays();      // an accepted line cannot be deleted
QString orderHasAcceptedLines();  // an order with lines in stock cannot be deleted
QString notEnoughToTransfer();    // the free stock does not cover the transfer

}  // namespace warehouse
