// Opening, searching and sorting a 200,000-row journal through Dataset, measured against libpq
// fetching the same query, in one run on one machine. bench/run prepares the server and the
// table; this prints one "name: value" line per figure.

#include <libpq-fe.h>
#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include "data/ConnectionStrings.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"

namespace {

QString env(const char* name, const char* fallback) {
    const QByteArray v = qgetenv(name);
    return QString::fromUtf8(v.isEmpty() ? QByteArray(fallback) : v);
}

double ms(qint64 ns) { return double(ns) / 1e6; }

// Best of `reps` runs of `timed`, with `prepare` run untimed before each.
double bestMs(int reps, const std::function<void()>& prepare, const std::function<void()>& timed) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < reps; ++i) {
        if (prepare) prepare();
        QElapsedTimer t;
        t.start();
        timed();
        best = std::min(best, t.nsecsElapsed());
    }
    return ms(best);
}

qint64 residentBytes() {
    malloc_trim(0);
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

void line(const char* name, double value, int decimals = 3) {
    std::printf("%s: %.*f\n", name, decimals, value);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString port = env("ORVEL_BENCH_PGPORT", "5432");
    const QString database = env("ORVEL_BENCH_DB", "orvel_bench");
    const QString user = env("ORVEL_BENCH_USER", "sys");
    const QString password = env("ORVEL_BENCH_PASSWORD", "plumvex");
    const QString query = env("ORVEL_BENCH_QUERY", "select * from bench_journal");
    const QString search = env("ORVEL_BENCH_FILTER", "marka like '%угол%'");
    const QString titleClick = env("ORVEL_BENCH_SORT", "marka DESC");
    const int reps = env("ORVEL_BENCH_REPS", "5").toInt();

    const QByteArray conninfo =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
            .arg(port, database, user, password)
            .toUtf8();
    PGconn* pg = PQconnectdb(conninfo.constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        std::fprintf(stderr, "bench: libpq: %s", PQerrorMessage(pg));
        return 1;
    }
    const QByteArray sql = query.toUtf8();

    try {
        odbc::Connection connection;
        connection.open(
            connstr::driver(QStringLiteral("127.0.0.1"), database, user, password, port.toInt()));

        // Warm both paths once (server cache, driver and Qt libraries loaded, ICU data mapped).
        qint64 rawBytes = 0;
        int rows = 0, columns = 0;
        {
            PGresult* r = PQexec(pg, sql.constData());
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                std::fprintf(stderr, "bench: %s", PQresultErrorMessage(r));
                return 1;
            }
            rows = PQntuples(r);
            columns = PQnfields(r);
            for (int i = 0; i < rows; ++i)
                for (int c = 0; c < columns; ++c) rawBytes += PQgetlength(r, i, c);
            PQclear(r);
            Dataset warm(&connection);
            warm.setSql(query);
            warm.open();
            warm.setSort(titleClick);
        }

        const double libpqMs = bestMs(reps, nullptr, [&] { PQclear(PQexec(pg, sql.constData())); });

        std::unique_ptr<Dataset> ds;
        auto fresh = [&] {
            ds.reset();
            ds = std::make_unique<Dataset>(&connection);
            ds->setSql(query);
        };
        const double openMs = bestMs(reps, fresh, [&] { ds->open(); });
        if (ds->recordCount() != rows) {
            std::fprintf(stderr, "bench: dataset has %d rows, libpq %d\n", ds->recordCount(), rows);
            return 1;
        }

        // Resident growth of one open dataset, against the bytes of its values.
        ds.reset();
        const qint64 before = residentBytes();
        ds = std::make_unique<Dataset>(&connection);
        ds->setSql(query);
        ds->open();
        const qint64 after = residentBytes();

        // A keystroke in the search box and a title click, each the first on a freshly opened
        // dataset, so the one-off folding and collation keys are inside the figure.
        auto opened = [&] {
            fresh();
            ds->open();
        };
        int found = 0;
        const double filterMs = bestMs(reps, opened, [&] {
            ds->setFilter(search);
            ds->setFiltered(true);
            found = ds->recordCount();
        });
        const double nextKeyMs = bestMs(reps, nullptr, [&] {
            ds->setFilter(search.left(search.size() - 2) + QStringLiteral("%'"));
        });
        const double sortMs = bestMs(reps, opened, [&] { ds->setSort(titleClick); });
        const double resortMs = bestMs(reps, nullptr, [&] {
            ds->setSort(ds->sort().contains(QLatin1String("DESC")) ? QStringLiteral("marka ASC")
                                                                   : titleClick);
        });

        line("dataset_open_vs_libpq", openMs / libpqMs);
        line("dataset_memory_vs_raw", double(after - before) / double(rawBytes));
        line("filter_vs_open", filterMs / openMs);
        line("sort_vs_open", sortMs / openMs);
        std::printf("startup_vs_bare_dialog: n/a\n");
        line("rows", rows, 0);
        line("columns", columns, 0);
        line("raw_value_mb", double(rawBytes) / 1048576.0, 1);
        line("dataset_resident_mb", double(after - before) / 1048576.0, 1);
        line("libpq_fetch_ms", libpqMs, 1);
        line("dataset_open_ms", openMs, 1);
        line("filter_first_key_ms", filterMs, 1);
        line("filter_next_key_ms", nextKeyMs, 1);
        line("filter_rows_found", found, 0);
        line("sort_first_click_ms", sortMs, 1);
        line("sort_next_click_ms", resortMs, 1);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench: %s (%s)\n", e.what(), qPrintable(e.sqlState()));
        PQfinish(pg);
        return 1;
    }
    PQfinish(pg);
    return 0;
}
