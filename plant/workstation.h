#pragma once

#include "plant/Outcome.h"

namespace odbc {
class Connection;
}

// What the workstation itself writes: the version stamp of the database and the emptying of a
// database's operational data.
namespace workstation {

// Stamps the database with this client's build (date as yyyymmdd, time in seconds of the
// day) unless a newer or equal build is already there: two clients stamping at once can never
// put an older build over a newer one. A build dated past the server's next day leaves the
// stamp alone (a wrong clock must not turn every other client away).
Outcome stampBuild(odbc::Connection& db, qint64 buildDate, qint64 buildTime);

// Empties the operational data: production requests, the process copies of their lines, the
// shop floor's records and time grids, every warehouse document and balance and all purchasing
// data; every item's cost price becomes 0. Reference data stays. All of it or nothing. The
// server refuses it (42501) to a login outside the full group.
Outcome clearOperationalData(odbc::Connection& db);

}  // namespace workstation
