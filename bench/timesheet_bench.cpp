// Rebuilding a month of the shift time sheet (300 workers, three shifts, every day of the
// month) against one set-based statement that computes the same cells, in one run on one
// machine. bench/run starts the server with the schema; this fills its own workers and records
// and prints one "name: value" line per figure.

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

#include "bench/BenchServer.h"
#include "data/Command.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/SqlText.h"
#include "data/odbc/Connection.h"
#include "plant/shopfloor.h"
#include "shopfloor/time_sheet.h"

namespace {

// Runs timed reps times and returns the fastest run in milliseconds, so a run slowed by a busy
// machine does not move the figure; with reps of zero or less nothing runs and the result is
// qint64's maximum over a million.
double bestMs(int reps, const std::function<void()>& timed) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        timed();
        best = std::min(best, t.nsecsElapsed());
    }
    return double(best) / 1e6;
}

// The bench's workers take ids from here up: the opening deletes clear every person, record and
// time-sheet row at or above it, so a rerun starts from the same data, and the check counts only
// these workers.
constexpr int firstWorker = 500001;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const BenchServer server;
    const int reps = env("ORVEL_BENCH_REPS", "5").toInt();
    const int workers = env("ORVEL_BENCH_WORKERS", "300").toInt();
    // March 2025, so the sheet has 31 day columns; first is March 1 and next April 1, the
    // half-open bounds of every month query below.
    const int month = 3, year = 2025;
    const QDate first(year, month, 1);
    const QDate next = first.addMonths(1);

    try {
        odbc::Connection db;
        db.open(server.odbc());
        // Each worker in each of the three shifts on every day of the month, one to three
        // records a cell, and the records of the months around it.
        runStatement(
            db, QStringLiteral(
                    "delete from accounts_dep.h_tabel where w_id>=%1;"
                    "delete from accounts_dep.smena where w_id>=%1;"
                    "delete from cmn_contractor.person where id>=%1;"
                    "insert into cmn_contractor.person(id, s_caption) select %1+g, 'Рабочий ' || g "
                    "from generate_series(0, %2-1) g;"
                    "insert into accounts_dep.smena(data, smena, w_id, time, kol_vo, cena) "
                    "select d::date, s, %1+w, 1 + (w+s+r+extract(day from d)::int) % 6, 10, 2.5 "
                    "from generate_series(%3::date - 5, %4::date + 5, interval '1 day') d, "
                    "generate_series(1, 3) s, generate_series(0, %2-1) w, generate_series(1, 3) r "
                    "where r <= 1 + (w+extract(day from d)::int) % 3;"
                    "analyze accounts_dep.smena;")
                    .arg(firstWorker)
                    .arg(workers)
                    .arg(sql::date(first), sql::date(next)));

        // One column per day of the month: for d=1 it appends ", sum(case when s.data=<March 1>
        // then s.time else 0 end) d1", lining up with the time sheet's d1 to d31 cells.
        QString cells;
        for (int d = 1; d <= first.daysInMonth(); ++d)
            cells += QStringLiteral(", sum(case when s.data=") + sql::date(first.addDays(d - 1)) +
                     QStringLiteral(" then s.time else 0 end) d") + QString::number(d);
        // Grouped by shift and worker over [first, next): the bench's records put every worker in
        // every shift, giving 3 × 300 = 900 rows with the defaults.
        const QString setBased = QStringLiteral("select s.smena, s.w_id") + cells +
                                 QStringLiteral(" from accounts_dep.smena s where s.data>=") +
                                 sql::date(first) + QStringLiteral(" and s.data<") +
                                 sql::date(next) + QStringLiteral(" group by s.smena, s.w_id");

        // Warm both once.
        shopfloor::rebuildTimeSheet(db, month, year);
        int rows = 0;
        // Keeps the row count of its last run; the check below compares it with the rebuilt sheet.
        const auto select = [&] {
            Dataset ds(&db);
            ds.setSql(setBased);
            ds.open();
            rows = ds.recordCount();
        };
        select();

        // Both are timed after one warm run each, on the same link, so neither pays for a cold
        // cache alone.
        const double selectMs = bestMs(reps, select);
        const double rebuildMs =
            bestMs(reps, [&] { shopfloor::rebuildTimeSheet(db, month, year); });

        // Two numbers: how many bench rows the rebuild left for the month with i_type 0, and the
        // sum of all their day cells minus the sum of time in the month's records.
        Dataset check(&db);
        check.setSql(
            QStringLiteral("select (select count(*) from accounts_dep.h_tabel where month=%1 and "
                           "year=%2 and i_type=0 and w_id>=%3), (select sum(d1+d2+d3+d4+d5+d6+d7+"
                           "d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+d19+d20+d21+d22+d23+d24+d25+"
                           "d26+d27+d28+d29+d30+d31) from accounts_dep.h_tabel where month=%1 and "
                           "year=%2 and i_type=0 and w_id>=%3) - (select sum(time) from "
                           "accounts_dep.smena where data>=%4 and data<%5 and w_id>=%3)")
                .arg(month)
                .arg(year)
                .arg(firstWorker)
                .arg(sql::date(first), sql::date(next)));
        check.open();
        // The rebuild matches when it has one row per set-based row and loses or adds no hours,
        // for example 900 rows and a difference of 0.
        if (check.integer(0, 0) != rows || check.integer(0, 1) != 0) {
            std::fprintf(stderr, "bench: the rebuilt month differs from the records\n");
            return 1;
        }

        // The ratio first: a rebuild of 45 ms against a select of 3 ms prints 15.
        line("timesheet_rebuild_vs_setbased", rebuildMs / selectMs);
        line("timesheet_rows", rows, 0);
        line("timesheet_setbased_ms", selectMs, 1);
        line("timesheet_rebuild_ms", rebuildMs, 1);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench: %s (%s)\n", e.what(), qPrintable(e.sqlState()));
        return 1;
    }
    return 0;
}
