// What the history of changes costs the plant's writing actions: a fixed batch of them (a
// bought material received, a request line's material reserved and issued, the work on every
// step recorded, the goods received from production and shipped, a transfer) timed with the
// history's triggers on and, in the same run, with the owner having turned them off in a second
// copy of the same database, the two taking turns; the figure is the median over the rounds of
// one batch against the other. bench/run loads the demo plant into the two databases and prints
// "history_write_overhead".

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bench/BenchServer.h"
#include "data/DbError.h"
#include "data/Rows.h"
#include "data/odbc/Connection.h"
#include "plant/production.h"
#include "plant/purchasing.h"
#include "plant/reservation.h"
#include "plant/shipping.h"
#include "plant/shopfloor.h"
#include "plant/warehouse.h"
#include "tests/common/DemoWork.h"

namespace {

// A refused step ends the bench: the batch would no longer be the same work.
template <typename Done>
void require(const Done& done, const char* what) {
    if (!static_cast<bool>(done)) throw std::runtime_error(what);
}

// The key of the one row `sql` selects as "id".
qint64 idOf(odbc::Connection& db, const QString& sql, const Params& params = Params()) {
    const Rows rows = Rows::select(db, sql, params);
    require(rows.count() == 1, "a row the batch needs is missing");
    return rows.id(0, QStringLiteral("id"));
}

// The batch, on the demo plant: 100 sheets (101) and the 6 of strip (104) the batch uses bought
// and received into the raw warehouse (10), so that any number of batches finds its material;
// 10 adjustable supports (405) made of that strip through cutting, drilling and assembly,
// received into finished goods (13) and shipped; one sheet moved to the blanks warehouse (12).
void runBatch(odbc::Connection& db) {
    const QDate today = QDate::currentDate();

    const Result<qint64> order =
        warehouse::addReceiptOrder(db, {today, QStringLiteral("17"), 4, 10});
    require(order, "receipt order");
    require(warehouse::addReceiptLine(db, order.value, 101, 1, Decimal(100), Decimal(90)),
            "receipt line");
    require(warehouse::addReceiptLine(db, order.value, 104, 1, Decimal(6), Decimal(96)),
            "receipt line");
    const Rows received = Rows::select(
        db, QStringLiteral("select id from stk_stocks.spec_in where id_stock_in=:order"),
        Params().id("order", order.value));
    for (int i = 0; i < received.count(); ++i)
        require(warehouse::acceptReceiptLine(db, received.id(i, QStringLiteral("id"))), "receipt");

    const Result<qint64> request = production::addRequest(db, {3, 3, today, today.addDays(7)});
    require(request, "request");
    require(production::addLine(db, {request.value, 405, 104, false, 0, Decimal(10), Decimal(120)}),
            "request line");
    const qint64 line =
        idOf(db, QStringLiteral("select id from mnf_app.app_spec where id_app_doc=:request"),
             Params().id("request", request.value));
    reservation::IssuePlan plan;
    plan.line = {line, request.value, 405, 104, 0, Decimal(120), Decimal(88)};
    plan.pieces = Decimal(10);
    plan.blankNeed = Decimal(6);
    plan.blankWarehouse = 10;
    require(reservation::reserveForLine(db, plan), "reserve");
    require(production::releaseMaterials(db, line, 0, Decimal(576)), "issue");

    for (int step = 1; step <= 3; ++step) {
        const shopfloor::WorkRecord w = demo::supportStep(step, request.value, line, today);
        require(shopfloor::recordWork(db, w, std::nullopt), "work record");
    }

    require(warehouse::markForReceipt(db, line), "mark for receipt");
    const Result<qint64> receipt = warehouse::addProductionReceipt(db, today, 7, 13);
    require(receipt, "production receipt");
    require(warehouse::receiveProducts(db, receipt.value, 13, {line}), "goods received");

    const Result<qint64> shipment = shipping::createRequest(db, {3, 3, today});
    require(shipment, "shipment request");
    const Result<qint64> goods = shipping::addGoods(
        db, {shipment.value, request.value, 405, 0, 13, Decimal(10), Decimal(120)});
    require(goods, "shipment line");
    require(shipping::shipLine(db, goods.value, false).value.lineShipped, "shipment");

    require(warehouse::transfer(db,
                                idOf(db, QStringLiteral("select id from stk_stocks.stock where "
                                                        "id_stock=10 and id_ii=101 and id_ral=0")),
                                12, Decimal(1)),
            "transfer");
}

// The owner's session, through the server's socket: only the owner turns the history off.
class OwnerSession {
public:
    explicit OwnerSession(const BenchServer& server) {
        const QByteArray info =
            QStringLiteral(
                "host=%1 port=%2 dbname=%3 user=postgres "
                "options='-c client_min_messages=warning -c role=orvel_owner'")
                .arg(env("ORVEL_BENCH_PGSOCKET", "/tmp"), server.port, server.database)
                .toUtf8();
        m_conn = PQconnectdb(info.constData());
        if (PQstatus(m_conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(m_conn));
    }
    ~OwnerSession() { PQfinish(m_conn); }
    OwnerSession(const OwnerSession&) = delete;
    OwnerSession& operator=(const OwnerSession&) = delete;

    // Every trigger of the history, on every watched table, disabled.
    void historyOff() {
        exec(
            "do $$ declare t record; begin for t in select tgrelid::regclass as rel, tgname "
            "from pg_trigger where tgname like 'history\\_%' and not tgisinternal loop execute "
            "format('alter table %s disable trigger %I', t.rel, t.tgname); end loop; end $$");
    }
    void exec(const char* sql) {
        PGresult* r = PQexec(m_conn, sql);
        const auto status = PQresultStatus(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }

private:
    PGconn* m_conn = nullptr;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Two copies of the same demo plant: the history on in the first, turned off by the owner
    // in the second.
    BenchServer on, off;
    on.database = env("ORVEL_BENCH_HISTORY_DB", "orvel_history");
    off.database = env("ORVEL_BENCH_HISTORY_OFF_DB", "orvel_history_off");
    const int reps = env("ORVEL_BENCH_HISTORY_REPS", "80").toInt();

    try {
        OwnerSession(off).historyOff();
        odbc::Connection db[2];
        db[0].open(off.odbc());
        db[1].open(on.odbc());
        // The two take turns, the history's copy always second, and each round's two batches
        // are compared with each other, so that whatever else the machine does falls on both
        // alike; the median of the rounds is the figure. Strict turns: a batch run on the same
        // session right after another took up to a third longer than one run right after the
        // other copy's, which a changing order would mix into the figure. With the history off
        // in both copies the figure so measured stays between 0.97 and 1.02. Nothing is
        // switched between batches: an altered table sends every plan of its triggers back to
        // planning, which a workstation never sees. The first round warms both servers'
        // sessions and is not counted.
        std::vector<double> ratios, times[2];
        for (int round = 0; round <= reps; ++round) {
            double ms[2] = {0, 0};
            for (int history = 0; history < 2; ++history) {
                QElapsedTimer t;
                t.start();
                runBatch(db[history]);
                ms[history] = double(t.nsecsElapsed()) / 1e6;
            }
            if (round == 0) continue;
            ratios.push_back(ms[1] / ms[0]);
            for (int history = 0; history < 2; ++history) times[history].push_back(ms[history]);
        }

        line("history_write_overhead", median(ratios));
        line("history_batch_on_ms", median(times[1]), 1);
        line("history_batch_off_ms", median(times[0]), 1);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench: %s (%s)\n", e.what(), qPrintable(e.sqlState()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
