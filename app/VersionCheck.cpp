#include "app/VersionCheck.h"

#include "app/BuildStamp.h"
#include "app/LoginWindow.h"
#include "app/Termination.h"
#include "app/forms.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "plant/workstation.h"
#include "ui/Messages.h"

namespace {

// The check runs every 30 seconds: while the server cannot be reached, the user hears about it
// once, not at every tick, until the link is back.
bool lossReported = false;

void check();

}  // namespace

void VersionCheck() {
    // Windows never wait for the user inside an action's transaction (the modal show refuses
    // to), so a tick finds none open; should one be, its check waits for the next tick rather
    // than run inside somebody else's action.
    if (DataModule6->ADO_DB.inTransaction()) return;
    try {
        check();
        lossReported = false;
    } catch (const DbError& e) {
        if (!e.isConnectionLost()) throw;
        if (lossReported) return;
        lossReported = true;
        throw;
    }
}

namespace {

void check() {
    const BuildStamp stamp = buildStamp();
    const qint64 date = buildDateOf(stamp.date), time = buildTimeOf(stamp.time);

    Dataset& ver = DataModule6->ver;
    ver.close();
    ver.open();
    ver.first();
    DataModule6->delim =
        acceptedDecimalSeparator(ver.field(QStringLiteral("delim")).asString(), DataModule6->delim);
    const qint64 d = ver.field(QStringLiteral("d")).asInteger();
    const qint64 t = ver.field(QStringLiteral("t")).asInteger();
    ver.close();

    if (d < date || (d == date && t < time)) {
        // The action repeats the condition, so that two clients stamping at once can never put
        // an older build over a newer one.
        workstation::stampBuild(DataModule6->ADO_DB, date, time);
    } else if (d > date || (d == date && t > time)) {
        // The timer ends the program even while the box waits for an answer.
        Form23->endProgramSoon();
        Messages::error(versionMismatchText);
        termination::terminate();
    }
}

}  // namespace
