#pragma once

#include <QScopeGuard>
#include <QString>

#include "data/Dataset.h"

// A window's one-row check query run afresh, inside the caller's transaction if there is one:
// `read` gets the first row, and the query is closed again whatever happens, so the next check
// starts from a closed query and never reads a stale row.
template <typename Read>
void readFreshRow(Dataset& query, Read read) {
    const auto release = qScopeGuard([&query] { query.close(); });
    query.close();
    query.open();
    read(query);
}

// The number in `field` of such a query's first row; 0 when it returns no row.
inline double freshNumber(Dataset& query, const QString& field) {
    double value = 0;
    readFreshRow(query, [&](const Dataset& q) {
        if (!q.isEmpty()) value = q.field(field).asFloat();
    });
    return value;
}
