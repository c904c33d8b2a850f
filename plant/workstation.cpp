#include "plant/workstation.h"

#include "data/Command.h"
#include "data/Params.h"
#include "data/Rows.h"
#include "data/Transaction.h"

namespace workstation {

namespace {

const QString stampSql = QStringLiteral(R"sql(
UPDATE ver SET d = :date, t = :time WHERE d < :date OR (d = :date AND t < :time))sql");

// truncate_tables empties every table of the schema it is given.
const QString clearSql = QStringLiteral(R"sql(
SELECT truncate_tables('mnf_app');
TRUNCATE TABLE mnf_proc_tech.tp_operation;
TRUNCATE TABLE accounts_dep.smena;
TRUNCATE TABLE accounts_dep.h_tabel;
TRUNCATE TABLE accounts_dep.person_temp;
SELECT truncate_tables('stk_stocks');
SELECT truncate_tables('stk_purchase');
UPDATE cmn_inventory_items.inventory_items SET cost_price = 0)sql");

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
