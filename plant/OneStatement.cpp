/*
 * Runs one statement inside its own Transaction and commits only after it succeeds, so a thrown
 * DbError skips the commit and no Outcome is returned.
 */
#include "plant/OneStatement.h"

#include "data/Command.h"
#include "data/Rows.h"
#include "data/Transaction.h"

namespace plant {

Result<qint64> insertRow(odbc::Connection& db, const QString& sql, const Params& values) {
    Transaction t(db);
    // Takes the key from column "id" of the first row that the statement's RETURNING clause gives
    // back.
    const qint64 id = Rows::select(db, sql, values).id(0, QStringLiteral("id"));
    t.commit();
    return {Outcome::done(), id};
}

Outcome runAlone(odbc::Connection& db, const QString& sql, const Params& values) {
    Transaction t(db);
    runStatement(db, sql, values);
    t.commit();
    return Outcome::done();
}

}  // namespace plant
