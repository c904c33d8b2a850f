#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "data/Decimal.h"
#include "plant/Outcome.h"
#include "plant/reservation.h"

namespace odbc {
class Connection;
}

// The shop floor's work records: a worker did the current operation of a request line in
// production on a number of pieces.
namespace shopfloor {

// One record as the foreman entered it, with the line's operation it is booked on.
struct WorkRecord {
    qint64 worker = 0;   // w_id
    qint64 product = 0;  // i_id
    qint64 request = 0;  // id_doc
    qint64 line = 0;     // id_doc_item
    qint64 paint = 0;    // the line's colour, 0 unpainted
    qint64 process = 0;  // tp_id of the operation's plan row
    qint64 operation = 0;
    int step = 0;           // the operation's place in the route, from 1
    QString operationKind;  // its type's caption: painting writes off paint
    Decimal pieces;
    Decimal piecesNeeded;  // what the line still needed at this step
    qint64 rejects = 0;
    qint64 hours = 0;
    Decimal rate;  // the piece rate
    QDate day;
    int shift = 0;  // 1 to 3, 4 overtime
};

struct RecordedWork {
    qint64 record = 0;      // accounts_dep.smena.id
    qint64 material = 0;    // id_gds_use: the route's raw material
    qint64 excessLine = 0;  // the line the excess went on, 0 without one
};

// Refused, naming the boxes, when the record has more rejects than pieces: its pay would be
// less than nothing. The window asks it before its questions; the save asks it again.
Outcome rejectsWithinPieces(const WorkRecord& work);

// Writes the record: the pieces on the line and its operation (with an excess: the material
// for it issued on a line of its own, which takes the pieces beyond the need), the finished
// step, the blank of a first step and the paint of a painting step (of the last step where the
// route has none) written off the warehouses of the line's issue rows, the record, and the
// worker's time-sheet cell of the day. All of it or nothing: refused, writing nothing, with
// more rejects than pieces, or when another workstation booked pieces on the line meanwhile or
// the excess's warehouses no longer hold the material.
Result<RecordedWork> recordWork(odbc::Connection& db, const WorkRecord& work,
                                const std::optional<reservation::IssuePlan>& excess);

// The brigade of a saved record while the foreman names it: a member added, a member's row
// taken out, the record divided between its main worker and the members (the server divides
// pieces, hours and pay), and the rows dropped when the record stays whole.
void addToBrigade(odbc::Connection& db, qint64 record, qint64 person);
void removeFromBrigade(odbc::Connection& db, qint64 memberRow);
void divideRecord(odbc::Connection& db, qint64 record);
void dropBrigade(odbc::Connection& db, qint64 record);

// The piece-work rows (i_type 0) of a month's time sheet built afresh from the work records:
// one row per shift and worker that has records in the month, each day's cell the sum of his
// hours of that shift and day. Rows of other kinds (the time-paid 7777 and 7778 rows, written
// elsewhere) stay as they are. One delete and one insert, in a transaction of its own or the
// caller's.
void rebuildTimeSheet(odbc::Connection& db, int month, int year);

}  // namespace shopfloor
