// Twenty workstations taking material from one warehouse row at the same moment, each through the
// client's own statements in its own transaction, while a twenty-first connection keeps reading
// the row. Prints "concurrent_reservers: N", N being the violations seen: a reserve above the
// count, a count below zero, or a final reserve that differs from what the server granted.
// tests/reliability/run starts the server and passes it in ORVEL_RELIABILITY_*.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "data/Command.h"
#include "data/ConnectionStrings.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"
#include "plant/stock.h"

namespace {

constexpr int kWorkstations = 20;
constexpr int kActionsEach = 60;
// Hundredths, so that the server's sums and ours compare exactly.
constexpr qint64 kStartCount = 50000;
constexpr qint64 kQuantities[] = {25, 50, 100, 150, 275, 500};

QString env(const char* name, const char* fallback) {
    const QByteArray v = qgetenv(name);
    return QString::fromUtf8(v.isEmpty() ? QByteArray(fallback) : v);
}

QString connectionString() {
    return connstr::driver(QStringLiteral("127.0.0.1"), env("ORVEL_RELIABILITY_DB", "orvel_rel"),
                           QStringLiteral("sys"), QStringLiteral("plumvex"),
                           env("ORVEL_RELIABILITY_PGPORT", "5432").toInt());
}

struct Row {
    qint64 item = 0;
    qint64 stock = 0;
};

struct Balance {
    qint64 count = 0;    // hundredths
    qint64 reserve = 0;  // hundredths
};

Balance balanceOf(odbc::Connection& c, const Row& row) {
    Dataset ds(&c);
    ds.setSql(QStringLiteral("select round(count*100)::bigint as c, round(reserve*100)::bigint "
                             "as r from stk_stocks.stock where id_ii=%1 and id_stock=%2")
                  .arg(row.item)
                  .arg(row.stock));
    ds.open();
    return {ds.field(QStringLiteral("c")).asInteger(), ds.field(QStringLiteral("r")).asInteger()};
}

// What one workstation does to the row: true when the server granted it, with the change of the
// reserve in hundredths. Shipping's statements join this list once the shipping windows are in.
struct Action {
    const char* name;
    std::function<bool(odbc::Connection&, const Row&, qint64 quantity)> run;
    int reserveSign;  // how a granted quantity moves the reserve
};

const Action kActions[] = {
    {"reserve",
     [](odbc::Connection& c, const Row& row, qint64 quantity) {
         Transaction t(c);
         if (!stock::reserve(c, {row.stock, row.item, {}},
                             Decimal::fromDouble(double(quantity) / 100)))
             return false;  // not enough free stock: the window writes nothing
         t.commit();
         return true;
     },
     +1},
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int violations = 0;
    try {
        odbc::Connection setup;
        setup.open(connectionString());
        // A row that the statement finds alone: the client names a row by item and warehouse.
        Row row;
        {
            Dataset ds(&setup);
            ds.setSql(QStringLiteral(
                "select id_ii, id_stock from stk_stocks.stock group by id_ii, id_stock "
                "having count(*)=1 order by 1, 2 limit 1"));
            ds.open();
            if (ds.isEmpty()) throw DbError(QStringLiteral("no warehouse row to reserve from"));
            row = {ds.field(QStringLiteral("id_ii")).asInteger(),
                   ds.field(QStringLiteral("id_stock")).asInteger()};
        }
        runStatement(setup, QStringLiteral("update stk_stocks.stock set count=%1, reserve=0 "
                                           "where id_ii=%2 and id_stock=%3")
                                .arg(double(kStartCount) / 100)
                                .arg(row.item)
                                .arg(row.stock));

        std::atomic<qint64> granted[std::size(kActions)] = {};
        std::atomic<int> failures = 0;
        std::atomic<bool> done = false;
        std::atomic<int> observedBad = 0;
        std::barrier start(kWorkstations + 1);

        std::vector<std::thread> threads;
        for (int w = 0; w < kWorkstations; ++w) {
            threads.emplace_back([&, w] {
                odbc::Connection c;
                try {
                    c.open(connectionString());
                } catch (const DbError& e) {
                    std::fprintf(stderr, "reservers: workstation %d: %s\n", w, e.what());
                    ++failures;
                }
                start.arrive_and_wait();
                if (!c.isOpen()) return;
                std::mt19937 random(w);
                for (int i = 0; i < kActionsEach; ++i) {
                    const size_t a = random() % std::size(kActions);
                    const qint64 q = kQuantities[random() % std::size(kQuantities)];
                    try {
                        if (kActions[a].run(c, row, q)) granted[a] += q;
                    } catch (const DbError& e) {
                        std::fprintf(stderr, "reservers: %s: %s\n", kActions[a].name, e.what());
                        ++failures;
                    }
                }
            });
        }
        std::thread watcher([&] {
            odbc::Connection c;
            try {
                c.open(connectionString());
            } catch (const DbError& e) {
                std::fprintf(stderr, "reservers: watcher: %s\n", e.what());
                ++failures;
            }
            start.arrive_and_wait();
            try {
                while (c.isOpen() && !done) {
                    const Balance b = balanceOf(c, row);
                    if (b.reserve > b.count || b.count < 0) ++observedBad;
                }
            } catch (const DbError& e) {
                std::fprintf(stderr, "reservers: watcher: %s\n", e.what());
                ++failures;
            }
        });
        for (std::thread& t : threads) t.join();
        done = true;
        watcher.join();

        const Balance end = balanceOf(setup, row);
        qint64 expectedReserve = 0;
        for (size_t a = 0; a < std::size(kActions); ++a)
            expectedReserve += kActions[a].reserveSign * granted[a];
        violations = observedBad;
        if (end.reserve > end.count || end.count < 0) ++violations;
        if (end.reserve != expectedReserve) ++violations;
        std::fprintf(stderr,
                     "reservers: count %.2f, reserve %.2f, granted %.2f, failures %d, "
                     "bad readings %d\n",
                     double(end.count) / 100, double(end.reserve) / 100,
                     double(expectedReserve) / 100, int(failures), int(observedBad));
        // A workstation that could not act proves nothing: the figure is not given.
        if (failures > 0) return 1;
    } catch (const DbError& e) {
        std::fprintf(stderr, "reservers: %s\n", e.what());
        return 1;
    }
    std::printf("concurrent_reservers: %d\n", violations);
    return 0;
}
