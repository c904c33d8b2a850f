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
Q_DECLARE_METATYPE(IssuePlan)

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

    // The excess line's material price is what its issue rows took: the blank, and the paint
    // where the product is painted.
    void excessMaterialPrice_data() {
        QTest::addColumn<IssuePlan>("plan");
        QTest::addColumn<QString>("price");
        // 12.5 blanks at 120.40, 1 of RAL 7035 at 478.75.
        QTest::newRow("painted") << bracketLine(QStringLiteral("12.5")) << "1983.75";
        // Line 6's support, unpainted: 5 pieces take 3 of strip 104 at 96.
        IssuePlan support;
        support.line = {6, 3, 405, 104, 0, Decimal(120), Decimal(88)};
        support.pieces = Decimal(5);
        support.blankNeed = Decimal::stored(QStringLiteral("3"));
        support.blankWarehouse = 10;
        QTest::newRow("unpainted") << support << "288";
    }
    void excessMaterialPrice() {
        QFETCH(IssuePlan, plan);
        QFETCH(QString, price);
        const Result<qint64> issued = reservation::issueExcess(db(), plan);
        QVERIFY(issued);
        QCOMPARE(m_db->scalar(QStringLiteral("select trim_scale(gds_price) from mnf_app.app_spec "
                                             "where id=") +
                              QString::number(issued.value)),
                 price);
    }

    // Each order once: a second one for the line is refused with nothing written.
    void madeBlanksOrderedOnce() {
        const reservation::OrderLine line = orderLine();
        QVERIFY(reservation::orderMadeBlanks(db(), line, Decimal(50), 101));
        QCOMPARE(orders(), QStringLiteral("1/1"));
        QCOMPARE(reservation::orderMadeBlanks(db(), line, Decimal(50), 101).refusal(),
                 QStringLiteral("Заявка на производство заготовок уже создана"));
        QCOMPARE(orders(), QStringLiteral("1/1"));
    }

    // A painted product whose blank is bought has two purchases on its line, the blank (201)
    // and the paint (304): in either order each is placed once, and the one placed first does
    // not stand for the other.
    void boughtBlankAndPaintOrderedOnceEach_data() {
        QTest::addColumn<bool>("paintFirst");
        QTest::addColumn<QString>("ordersAfter");
        QTest::newRow("blank, then paint") << false << "0/201,304/1";
        QTest::newRow("paint, then blank") << true << "0/304,201/1";
    }
    void boughtBlankAndPaintOrderedOnceEach() {
        QFETCH(bool, paintFirst);
        QFETCH(QString, ordersAfter);
        const reservation::OrderLine line = orderLine();
        const auto blank = [&] { return reservation::orderBoughtBlanks(db(), line, Decimal(50)); };
        const auto paint = [&] { return reservation::orderPaint(db(), line, Decimal(6)); };
        const Outcome first = paintFirst ? paint() : blank();
        QVERIFY2(first, qPrintable(first.refusal()));
        const Outcome second = paintFirst ? blank() : paint();
        QVERIFY2(second, qPrintable(second.refusal()));
        QCOMPARE(orders(), ordersAfter);
        QCOMPARE(paint().refusal(), QStringLiteral("Заявка на закупку краски уже создана"));
        QCOMPARE(blank().refusal(), QStringLiteral("Заявка на закупку МТР уже создана"));
        QCOMPARE(orders(), ordersAfter);
    }

    // The request of line 1 as the reserve window reads it: customer 1, executor 2, made in
    // ten days, shipped in fourteen.
    static reservation::OrderLine demoOrderLine() {
        reservation::OrderLine o = orderLine();
        o.made = QDate::currentDate().addDays(10);
        o.shipped = QDate::currentDate().addDays(14);
        return o;
    }

    // Line 1 is short of 80 blanks made here: a request derived from it, of material 101, at
    // the line's price and the blank's cost price, and the line waits at the warehouse.
    void madeBlanksRequestDerivedFromTheLine() {
        QVERIFY(reservation::orderMadeBlanks(db(), demoOrderLine(), Decimal(80), 101));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select concat_ws('/', id_jur_person, id_person, d_mnf = current_date + 10, "
                     "d_out = current_date + 14, id_app_doc, state) from mnf_app.app_doc where "
                     "id_app_spec=1")),
                 QStringLiteral("1/2/t/t/1/0"));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select concat_ws('/', s.id_ii, trim_scale(s.cnt), s.id_ral, s.id_gds, "
                     "trim_scale(s.price), trim_scale(s.cost_price), s.master_id, s.state) from "
                     "mnf_app.app_spec s join mnf_app.app_doc d on d.id = s.id_app_doc where "
                     "d.id_app_spec=1")),
                 QStringLiteral("201/80/0/101/310/120.4/-1/0"));
        QCOMPARE(m_db->scalar(QStringLiteral("select state from mnf_app.app_spec where id=1")),
                 QStringLiteral("1"));
    }

    // Bought blanks and paint land on the open automatic purchase request holding the item, or
    // on a new one for the executor and production date; only a blank order moves the line.
    void purchaseOrders_data() {
        QTest::addColumn<bool>("paint");
        QTest::addColumn<qint64>("blank");
        QTest::addColumn<bool>("intoOpenRequest");
        QTest::newRow("blank into a new request") << false << qint64(201) << false;
        QTest::newRow("paint into a new request") << true << qint64(201) << false;
        QTest::newRow("into the open request of the item") << false << qint64(104) << true;
    }
    void purchaseOrders() {
        QFETCH(bool, paint);
        QFETCH(qint64, blank);
        QFETCH(bool, intoOpenRequest);
        reservation::OrderLine line = demoOrderLine();
        line.material.blank = blank;
        const qint64 item = paint ? line.material.paint : blank;
        const int requests = m_db->count(QStringLiteral("from stk_purchase.purchase_doc"));
        const Decimal shortage = Decimal::typed(QStringLiteral("80,5"), QString());
        const Outcome o = paint ? reservation::orderPaint(db(), line, shortage)
                                : reservation::orderBoughtBlanks(db(), line, shortage);
        QVERIFY2(o, qPrintable(o.refusal()));
        QCOMPARE(m_db->count(QStringLiteral("from stk_purchase.purchase_doc")),
                 intoOpenRequest ? requests : requests + 1);
        QCOMPARE(
            m_db->scalar(QStringLiteral(
                "select concat_ws('/', ps.id_gds, trim_scale(ps.cnt), trim_scale(ps.cnt_need), "
                "ps.state, pd.state, pd.is_ai, pd.id_person, pd.d_in = current_date + 10) "
                "from stk_purchase.purchase_spec ps join stk_purchase.purchase_doc pd on "
                "pd.id = ps.id_purchase_doc where ps.id_app_spec = 1")),
            QStringLiteral("%1/80.5/80.5/0/0/1/%2")
                .arg(item)
                .arg(intoOpenRequest ? QStringLiteral("3/f") : QStringLiteral("2/t")));
        QCOMPARE(m_db->scalar(QStringLiteral("select state from mnf_app.app_spec where id=1")),
                 paint ? QStringLiteral("0") : QStringLiteral("1"));
    }
};

QTEST_MAIN(TestReservation)
#include "tst_reservation.moc"
