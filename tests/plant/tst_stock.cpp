// The stock module on the demo plant: reservations that never pass the free stock, even when
// two workstations race; reserved goods given back, written off or shipped; transfers; receipts
// at weighted-average costs.
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

#include "common/OtherWorkstation.h"
#include "common/TestDb.h"
#include "data/Command.h"
#include "data/DbError.h"
#include "data/Params.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"
#include "plant/stock.h"

using Step = std::function<void(odbc::Connection&)>;
// Registers the lambda type so QTest::addColumn can hold a whole stock call per data row;
// negativeQuantityRefused_data needs it.
Q_DECLARE_METATYPE(Step)
using Check = std::function<bool(odbc::Connection&)>;
// Registered for the same reason: each row of reservedGoods_data carries the call to run, and the
// call returns whether the stock step was done.
Q_DECLARE_METATYPE(Check)

namespace {

// The box label that every typed quantity here carries; negativeQuantityRefused checks that a
// refusal of bad input quotes this label.
const QString box = QStringLiteral("Количество:");

// Parses text as a user typed it, so the data rows use a decimal comma ("40,0001", "0,5").
Decimal qty(const char* typed) { return Decimal::typed(QString::fromUtf8(typed), box); }

// Leaving paint empty means no colour was given, which is not the same as colour 0. freeStock
// shows the difference: with no colour it counts every colour in the warehouse.
stock::Place place(qint64 warehouse, qint64 item, std::optional<qint64> paint = std::nullopt) {
    return stock::Place{warehouse, item, paint};
}

}  // namespace

// Each test function gets a fresh TestDb from init. The stock functions under test run on m_c, a
// connection of their own. Setup writes and the checking queries go through m_db.
class TestStock : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    // The connection under test. cleanup resets it before the TestDb it connects to, so it never
    // outlives that database.
    std::unique_ptr<odbc::Connection> m_c;

    // Every stock row of an item: warehouse/colour/count/reserve/price/goods/labour/paint.
    QString rowsOf(int item) const {
        // Rows are ordered by warehouse, then colour, so expected strings list them in that order.
        // trim_scale drops trailing zeros, so a count of 800.0000 reads as 800.
        return m_db->scalar(
            QStringLiteral("select string_agg(concat_ws('/', id_stock, id_ral, trim_scale(count), "
                           "trim_scale(reserve), trim_scale(price), trim_scale(gds_price), "
                           "trim_scale(job_price), trim_scale(ral_price)), ' ' order by id_stock, "
                           "id_ral) from stk_stocks.stock where id_ii = %1")
                .arg(item));
    }
    QString allRows() const {
        // Hashes every column of every row, untrimmed, ordered by id. Any write anywhere changes
        // the hash, so comparing it before and after proves a refusal left the table exactly as it
        // was.
        return m_db->scalar(QStringLiteral(
            "select md5(string_agg(concat_ws('/', id, id_stock, id_ii, id_ral, count, reserve, "
            "price, gds_price, job_price, ral_price), ' ' order by id)) from stk_stocks.stock"));
    }
    QString costOf(int item) const {
        // The item's cost in the inventory items table, which the receipt calls set along with the
        // stock rows.
        return m_db->scalar(QStringLiteral("select trim_scale(cost_price) from "
                                           "cmn_inventory_items.inventory_items where id = %1")
                                .arg(item));
    }
    // One step of an action, in a transaction of its own as the action would run it.
    template <typename F>
    auto inTransaction(F step) {
        // The step runs on m_c inside a transaction that commits only if the step returns. If the
        // step throws, commit is skipped and t ends uncommitted. impossibleRowRefused relies on
        // that when it checks that no transaction is left open.
        Transaction t(*m_c);
        // The step has to return a value to be stored here, which is why the receipt steps below
        // return 0.
        auto result = step();
        t.commit();
        return result;
    }

private slots:
    void init() {
        // A new database for every test function, then two fixture rows are adjusted. Row 7 ends
        // with 700 free (800 - 100), and row 18 with 75 free (80 - 5). Most of the expected
        // numbers below come from these two rows.
        m_db = std::make_unique<TestDb>();
        // The carton box 107 (row 7, warehouse 10): 800 held, 100 of them reserved. The bracket
        // 401 in RAL 305 (row 18, warehouse 13): 80 held, 5 reserved, with a paint part.
        m_db->exec(QStringLiteral(
            "update stk_stocks.stock set reserve = 100 where id = 7;"
            "update stk_stocks.stock set reserve = 5, ral_price = 7.5 where id = 18"));
        m_c = std::make_unique<odbc::Connection>();
        m_c->open(m_db->connectionString());
    }
    void cleanup() {
        m_c.reset();
        m_db.reset();
    }

    void reserve_data() {
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<int>("item");
        // -1 stands for no colour; the test turns it into an empty optional.
        QTest::addColumn<int>("paint");  // -1: no colour given
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("reserved");
        QTest::addColumn<QString>("rowsAfter");  // of the item
        const QString box107 = QStringLiteral("10/0/800/%1/38/0/0/0");
        // Reserve goes 100 + 250 = 350. "a fraction" gives 100 + 0.5 = 100.5, and "all the free
        // stock" gives 100 + 700 = 800, equal to the count.
        QTest::newRow("within the free stock")
            << 10 << 107 << -1 << "250" << true << box107.arg(350);
        QTest::newRow("a fraction") << 10 << 107 << -1 << "0,5" << true << box107.arg(100.5);
        QTest::newRow("all the free stock") << 10 << 107 << -1 << "700" << true << box107.arg(800);
        // 700.0001 is above the 700 free by the smallest step typed, so it is refused and the
        // reserve stays 100.
        QTest::newRow("just beyond it")
            << 10 << 107 << -1 << "700,0001" << false << box107.arg(100);
        // Warehouse 11 has no row for item 107. The refusal creates none, so the item still has
        // only its warehouse-10 row.
        QTest::newRow("no row in that warehouse")
            << 11 << 107 << -1 << "1" << false << box107.arg(100);
        // The three bracket rows: 13/304 holds 50 and reserves all 50, 13/305 holds 80 and
        // reserves 5, 14/304 holds 30 and reserves none.
        const QString brackets = QStringLiteral(
            "13/304/50/50/177.85/159.2/18.65/0 13/305/80/%1/177.85/159.2/18.65/7.5 "
            "14/304/30/0/177.85/159.2/18.65/0");
        // Colour 305 has 75 free in warehouse 13, so reserving all 75 brings the reserve from 5 to
        // 80.
        QTest::newRow("a colour") << 13 << 401 << 305 << "75" << true << brackets.arg(80);
        QTest::newRow("a colour all reserved")
            << 13 << 401 << 304 << "1" << false << brackets.arg(5);
        // Warehouse 14 holds the bracket only in colour 304. A reservation in 305 there is refused
        // rather than matched to the other colour.
        QTest::newRow("a colour not held there")
            << 14 << 401 << 305 << "1" << false << brackets.arg(5);
    }
    void reserve() {
        QFETCH(int, warehouse);
        QFETCH(int, item);
        QFETCH(int, paint);
        QFETCH(QString, quantity);
        QFETCH(bool, reserved);
        QFETCH(QString, rowsAfter);
        const stock::Place at =
            place(warehouse, item, paint < 0 ? std::nullopt : std::optional<qint64>(paint));
        // Starts as the opposite of the expected result, so the comparison fails if the assignment
        // inside the macro never ran.
        bool done = !reserved;
        // A shortfall must come back as false, not as an exception.
        QVERIFY_THROWS_NO_EXCEPTION(done = inTransaction([&] {
                                        return stock::reserve(*m_c, at,
                                                              Decimal::typed(quantity, box));
                                    }));
        QCOMPARE(done, reserved);
        QCOMPARE(rowsOf(item), rowsAfter);
    }

    // Another workstation reserves 600 of the 700 free and has not committed when this one asks
    // for 200: this one waits for the row, and judges the free stock as the other one left it.
    void racingReservations_data() {
        QTest::addColumn<bool>("otherCommits");
        QTest::addColumn<bool>("reserved");
        QTest::addColumn<QString>("reserveAfter");
        QTest::newRow("the other one commits: too little left") << true << false << "700";
        QTest::newRow("the other one rolls back") << false << true << "300";
    }
    void racingReservations() {
        QFETCH(bool, otherCommits);
        QFETCH(bool, reserved);
        QFETCH(QString, reserveAfter);
        // The other workstation's update reserves 600 only if at least 600 are free. Row 7 has 700
        // free, so its reserve becomes 700 while its transaction stays open.
        OtherWorkstation other(m_db->name(),
                               QStringLiteral("update stk_stocks.stock set reserve = reserve + 600 "
                                              "where id = 7 and count - reserve >= 600"),
                               otherCommits);
        // This reservation of 200 has to wait for the other transaction. If the other commits, 800
        // - 700 = 100 is free, the 200 is refused and the reserve stays 700. If the other rolls
        // back, the reserve becomes 100 + 200 = 300.
        QCOMPARE(inTransaction([&] { return stock::reserve(*m_c, place(10, 107), qty("200")); }),
                 reserved);
        // The other side must report that its own transaction ran and ended as asked.
        QVERIFY(other.finish());
        // The count stays 800 in both cases, because a reservation never moves goods.
        QCOMPARE(m_db->scalar(
                     QStringLiteral("select trim_scale(reserve) || '/' || trim_scale(count) from "
                                    "stk_stocks.stock where id = 7")),
                 reserveAfter + QStringLiteral("/800"));
    }

    // A step that takes more reserve or goods than the row holds changes nothing and says so;
    // the action then refuses.
    void reservedGoods_data() {
        QTest::addColumn<Check>("step");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("rowAfter");  // count/reserve of row 7
        // Giving back 40 of row 7's 100 reserved leaves 800/60. Giving back 100.0001 exceeds the
        // reserve, so nothing changes.
        QTest::newRow("reserve given back") << Check([](odbc::Connection& c) {
            return stock::releaseReserve(c, place(10, 107), qty("40"));
        }) << true << "800/60";
        QTest::newRow("more given back than reserved") << Check([](odbc::Connection& c) {
            return stock::releaseReserve(c, place(10, 107), qty("100,0001"));
        }) << false << "800/100";
        // A write-off takes goods and reserve together: 800 - 40.5 = 759.5 and 100 - 40.5 = 59.5.
        QTest::newRow("written off") << Check([](odbc::Connection& c) {
            return stock::writeOffReserved(c, place(10, 107), qty("40,5"));
        }) << true << "759.5/59.5";
        QTest::newRow("more written off than reserved") << Check([](odbc::Connection& c) {
            return stock::writeOffReserved(c, place(10, 107), qty("101"));
        }) << false << "800/100";
        // The last argument says whether the goods stay in safe keeping. With false, count and
        // reserve both drop by 100. With true, only the reserve clears, leaving 800/0.
        QTest::newRow("shipped, the goods leave") << Check([](odbc::Connection& c) {
            return stock::shipReserved(c, place(10, 107), qty("100"), false);
        }) << true << "700/0";
        QTest::newRow("shipped, the goods stay in safe keeping") << Check([](odbc::Connection& c) {
            return stock::shipReserved(c, place(10, 107), qty("100"), true);
        }) << true << "800/0";
        QTest::newRow("shipped beyond the reserve") << Check([](odbc::Connection& c) {
            return stock::shipReserved(c, place(10, 107), qty("150"), false);
        }) << false << "800/100";
        // The second quantity is the part taken from the reserve, and it may differ from the goods
        // taken. 40.0001 leaves the count, 40 leaves the reserve, giving 759.9999/60.
        QTest::newRow("used up, reserve rounded apart") << Check([](odbc::Connection& c) {
            return stock::consume(c, place(10, 107), qty("40,0001"), qty("40"));
        }) << true << "759.9999/60";
        // Taking 740.0001 with only 40 from the reserve needs 700.0001 unreserved goods. Only 700
        // are unreserved, so the step is refused.
        QTest::newRow("used beyond the goods left unreserved") << Check([](odbc::Connection& c) {
            return stock::consume(c, place(10, 107), qty("740,0001"), qty("40"));
        }) << false << "800/100";
        QTest::newRow("another warehouse's row is not touched") << Check([](odbc::Connection& c) {
            return stock::writeOffReserved(c, place(11, 107), qty("1"));
        }) << false << "800/100";
    }
    void reservedGoods() {
        QFETCH(Check, step);
        QFETCH(bool, done);
        QFETCH(QString, rowAfter);
        // Each step commits in its own transaction. The returned flag must say whether it acted,
        // and the row must match that flag.
        QCOMPARE(inTransaction([&] { return step(*m_c); }), done);
        QCOMPARE(
            m_db->scalar(QStringLiteral("select trim_scale(count) || '/' || "
                                        "trim_scale(reserve) from stk_stocks.stock where id = 7")),
            rowAfter);
    }

    // The refusal names the item and the warehouse, and what of the row falls short.
    void shortageNamesTheRow_data() {
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<QString>("reserved");
        QTest::addColumn<QString>("message");
        // 100.5 is above row 7's reserve of 100, so the message is about the reserve. At exactly
        // 100 the reserve is enough, and the message is about the goods in the warehouse instead.
        QTest::newRow("the reserve") << 10 << "100,5"
                                     << "Недостаточно «Коробка картонная 600x400» в резерве "
                                        "склада «Склад сырья»!";
        QTest::newRow("the goods") << 10 << "100"
                                   << "Недостаточно «Коробка картонная 600x400» на складе "
                                      "«Склад сырья»!";
        // With no row at all, the reserve is named, along with the name of warehouse 11.
        QTest::newRow("no row there") << 11 << "0"
                                      << "Недостаточно «Коробка картонная 600x400» в резерве "
                                         "склада «Склад ЛКМ»!";
    }
    void shortageNamesTheRow() {
        QFETCH(int, warehouse);
        QFETCH(QString, reserved);
        QFETCH(QString, message);
        // Builds only the message text, so it is called here outside any transaction.
        QCOMPARE(stock::shortage(*m_c, place(warehouse, 107), Decimal::typed(reserved, box)),
                 message);
    }

    // The table itself refuses a row that reserves more than it holds or holds less than
    // nothing, whoever writes it: the statement fails and nothing of it stays.
    void impossibleRowRefused_data() {
        QTest::addColumn<QString>("statement");
        // 800.0001 reserved against a count of 800. The next row computes 100 - 100.5 = -0.5.
        QTest::newRow("reserve above count")
            << "update stk_stocks.stock set reserve = 800.0001 where id = 7";
        QTest::newRow("reserve below zero")
            << "update stk_stocks.stock set reserve = reserve - 100.5 where id = 7";
        QTest::newRow("count below zero")
            << "update stk_stocks.stock set count = -1, reserve = 0 where id = 7";
        QTest::newRow("a new row reserving what it lacks")
            << "insert into stk_stocks.stock (id_stock, id_ii, count, reserve) values (11, 107, "
               "1, 2)";
    }
    void impossibleRowRefused() {
        QFETCH(QString, statement);
        const QString before = allRows();
        // The statement runs on the connection under test, the same path the stock functions use,
        // so the table's own check is what must refuse it.
        try {
            Transaction t(*m_c);
            runStatement(*m_c, statement, Params());
            t.commit();
            QFAIL("written");
        } catch (const DbError& e) {
            // 23514 is the PostgreSQL code for a check-constraint violation, so a failure for any
            // other reason does not pass.
            QCOMPARE(e.sqlState(), QStringLiteral("23514"));
        }
        // The failed statement must not leave a transaction open on the connection.
        QVERIFY(!m_c->inTransaction());
        QCOMPARE(allRows(), before);
    }

    void freeStock_data() {
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("paint");
        QTest::addColumn<QString>("free");
        // Row 7 gives 800 - 100 = 700. "a colour" is row 18 at 80 - 5 = 75, and row 23 in colour
        // 304 has 50 - 50 = 0.
        QTest::newRow("a material") << 10 << 107 << -1 << "700";
        QTest::newRow("a colour") << 13 << 401 << 305 << "75";
        QTest::newRow("all reserved") << 13 << 401 << 304 << "0";
        // With no colour, every colour in warehouse 13 counts: (50 - 50) + (80 - 5) = 75.
        QTest::newRow("every colour of the warehouse") << 13 << 401 << -1 << "75";
        // A place with no row has 0 free rather than causing an error.
        QTest::newRow("no row") << 11 << 107 << -1 << "0";
    }
    void freeStock() {
        QFETCH(int, warehouse);
        QFETCH(int, item);
        QFETCH(int, paint);
        QFETCH(QString, free);
        const Decimal d = stock::freeStock(
            *m_c, place(warehouse, item, paint < 0 ? std::nullopt : std::optional<qint64>(paint)));
        // Compared as doubles, so "700" matches however the result happens to be scaled.
        QCOMPARE(d.toDouble(), free.toDouble());
    }

    void transfer_data() {
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("toWarehouse");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("rowsAfter");
        // Row 21 (14/304, 30 free) to warehouse 13, which holds that colour (row 23): only
        // the count grows there, its prices and reserve stay.
        QTest::newRow("to an existing row")
            << 21 << 13 << "12,5" << true << 401
            << "13/304/62.5/50/177.85/159.2/18.65/0 13/305/80/5/177.85/159.2/18.65/7.5 "
               "14/304/17.5/0/177.85/159.2/18.65/0";
        // Row 18 (13/305) to warehouse 14, which holds the bracket in another colour only.
        QTest::newRow("to a new row, prices carried")
            << 18 << 14 << "75" << true << 401
            << "13/304/50/50/177.85/159.2/18.65/0 13/305/5/5/177.85/159.2/18.65/7.5 "
               "14/304/30/0/177.85/159.2/18.65/0 14/305/75/0/177.85/159.2/18.65/7.5";
        // The transfer takes a stock row id, not a place. Row 7's 700 free go to a new row in
        // warehouse 11, and the source keeps exactly its 100 reserved.
        QTest::newRow("a material to a new row")
            << 7 << 11 << "700" << true << 107 << "10/0/100/100/38/0/0/0 11/0/700/0/38/0/0/0";
        QTest::newRow("refused: more than the free stock")
            << 18 << 14 << "75,0001" << false << 401
            << "13/304/50/50/177.85/159.2/18.65/0 13/305/80/5/177.85/159.2/18.65/7.5 "
               "14/304/30/0/177.85/159.2/18.65/0";
        // Row 23 (13/304) has nothing free, so even 1 unit is refused.
        QTest::newRow("refused: all of it reserved")
            << 23 << 14 << "1" << false << 401
            << "13/304/50/50/177.85/159.2/18.65/0 13/305/80/5/177.85/159.2/18.65/7.5 "
               "14/304/30/0/177.85/159.2/18.65/0";
    }
    void transfer() {
        QFETCH(int, fromRow);
        QFETCH(int, toWarehouse);
        QFETCH(QString, quantity);
        QFETCH(bool, moved);
        QFETCH(int, item);
        QFETCH(QString, rowsAfter);
        const QString before = allRows();
        bool done = !moved;
        QVERIFY_THROWS_NO_EXCEPTION(done = inTransaction([&] {
                                        return stock::transfer(*m_c, fromRow, toWarehouse,
                                                               Decimal::typed(quantity, box));
                                    }));
        QCOMPARE(done, moved);
        QCOMPARE(rowsOf(item), rowsAfter);
        // When refused, no row of any item may have changed.
        if (!moved) QCOMPARE(allRows(), before);
    }

    // The box 107 is also held in warehouse 11; a receipt reprices both rows and the item.
    void receiveMaterial_data() {
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<QString>("rowsAfter");
        QTest::newRow("into the warehouse's row")
            << 10 << "10/0/1000/100/40.1234/0/0/0 11/0/10/0/40.1234/0/0/0";
        QTest::newRow("a new row")
            << 12 << "10/0/800/100/40.1234/0/0/0 11/0/10/0/40.1234/0/0/0 12/0/200/0/40.1234/0/0/0";
    }
    void receiveMaterial() {
        QFETCH(int, warehouse);
        QFETCH(QString, rowsAfter);
        // A second row of item 107 at price 38, so the receipt can be seen repricing a row it did
        // not add to.
        m_db->exec(
            QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, count, price) values "
                           "(11, 107, 10, 38)"));
        inTransaction([&] {
            // The price passed in is applied as given. Every row of the item and the item's cost
            // take 40.1234. Warehouse 10 grows by 200 (800 to 1000), and the row in warehouse 11
            // keeps its count of 10.
            stock::receiveMaterial(*m_c, place(warehouse, 107), qty("200"),
                                   Decimal::stored(QStringLiteral("40.1234")));
            return 0;
        });
        QCOMPARE(rowsOf(107), rowsAfter);
        QCOMPARE(costOf(107), QStringLiteral("40.1234"));
    }

    // Received brackets in RAL 305: every row of that colour takes the new costs; the other
    // colour's rows and the paint part stay as they were.
    void receiveProduct_data() {
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("paint");
        QTest::addColumn<QString>("rowsAfter");
        QTest::newRow("into the colour's row")
            << 13 << 401 << 305
            << "13/304/50/50/177.85/159.2/18.65/0 13/305/100/5/180.5/160/20.5/7.5 "
               "14/304/30/0/177.85/159.2/18.65/0";
        QTest::newRow("a new row")
            << 14 << 401 << 305
            << "13/304/50/50/177.85/159.2/18.65/0 13/305/80/5/180.5/160/20.5/7.5 "
               "14/304/30/0/177.85/159.2/18.65/0 14/305/20/0/180.5/160/20.5/0";
        // Item 405 has one uncoloured row in warehouse 13; the expected 220 is that row after the
        // 20 received are added.
        QTest::newRow("unpainted, no colour given")
            << 13 << 405 << -1 << "13/0/220/0/180.5/160/20.5/0";
    }
    void receiveProduct() {
        QFETCH(int, warehouse);
        QFETCH(int, item);
        QFETCH(int, paint);
        QFETCH(QString, rowsAfter);
        // The four prices in row order are price, goods, labour and paint. The expected rows show
        // the 9 of paint written to no row: the existing 305 row keeps 7.5, and a new row gets 0.
        const stock::Prices average{Decimal::stored(QStringLiteral("180.5")), Decimal(160),
                                    Decimal::stored(QStringLiteral("20.5")), Decimal(9)};
        inTransaction([&] {
            // Only rows of colour 305 are repriced. 80 + 20 = 100 in warehouse 13, and a new
            // 14/305 row of 20 otherwise.
            stock::receiveProduct(
                *m_c,
                place(warehouse, item, paint < 0 ? std::nullopt : std::optional<qint64>(paint)),
                qty("20"), average);
            return 0;
        });
        QCOMPARE(rowsOf(item), rowsAfter);
        // The item's cost takes the first of the four prices.
        QCOMPARE(costOf(item), QStringLiteral("180.5"));
    }

    // A quantity below zero would turn each step round (a reservation that frees stock, a
    // transfer that fills the source): refused, naming the box, with nothing written. (A
    // write-off keeps its sign: the work record's consumption may be a correction below zero.)
    void negativeQuantityRefused_data() {
        QTest::addColumn<Step>("step");
        // Minus five typed units, so the refusal can name the typed box.
        const Decimal minus = -qty("5");
        QTest::newRow("reserve") << Step(
            [minus](odbc::Connection& c) { (void)stock::reserve(c, place(10, 107), minus); });
        QTest::newRow("release") << Step([minus](odbc::Connection& c) {
            (void)stock::releaseReserve(c, place(10, 107), minus);
        });
        QTest::newRow("ship") << Step([minus](odbc::Connection& c) {
            (void)stock::shipReserved(c, place(10, 107), minus, true);
        });
        // Turned round, this transfer would fill row 7, the source.
        QTest::newRow("transfer") << Step(
            [minus](odbc::Connection& c) { stock::transfer(c, 7, 11, minus); });
        QTest::newRow("receive material") << Step([minus](odbc::Connection& c) {
            stock::receiveMaterial(c, place(10, 107), minus, Decimal(38));
        });
        QTest::newRow("receive product") << Step([minus](odbc::Connection& c) {
            stock::receiveProduct(c, place(13, 401, 305), minus, stock::Prices{});
        });
    }
    void negativeQuantityRefused() {
        QFETCH(Step, step);
        const QString before = allRows();
        try {
            Transaction t(*m_c);
            step(*m_c);
            t.commit();
            QFAIL("taken");
        } catch (const InputError& e) {
            // Each call must throw an input error before it writes anything, and the message must
            // quote the box label.
            QVERIFY2(e.message().contains(box), qPrintable(e.message()));
        }
        // The transaction never committed, and no row changed.
        QCOMPARE(allRows(), before);
    }

    void weightedAverage_data() {
        QTest::addColumn<double>("heldCost");
        QTest::addColumn<double>("heldCount");
        QTest::addColumn<double>("addedCost");
        QTest::addColumn<double>("addedCount");
        QTest::addColumn<bool>("some");
        QTest::addColumn<double>("average");
        // (85.5 × 2400 + 86 × 800) / 3200 = (205200 + 68800) / 3200 = 85.625.
        QTest::newRow("the demo's sheet") << 85.5 << 2400.0 << 86.0 << 800.0 << true << 85.625;
        QTest::newRow("nothing held") << 0.0 << 0.0 << 40.0 << 10.0 << true << 40.0;
        QTest::newRow("nothing added") << 38.0 << 800.0 << 99.0 << 0.0 << true << 38.0;
        // (10 × 0.5 + 20 × 1.5) / 2 = 35 / 2 = 17.5.
        QTest::newRow("fractional counts") << 10.0 << 0.5 << 20.0 << 1.5 << true << 17.5;
        // A total count of zero has no average, so the result is empty rather than a division by
        // zero.
        QTest::newRow("zero total") << 0.0 << 0.0 << 40.0 << 0.0 << false << 0.0;
        // The held count below zero still counts: (20 × 5 − 10 × 2) / (−2 + 5) = 80 / 3.
        QTest::newRow("negative held count")
            << 10.0 << -2.0 << 20.0 << 5.0 << true << (20.0 * 5 - 10.0 * 2) / 3;
        QTest::newRow("negative held count cancelling the receipt")
            << 10.0 << -5.0 << 20.0 << 5.0 << false << 0.0;
        // 0.1 + 0.2 − 0.3 is not exactly zero in binary doubles, yet it must still be treated as
        // no total.
        QTest::newRow("a total of rounding noise")
            << 10.0 << 0.1 + 0.2 << 20.0 << -0.3 << false << 0.0;
    }
    void weightedAverage() {
        QFETCH(double, heldCost);
        QFETCH(double, heldCount);
        QFETCH(double, addedCost);
        QFETCH(double, addedCount);
        QFETCH(bool, some);
        QFETCH(double, average);
        const std::optional<double> a =
            stock::weightedAverage(heldCost, heldCount, addedCost, addedCount);
        QCOMPARE(a.has_value(), some);
        // qFuzzyCompare is relative and fails against 0. It is only reached when some is true, and
        // every expected average then is nonzero.
        if (some) QVERIFY2(qFuzzyCompare(*a, average), qPrintable(QString::number(*a)));
    }
};

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestStock)
#include "tst_stock.moc"
