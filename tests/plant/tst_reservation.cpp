// Material for a request line: the choice checked against the chosen warehouses, the reserve
// with its split, the excess issue inside the caller's transaction, and the orders for a
// shortage placed once.
#include <QtTest>

#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"
#include "plant/reservation.h"

using reservation::IssuePlan;

class TestReservation : public WindowTest {
    Q_OBJECT

    odbc::Connection& db() { return DataModule6->ADO_DB; }

    // Bracket line 1 of request 1 (200 pieces, blank 201 one a piece, RAL 7035 at 0.08 a
    // piece): `pieces` from warehouse 12 (blank) and 11 (paint).
    static IssuePlan bracketLine(const QString& pieces) {
        IssuePlan plan;
        plan.line = {1, 1, 401, 201, 304, Decimal(310), Decimal::stored(QStringLiteral("120.4"))};
        plan.pieces = Decimal::stored(pieces);
        plan.blankNeed = plan.pieces;
        plan.paintNeed = Decimal::fromDouble(plan.pieces.toDouble() * 0.08);
        plan.blankWarehouse = 12;
        plan.paintWarehouse = 11;
        return plan;
    }
    QString lines() {
        return m_db->scalar(QStringLiteral(
            "select string_agg(concat_ws('/', trim_scale(cnt), state, accept), ' ' order by id) "
            "from mnf_app.app_spec where id_app_doc=1 and id_ii=401"));
    }
    QString issueRows() {
        return m_db->scalar(QStringLiteral(
            "select string_agg(concat_ws('/', id_gds, trim_scale(cnt_gds), id_stock, accept), "
            "' ' order by id) from stk_stocks.spec_out"));
    }
    QString reserves() {
        return m_db->scalar(QStringLiteral(
            "select string_agg(concat_ws('/', id, trim_scale(reserve)), ' ' order by id) from "
            "stk_stocks.stock where id in (11, 14)"));
    }
    // The orders' traces: derived requests and purchase lines of line 1, and its state.
    QString orders() {
        return m_db->scalar(QStringLiteral(
            "select concat_ws('/', (select count(*) from mnf_app.app_doc where id_app_spec=1), "
            "(select string_agg(id_gds::text, ',' order by id) from stk_purchase.purchase_spec "
            "where id_app_spec=1), (select state from mnf_app.app_spec where id=1))"));
    }
    static reservation::OrderLine orderLine() {
        reservation::OrderLine o;
        o.material = bracketLine(QStringLiteral("200")).line;
        o.person = 2;
        o.jurPerson = 1;
        o.made = QDate(2026, 12, 1);
        o.shipped = QDate(2026, 12, 20);
        return o;
    }

private slots:
    void initTestCase() { installSeams(); }
    void init() {
        freshDatabase();
        m_db->exec(
            QStringLiteral("update stk_stocks.stock set count=310, reserve=0 where id=14;"
                           "update stk_stocks.stock set count=99, reserve=0 where id=11"));
    }
    void cleanup() { dropDatabase(); }

    // Free stock of the rows chosen, not of the item over all warehouses; a shortage below the
    // fourth decimal is none.
    void chosenStockCovers_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("enough") << ""
                                << "";
        QTest::newRow("blank exactly") << "update stk_stocks.stock set count=200 where id=14"
                                       << "";
        QTest::newRow("blank short by 0.00004")
            << "update stk_stocks.stock set count=199.99996 where id=14"
            << "";
        QTest::newRow("blank short elsewhere free")
            << "update stk_stocks.stock set reserve=150 where id=14;"
               "insert into stk_stocks.stock(id_stock, id_ii, count) values (10, 201, 500)"
            << "Недостаточно ТМЦ!";
        QTest::newRow("paint short") << "update stk_stocks.stock set reserve=85 where id=11"
                                     << "Недостаточно краски!";
    }
    void chosenStockCovers() {
        QFETCH(QString, fixture);
        QFETCH(QString, refusal);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        const Outcome o = reservation::chosenStockCovers(db(), bracketLine(QStringLiteral("200")));
        QCOMPARE(o.refusal(), refusal);
    }

    // The whole line, or a part split off it; refusals write nothing.
    void reserveForLine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("linesAfter");
        QTest::addColumn<QString>("reservesAfter");
        QTest::newRow("whole line") << ""
                                    << "200"
                                    << ""
                                    << "200/1/t"
                                    << "11/16 14/200";
        QTest::newRow("part split off") << ""
                                        << "12.5"
                                        << ""
                                        << "187.5/0/f 12.5/1/t"
                                        << "11/1 14/12.5";
        QTest::newRow("more than the line") << ""
                                            << "201"
                                            << "Указано избыточное кол-во изделий!"
                                            << "200/0/f"
                                            << "11/0 14/0";
        QTest::newRow("taken meanwhile") << "update mnf_app.app_spec set accept=true where id=1"
                                         << "50"
                                         << "Позиция уже в работе!"
                                         << "200/0/t"
                                         << "11/0 14/0";
        QTest::newRow("paint row short") << "update stk_stocks.stock set count=3 where id=11"
                                         << "50"
                                         << "Недостаточно краски!"
                                         << "200/0/f"
                                         << "11/0 14/0";
    }
    void reserveForLine() {
        QFETCH(QString, fixture);
        QFETCH(QString, pieces);
        QFETCH(QString, refusal);
        QFETCH(QString, linesAfter);
        QFETCH(QString, reservesAfter);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        const QString rowsBefore = issueRows();
        const Result<qint64> r = reservation::reserveForLine(db(), bracketLine(pieces));
        QCOMPARE(r.outcome.refusal(), refusal);
        QCOMPARE(lines(), linesAfter);
        QCOMPARE(reserves(), reservesAfter);
        if (!refusal.isEmpty()) QCOMPARE(issueRows(), rowsBefore);
    }

    // Inside the work record's transaction the excess issue is part of it: rolled back with it.
    void excessIssueJoinsTheCallersTransaction() {
        const int linesBefore = m_db->count(QStringLiteral("from mnf_app.app_spec"));
        const QString rowsBefore = issueRows();
        {
            Transaction t(db());
            const Result<qint64> issued = reservation::issueExcess(db(), bracketLine("5"));
            QVERIFY(issued);
            QVERIFY(db().inTransaction());
        }
        QCOMPARE(m_db->count(QStringLiteral("from mnf_app.app_spec")), linesBefore);
        QCOMPARE(issueRows(), rowsBefore);
        QCOMPARE(reserves(), QStringLiteral("11/0 14/0"));
    }

    // Each order once: a second one for the line is refused with nothing written, and a
    // purchase placed for the line's blank blocks its paint.
    void ordersPlacedOnce() {
        const reservation::OrderLine line = orderLine();
        QVERIFY(reservation::orderMadeBlanks(db(), line, Decimal(50), 101));
        QCOMPARE(orders(), QStringLiteral("1/1"));
        QCOMPARE(reservation::orderMadeBlanks(db(), line, Decimal(50), 101).refusal(),
                 QStringLiteral("Заявка на производство заготовок уже создана"));
        QCOMPARE(orders(), QStringLiteral("1/1"));

        m_db->exec(QStringLiteral("update mnf_app.app_spec set state=0 where id=1"));
        QVERIFY(reservation::orderBoughtBlanks(db(), line, Decimal(50)));
        QCOMPARE(orders(), QStringLiteral("1/201/1"));
        QCOMPARE(reservation::orderPaint(db(), line, Decimal(6)).refusal(),
                 QStringLiteral("Заявка на закупку краски уже создана"));
        QCOMPARE(reservation::orderBoughtBlanks(db(), line, Decimal(50)).refusal(),
                 QStringLiteral("Заявка на закупку МТР уже создана"));
        QCOMPARE(orders(), QStringLiteral("1/201/1"));
    }
};

QTEST_MAIN(TestReservation)
#include "tst_reservation.moc"
