// The production request actions on the demo plant: what each writes, and that a refusal
// writes nothing.
#include <QtTest>

#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "plant/production.h"

// Each test starts on a database made fresh by init and dropped by cleanup. The actions under test
// get DataModule6's connection, while fixtures and checks go through m_db.
class TestProductionActions : public WindowTest {
    Q_OBJECT

    odbc::Connection& db() { return DataModule6->ADO_DB; }
    int count(const QString& fromWhere) { return m_db->count(fromWhere); }
    QString scalar(const QString& sql) { return m_db->scalar(sql); }
    // Everything a request consists of, to prove a refusal left it as it was.
    QString requestAsStored(int request) {
        const QString r = QString::number(request);
        return scalar(QStringLiteral("select concat_ws(' | ', (select string_agg(concat_ws('/', "
                                     "id, state, trim_scale(cnt), id_ral), ' ' order by id) from "
                                     "mnf_app.app_spec where id_app_doc=%1), (select "
                                     "string_agg(concat_ws('/', id_ii, id_ral, trim_scale(cnt)), "
                                     "' ' order by id_ii, id_ral) from mnf_app.app_spec_ship where "
                                     "id_app_doc=%1), (select count(*) from mnf_app.app_doc where "
                                     "id=%1))")
                          .arg(r));
    }

private slots:
    void initTestCase() { installSeams(); }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // The change passes new values for every field (3, 2, the old shipping date as the new making
    // date, made+1 = 2024-03-06), so the second read proves each column is rewritten. The making
    // date ending up after the shipping date is accepted.
    void addAndChangeRequest() {
        const QDate made(2024, 3, 5), shipped(2024, 3, 28);
        const Result<qint64> added = production::addRequest(db(), {2, 3, made, shipped});
        QVERIFY(added);
        const QString key = QString::number(added.value);
        QCOMPARE(scalar(QStringLiteral("select concat_ws('/', id_jur_person, id_person, d_mnf, "
                                       "d_out, state) from mnf_app.app_doc where id=") +
                        key),
                 QStringLiteral("2/3/2024-03-05/2024-03-28/0"));
        QVERIFY(production::changeRequest(db(), added.value, {3, 2, shipped, made.addDays(1)}));
        QCOMPARE(scalar(QStringLiteral("select concat_ws('/', id_jur_person, id_person, d_mnf, "
                                       "d_out) from mnf_app.app_doc where id=") +
                        key),
                 QStringLiteral("3/2/2024-03-28/2024-03-06"));
    }

    // The request number picks the demo fixture; `meanwhile` runs before the action, standing for
    // another workstation's change.
    void deleteRequest_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("meanwhile");  // what another workstation did before
        QTest::addColumn<bool>("deleted");
        QTest::newRow("all lines drawn up") << 1 << QString() << true;
        // Request 2 holds lines already at the warehouse, so the action refuses it.
        QTest::newRow("lines at the warehouse") << 2 << QString() << false;
        // The window counted before its question; the action looks again.
        QTest::newRow("a line taken into work after the count")
            << 1 << QStringLiteral("update mnf_app.app_spec set state=1 where id=2") << false;
    }
    void deleteRequest() {
        QFETCH(int, request);
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleted);
        // Runs before the snapshot, so on refusal `before` already holds this update, and the
        // comparison proves only the action left things as they were.
        if (!meanwhile.isEmpty()) m_db->exec(meanwhile);
        const QString before = requestAsStored(request);
        const Outcome o = production::deleteRequest(db(), request);
        // The refusal text is checked only when nothing was deleted. The same text covers both
        // refused cases, including a line moved to state 1 after the window counted.
        QCOMPARE(o.isDone(), deleted);
        if (!deleted) {
            QCOMPARE(o.refusal(), QStringLiteral("У ордера есть принятые строки "
                                                 "спецификации!\nУдаление невозможно."));
            QCOMPARE(requestAsStored(request), before);
            return;
        }
        // No lines, no shipment quantities, no header.
        QCOMPARE(requestAsStored(request), QStringLiteral("0"));
    }

    // `written` is checked against both app_spec and app_spec_ship; its first two fields (colour
    // and quantity) must also appear on the shipment row.
    void addLine_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("blank");
        QTest::addColumn<bool>("painted");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("written");  // id_ral/cnt/price/cost_price/id_gds/master_id
        // A painted product keeps the colour chosen, 302, and uses blank 201.
        QTest::newRow("painted product in a new colour")
            << 1 << 401 << 201 << true << 302 << QString()
            << QStringLiteral("302/12.5/315.5/177.85/201/0");
        // An unpainted product is stored with colour 0, although 303 was chosen.
        QTest::newRow("colour of an unpainted product is not kept")
            << 1 << 405 << 104 << false << 303 << QString()
            << QStringLiteral("0/12.5/315.5/88/104/0");
        QTest::newRow("same product and colour twice")
            << 1 << 401 << 201 << true << 304
            << QStringLiteral("Такая позиция есть в спецификации!") << QString();
        // Request 3 holds product 405 without a colour; the colour chosen is not written, so
        // it is the same position.
        QTest::newRow("unpainted product again under another colour")
            << 3 << 405 << 104 << false << 304
            << QStringLiteral("Такая позиция есть в спецификации!") << QString();
        // A painted product with colour 0 is refused before anything is written.
        QTest::newRow("painted product without a colour")
            << 1 << 402 << 202 << true << 0 << QStringLiteral("Необходимо указать RAL!")
            << QString();
    }
    void addLine() {
        QFETCH(int, request);
        QFETCH(int, product);
        QFETCH(int, blank);
        QFETCH(bool, painted);
        QFETCH(int, colour);
        QFETCH(QString, refusal);
        QFETCH(QString, written);
        const QString before = requestAsStored(request);
        production::NewLine line;
        line.request = request;
        line.product = product;
        line.blank = blank;
        line.painted = painted;
        line.colour = colour;
        // The comma is read as the decimal point: `written` expects 12.5.
        line.quantity = Decimal::typed(QStringLiteral("12,5"), QStringLiteral("Количество"));
        line.price = Decimal::typed(QStringLiteral("315.5"), QStringLiteral("Цена"));
        const Outcome o = production::addLine(db(), line);
        QCOMPARE(o.refusal(), refusal);
        // A refused line must leave lines, shipment rows and header exactly as before.
        if (!refusal.isEmpty()) {
            QCOMPARE(requestAsStored(request), before);
            return;
        }
        // The colour comes from `written`, not from the column, so the unpainted case looks for
        // id_ral 0, not 303.
        const QString where = QStringLiteral(" where id_app_doc=%1 and id_ii=%2 and id_ral=%3")
                                  .arg(request)
                                  .arg(product)
                                  .arg(written.section(QLatin1Char('/'), 0, 0));
        // string_agg joins every matching row, so a second row for the same product and colour
        // would add a space-separated entry and fail the comparison.
        QCOMPARE(scalar(QStringLiteral("select string_agg(concat_ws('/', id_ral, trim_scale(cnt), "
                                       "trim_scale(price), trim_scale(cost_price), id_gds, "
                                       "master_id), ' ') from mnf_app.app_spec") +
                        where),
                 written);
        // The shipment row must carry the line's colour and quantity, e.g. "302/12.5" for the
        // painted case.
        QCOMPARE(scalar(QStringLiteral("select concat_ws('/', id_ral, trim_scale(cnt)) from "
                                       "mnf_app.app_spec_ship") +
                        where),
                 written.section(QLatin1Char('/'), 0, 1));
    }

    // Every row of a product and colour goes, whatever its price; other groups stay.
    void deleteLineGroup_data() {
        // Each fixture adds a second row to request 1's group of product 403, colour 303, at price
        // 700. In the second case that row has state 1.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("drafted at two prices")
            << QStringLiteral(
                   "insert into mnf_app.app_spec(id_app_doc, id_ii, id_ral, id_gds, cnt, price, "
                   "cost_price, state) values (1, 403, 303, 203, 5, 700, 298.375, 0)")
            << QString();
        QTest::newRow("one row of the group in work")
            << QStringLiteral(
                   "insert into mnf_app.app_spec(id_app_doc, id_ii, id_ral, id_gds, "
                   "cnt, price, cost_price, state) values (1, 403, 303, 203, 5, 700, "
                   "298.375, 1)")
            << QStringLiteral("Невозможно удалить принятую в работу строку спецификации!");
    }
    void deleteLineGroup() {
        QFETCH(QString, fixture);
        QFETCH(QString, refusal);
        // The fixture runs before the snapshot, so on refusal the added row must still be there.
        m_db->exec(fixture);
        const QString before = requestAsStored(1);
        const Outcome o = production::deleteLineGroup(db(), 1, 403, 303);
        QCOMPARE(o.refusal(), refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(requestAsStored(1), before);
            return;
        }
        const QString group = QStringLiteral(" where id_app_doc=1 and id_ii=403 and id_ral=303");
        // Both the lines and the shipment rows of the group are gone.
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec") + group), 0);
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec_ship") + group), 0);
        // Product 401's single line and its shipment row in the same request are untouched.
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec where id_app_doc=1 and id_ii=401")),
                 1);
        QCOMPARE(count(QStringLiteral("from mnf_app.app_spec_ship where id_app_doc=1 and "
                                      "id_ii=401")),
                 1);
    }

    // Line 3 waits at the warehouse with its blank (120 at 165) and its paint 302 (13.2 at 560).
    void releaseMaterials_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("paint");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("lineAfter");  // state/gds_price
        // 120 × 165 = 19800 for the blank plus 13.2 × 560 = 7392 for paint 302 gives the line's
        // gds_price of 27192, and its state becomes 2.
        QTest::newRow("blank and paint") << 3 << 302 << QString() << QStringLiteral("2/27192");
        // With paint 0 only the blank's 19800 lands on the line.
        QTest::newRow("no paint line") << 3 << 0 << QString() << QStringLiteral("2/19800");
        QTest::newRow("line still drawn up")
            << 1 << 0 << QStringLiteral("Нет операций!") << QStringLiteral("0/0");
        QTest::newRow("line in production already")
            << 5 << 305 << QStringLiteral("Нет операций!") << QStringLiteral("2/16000");
    }
    void releaseMaterials() {
        QFETCH(int, line);
        QFETCH(int, paint);
        QFETCH(QString, refusal);
        QFETCH(QString, lineAfter);
        const QString l = QString::number(line);
        const QString plan =
            QStringLiteral("from mnf_proc_tech.tp_operation where app_spec_id=") + l;
        const QString released =
            QStringLiteral("from stk_stocks.spec_out where accept and id_app_spec=") + l;
        // Counted first, so a refusal is shown to add neither plan rows nor accepted issue rows.
        const int planBefore = count(plan), releasedBefore = count(released);
        // 19800.000000 is the blank's 120 at 165, given in stored form.
        const Outcome o = production::releaseMaterials(
            db(), line, paint, Decimal::stored(QStringLiteral("19800.000000")));
        QCOMPARE(o.refusal(), refusal);
        // Checked for both outcomes: a refused line must keep its state and price.
        QCOMPARE(scalar(QStringLiteral("select concat_ws('/', state, trim_scale(gds_price)) from "
                                       "mnf_app.app_spec where id=") +
                        l),
                 lineAfter);
        if (!refusal.isEmpty()) {
            QCOMPARE(count(plan), planBefore);
            QCOMPARE(count(released), releasedBefore);
            return;
        }
        // The plan: every operation of the product's process, none done, for the line's
        // pieces.
        QCOMPARE(count(plan),
                 count(QStringLiteral("from mnf_operation.operation o join mnf_proc_tech.proc_tech "
                                      "pt on pt.id = o.id_proc_tech where pt.id_inventory_items = "
                                      "402")));
        QVERIFY(count(plan) > 0);
        // Every plan row starts with done = 0 and cnt = 120, the line's pieces.
        QCOMPARE(count(plan + QStringLiteral(" and done = 0 and cnt = 120")), count(plan));
        // After release no issue row of the line is left unaccepted.
        QCOMPARE(count(released), count(QStringLiteral("from stk_stocks.spec_out where "
                                                       "id_app_spec=") +
                                        l));
        // Released once: a second press finds the line in production.
        QCOMPARE(production::releaseMaterials(db(), line, paint, Decimal()).refusal(),
                 QStringLiteral("Нет операций!"));
    }
};

// QTEST_MAIN supplies main(), which builds a QApplication and runs every private slot of the
// class.
QTEST_MAIN(TestProductionActions)
#include "tst_production.moc"
