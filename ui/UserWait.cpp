/*
 * mayWait checks whether DataModule6's ADO_DB has a transaction open. On a violation it passes the
 * message to the handler set by setViolationHandler, or logs it as critical when none is set.
 */
#include "ui/UserWait.h"

#include "data/DataModule.h"

namespace userwait {

namespace {

std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}

}  // namespace

bool mayWait(const QString& what) {
    // With no data module yet, there is counted to be no transaction.
    if (!DataModule6 || !DataModule6->ADO_DB.inTransaction()) return true;
    const QString violation =
        QStringLiteral("%1 would wait for the user inside an open transaction").arg(what);
    // A copy, so the handler may replace itself while it runs.
    if (const auto h = handler())
        h(violation);
    else
        qCritical("%s", qPrintable(violation));
    return false;
}

void setViolationHandler(std::function<void(const QString&)> h) { handler() = std::move(h); }

}  // namespace userwait
