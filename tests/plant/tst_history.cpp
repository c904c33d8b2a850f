// The history the database keeps of the plant's actions: a shop login walks a request from its
// line to the shipment, plus a bought material received and a transfer, and each step must
// leave exactly its changes, under that login, in the step's one transaction. A step rolled
// back leaves nothing.
#include <QtTest>
#include <optional>

#include "common/DemoWork.h"
#include "common/WindowTest.h"
#include "data/Command.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/Transaction.h"
#include "plant/production.h"
#include "plant/reservation.h"
#include "plant/shipping.h"
#include "plant/shopfloor.h"
#include "plant/warehouse.h"

namespace {

// The walk on the demo plant: 10 adjustable supports (405) of strip (104, stock row 4: 170
// counted in the raw warehouse 10), cut, drilled and assembled by workers 8, 9 and 14
// (operations 14-16 of process 5), received into finished goods (13) and shipped to customer
// 3; 100 sheets (101, stock row 1: 3200 counted in warehouse 10 at 85.625) bought at 90; 5 of
// them moved to the blanks warehouse (12).
enum Step {
    RequestLine,
    Reserve,
    Issue,
    FirstWork,
    GoodsReceived,
    Shipped,
    MaterialReceived,
    Transfer
};

}  // namespace

class TestHistory : public WindowTest {
    Q_OBJECT

    static odbc::Connection& db() { return DataModule6->ADO_DB; }

    qint64 m_request = 0, m_line = 0, m_receipt = 0, m_shipment = 0, m_goods = 0, m_order = 0;

    qint64 id(const QString& sql) const { return m_db->scalar(sql).toLongLong(); }

    shopfloor::WorkRecord work(int step) const {
        return demo::supportStep(step, m_request, m_line, QDate(2025, 3, 14));
    }

    // Runs step `s` of the walk; false when the plant refused it.
    bool run(Step s) {
        switch (s) {
            case RequestLine:
                if (!production::addLine(
                        db(), {m_request, 405, 104, false, 0, Decimal(10), Decimal(120)}))
                    return false;
                m_line = id(QStringLiteral("select id from mnf_app.app_spec where id_app_doc=%1")
                                .arg(m_request));
                return true;
            case Reserve: {
                reservation::IssuePlan plan;
                plan.line = {m_line, m_request, 405, 104, 0, Decimal(120), Decimal(88)};
                plan.pieces = Decimal(10);
                plan.blankNeed = Decimal(6);
                plan.blankWarehouse = 10;
                return bool(reservation::reserveForLine(db(), plan));
            }
            case Issue:
                return bool(production::releaseMaterials(db(), m_line, 0, Decimal(576)));
            case FirstWork:
                return bool(shopfloor::recordWork(db(), work(1), std::nullopt));
            case GoodsReceived:
                return bool(warehouse::receiveProducts(db(), m_receipt, 13, {m_line}));
            case Shipped:
                return shipping::shipLine(db(), m_goods, false).value.lineShipped;
            case MaterialReceived:
                return bool(warehouse::acceptReceiptLine(
                    db(), id(QStringLiteral("select id from stk_stocks.spec_in where "
                                            "id_stock_in=%1")
                                 .arg(m_order))));
            case Transfer:
                return bool(warehouse::transfer(db(), 1, 12, Decimal(5)));
        }
        return false;
    }

    // What comes before step `s`, as the plant would have done it.
    bool prepare(Step s) {
        const QDate day(2025, 3, 14);
        if (s == MaterialReceived) {
            const Result<qint64> order =
                warehouse::addReceiptOrder(db(), {day, QStringLiteral("17"), 4, 10});
            m_order = order.value;
            return order &&
                   warehouse::addReceiptLine(db(), m_order, 101, 1, Decimal(100), Decimal(90));
        }
        if (s == Transfer) return true;
        const Result<qint64> request = production::addRequest(db(), {3, 3, day, day.addDays(7)});
        m_request = request.value;
        if (!request) return false;
        for (int before = RequestLine; before < s; ++before) {
            if (!run(Step(before))) return false;
            if (before == FirstWork) {
                for (int step = 2; step <= 3; ++step)
                    if (!shopfloor::recordWork(db(), work(step), std::nullopt)) return false;
                if (!warehouse::markForReceipt(db(), m_line)) return false;
                const Result<qint64> receipt = warehouse::addProductionReceipt(db(), day, 7, 13);
                m_receipt = receipt.value;
                if (!receipt) return false;
            }
            if (before == GoodsReceived) {
                const Result<qint64> shipment = shipping::createRequest(db(), {3, 3, day});
                m_shipment = shipment.value;
                if (!shipment) return false;
                const Result<qint64> goods = shipping::addGoods(
                    db(), {m_shipment, m_request, 405, 0, 13, Decimal(10), Decimal(120)});
                m_goods = goods.value;
                if (!goods) return false;
            }
        }
        return true;
    }

    // The rows since `before` that match `expected`: "ACTION table key old new", the key "*"
    // for any, {line} {request} {receipt} {shipment} {goods} standing for the walk's keys. An
    // UPDATE's old and new values must be exactly these (the columns that changed, nothing
    // else); an INSERT's new and a DELETE's old values must hold them.
    int matching(qint64 before, QString expected) const {
        expected.replace(QStringLiteral("{line}"), QString::number(m_line))
            .replace(QStringLiteral("{request}"), QString::number(m_request))
            .replace(QStringLiteral("{receipt}"), QString::number(m_receipt))
            .replace(QStringLiteral("{shipment}"), QString::number(m_shipment))
            .replace(QStringLiteral("{goods}"), QString::number(m_goods));
        const QString action = expected.section(u' ', 0, 0), table = expected.section(u' ', 1, 1),
                      key = expected.section(u' ', 2, 2);
        const QString values = expected.section(u' ', 3);
        // The old values end where the new ones begin: "{...} {...}" for an UPDATE.
        const int split = values.indexOf(QStringLiteral("} {"));
        const QString first = split < 0 ? values : values.left(split + 1);
        const QString second = split < 0 ? QString() : values.mid(split + 2);
        QString condition;
        if (action == QStringLiteral("UPDATE"))
            condition =
                QStringLiteral("old_values = $j$%1$j$::jsonb and new_values = $j$%2$j$::jsonb")
                    .arg(first, second);
        else if (action == QStringLiteral("INSERT"))
            condition =
                QStringLiteral("old_values is null and new_values @> $j$%1$j$::jsonb").arg(first);
        else
            condition =
                QStringLiteral("new_values is null and old_values @> $j$%1$j$::jsonb").arg(first);
        return m_db
            ->scalar(QStringLiteral("select count(*) from adm_history.change_log where id > %1 "
                                    "and action = '%2' and table_name = '%3' and (row_key = '%4' "
                                    "or '%4' = '*') and %5")
                         .arg(before)
                         .arg(action, table, key, condition))
            .toInt();
    }

private slots:
    void initTestCase() { installSeams(); }
    void init() {
        freshDatabase();
        DataModule6->reconnect(
            m_db->connectionString(QStringLiteral("brevant"), QStringLiteral("demo")));
    }
    void cleanup() { dropDatabase(); }

    void eachStepLeavesItsChanges_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("nothingElse");
        QTest::newRow("request line")
            << int(RequestLine)
            << QStringList{R"(INSERT app_spec {line} {"id_app_doc": {request}, "id_ii": 405, "id_gds": 104, "cnt": 10, "price": 120, "cost_price": 88, "state": 0})",
                           R"(INSERT app_spec_ship * {"id_app_doc": {request}, "id_ii": 405, "id_ral": 0, "cnt": 10, "shipped": 0})"}
            << true;
        // 6 of strip for the 10 pieces reserved on row 4, the line at the warehouse.
        QTest::newRow("reserve")
            << int(Reserve)
            << QStringList{R"(INSERT spec_out * {"id_app_spec": {line}, "id_gds": 104, "cnt_gds": 6, "id_stock": 10, "accept": false})",
                           R"(UPDATE app_spec {line} {"state": 0, "accept": false} {"state": 1, "accept": true})",
                           R"(UPDATE stock 4 {"reserve": 0} {"reserve": 6})"}
            << true;
        // The operation plan of process 5, the issue accepted, the blank's 576 on the line.
        QTest::newRow("issue")
            << int(Issue)
            << QStringList{R"(INSERT tp_operation * {"app_spec_id": {line}, "operation_id": 14, "orderby": 1, "cnt": 10})",
                           R"(INSERT tp_operation * {"app_spec_id": {line}, "operation_id": 15, "orderby": 2, "cnt": 10})",
                           R"(INSERT tp_operation * {"app_spec_id": {line}, "operation_id": 16, "orderby": 3, "cnt": 10})",
                           R"(UPDATE spec_out * {"accept": false} {"accept": true})",
                           R"(UPDATE app_spec {line} {"state": 1, "gds_price": 0} {"state": 2, "gds_price": 576})"}
            << true;
        // Cutting: the strip leaves row 4 with its reserve (170 - 6), the record, worker 8's
        // 2 hours on the 14th; the line's own counter is not pinned here.
        QTest::newRow("work record")
            << int(FirstWork)
            << QStringList{R"(UPDATE tp_operation * {"done": 0} {"done": 10})",
                           R"(UPDATE stock 4 {"count": 170, "reserve": 6} {"count": 164, "reserve": 0})",
                           R"(INSERT smena * {"w_id": 8, "o_id": 14, "i_id": 405, "kol_vo": 10, "cena": 3.1, "id_doc_item": {line}})",
                           R"(INSERT h_tabel * {"w_id": 8, "smena": 1, "month": 3, "year": 2025, "d14": 2, "d13": 0})"}
            << false;
        // 10 pieces at 698.5 the ten (69.85 each) onto row 20's 200 at 88:
        // (200 * 88 + 698.5) / 210 = 87.1357; the item's cost price follows.
        QTest::newRow("goods received")
            << int(GoodsReceived)
            << QStringList{R"(INSERT spec_in * {"id_stock_in": {receipt}, "id_gds": 405, "cnt_gds": 10, "price": 698.5, "accept": true})",
                           R"(UPDATE stock 20 {"count": 200, "price": 88, "gds_price": 71.2, "job_price": 16.8} {"count": 210, "price": 87.1357, "gds_price": 70.5524, "job_price": 16.5833})",
                           R"(UPDATE inventory_items 405 {"cost_price": 88} {"cost_price": 87.1357})",
                           R"(UPDATE app_spec {line} {"id_stock_in": null, "accept_stock": 1} {"id_stock_in": {receipt}, "accept_stock": 2})",
                           R"(UPDATE smena * {"ok": "no"} {"ok": "ok"})",
                           R"(UPDATE smena * {"ok": "no"} {"ok": "ok"})",
                           R"(UPDATE smena * {"ok": "no"} {"ok": "ok"})"}
            << true;
        // All 10 leave row 20 with their reserve; the line, its request and the shipment
        // request are shipped.
        QTest::newRow("shipment")
            << int(Shipped)
            << QStringList{R"(UPDATE spec_out {goods} {"so_state": 0} {"so_state": 1})",
                           R"(UPDATE stock 20 {"count": 210, "reserve": 10} {"count": 200, "reserve": 0})",
                           R"(UPDATE app_spec {line} {"state": 4} {"state": 5})",
                           R"(UPDATE app_doc {request} {"state": 0} {"state": 1})",
                           R"(UPDATE stock_out {shipment} {"state": 0} {"state": 1})"}
            << true;
        // 100 sheets at 90 onto row 1's 3200 at 85.625: 283000 / 3300 = 85.7575...
        QTest::newRow("material received")
            << int(MaterialReceived)
            << QStringList{R"(UPDATE spec_in * {"accept": false} {"accept": true})",
                           R"(UPDATE stock 1 {"count": 3200, "price": 85.625} {"count": 3300, "price": 85.7575757575758})",
                           R"(UPDATE inventory_items 101 {"cost_price": 85.625} {"cost_price": 85.7575757575758})"}
            << true;
        QTest::newRow("transfer")
            << int(Transfer)
            << QStringList{R"(UPDATE stock 1 {"count": 3200} {"count": 3195})",
                           R"(INSERT stock * {"id_stock": 12, "id_ii": 101, "id_ral": 0, "count": 5, "reserve": 0, "price": 85.625})"}
            << true;
    }
    void eachStepLeavesItsChanges() {
        QFETCH(int, step);
        QFETCH(QStringList, expected);
        QFETCH(bool, nothingElse);
        try {
            QVERIFY(prepare(Step(step)));
            const qint64 before = id(QStringLiteral("select max(id) from adm_history.change_log"));
            QVERIFY(run(Step(step)));
            const QString written = m_db->scalar(
                QStringLiteral("select string_agg(concat_ws(' ', action, table_name, row_key, "
                               "old_values, new_values), E'\\n' order by id) from "
                               "adm_history.change_log where id > %1")
                    .arg(before));
            // Duplicates in `expected` are rows the step writes that many times.
            for (const QString& e : std::as_const(expected))
                QVERIFY2(matching(before, e) == expected.count(e),
                         qPrintable(e + QStringLiteral("\nwritten:\n") + written));
            if (nothingElse)
                QVERIFY2(
                    m_db->count(
                        QStringLiteral("from adm_history.change_log where id > %1").arg(before)) ==
                        expected.size(),
                    qPrintable(written));
            // Under the login, in the step's one transaction.
            QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(distinct login, ',') || '/' || "
                                                 "count(distinct tx_id) from "
                                                 "adm_history.change_log where id > %1")
                                      .arg(before)),
                     QStringLiteral("brevant/1"));
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.sqlState() + QLatin1Char(' ') + e.message()));
        }
    }

    // A step the plant refuses, or one rolled back with the transaction it joined, leaves no
    // history, though its statements ran.
    void undoneStepLeavesNothing_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused transfer") << true;
        QTest::newRow("rolled back with its transaction") << false;
    }
    void undoneStepLeavesNothing() {
        QFETCH(bool, refused);
        const QString last = QStringLiteral("select max(id) from adm_history.change_log");
        const qint64 before = id(last);
        if (refused) {
            // Row 4 holds 170 of strip: 171 cannot move.
            QVERIFY(!warehouse::transfer(db(), 4, 12, Decimal(171)));
        } else {
            Transaction t(db());
            QVERIFY(warehouse::transfer(db(), 1, 12, Decimal(5)));
            QVERIFY(m_db->count(QStringLiteral("from stk_stocks.stock where id_stock = 12 and "
                                               "id_ii = 101")) == 0);
        }
        QCOMPARE(id(last), before);
        QCOMPARE(m_db->scalar(QStringLiteral("select count from stk_stocks.stock where id = 1")),
                 QStringLiteral("3200"));
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
