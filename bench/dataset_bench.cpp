// Opening, searching and sorting a 200,000-row journal through Dataset, measured against libpq
// and against the ODBC driver alone fetching the same query, and the client's start-up against a
// bare dialog's, in one run on one machine. bench/run prepares the server and the table; this
// prints one "name: value" line per figure.

#include <libpq-fe.h>
#include <malloc.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>

#include "bench/BenchServer.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"

namespace {

// Converts the nanoseconds QElapsedTimer reports to milliseconds, e.g. 2,500,000 ns gives 2.5.
double ms(qint64 ns) { return double(ns) / 1e6; }

// Best of `reps` runs of `timed`, with `prepare` run untimed before each.
double bestMs(int reps, const std::function<void()>& prepare, const std::function<void()>& timed) {
    // Starts at the largest qint64 so that the first run always sets it; with reps 3 the figure is
    // the smallest of three timings.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < reps; ++i) {
        // The untimed preparation runs before the timer starts, so rebuilding a dataset is never
        // inside the figure.
        if (prepare) prepare();
        QElapsedTimer t;
        t.start();
        timed();
        best = std::min(best, t.nsecsElapsed());
    }
    return ms(best);
}

qint64 residentBytes() {
    // Hands the heap's free memory back to the system first, so resident size reflects live
    // allocations rather than freed blocks malloc still holds.
    malloc_trim(0);
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // statm gives sizes in pages, total first and resident second; if the two fields are not
        // both read, the result is 0.
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // Pages times the page size, e.g. 25,000 resident pages of 4096 bytes give 102,400,000 bytes.
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// The floor under Dataset::open: the driver alone runs the query and hands over every row in
// blocks of 1024, each column bound as the client binds it (numbers and dates in binary, texts as
// UTF-8 up to 255 characters), and nothing is kept.
class OdbcRawFetch {
public:
    explicit OdbcRawFetch(const QString& connectionString) {
        // The ODBC 3 behaviour is set on the environment before the connection handle is allocated
        // from it.
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        QByteArray text = (connectionString + QStringLiteral(";LFConversion=0;")).toUtf8();
        const SQLRETURN rc =
            SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                             SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        // Construction fails with DbError when the driver refuses the connection string.
        if (!SQL_SUCCEEDED(rc)) throw DbError(QStringLiteral("odbc raw: no connection"));
    }
    // Releases in reverse order of creation: the session is disconnected, then its handle freed,
    // then the environment.
    ~OdbcRawFetch() {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    // Rows fetched.
    qint64 fetch(const QByteArray& sql) {
        // Every call to SQLFetchScroll fills up to this many rows into each column's array.
        constexpr SQLULEN kBlock = 1024;
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st);
        SQLULEN fetched = 0;
        // Column-wise binding: each column gets its own contiguous array of kBlock values instead
        // of one struct per row.
        SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN),
                       0);
        SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlock), 0);
        // The driver writes here how many rows the last fetch filled, which is below kBlock only
        // for the final block.
        SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        QByteArray text = sql;
        if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()),
                                         SQLINTEGER(text.size()))))
            throw DbError(QStringLiteral("odbc raw: the query failed"));
        SQLSMALLINT columns = 0;
        SQLNumResultCols(st, &columns);
        std::vector<std::vector<char>> values(columns);
        // One length-or-null indicator per row of the block, for each column.
        std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(kBlock));
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            SQLSMALLINT type = 0, digits = 0, nullable = 0, nameLength = 0;
            SQLULEN size = 0;
            SQLCHAR name[256];
            // Only the SQL type, the column size and the decimal digits are used to choose the
            // binding; the name is read and dropped.
            SQLDescribeCol(st, SQLUSMALLINT(c + 1), name, sizeof name, &nameLength, &type, &size,
                           &digits, &nullable);
            SQLSMALLINT cType = SQL_C_CHAR;
            SQLLEN width = 0;
            switch (type) {
                case SQL_TINYINT:
                case SQL_SMALLINT:
                case SQL_INTEGER:
                case SQL_BIGINT:
                case SQL_BIT:
                    cType = SQL_C_SBIGINT, width = sizeof(SQLBIGINT);
                    break;
                case SQL_NUMERIC:
                case SQL_DECIMAL:
                    // A numeric with no decimal digits and at most 18 digits always fits a signed
                    // 64-bit integer; anything wider or with a fraction goes as a double.
                    if (digits == 0 && size <= 18)
                        cType = SQL_C_SBIGINT, width = sizeof(SQLBIGINT);
                    else
                        cType = SQL_C_DOUBLE, width = sizeof(SQLDOUBLE);
                    break;
                case SQL_REAL:
                case SQL_FLOAT:
                case SQL_DOUBLE:
                    cType = SQL_C_DOUBLE, width = sizeof(SQLDOUBLE);
                    break;
                case SQL_TYPE_DATE:
                    cType = SQL_C_TYPE_DATE, width = sizeof(SQL_DATE_STRUCT);
                    break;
                case SQL_TYPE_TIMESTAMP:
                    cType = SQL_C_TYPE_TIMESTAMP, width = sizeof(SQL_TIMESTAMP_STRUCT);
                    break;
                default:
                    // Texts and any other type come as UTF-8, up to 3 bytes per character plus the
                    // terminator: a 40-character column takes 121 bytes, an unbounded one (size 0)
                    // takes 255 × 3 + 1 = 766.
                    width = SQLLEN(size > 0 && size < 255 ? size : 255) * 3 + 1;
                    break;
            }
            // One buffer holds the whole block for the column, width bytes per row.
            values[c].resize(size_t(width) * kBlock);
            SQLBindCol(st, SQLUSMALLINT(c + 1), cType, values[c].data(), width,
                       indicators[c].data());
        }
        qint64 rows = 0;
        for (;;) {
            // Each call overwrites the same bound buffers, so nothing fetched is kept between
            // blocks.
            const SQLRETURN rc = SQLFetchScroll(st, SQL_FETCH_NEXT, 0);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) throw DbError(QStringLiteral("odbc raw: fetch failed"));
            // For 200,000 rows this adds 195 full blocks of 1024 and a last block of 320.
            rows += qint64(fetched);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return rows;
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
};

// Process start to the first line the program writes ("shown", see ShownProbe.h), best of reps.
double bestStartMs(int reps, const QString& program, const QStringList& arguments) {
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < reps; ++i) {
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());  // the platform plugin's chatter
        QElapsedTimer t;
        // The timer starts before the process is launched, so process creation, library loading
        // and the first paint are all inside the figure.
        t.start();
        p.start(program, arguments);
        // Waits up to 60 seconds for output; the first chunk read has to begin with the probe's
        // "shown", anything else counts as no window.
        if (!p.waitForReadyRead(60000) || !p.readAll().startsWith("shown")) {
            p.kill();
            p.waitForFinished();
            throw DbError(QStringLiteral("startup: %1 showed no window").arg(program));
        }
        best = std::min(best, t.nsecsElapsed());
        // Lets the child, which exits right after printing, finish before the next launch.
        p.waitForFinished();
    }
    return ms(best);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const BenchServer server;
    const QString query = env("ORVEL_BENCH_QUERY", "select * from bench_journal");
    const QString search = env("ORVEL_BENCH_FILTER", "marka like '%угол%'");
    const QString titleClick = env("ORVEL_BENCH_SORT", "marka DESC");
    // Number of repetitions of each timing; the best of them is reported.
    const int reps = env("ORVEL_BENCH_REPS", "5").toInt();

    const QByteArray conninfo = server.libpq();
    PGconn* pg = PQconnectdb(conninfo.constData());
    // PQconnectdb returns a connection object even when it fails, so its status decides.
    if (PQstatus(pg) != CONNECTION_OK) {
        std::fprintf(stderr, "bench: libpq: %s", PQerrorMessage(pg));
        return 1;
    }
    const QByteArray sql = query.toUtf8();

    try {
        const QString odbcConnection = server.odbc();
        odbc::Connection connection;
        connection.open(odbcConnection);
        // The raw fetch holds a second ODBC session, apart from the one Dataset uses.
        OdbcRawFetch raw(odbcConnection);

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
            // Sums the length of every value as libpq returns it, the denominator of the memory
            // ratio.
            for (int i = 0; i < rows; ++i)
                for (int c = 0; c < columns; ++c) rawBytes += PQgetlength(r, i, c);
            PQclear(r);
            // The driver has to see the same row count as libpq, or the comparison would not be
            // about the same data.
            if (raw.fetch(sql) != rows) {
                std::fprintf(stderr, "bench: the driver fetched a different number of rows\n");
                return 1;
            }
            Dataset warm(&connection);
            warm.setSql(query);
            warm.open();
            warm.setSort(titleClick);
        }

        // PQclear is inside the timed lambda, so freeing the result counts alongside the fetch.
        const double libpqMs = bestMs(reps, nullptr, [&] { PQclear(PQexec(pg, sql.constData())); });
        const double odbcRawMs = bestMs(reps, nullptr, [&] { raw.fetch(sql); });

        std::unique_ptr<Dataset> ds;
        auto fresh = [&] {
            // The previous dataset is destroyed before the next is built, so two full copies never
            // coexist.
            ds.reset();
            ds = std::make_unique<Dataset>(&connection);
            ds->setSql(query);
        };
        const double openMs = bestMs(reps, fresh, [&] { ds->open(); });
        // ds is the dataset from the last open repetition; its count has to match libpq's.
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
        // Runs without preparation on the dataset the last filter repetition left filtered, so the
        // one-off work of the first key is already done.
        const double nextKeyMs = bestMs(reps, nullptr, [&] {
            ds->setFilter(search.left(search.size() - 2) + QStringLiteral("%'"));
        });
        const double sortMs = bestMs(reps, opened, [&] { ds->setSort(titleClick); });
        // Alternates direction each time: after the title click sets "marka DESC" the first
        // repetition sorts ASC, the next DESC again, so each call really reorders.
        const double resortMs = bestMs(reps, nullptr, [&] {
            ds->setSort(ds->sort().contains(QLatin1String("DESC")) ? QStringLiteral("marka ASC")
                                                                   : titleClick);
        });

        // Start-up, the client and the bare dialog in turn so that both see the same machine.
        const QString client = env("ORVEL_BENCH_CLIENT", "");
        const QString bare = env("ORVEL_BENCH_BARE", "");
        double clientStartMs = 0, bareStartMs = 0;
        // Start-up is measured only when both programs are named; otherwise bareStartMs stays 0
        // and its lines are not printed.
        if (!client.isEmpty() && !bare.isEmpty()) {
            clientStartMs = bareStartMs = std::numeric_limits<double>::max();
            // One launch of each per round, client then bare dialog, keeping the best of each over
            // all rounds.
            for (int i = 0; i < reps; ++i) {
                clientStartMs = std::min(clientStartMs, bestStartMs(1, client, {}));
                bareStartMs = std::min(bareStartMs, bestStartMs(1, bare, {}));
            }
        }

        line("dataset_open_vs_odbc_raw", openMs / odbcRawMs);
        line("dataset_open_vs_libpq", openMs / libpqMs);
        // Resident growth per byte of value text, e.g. 60 MB grown over 20 MB of values gives 3.0.
        line("dataset_memory_vs_raw", double(after - before) / double(rawBytes));
        line("filter_vs_open", filterMs / openMs);
        line("sort_vs_open", sortMs / openMs);
        if (bareStartMs > 0) line("startup_vs_bare_dialog", clientStartMs / bareStartMs);
        line("rows", rows, 0);
        line("columns", columns, 0);
        // Divides by 1,048,576 to give mebibytes, printed with one decimal.
        line("raw_value_mb", double(rawBytes) / 1048576.0, 1);
        line("dataset_resident_mb", double(after - before) / 1048576.0, 1);
        line("libpq_fetch_ms", libpqMs, 1);
        line("odbc_raw_ms", odbcRawMs, 1);
        line("dataset_open_ms", openMs, 1);
        line("filter_first_key_ms", filterMs, 1);
        line("filter_next_key_ms", nextKeyMs, 1);
        line("filter_rows_found", found, 0);
        line("sort_first_click_ms", sortMs, 1);
        line("sort_next_click_ms", resortMs, 1);
        if (bareStartMs > 0) {
            line("startup_client_ms", clientStartMs, 1);
            line("startup_bare_dialog_ms", bareStartMs, 1);
        }
    } catch (const DbError& e) {
        // The SQL state is printed next to the message, as DbError carries it.
        std::fprintf(stderr, "bench: %s (%s)\n", e.what(), qPrintable(e.sqlState()));
        PQfinish(pg);
        return 1;
    }
    PQfinish(pg);
    return 0;
}
