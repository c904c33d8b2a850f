// The warehouse's actions on the demo plant: receipt orders and the costing of their lines,
// finished goods received from production, transfers between warehouses.
#include <QtTest>

#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "plant/warehouse.h"

namespace {

// Books kept before the stock table checked 0 <= reserve <= count: the check goes for this
// test's database alone, so that such a row can be made.
const char* const noCheck =
    "alter table stk_stocks.stock drop constraint stock_reserve_within_count;";

}  // namespace

class TestWarehouse : public WindowTest {
    Q_OBJECT

    odbc::Connection& db() { return DataModule6->ADO_DB; }

    int newOrder(int warehouse) {
        return m_db
            ->scalar(QStringLiteral("insert into stk_stocks.stock_in (date_in, id_department, "
                                    "id_jur_pers, id_accomp_doc) values (current_date, %1, 4, "
                                    "'5') returning id")
                         .arg(warehouse))
            .toInt();
    }
    int newLine(int order, int item, const QString& quantity, const QString& price,
                const QString& purchaseLine = QStringLiteral("NULL")) {
        return m_db
            ->scalar(QStringLiteral("insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, "
                                    "cnt_gds, price, id_purchase_spec) select %1, id, id_msm, %2, "
                                    "%3, %4 from cmn_inventory_items.inventory_items where id=%5 "
                                    "returning id")
                         .arg(order)
                         .arg(quantity, price, purchaseLine)
                         .arg(item))
            .toInt();
    }
    // warehouse/count/price of every row of an item, then its cost price.
    QString itemState(int item) {
        return m_db->scalar(
            QStringLiteral(
                "select concat_ws(' ', string_agg(concat_ws('/', id_stock, trim_scale(count), "
                "trim_scale(round(price, 4))), ' ' order by id_stock), 'cost', (select "
                "trim_scale(round(cost_price, 4)) from cmn_inventory_items.inventory_items where "
                "id=%1)) from stk_stocks.stock where id_ii=%1")
                .arg(item));
    }
    QString accepted(int line) {
        return m_db->scalar(
            QStringLiteral("select accept from stk_stocks.spec_in where id=%1").arg(line));
    }
    // Purchase line 2 (1000 sheets at 84 on request 2): state/accepted/request state.
    QString purchaseLine2() {
        return m_db->scalar(QStringLiteral(
            "select concat_ws('/', ps.state, ps.accept, pd.state) from "
            "stk_purchase.purchase_spec ps join stk_purchase.purchase_doc pd on pd.id = "
            "ps.id_purchase_doc where ps.id=2"));
    }
    // Rows of the bracket КР-200 (401): warehouse/colour/count/reserve/price/materials/labour.
    QString bracketRows() {
        return m_db->scalar(
            QStringLiteral("select string_agg(concat_ws('/', id_stock, id_ral, trim_scale(count), "
                           "trim_scale(reserve), trim_scale(price), trim_scale(gds_price), "
                           "trim_scale(job_price)), "
                           "' ' order by id_stock, id_ral) from stk_stocks.stock where id_ii=401"));
    }

private slots:
    void initTestCase() { installSeams(); }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // The sheet (101) holds 3200 at 85.625 in warehouse 10. A line's quantity joins the order's
    // warehouse at the count-weighted average of the whole stock and the line, which every row
    // and the cost price then carry.
    void acceptReceiptLine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after");
        // (85.625 * 3300 + 90 * 50) / 3350
        QTest::newRow("held in two warehouses")
            << "insert into stk_stocks.stock (id_stock, id_ii, count, price) values (11, 101, "
               "100, 85.625)"
            << 10 << 101 << "50"
            << "90"
            << ""
            << "10/3250/85.6903 11/100/85.6903 cost 85.6903";
        // Opening balances at different prices count with their quantities:
        // (85.625 * 3200 + 80 * 800 + 84 * 1000) / 5000.
        QTest::newRow("rows at different prices")
            << "insert into stk_stocks.stock (id_stock, id_ii, count, price) values (11, 101, "
               "800, 80)"
            << 11 << 101 << "1000"
            << "84"
            << ""
            << "10/3200/84.4 11/1800/84.4 cost 84.4";
        QTest::newRow("first row in this warehouse") << "" << 11 << 101 << "100"
                                                     << "80"
                                                     << ""
                                                     << "10/3200/85.4545 11/100/85.4545 cost "
                                                        "85.4545";
        QTest::newRow("no stock anywhere")
            << "delete from stk_stocks.stock where id_ii=107" << 10 << 107 << "40"
            << "37.5"
            << ""
            << "10/40/37.5 cost 37.5";
        // A shortfall on the books: (38 * -20 + 37.5 * 40) / 20. The table no longer lets a
        // row fall below zero; these two rows stand for books kept before it checked that.
        QTest::newRow("stock below zero")
            << QString(noCheck) + "update stk_stocks.stock set count=-20 where id_ii=107" << 10
            << 107 << "40"
            << "37.5"
            << ""
            << "10/20/37 cost 37";
        QTest::newRow("stock and line make nothing")
            << QString(noCheck) + "update stk_stocks.stock set count=-40 where id_ii=107" << 10
            << 107 << "40"
            << "37.5"
            << "Невозможно рассчитать среднюю цену: количество ТМЦ на складах вместе со строкой "
               "равно нулю!"
            << "10/-40/38 cost 38";
    }
    void acceptReceiptLine() {
        QFETCH(QString, fixture);
        QFETCH(int, warehouse);
        QFETCH(int, item);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, refusal);
        QFETCH(QString, after);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        const int line = newLine(newOrder(warehouse), item, quantity, price);
        const Outcome o = warehouse::acceptReceiptLine(db(), line);
        QCOMPARE(o.refusal(), refusal);
        QCOMPARE(itemState(item), after);
        QCOMPARE(accepted(line), refusal.isEmpty() ? QStringLiteral("t") : QStringLiteral("f"));
    }

    // The average is stored as computed, not cut to four places: the next acceptance
    // averages over it again.
    void averageKeepsItsDigits() {
        const int line = newLine(newOrder(10), 101, "50", "90");
        QVERIFY(warehouse::acceptReceiptLine(db(), line));
        QCOMPARE(m_db->scalar("select string_agg(distinct trim_scale(price)::text, ' ') from "
                              "stk_stocks.stock where id_ii=101"),
                 QStringLiteral("85.6923076923077"));  // (85.625 * 3200 + 90 * 50) / 3250
    }

    // Accepted once only: the second acceptance changes nothing.
    void acceptedLineIsFinal() {
        const int line = newLine(newOrder(10), 101, "1000", "84", QStringLiteral("2"));
        QVERIFY(warehouse::acceptReceiptLine(db(), line));
        QCOMPARE(purchaseLine2(), QStringLiteral("1/t/2"));
        const QString once = itemState(101);
        QCOMPARE(once, QStringLiteral("10/4200/85.2381 cost 85.2381"));
        QCOMPARE(warehouse::acceptReceiptLine(db(), line).refusal(),
                 QStringLiteral("Строка спецификации уже принята!"));
        QCOMPARE(itemState(101), once);
        QCOMPARE(warehouse::deleteReceiptLine(db(), line).refusal(),
                 QStringLiteral("Невозможно удалить принятую строку спецификации!"));
        QCOMPARE(accepted(line), QStringLiteral("t"));
    }

    // A line taken from a purchase line gives it back to be bought again, alone or with its
    // order; an order with a line in stock stays whole, purchase lines included.
    void deletingGivesPurchaseLinesBack_data() {
        QTest::addColumn<bool>("wholeOrder");
        QTest::addColumn<bool>("withAcceptedLine");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("purchaseAfter");
        QTest::addColumn<int>("linesLeft");
        QTest::newRow("the line") << false << false << ""
                                  << "1/f/1" << 0;
        QTest::newRow("the order") << true << false << ""
                                   << "1/f/1" << 0;
        QTest::newRow("the order with a line in stock")
            << true << true << "У ордера есть принятые строки спецификации!\nУдаление невозможно."
            << "2/f/1" << 2;
    }
    void deletingGivesPurchaseLinesBack() {
        QFETCH(bool, wholeOrder);
        QFETCH(bool, withAcceptedLine);
        QFETCH(QString, refusal);
        QFETCH(QString, purchaseAfter);
        QFETCH(int, linesLeft);
        const int order = newOrder(10);
        QVERIFY(warehouse::takePurchaseLines(db(), order, {2}));
        if (withAcceptedLine)
            QVERIFY(warehouse::acceptReceiptLine(db(), newLine(order, 105, "10", "4.2")));
        const int line = m_db->scalar(QStringLiteral("select id from stk_stocks.spec_in where "
                                                     "id_purchase_spec=2 and id_stock_in=%1")
                                          .arg(order))
                             .toInt();
        const Outcome o = wholeOrder ? warehouse::deleteReceiptOrder(db(), order)
                                     : warehouse::deleteReceiptLine(db(), line);
        QCOMPARE(o.refusal(), refusal);
        QCOMPARE(purchaseLine2(), purchaseAfter);
        QCOMPARE(
            m_db->count(QStringLiteral("from stk_stocks.spec_in where id_stock_in=%1").arg(order)),
            linesLeft);
    }

    // Purchase lines go into an order all together or not at all.
    void purchaseLinesAllOrNone() {
        const int order = newOrder(10);
        m_db->exec("update stk_purchase.purchase_spec set state=2 where id=3");
        QCOMPARE(warehouse::takePurchaseLines(db(), order, {2, 3}).refusal(),
                 QStringLiteral("Строка заявки на закупку уже взята в приходный ордер!"));
        QCOMPARE(
            m_db->count(QStringLiteral("from stk_stocks.spec_in where id_stock_in=%1").arg(order)),
            0);
        QCOMPARE(purchaseLine2(), QStringLiteral("1/f/1"));
        QVERIFY(warehouse::takePurchaseLines(db(), order, {2}));
        QCOMPARE(m_db->scalar(QStringLiteral("select concat_ws('/', id_gds, id_msm, "
                                             "trim_scale(cnt_gds), trim_scale(price)) from "
                                             "stk_stocks.spec_in where id_stock_in=%1")
                                  .arg(order)),
                 QStringLiteral("101/1/1000/84"));
    }

    // Finished request lines 11 (40 brackets in RAL 1015, 390 labour, 6480 materials) and 4
    // (80 trays in RAL 9016, 23200 materials, never stocked), both marked, into a new order of
    // warehouse 14. The line's costs are totals over its quantity.
    void receiveProducts_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("traysAfter");
        QTest::addColumn<QString>("bracketCost");
        QTest::newRow("new and held products") << ""
                                               << ""
                                               << "14/306/80/290/0/290"
                                               << "176.63";
        QTest::newRow("a product whose stock and quantity make nothing")
            << QString(noCheck) +
                   "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count) values (13, 404, "
                   "306, -80)"
            << "Невозможно рассчитать себестоимость «Лоток ЛТ-200»: остаток на складах вместе "
               "с принимаемым кол-вом равен нулю.\nНичего не принято."
            << "13/306/-80/0/0/0"
            << "177.85";
    }
    void receiveProducts() {
        QFETCH(QString, fixture);
        QFETCH(QString, refusal);
        QFETCH(QString, traysAfter);
        QFETCH(QString, bracketCost);
        m_db->exec(
            QStringLiteral("update mnf_app.app_spec set state=3, done=80, gds_price=23200 "
                           "where id=4"));
        if (!fixture.isEmpty()) m_db->exec(fixture);
        const Result<qint64> order =
            warehouse::addProductionReceipt(db(), QDate::currentDate(), 7, 14);
        QVERIFY(order);
        warehouse::markForReceipt(db(), 11);
        warehouse::markForReceipt(db(), 4);
        const Outcome o = warehouse::receiveProducts(db(), order.value, 14, {11, 4});
        QCOMPARE(o.refusal(), refusal);
        QCOMPARE(m_db->scalar("select string_agg(concat_ws('/', id_stock, id_ral, "
                              "trim_scale(count), trim_scale(price), trim_scale(job_price), "
                              "trim_scale(gds_price)), ' ' order by id_stock) from "
                              "stk_stocks.stock where id_ii=404"),
                 traysAfter);
        QCOMPARE(m_db->scalar("select trim_scale(cost_price) from "
                              "cmn_inventory_items.inventory_items where id=401"),
                 bracketCost);
        const bool done = refusal.isEmpty();
        QCOMPARE(
            m_db->count(
                QStringLiteral("from stk_stocks.spec_in where id_stock_in=%1").arg(order.value)),
            done ? 2 : 0);
        QCOMPARE(m_db->scalar("select string_agg(concat_ws('/', id, accept_stock, "
                              "trim_scale(job_price)), ' ' order by id) from mnf_app.app_spec "
                              "where id in (4, 11)"),
                 done ? QStringLiteral("4/2/0 11/2/390") : QStringLiteral("4/1/0 11/1/390"));
        QCOMPARE(m_db->scalar("select string_agg(distinct ok, ' ') from accounts_dep.smena "
                              "where id_doc_item=11"),
                 done ? QStringLiteral("ok") : QStringLiteral("no"));
    }

    // The bracket in RAL 9005 (row 18: 80 held, 5 reserved) into warehouse 14, which holds it
    // only in RAL 1015 (row 21). Only free stock leaves; a new row takes the source's prices.
    void transfer_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("rowsAfter");
        const QString before = QStringLiteral(
            "13/304/50/50/177.85/159.2/18.65 13/305/80/5/177.85/159.2/18.65 "
            "14/304/30/0/177.85/159.2/18.65");
        QTest::newRow("part of the free stock")
            << "20.5"
            << ""
            << "13/304/50/50/177.85/159.2/18.65 13/305/59.5/5/177.85/159.2/18.65 "
               "14/304/30/0/177.85/159.2/18.65 14/305/20.5/0/177.85/159.2/18.65";
        QTest::newRow("all the free stock")
            << "75"
            << ""
            << "13/304/50/50/177.85/159.2/18.65 13/305/5/5/177.85/159.2/18.65 "
               "14/304/30/0/177.85/159.2/18.65 14/305/75/0/177.85/159.2/18.65";
        QTest::newRow("into the reserve") << "75.5"
                                          << "Недостаточно ресурсов для передачи!" << before;
        QTest::newRow("nothing") << "0"
                                 << "Кол-во для перемещения должно быть больше нуля!" << before;
        QTest::newRow("less than nothing")
            << "-5"
            << "Кол-во для перемещения должно быть больше нуля!" << before;
    }
    void transfer() {
        QFETCH(QString, quantity);
        QFETCH(QString, refusal);
        QFETCH(QString, rowsAfter);
        m_db->exec("update stk_stocks.stock set reserve=5 where id=18");
        const Outcome o =
            warehouse::transfer(db(), 18, 14, Decimal::typed(quantity, QStringLiteral("Кол-во")));
        QCOMPARE(o.refusal(), refusal);
        QCOMPARE(bracketRows(), rowsAfter);
    }
};

QTEST_MAIN(TestWarehouse)
#include "tst_warehouse.moc"
