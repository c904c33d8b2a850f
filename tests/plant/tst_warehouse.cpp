// The warehouse's actions on the demo plant: receipt orders and the costing of their lines,
// finished goods received from production, transfers between warehouses.
#include <QtTest>

#include "common/OtherWorkstation.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "plant/warehouse.h"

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
            << TestDb::withoutStockCheck("update stk_stocks.stock set count=-20 where id_ii=107")
            << 10 << 107 << "40"
            << "37.5"
            << ""
            << "10/20/37 cost 37";
        QTest::newRow("stock and line make nothing")
            << TestDb::withoutStockCheck("update stk_stocks.stock set count=-40 where id_ii=107")
            << 10 << 107 << "40"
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

    // A line another workstation deleted, alone or with its order, is not taken for one
    // accepted there: the storekeeper is told it is gone, and stock and cost stay.
    void deletedLineIsNotAccepted_data() {
        QTest::addColumn<bool>("wholeOrder");
        QTest::newRow("the line deleted") << false;
        QTest::newRow("its order deleted") << true;
    }
    void deletedLineIsNotAccepted() {
        QFETCH(bool, wholeOrder);
        const int order = newOrder(10);
        const int line = newLine(order, 101, "50", "90");
        QVERIFY(wholeOrder ? warehouse::deleteReceiptOrder(db(), order)
                           : warehouse::deleteReceiptLine(db(), line));
        const QString before = itemState(101);
        QCOMPARE(warehouse::acceptReceiptLine(db(), line).refusal(),
                 QStringLiteral("Строка спецификации не найдена: её удалили на другом рабочем "
                                "месте."));
        QCOMPARE(itemState(101), before);
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_in where id=%1").arg(line)), 0);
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

    // Line 11: 40 brackets КР-200 (401) of request 7, planned through operations 1, 2 and 3 at
    // 6.5, 9.75 and 2.4 a piece and worked in records 11, 12 and 13, one an operation. Its
    // labour is its pieces times the rates of all its operations, however the records split
    // them; without records its operation plan gives the rates.
    void labourOfALine_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("labour");
        const QString secondRecord = QStringLiteral(
            "insert into accounts_dep.smena (data, smena, w_id, o_id, i_id, kol_vo, cena, id_doc, "
            "id_doc_item) select data, smena, 13, o_id, i_id, %1, %2, id_doc, id_doc_item from "
            "accounts_dep.smena where id=12");
        // 40 * (6.5 + 9.75 + 2.4)
        QTest::newRow("a record for each operation") << ""
                                                     << "746";
        // The painting (operation 2) shared by a brigade: two records of 20.
        QTest::newRow("a brigade's shares of one operation")
            << "update accounts_dep.smena set kol_vo=20 where id=12;" +
                   secondRecord.arg("20", "cena")
            << "746";
        // The painting's rate went from 9.75 to 10.75 after 30 of the 40:
        // 40 * (6.5 + (30 * 9.75 + 10 * 10.75) / 40 + 2.4).
        QTest::newRow("a rate changed between shifts")
            << "update accounts_dep.smena set kol_vo=30 where id=12;" +
                   secondRecord.arg("10", "10.75")
            << "756";
        // The plan at the operations' rates of today, the painting now 11: 40 * (6.5 + 11 + 2.4).
        QTest::newRow("no work records: the operation plan")
            << "delete from accounts_dep.smena where id_doc_item=11;"
               "update mnf_operation.operation set price=11 where id=2"
            << "796";
        // The records went to another line of the same request and product; the plan is left.
        QTest::newRow("records of another line")
            << "insert into mnf_app.app_spec (id_app_doc, id_ii, id_ral, cnt, done, state) "
               "values (7, 401, 304, 10, 10, 3);"
               "update accounts_dep.smena set cena=1, id_doc_item=(select max(id) from "
               "mnf_app.app_spec) where id_doc_item=11"
            << "746";
        QTest::newRow("neither records nor plan")
            << "delete from accounts_dep.smena where id_doc_item=11;"
               "delete from mnf_proc_tech.tp_operation where app_spec_id=11"
            << "0";
    }
    void labourOfALine() {
        QFETCH(QString, fixture);
        QFETCH(QString, labour);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        QVERIFY(warehouse::markForReceipt(db(), 11));
        QCOMPARE(m_db->scalar("select concat_ws('/', accept_stock, trim_scale(job_price)) from "
                              "mnf_app.app_spec where id=11"),
                 QStringLiteral("1/") + labour);
        // What the candidates list shows for the line.
        QCOMPARE(m_db->scalar(QStringLiteral("select trim_scale(%1) from mnf_app.app_spec as2 "
                                             "where as2.id=11")
                                  .arg(warehouse::lineLabourColumn())),
                 labour);
    }

    // Line 11 (40 brackets, 746 labour and 6480 materials: 7226) into warehouse 14 in one
    // colour. The bracket is held at 177.85 (159.2 materials, 18.65 labour) in RAL 7035 (304)
    // in warehouses 13 (50, all reserved) and 14 (30), and in RAL 9005 (305) in warehouse 13
    // (80). The costs are averaged over the rows of the received colour, each with its count,
    // and the line, and written to those rows and the item's cost price.
    void costsOfAReceivedProduct_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("paint");
        QTest::addColumn<QString>("rowsAfter");
        const QString in9005 = QStringLiteral("13/305/80/0/177.85/159.2/18.65");
        // (177.85 * 80 + 7226) / 120, (159.2 * 80 + 6480) / 120, (18.65 * 80 + 746) / 120
        QTest::newRow("a colour held in two warehouses")
            << "" << 304
            << "13/304/50/50/178.7833/160.1333/18.65 " + in9005 +
                   " 14/304/70/0/178.7833/160.1333/18.65";
        // 7226 / 40, 6480 / 40, 746 / 40
        QTest::newRow("a colour not held")
            << "" << 301
            << "13/304/50/50/177.85/159.2/18.65 " + in9005 +
                   " 14/301/40/0/180.65/162/18.65 14/304/30/0/177.85/159.2/18.65";
        // (177.85 * 50 + 180 * 30 + 7226) / 120, (159.2 * 50 + 160 * 30 + 6480) / 120,
        // (18.65 * 50 + 20 * 30 + 746) / 120
        QTest::newRow("rows of the colour at different costs")
            << "update stk_stocks.stock set price=180, gds_price=160, job_price=20 where id=21"
            << 304
            << "13/304/50/50/179.3208/160.3333/18.9875 " + in9005 +
                   " 14/304/70/0/179.3208/160.3333/18.9875";
        // An emptied row's old cost weighs nothing: (177.85 * 30 + 7226) / 70,
        // (159.2 * 30 + 6480) / 70, (18.65 * 30 + 746) / 70.
        QTest::newRow("an empty row at an old cost")
            << "update stk_stocks.stock set count=0, reserve=0, price=150, gds_price=130, "
               "job_price=20 where id=23"
            << 304 << "13/304/0/0/179.45/160.8/18.65 " + in9005 + " 14/304/70/0/179.45/160.8/18.65";
    }
    void costsOfAReceivedProduct() {
        QFETCH(QString, fixture);
        QFETCH(int, paint);
        QFETCH(QString, rowsAfter);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        m_db->exec(QStringLiteral("update mnf_app.app_spec set id_ral=%1 where id=11").arg(paint));
        const Result<qint64> order =
            warehouse::addProductionReceipt(db(), QDate::currentDate(), 7, 14);
        QVERIFY(order);
        QVERIFY(warehouse::markForReceipt(db(), 11));
        QVERIFY(warehouse::receiveProducts(db(), order.value, 14, {11}));
        QCOMPARE(bracketRows(), rowsAfter);
        const QString received = QStringLiteral("14/%1/").arg(paint);
        const QString price = rowsAfter.mid(rowsAfter.indexOf(received)).section('/', 4, 4);
        QCOMPARE(m_db->scalar("select trim_scale(cost_price) from "
                              "cmn_inventory_items.inventory_items where id=401"),
                 price);
    }

    // Another workstation is receiving 70 more brackets in RAL 7035 into warehouse 13 at the
    // same costs and has not committed: this receipt waits for it and averages over what it
    // left, (177.85 * 150 + 7226) / 190, (159.2 * 150 + 6480) / 190, (18.65 * 150 + 746) / 190.
    void receiptsOfOneProductInARace() {
        m_db->exec("update mnf_app.app_spec set id_ral=304 where id=11");
        const Result<qint64> order =
            warehouse::addProductionReceipt(db(), QDate::currentDate(), 7, 14);
        QVERIFY(order);
        QVERIFY(warehouse::markForReceipt(db(), 11));
        OtherWorkstation other(m_db->name(),
                               QStringLiteral("select id from cmn_inventory_items.inventory_items "
                                              "where id = 401 for no key update; "
                                              "update stk_stocks.stock set count = count + 70 "
                                              "where id = 23"),
                               true);
        QVERIFY(warehouse::receiveProducts(db(), order.value, 14, {11}));
        QVERIFY(other.finish());
        QCOMPARE(bracketRows(), QStringLiteral("13/304/120/50/178.4395/159.7895/18.65 "
                                               "13/305/80/0/177.85/159.2/18.65 "
                                               "14/304/70/0/178.4395/159.7895/18.65"));
    }

    // Finished request lines 11 (40 brackets in RAL 1015, 746 labour, 6480 materials) and 4
    // (80 trays in RAL 9016, 23200 materials, never stocked), both marked, into a new order of
    // warehouse 14. The line's costs are totals over its quantity; the bracket is not held in
    // RAL 1015, so it costs (746 + 6480) / 40.
    void receiveProducts_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("traysAfter");
        QTest::addColumn<QString>("bracketCost");
        QTest::newRow("new and held products") << ""
                                               << ""
                                               << "14/306/80/290/0/290"
                                               << "180.65";
        QTest::newRow("a product whose stock and quantity make nothing")
            << TestDb::withoutStockCheck(
                   "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count) values (13, 404, "
                   "306, -80)")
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
                 done ? QStringLiteral("4/2/0 11/2/746") : QStringLiteral("4/1/0 11/1/746"));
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
