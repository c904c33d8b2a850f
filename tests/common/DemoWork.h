#pragma once

// The demo plant's work on adjustable supports (item 405): process 5 cuts, drills and assembles
// them in three steps, each by its own worker at its own piece rate. Shared by the tests that
// walk a request through the plant and by the history bench, which runs the same walk.

#include <QDate>

#include "plant/shopfloor.h"

namespace demo {

// Step `step` (1 to 3) done on 10 supports of request line `line` on `day`, 2 hours in the
// first shift.
inline shopfloor::WorkRecord supportStep(int step, qint64 request, qint64 line, const QDate& day) {
    const struct {
        int operation, worker;
        const char* kind;
        const char* rate;
    } steps[] = {{14, 8, "Резка", "3.1"}, {15, 9, "Сверление", "2.75"}, {16, 14, "Сборка", "6.4"}};
    const auto& s = steps[step - 1];
    shopfloor::WorkRecord w;
    w.worker = s.worker;
    w.product = 405;
    w.request = request;
    w.line = line;
    w.process = 5;
    w.operation = s.operation;
    w.step = step;
    w.operationKind = QString::fromUtf8(s.kind);
    w.pieces = Decimal(10);
    w.piecesNeeded = Decimal(10);
    w.hours = 2;
    w.rate = Decimal::stored(QString::fromLatin1(s.rate));
    w.day = day;
    w.shift = 1;
    return w;
}

}  // namespace demo
