#pragma once

#include <QString>

#include "data/Params.h"
#include "plant/Outcome.h"

namespace odbc {
class Connection;
}

// Actions that are one statement: a header written, a row of reference data added or changed.
// Each runs in a transaction of its own (or the caller's), so a lost link is told as such.
namespace plant {

// An INSERT ... RETURNING id; the key of the new row.
Result<qint64> insertRow(odbc::Connection& db, const QString& sql, const Params& values);
// An UPDATE or DELETE; a row another workstation deleted meanwhile changes nothing.
Outcome runAlone(odbc::Connection& db, const QString& sql, const Params& values);

}  // namespace plant
