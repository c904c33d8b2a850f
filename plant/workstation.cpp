#include "plant/workstation.h"

#include "data/Command.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"

namespace workstation {

namespace {

// Only the owner writes ver: the server moves the stamp forward, and never past its own next
// day, on the client's behalf.
const QString stampSql = QStringLiteral(R"sql(
SELECT stamp_version(CAST(:date AS integer), CAST(:time AS integer)) AS moved)sql");

// Only the owner may empty tables: the server does the whole clearing, and refuses a login
// outside the full group (42501).
const QString clearSql = QStringLiteral(R"sql(
SELECT clear_operational_data())sql");

}  // namespace

Outcome stampBuild(odbc::Connection& db, qint64 buildDate, qint64 buildTime) {
    Params p;
    p.id(QStringLiteral("date"), buildDate).id(QStringLiteral("time"), buildTime);
    Transaction t(db);
    runStatement(db, stampSql, p);
    t.commit();
    return Outcome::done();
}

Outcome clearOperationalData(odbc::Connection& db) {
    Transaction t(db);
    runStatement(db, clearSql, Params());
    t.commit();
    return Outcome::done();
}

}  // namespace workstation
