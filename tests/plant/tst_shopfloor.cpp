// The work record's action: one record with its progress, write-offs and time-sheet cell, an
// excess issued with it, and the refusals that leave the plant as it was.
#include <QtTest>

#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "data/DbError.h"
#include "data/odbc/Connection.h"
#include "plant/shopfloor.h"

using shopfloor::WorkRecord;

class TestShopfloor : public WindowTest {
    Q_OBJECT

    odbc::Connection& db() { return DataModule6->ADO_DB; }

    // Line 5 of the fixture (100 brackets of product 401 in RAL 9005, 40 done) at its painting
    // step (operation 2, the second of process 1): `pieces` by worker 2 in shift 1 today.
    static WorkRecord painting(const QString& pieces) {
        WorkRecord w;
        w.worker = 2;
        w.product = 401;
        w.request = 3;
        w.line = 5;
        w.paint = 305;
        w.process = 1;
        w.operation = 2;
        w.step = 2;
        w.operationKind = QStringLiteral("Покраска");
        w.pieces = Decimal::typed(pieces, QStringLiteral("Кол-во"));
        w.piecesNeeded = Decimal(60);
        w.hours = 3;
        w.rate = Decimal::stored(QStringLiteral("9.75"));
        w.day = QDate::currentDate();
        w.shift = 1;
        return w;
    }
    // The same line at step `step` of its route: cutting (1), painting (2), packing (3).
    static WorkRecord atStep(int step, const QString& pieces) {
        WorkRecord w = painting(pieces);
        w.step = step;
        w.operation = step;
        w.operationKind = QStringList{QStringLiteral("Сверление"), QStringLiteral("Покраска"),
                                      QStringLiteral("Упаковка")}[step - 1];
        return w;
    }
    // The excess beyond line 5's need: the blank from warehouse 12, the paint from 11.
    static reservation::IssuePlan excessOf(const QString& pieces) {
        reservation::IssuePlan plan;
        plan.line = {5, 3, 401, 201, 305, Decimal(300), Decimal()};
        plan.pieces = Decimal::stored(pieces);
        plan.blankNeed = plan.pieces;  // one blank a piece
        plan.paintNeed = Decimal::fromDouble(plan.pieces.toDouble() * 0.08);
        plan.blankWarehouse = 12;
        plan.paintWarehouse = 11;
        return plan;
    }
    // What a save may touch: records, lines with their progress, issue rows, stock rows and
    // time sheets.
    QString plantState() {
        return m_db->scalar(QStringLiteral(
            "select concat_ws(' | ', (select count(*) from accounts_dep.smena), "
            "(select string_agg(concat_ws('/', id, trim_scale(done), state), ',' order by id) "
            "from mnf_app.app_spec), (select string_agg(concat_ws('/', id, trim_scale(done)), ',' "
            "order by id) from mnf_proc_tech.tp_operation), (select count(*) from "
            "stk_stocks.spec_out), (select string_agg(concat_ws('/', id, trim_scale(count), "
            "trim_scale(reserve)), ',' order by id) from stk_stocks.stock), (select count(*) "
            "from accounts_dep.h_tabel))"));
    }
    // Rows 14 (blank, warehouse 12), 12 (paint, 11), 90 and 91 (both in 10) as count/reserve.
    QString stockRows() {
        return m_db->scalar(QStringLiteral(
            "select string_agg(concat_ws('/', trim_scale(count), trim_scale(reserve)), ' ' "
            "order by array_position(array[14, 12, 90, 91], id)) from stk_stocks.stock where id "
            "in (14, 12, 90, 91)"));
    }
    QString stockRow(int id) {
        return m_db->scalar(
            QStringLiteral("select concat_ws('/', trim_scale(count), trim_scale(reserve)) from "
                           "stk_stocks.stock where id=%1")
                .arg(id));
    }

private slots:
    void initTestCase() { installSeams(); }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // Fractional pieces and fractional consumption stay exact from the box to the row: no
    // binary double on the way, and a consumption below zero (a correction kept in the item)
    // moves that row alone, by that amount.
    void writeOffIsExact_data() {
        QTest::addColumn<QString>("consumption");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("paintAfter");
        QTest::newRow("a tenth of a piece") << "0.08"
                                            << "12.5"
                                            << "77.5/3.8";
        QTest::newRow("consumption below zero") << "-0.15"
                                                << "10"
                                                << "80/6.3";
    }
    void writeOffIsExact() {
        QFETCH(QString, consumption);
        QFETCH(QString, pieces);
        QFETCH(QString, paintAfter);
        m_db->exec(QStringLiteral("update cmn_inventory_items.inventory_items set ral_cons=%1 "
                                  "where id=401")
                       .arg(consumption));
        const QString blankBefore = stockRow(14);
        const Result<shopfloor::RecordedWork> done =
            shopfloor::recordWork(db(), painting(pieces), std::nullopt);
        QVERIFY(done);
        QCOMPARE(stockRow(12), paintAfter);
        QCOMPARE(stockRow(14), blankBefore);
        QCOMPARE(m_db->scalar(QStringLiteral("select trim_scale(done) from mnf_app.app_spec "
                                             "where id=5")),
                 QString::number(40 + pieces.toDouble()));
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select concat_ws('/', trim_scale(kol_vo), trim_scale(cena), "
                                    "id_gds_use) from accounts_dep.smena where id=") +
                     QString::number(done.value.record)),
                 pieces + QStringLiteral("/9.75/201"));
    }

    // The excess and the record are one, and every quantity leaves the row that reserved it:
    // line 5's own pieces its issue rows in warehouses 12 (blank) and 11 (paint), the excess
    // the rows its issue chose, here or in warehouse 10 (rows 90 and 91). The excess line
    // starts with the earlier steps done, so its blank goes now at any step, and its paint too
    // unless the painting is still ahead of it, when its own painting record takes it. Line 5
    // needs 60 at every step, the excess is 5 (a blank and 0.08 of paint a piece).
    void excessWrittenOffWhereReserved_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("blankFrom");
        QTest::addColumn<int>("paintFrom");
        QTest::addColumn<QString>("rowsAfter");           // rows 14 12 90 91: count/reserve
        QTest::addColumn<QString>("afterExcessPainted");  // the same, once the excess is painted
        // Line 5 cut 40 of 100: the blank of the other 60 reserved, no paint used yet.
        const QString atCutting = QStringLiteral(
            "update mnf_proc_tech.tp_operation set done=40 where app_spec_id=5 and orderby=1;"
            "update mnf_proc_tech.tp_operation set done=0 where app_spec_id=5 and orderby=2;"
            "update stk_stocks.stock set count=370, reserve=60 where id=14;"
            "update stk_stocks.stock set count=81.7, reserve=8 where id=12");
        // Line 5 painted all 100 and packed 40: no paint reserved any more.
        const QString atPacking = QStringLiteral(
            "update mnf_proc_tech.tp_operation set done=100 where app_spec_id=5 and orderby=2;"
            "update mnf_proc_tech.tp_operation set done=40 where app_spec_id=5 and orderby=3;"
            "update stk_stocks.stock set count=73.7, reserve=0 where id=12");
        // Painting (the fixture): 60 x 0.08 = 4.8 of line 5's paint off row 12 (78.5/4.8), and
        // 5 x 0.08 = 0.4 of the excess's where it was reserved; the 5 blanks too.
        QTest::newRow("painting, same warehouses")
            << QString() << 2 << 12 << 11 << "305/0 73.3/0 50/0 10/0" << QString();
        QTest::newRow("painting, other warehouses")
            << QString() << 2 << 10 << 10 << "310/0 73.7/0 45/0 9.6/0" << QString();
        QTest::newRow("painting, the paint elsewhere")
            << QString() << 2 << 12 << 10 << "305/0 73.7/0 50/0 9.6/0" << QString();
        // Cutting: 60 + 5 blanks (row 14 370/60); the excess's 0.4 of paint waits, reserved,
        // for its own painting record.
        QTest::newRow("cutting, same warehouses")
            << atCutting << 1 << 12 << 11 << "305/0 81.7/8.4 50/0 10/0"
            << "305/0 81.3/8 50/0 10/0";
        QTest::newRow("cutting, other warehouses")
            << atCutting << 1 << 10 << 10 << "310/0 81.7/8 45/0 10/0.4"
            << "310/0 81.7/8 45/0 9.6/0";
        // Packing after the painting: the excess's paint is used already.
        QTest::newRow("packing, other warehouses")
            << atPacking << 3 << 10 << 10 << "310/0 73.7/0 45/0 9.6/0" << QString();
    }
    void excessWrittenOffWhereReserved() {
        QFETCH(QString, setup);
        QFETCH(int, step);
        QFETCH(int, blankFrom);
        QFETCH(int, paintFrom);
        QFETCH(QString, rowsAfter);
        QFETCH(QString, afterExcessPainted);
        m_db->exec(
            QStringLiteral("insert into stk_stocks.stock(id, id_stock, id_ii, count, price) values "
                           "(90, 10, 201, 50, 120.40), (91, 10, 305, 10, 495)"));
        if (!setup.isEmpty()) m_db->exec(setup);
        reservation::IssuePlan plan = excessOf("5");
        plan.blankWarehouse = blankFrom;
        plan.paintWarehouse = paintFrom;

        const Result<shopfloor::RecordedWork> done =
            shopfloor::recordWork(db(), atStep(step, QStringLiteral("65")), plan);
        QVERIFY(done);
        const QString extra = QString::number(done.value.excessLine);
        QVERIFY(done.value.excessLine > 12);
        QCOMPARE(stockRows(), rowsAfter);
        // Line 5 its own need, the excess line the pieces beyond it, both at the next step, or
        // made after the packing.
        const QString next = step == 3 ? QStringLiteral("5/100/100/3 %1/5/5/3")
                                       : QStringLiteral("5/100/0/2 %1/5/0/2");
        QCOMPARE(
            m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id, trim_scale(cnt), "
                                        "trim_scale(done), state), ' ' order by id) from "
                                        "mnf_app.app_spec where id in (5, ") +
                         extra + ')'),
            next.arg(extra));
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_out where accept and "
                                            "id_app_spec=") +
                             extra),
                 2);
        // Its material: 5 blanks at 120.40 and 0.4 of paint at 495.
        QCOMPARE(m_db->scalar(QStringLiteral("select trim_scale(gds_price) from mnf_app.app_spec "
                                             "where id=") +
                              extra),
                 QStringLiteral("800"));
        if (afterExcessPainted.isEmpty()) return;

        WorkRecord painted = atStep(2, QStringLiteral("5"));
        painted.line = done.value.excessLine;
        painted.piecesNeeded = Decimal(5);
        QVERIFY(shopfloor::recordWork(db(), painted, std::nullopt));
        QCOMPARE(stockRows(), afterExcessPainted);
    }

    // A painted product given a route without painting (line 5's painting step made a
    // packing one) still used the paint reserved for it: it comes off at the last step, so the
    // reserve clears with the line, and not before.
    void paintOfARouteWithoutPainting_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("paintAfter");
        QTest::newRow("the step that was painting") << 2 << "78.5/4.8";
        QTest::newRow("last step") << 3 << "73.7/0";
    }
    void paintOfARouteWithoutPainting() {
        QFETCH(int, step);
        QFETCH(QString, paintAfter);
        m_db->exec(
            QStringLiteral("update mnf_operation.operation set id_type = (select id_type "
                           "from mnf_operation.operation where id = 3) where id = 2"));
        WorkRecord packing = atStep(step, QStringLiteral("60"));
        packing.operationKind = QStringLiteral("Упаковка");
        const Result<shopfloor::RecordedWork> done =
            shopfloor::recordWork(db(), packing, std::nullopt);
        QVERIFY2(done, qPrintable(done.outcome.refusal()));
        QCOMPARE(stockRow(12), paintAfter);
    }

    // Refusals and failures at any point leave everything as it was: another workstation took
    // the excess's paint after it was chosen, booked pieces on the line, or the time sheet
    // refuses the cell.
    void nothingWrittenOnARefusal_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("refusal");  // empty: a database error
        QTest::newRow("excess paint taken")
            << "update stk_stocks.stock set reserve=78.3 where id=12"
            << "65"
            << "Недостаточно краски!";
        QTest::newRow("line's paint reserve given back meanwhile")
            << "update stk_stocks.stock set reserve=0 where id=12"
            << "45"
            << "Недостаточно «RAL 9005» в резерве склада «Склад ЛКМ»!";
        QTest::newRow("line outrun")
            << "update mnf_app.app_spec set done=done+30 where id=5"
            << "45"
            << "Строку заявки изменили с другого рабочего места: осталось сделать меньше "
               "указанного. Выберите строку заново.";
        QTest::newRow("line outrun with an excess")
            << "update mnf_app.app_spec set done=done+30 where id=5"
            << "65"
            << "Строку заявки изменили с другого рабочего места: осталось сделать меньше "
               "указанного. Выберите строку заново.";
        QTest::newRow("time sheet closed")
            << "create function public.no_sheet() returns trigger language plpgsql as "
               "$$begin raise exception 'time sheet closed'; end$$;"
               "create trigger no_sheet before insert or update on accounts_dep.h_tabel for "
               "each row execute function public.no_sheet()"
            << "65" << QString();
    }
    void nothingWrittenOnARefusal() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, pieces);
        QFETCH(QString, refusal);
        m_db->exec(meanwhile);
        const QString before = plantState();
        const WorkRecord work = painting(pieces);
        const std::optional<reservation::IssuePlan> excess =
            pieces == QStringLiteral("65") ? std::optional(excessOf("5")) : std::nullopt;
        if (refusal.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DbError, shopfloor::recordWork(db(), work, excess));
        } else {
            const Result<shopfloor::RecordedWork> done = shopfloor::recordWork(db(), work, excess);
            QVERIFY(!done);
            QCOMPARE(done.outcome.refusal(), refusal);
        }
        QCOMPARE(plantState(), before);
        QVERIFY(!db().inTransaction());
    }

    // Rejects are pieces that pay nothing: as many as the pieces make a record of no pay, more
    // would pay less than nothing and are refused before anything, an excess's issue included,
    // is written.
    void rejectsNoMoreThanPieces_data() {
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<qint64>("rejects");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as many as the pieces") << "10" << qint64(10) << true;
        QTest::newRow("within a fractional count") << "10.5" << qint64(10) << true;
        QTest::newRow("one above") << "10" << qint64(11) << false;
        QTest::newRow("above a fractional count") << "10.5" << qint64(11) << false;
        QTest::newRow("above, with an excess") << "65" << qint64(66) << false;
    }
    void rejectsNoMoreThanPieces() {
        QFETCH(QString, pieces);
        QFETCH(qint64, rejects);
        QFETCH(bool, accepted);
        WorkRecord work = painting(pieces);
        work.rejects = rejects;
        const std::optional<reservation::IssuePlan> excess =
            pieces == QStringLiteral("65") ? std::optional(excessOf("5")) : std::nullopt;
        const QString before = plantState();
        const Result<shopfloor::RecordedWork> done = shopfloor::recordWork(db(), work, excess);
        QCOMPARE(bool(done), accepted);
        if (accepted) {
            QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', trim_scale(kol_vo), "
                                                 "brak) from accounts_dep.smena where id=") +
                                  QString::number(done.value.record)),
                     pieces + QLatin1Char('/') + QString::number(rejects));
            return;
        }
        QCOMPARE(done.outcome.refusal(),
                 QStringLiteral("«Брак»: «%1» — больше, чем «Кол-во». Введите число не больше "
                                "«Кол-во»")
                     .arg(rejects));
        QCOMPARE(plantState(), before);
    }

    // The cell holds the worker's hours of the shift and day over all his records; only the
    // shift's own row is touched, and a first record of the month makes it.
    void timeSheetCell() {
        const QDate today = QDate::currentDate();
        const QString cell = QStringLiteral("d%1").arg(today.day());
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, year, month, "
                                  "i_type, %1) values (2, 1, %2, %3, 7777, 5)")
                       .arg(cell)
                       .arg(today.year())
                       .arg(today.month()));
        WorkRecord first = painting(QStringLiteral("5"));
        QVERIFY(shopfloor::recordWork(db(), first, std::nullopt));
        WorkRecord second = painting(QStringLiteral("5"));
        second.hours = 4;
        QVERIFY(shopfloor::recordWork(db(), second, std::nullopt));
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(i_type||':'||%1, ',' order by "
                                             "i_type) from accounts_dep.h_tabel where w_id=2")
                                  .arg(cell)),
                 QStringLiteral("0:7,7777:5"));
    }
};

QTEST_MAIN(TestShopfloor)
#include "tst_shopfloor.moc"
