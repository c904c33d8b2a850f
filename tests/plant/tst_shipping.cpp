// The shipping actions on a fresh demo plant for each test: shipment request headers, goods put
// on a shipment request, lines deleted and shipped, and the states shipping closes.
//
// The demo plant's shipment request 2 (customer 1) holds line 15: 50 brackets 401 in RAL 304
// of production request 4, reserved on stock row 23 (warehouse 13, 50 counted, 50 reserved);
// the whole 150 ordered of that production request line (8, "Отгрузка") are on shipment lines.
// The other line of request 4 (7: 60 pieces of 403 in RAL 304, "Готово") is made and received
// into stock row 22 (warehouse 13, 60 free) and on no shipment yet. Shipment request 4 belongs
// to the safe-keeping customer and has no lines; shipment request 1 is shipped.
#include <QtTest>
#include <optional>

#include "common/OtherWorkstation.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "plant/reference.h"
#include "plant/shipping.h"

class TestShipping : public WindowTest {
    Q_OBJECT

    static odbc::Connection& db() { return DataModule6->ADO_DB; }

    // `quantity` of request line 7's goods for shipment request `request` from `warehouse`.
    static shipping::Goods line7Goods(const QString& quantity, qint64 warehouse = 13,
                                      qint64 request = 2) {
        shipping::Goods g;
        g.request = request;
        g.productionRequest = 4;
        g.item = 403;
        g.colour = 304;
        g.warehouse = warehouse;
        g.quantity = Decimal::typed(quantity, QStringLiteral("Количество"));
        g.price = Decimal::stored(QStringLiteral("610"));
        return g;
    }
    // Lines of request `request` other than 15, the counter of line 7's goods and line 7's
    // state, the stock rows of its product.
    QString afterAdding(int request = 2) {
        return m_db->scalar(
            QStringLiteral(
                "select concat_ws(' | ', (select coalesce(string_agg(concat_ws('/', id_gds, "
                "id_ral, trim_scale(cnt_gds), trim_scale(price::numeric), id_app_spec, "
                "id_app_doc, id_stock, so_state), ' ' order by id), '') from stk_stocks.spec_out "
                "where id_stock_out=%1 and id<>15), (select trim_scale(shipped::numeric) from "
                "mnf_app.app_spec_ship where id_app_doc=4 and id_ii=403 and id_ral=304), (select "
                "state from mnf_app.app_spec where id=7), (select string_agg(concat_ws('/', "
                "id_stock, trim_scale(count), trim_scale(reserve)), ' ' order by id) from "
                "stk_stocks.stock where id_ii=403 and id_ral=304))")
                .arg(request));
    }
    // What the ready-to-ship list offers of production request 4: product/pieces not yet on a
    // shipment line.
    QString offeredOfRequest4() {
        return m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id_ii, "
                                           "trim_scale(done_shipped::numeric)), ' ' order by "
                                           "id_ii) from (%1) r where id_app_doc=4")
                                .arg(shipping::readyToShipSql));
    }
    // The states of production request 4's lines 7 and 8, and of the request.
    QString request4States() {
        return m_db->scalar(QStringLiteral(
            "select concat_ws(' ', (select string_agg(state::text, ' ' order by id) from "
            "mnf_app.app_spec where id in (7, 8)), (select state from mnf_app.app_doc where "
            "id=4))"));
    }
    // Line 15 (state and mark), stock row 23, production request line 8, production request 4
    // and shipment request 2.
    QString afterShipping() {
        return m_db->scalar(QStringLiteral(
            "select concat_ws(' ', (select concat_ws('/', so_state, accept) from "
            "stk_stocks.spec_out where id=15), (select concat_ws('/', trim_scale(count), "
            "trim_scale(reserve)) from stk_stocks.stock where id=23), (select state from "
            "mnf_app.app_spec where id=8), (select state from mnf_app.app_doc where id=4), "
            "(select state from stk_stocks.stock_out where id=2))"));
    }

private slots:
    void initTestCase() { installSeams(); }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // A new header is written open with the key it returns; a changed one keeps its
    // warehouse and its state.
    void requestHeaders() {
        const shipping::RequestHeader header{4, 3, QDate(2025, 3, 7)};
        const Result<qint64> made = shipping::createRequest(db(), header);
        QVERIFY(made.isDone());
        const QString written = QStringLiteral(
            "select concat_ws('/', id_person, id_jur_pers, id_accomp_doc, to_char(date_out, "
            "'DD.MM.YYYY'), coalesce(id_department, -1), state) from stk_stocks.stock_out where "
            "id=%1");
        QCOMPARE(m_db->scalar(written.arg(made.value)), QStringLiteral("4/3/0/07.03.2025/-1/0"));
        QCOMPARE(m_db->scalar(QStringLiteral("select max(id) from stk_stocks.stock_out")),
                 QString::number(made.value));

        m_db->exec(QStringLiteral(
            "update stk_stocks.stock_out set id_department=13, id_accomp_doc='A-7' where id=1"));
        QVERIFY(shipping::changeRequest(db(), 1, {5, 2, QDate(2025, 4, 1)}).isDone());
        QCOMPARE(m_db->scalar(written.arg(1)), QStringLiteral("5/2/0/01.04.2025/13/1"));
    }

    // Goods of line 7 put on request 2: written with their counter, reserve and state, or
    // refused with nothing written, also where the first statements had already succeeded.
    void addingGoods_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after");
        QTest::newRow("all that is left") << ""
                                          << "60" << 13 << ""
                                          << "403/304/60/610/0/4/13/0 | 60 | 4 | 13/60/60";
        QTest::newRow("a part") << ""
                                << "12,5" << 13 << ""
                                << "403/304/12.5/610/0/4/13/0 | 12.5 | 4 | 13/60/12.5";
        QTest::newRow("a second part keeps the line in shipping")
            << "update mnf_app.app_spec set state=4 where id=7;"
               "update mnf_app.app_spec_ship set shipped=20 where id_app_doc=4 and id_ii=403"
            << "40" << 13 << ""
            << "403/304/40/610/0/4/13/0 | 60 | 4 | 13/60/40";
        QTest::newRow("more than the row has free")
            << "update stk_stocks.stock set reserve=15 where id=22"
            << "50" << 13 << shipping::notEnoughStock << " | 0 | 3 | 13/60/15";
        QTest::newRow("no row of the goods in the warehouse")
            << ""
            << "10" << 14 << shipping::notEnoughStock << " | 0 | 3 | 13/60/0";
        // The reservation succeeds here, then the counter refuses: the reserve must go too.
        QTest::newRow("more than was made")
            << "update stk_stocks.stock set count=100 where id=22"
            << "61" << 13 << shipping::moreThanNeeded << " | 0 | 3 | 13/100/0";
        QTest::newRow("made but not received into the warehouse")
            << "update mnf_app.app_spec set accept_stock=1 where id=7"
            << "10" << 13 << shipping::moreThanNeeded << " | 0 | 3 | 13/60/0";
        QTest::newRow("the request shipped already")
            << "update stk_stocks.stock_out set state=1 where id=2"
            << "10" << 13 << shipping::requestShipped << " | 0 | 3 | 13/60/0";
    }
    void addingGoods() {
        QFETCH(QString, fixture);
        QFETCH(QString, quantity);
        QFETCH(int, warehouse);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        const Result<qint64> added = shipping::addGoods(db(), line7Goods(quantity, warehouse));
        QCOMPARE(added.outcome.refusal(), refusal);
        QCOMPARE(afterAdding(), after);
        if (added)
            QCOMPARE(m_db->scalar(QStringLiteral("select max(id) from stk_stocks.spec_out")),
                     QString::number(added.value));
    }

    // Deleting line 15 gives back its share of the ordered quantity and the reserve of its own
    // warehouse row only (row 21 holds the same goods elsewhere); a shipped or vanished line is
    // refused and nothing is written.
    void deletingALine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after");
        const QString untouched = QStringLiteral("1 150 50/50 30/5 4");
        QTest::newRow("to ship") << "" << 15 << ""
                                 << "0 100 50/0 30/5 4";
        QTest::newRow("shipped") << "update stk_stocks.spec_out set so_state=1 where id=15" << 15
                                 << shipping::lineInWork << untouched;
        QTest::newRow("gone") << "" << 999 << shipping::lineInWork << untouched;
    }
    void deletingALine() {
        QFETCH(QString, fixture);
        QFETCH(int, line);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        m_db->exec(QStringLiteral("update stk_stocks.stock set reserve=5 where id=21"));
        if (!fixture.isEmpty()) m_db->exec(fixture);
        QCOMPARE(shipping::deleteLine(db(), line).refusal(), refusal);
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select concat_ws(' ', (select count(*) from stk_stocks.spec_out where "
                     "id=15), (select trim_scale(shipped::numeric) from mnf_app.app_spec_ship "
                     "where id_app_doc=4 and id_ii=401 and id_ral=304), (select string_agg("
                     "concat_ws('/', trim_scale(count), trim_scale(reserve)), ' ' order by id "
                     "desc) from stk_stocks.stock where id in (21, 23)), (select state from "
                     "mnf_app.app_spec where id=8))")),
                 after);
    }

    // Deleting a line still to ship gives its goods back to the ready-to-ship list and their
    // production line its state from before: "Отгрузка" while line 14 (shipped) still holds
    // some of brackets 401, "Готово" for goods that no other line holds. A line an older build
    // closed while goods of it were still to ship opens again, with its request.
    void deletingGivesThePiecesBack_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("line7Added");  // line 7's 60 put on request 2, that line deleted
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("offered");
        QTest::newRow("other lines still hold the goods") << "" << false << "3 4 0"
                                                          << "401/50 403/60";
        QTest::newRow("closed while still to ship")
            << "update mnf_app.app_spec set state=5 where id=8" << false << "3 4 0"
            << "401/50 403/60";
        // Line 7 taken as shipped too, so that the request was closed.
        QTest::newRow("closed with its request while still to ship")
            << "update mnf_app.app_spec set state=5 where id in (7, 8);"
               "update mnf_app.app_doc set state=1 where id=4"
            << false << "5 4 0"
            << "401/50";
        QTest::newRow("no other line holds the goods") << "" << true << "3 4 0"
                                                       << "401/0 403/60";
    }
    void deletingGivesThePiecesBack() {
        QFETCH(QString, fixture);
        QFETCH(bool, line7Added);
        QFETCH(QString, states);
        QFETCH(QString, offered);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        qint64 line = 15;
        if (line7Added) {
            const Result<qint64> added = shipping::addGoods(db(), line7Goods("60"));
            QVERIFY(added.isDone());
            QCOMPARE(m_db->scalar(QStringLiteral("select state from mnf_app.app_spec where id=7")),
                     QStringLiteral("4"));
            line = added.value;
        }
        QVERIFY(shipping::deleteLine(db(), line).isDone());
        QCOMPARE(request4States(), states);
        QCOMPARE(offeredOfRequest4(), offered);
    }

    // Two lines of line 7's goods on a new shipment request, the first `shipped` of them
    // shipped, then the second deleted: the request is shipped when what is left on it is.
    void deletingTheLastLineToShip_data() {
        QTest::addColumn<int>("shipped");
        QTest::addColumn<QString>("requestState");
        QTest::newRow("the other line shipped") << 1 << "1";
        QTest::newRow("the other line still to ship") << 0 << "0";
    }
    void deletingTheLastLineToShip() {
        QFETCH(int, shipped);
        QFETCH(QString, requestState);
        const Result<qint64> request = shipping::createRequest(db(), {3, 1, QDate(2025, 3, 7)});
        QVERIFY(request.isDone());
        QList<qint64> lines;
        for (int i = 0; i < 2; ++i) {
            const Result<qint64> added =
                shipping::addGoods(db(), line7Goods(QStringLiteral("30"), 13, request.value));
            QVERIFY2(added.isDone(), qPrintable(added.outcome.refusal()));
            lines << added.value;
        }
        if (shipped) QVERIFY(shipping::shipLine(db(), lines[0], false).value.lineShipped);
        QVERIFY(shipping::deleteLine(db(), lines[1]).isDone());
        QCOMPARE(m_db->scalar(QStringLiteral("select state from stk_stocks.stock_out where id=") +
                              QString::number(request.value)),
                 requestState);
    }

    // Goods of line 7 (60 ordered and made) on lines of a new shipment request, the first
    // `shipped` of them shipped. Line 8 counts as shipped, so production request 4 closes with
    // line 7. Line 7 is "Отгружено" only once every piece of its goods has left, those made
    // beyond the order included; a part of the goods on shipment lines is not enough.
    void shipmentStates_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<int>("shipped");
        QTest::addColumn<QString>("states");  // lines of 403 by id, request 4, the shipment
        QTest::addColumn<bool>("closed");
        // 5 pieces made beyond the 60 ordered, on a line of their own.
        const QString overProduced = QStringLiteral(
            "update stk_stocks.stock set count=65 where id=22;"
            "insert into mnf_app.app_spec(id, id_app_doc, id_ii, id_ral, id_gds, cnt, done, "
            "state, accept, accept_stock, price) values (70, 4, 403, 304, 203, 5, 5, 3, true, 2, "
            "610)");
        const QStringList two{QStringLiteral("30"), QStringLiteral("30")};
        QTest::newRow("two lines, one shipped") << "" << two << 1 << "4 0 0" << false;
        QTest::newRow("two lines, both shipped") << "" << two << 2 << "5 1 1" << true;
        QTest::newRow("part of the goods, shipped")
            << "" << QStringList{QStringLiteral("40")} << 1 << "4 0 1" << true;
        QTest::newRow("over-production: what was ordered shipped")
            << overProduced << QStringList{QStringLiteral("60"), QStringLiteral("5")} << 1
            << "4 4 0 0" << false;
        QTest::newRow("over-production: every piece shipped")
            << overProduced << QStringList{QStringLiteral("60"), QStringLiteral("5")} << 2
            << "5 5 1 1" << true;
        QTest::newRow("over-production still being made")
            << "insert into mnf_app.app_spec(id, id_app_doc, id_ii, id_ral, id_gds, cnt, done, "
               "state, accept, accept_stock, price) values (70, 4, 403, 304, 203, 5, 0, 2, true, "
               "0, 610)"
            << QStringList{QStringLiteral("60")} << 1 << "4 2 0 1" << true;
    }
    void shipmentStates() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, quantities);
        QFETCH(int, shipped);
        QFETCH(QString, states);
        QFETCH(bool, closed);
        m_db->exec(QStringLiteral("update mnf_app.app_spec set state=5 where id=8"));
        if (!fixture.isEmpty()) m_db->exec(fixture);
        const Result<qint64> request = shipping::createRequest(db(), {3, 1, QDate(2025, 3, 7)});
        QVERIFY(request.isDone());
        QList<qint64> lines;
        for (const QString& q : quantities) {
            const Result<qint64> added = shipping::addGoods(db(), line7Goods(q, 13, request.value));
            QVERIFY2(added.isDone(), qPrintable(added.outcome.refusal()));
            lines << added.value;
        }
        Result<shipping::Shipment> last;
        for (int i = 0; i < shipped; ++i) {
            last = shipping::shipLine(db(), lines[i], false);
            QVERIFY(last.value.lineShipped);
        }
        QCOMPARE(last.value.requestClosed, closed);
        QCOMPARE(
            m_db->scalar(
                QStringLiteral(
                    "select concat_ws(' ', (select string_agg(state::text, ' ' order by id) "
                    "from mnf_app.app_spec where id_app_doc=4 and id_ii=403), (select state from "
                    "mnf_app.app_doc where id=4), (select state from stk_stocks.stock_out where "
                    "id=%1))")
                    .arg(request.value)),
            states);
    }

    // Shipping line 15: the stock row, the production request line, the production request
    // and the shipment request as each case leaves them.
    void shippingALine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("shipped");
        QTest::addColumn<bool>("closed");
        QTest::newRow("the last line of the request")
            << "" << false << "1/f 0/0 5 0 1" << true << true;
        QTest::newRow("the storekeeper's mark flipped on the way")
            << "" << true << "1/t 0/0 5 0 1" << true << true;
        QTest::newRow("safe keeping lowers only the reserve")
            << "update stk_stocks.stock_out set id_jur_pers=7777 where id=2" << false
            << "1/f 50/0 5 0 1" << true << true;
        QTest::newRow("part of the order still not on shipments")
            << "update mnf_app.app_spec_ship set cnt=160 where id_app_doc=4 and id_ii=401" << false
            << "1/f 0/0 4 0 1" << true << true;
        QTest::newRow("the last line of the production request")
            << "update mnf_app.app_spec set state=5 where id=7" << false << "1/f 0/0 5 1 1" << true
            << true;
        QTest::newRow("another line still to ship")
            << "insert into stk_stocks.spec_out(id_stock_out, id_stock, id_gds, id_ral, cnt_gds, "
               "price, id_app_doc, id_app_spec) values (2, 13, 403, 304, 5, 610, 4, 0)"
            << false << "1/f 0/0 5 0 0" << true << false;
        // Shipped on another workstation since it was read: shipped once, not marked either.
        QTest::newRow("shipped already")
            << "update stk_stocks.spec_out set so_state=1 where id=15;"
               "update stk_stocks.stock set count=count-50, reserve=reserve-50 where id=23"
            << true << "1/f 0/0 4 0 0" << false << false;
    }
    void shippingALine() {
        QFETCH(QString, fixture);
        QFETCH(bool, mark);
        QFETCH(QString, after);
        QFETCH(bool, shipped);
        QFETCH(bool, closed);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        const Result<shipping::Shipment> r = shipping::shipLine(db(), 15, mark);
        QVERIFY(r.isDone());
        QCOMPARE(afterShipping(), after);
        QCOMPARE(r.value.lineShipped, shipped);
        QCOMPARE(r.value.requestClosed, closed);
    }

    // The safe-keeping customer's goods are reserved when put on his request and stay counted
    // when shipped; the next request still sees them as free stock.
    void safeKeepingShipment() {
        const Result<qint64> added = shipping::addGoods(db(), line7Goods("60", 13, 4));
        QVERIFY(added.isDone());
        QCOMPARE(afterAdding(4), QStringLiteral("403/304/60/610/0/4/13/0 | 60 | 4 | 13/60/60"));
        const Result<shipping::Shipment> r = shipping::shipLine(db(), added.value, false);
        QVERIFY(r.value.lineShipped && r.value.requestClosed);
        QCOMPARE(afterAdding(4), QStringLiteral("403/304/60/610/0/4/13/1 | 60 | 5 | 13/60/0"));
        QCOMPARE(m_db->scalar(QStringLiteral("select state from stk_stocks.stock_out where id=4")),
                 QStringLiteral("1"));
    }

    // The other workstation ships the request's other line and holds the request while it
    // does: shipping line 15 here waits for it, then sees that line shipped and closes the
    // request. Without waiting each would see the other's line still to ship, and the request
    // would stay open with every line shipped.
    void lastTwoLinesShippedAtOnce() {
        m_db->exec(QStringLiteral(
            "insert into stk_stocks.spec_out(id, id_stock_out, id_stock, id_gds, id_ral, "
            "cnt_gds, price, id_app_doc, id_app_spec) values (90, 2, 13, 403, 304, 5, 610, 4, 0);"
            "update stk_stocks.stock set reserve=5 where id=22"));
        std::optional<OtherWorkstation> other;
        other.emplace(m_db->name(),
                      QStringLiteral("select id from stk_stocks.stock_out where id=2 for update;"
                                     "update stk_stocks.spec_out set so_state=1 where id=90;"
                                     "update stk_stocks.stock set count=count-5, "
                                     "reserve=reserve-5 where id=22"),
                      true);
        const Result<shipping::Shipment> r = shipping::shipLine(db(), 15, false);
        QVERIFY(other->finish());
        QVERIFY(r.value.requestClosed);
        QCOMPARE(afterShipping(), QStringLiteral("1/f 0/0 5 0 1"));
    }

    // The other workstation ships line 15, the last of request 2, and closes the request while
    // holding it. Adding a line here waits for it, then finds the request shipped: nothing is
    // written. Without waiting the line would land on the closed request, never to be shipped.
    void lineAddedWhileTheLastIsShipped() {
        std::optional<OtherWorkstation> other;
        other.emplace(m_db->name(),
                      QStringLiteral("select id from stk_stocks.stock_out where id=2 for update;"
                                     "update stk_stocks.spec_out set so_state=1 where id=15;"
                                     "update stk_stocks.stock set count=count-50, "
                                     "reserve=reserve-50 where id=23;"
                                     "update stk_stocks.stock_out set state=1 where id=2"),
                      true);
        const Result<qint64> added = shipping::addGoods(db(), line7Goods("10"));
        QVERIFY(other->finish());
        QCOMPARE(added.outcome.refusal(), shipping::requestShipped);
        QCOMPARE(afterAdding(), QStringLiteral(" | 0 | 3 | 13/60/0"));
    }

    // Contractor 7777 comes with the schema (the demo plant does not add it), and no other
    // contractor gets its id: not when the numbering reaches it, not when an insert names it.
    void safeKeepingCustomerIdReserved() {
        const QString customer = QStringLiteral(
            "select string_agg(concat_ws('/', id, s_caption), ' ') from cmn_contractor.jur_person "
            "where id=7777 or s_caption like 'Ответственное%'");
        const QString reserved = QStringLiteral("7777/Ответственное хранение");
        QCOMPARE(m_db->scalar(customer), reserved);

        m_db->exec(QStringLiteral(
            "select setval(pg_get_serial_sequence('cmn_contractor.jur_person', 'id'), 7775)"));
        const reference::Contractor c{QStringLiteral("Новый"), QStringLiteral("ООО \"Новый\""),
                                      QString(), QString()};
        const Result<qint64> first = reference::addContractor(db(), c);
        const Result<qint64> second = reference::addContractor(db(), c);
        QVERIFY(first.isDone() && second.isDone());
        QCOMPARE(first.value, qint64(7776));
        QCOMPARE(second.value, qint64(7778));
        m_db->exec(QStringLiteral(
            "insert into cmn_contractor.jur_person(id, s_caption) values (7777, 'Самозванец')"));
        QCOMPARE(m_db->scalar(customer), reserved);
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select id from cmn_contractor.jur_person where s_caption='Самозванец'")),
                 QStringLiteral("7779"));
    }
};

QTEST_MAIN(TestShipping)
#include "tst_shipping.moc"
