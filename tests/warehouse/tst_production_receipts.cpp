// Receipt of finished goods from production: the journal of orders, a new order, marking the
// finished request lines with their labour cost and taking them into stock.
#include <QDateEdit>
#include <QScopeGuard>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "warehouse/finished_goods.h"
#include "warehouse/production_receipts.h"

class TestProductionReceipts : public WindowTest {
    Q_OBJECT

    static Dataset& orders() { return *Form51->findChild<Dataset*>(QStringLiteral("stock_in")); }
    static Dataset& candidates() {
        return *Form53->findChild<Dataset*>(QStringLiteral("app_spec_in"));
    }

    // The journal from the stock list, with `inJournal` acting in it.
    void inJournal(std::function<void()> act) {
        m_on[Form50] = acting([] { click(Form50, "Button1"); });
        m_on[Form51] = acting(std::move(act));
        Form50->showFromMenu();
    }
    // The content of order `order`, opened from the journal, with `act` acting in it.
    void inOrder(int order, std::function<void()> act) {
        m_on[Form53] = acting(std::move(act));
        inJournal([order] {
            QVERIFY(orders().locate(QStringLiteral("id"), order));
            doubleClickRow(Form51, "DBGridEh1");
        });
    }
    static void markLine(int line) {
        QVERIFY(candidates().locate(QStringLiteral("id"), line));
        click(Form53, "Button1");
    }
    QString lineState(const QString& lines) {
        return m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id, accept_stock, "
                                           "trim_scale(job_price), id_stock_in), ' ' order by "
                                           "id) from mnf_app.app_spec where id in (") +
                            lines + ')');
    }
    // Stock rows of an item: warehouse/colour/count/price/job/materials.
    QString stockOf(int item) {
        return m_db->scalar(
            QStringLiteral("select string_agg(concat_ws('/', id_stock, id_ral, trim_scale(count), "
                           "trim_scale(price), trim_scale(job_price), trim_scale(gds_price)), ' ' "
                           "order by id_stock, id_ral) from stk_stocks.stock where id_ii=%1")
                .arg(item));
    }

private slots:
    void initTestCase() {
        installSeams();
        Form50 = new TForm50;
        Form51 = new TForm51;
        Form53 = new TForm53;
        Form54 = new TForm54;
    }
    void init() {
        freshDatabase();
        driveByWindow();
        // Order 5 from the assembly shop into warehouse 14 is empty. Two lines are finished and
        // not yet received: 11 (40 brackets in RAL 1015, with work records) and 4 (80 trays in
        // RAL 9016, never stocked, no work records).
        m_db->exec(QStringLiteral(
            "insert into stk_stocks.stock_in(date_in, id_department, id_jur_pers, "
            "id_accomp_doc) values (current_date, 14, 7, '0');"
            "update mnf_app.app_spec set state=3, done=80, gds_price=23200 where id=4"));
    }
    void cleanup() { dropDatabase(); }

    void journalAndNewOrder() {
        QStringList ids, before;
        inJournal([&] {
            before = column(orders(), "id");
            m_on[Form54] = [&](FormBase* w) {
                ids << control<QDateEdit>(w, "DateT")->date().toString(Qt::ISODate);
                click(w, "Button1");  // nothing chosen
                control<DbLookupCombo>(w, "lcb_dep_from")->setKeyValue(5);
                click(w, "Button1");  // no warehouse
                control<DbLookupCombo>(w, "lcb_stock")->setKeyValue(13);
                click(w, "Button1");
                return w->result();
            };
            click(Form51, "Button1");
            ids << orders().field(QStringLiteral("id")).asString()
                << QString::number(orders().recNo());
        });
        QCOMPARE(before, (QStringList{"5", "4", "3"}));
        QCOMPARE(ids, (QStringList{QDate::currentDate().toString(Qt::ISODate), "6", "1"}));
        QCOMPARE(boxTexts(), (QStringList{"Все поля должны быть заполнены!",
                                          "Все поля должны быть заполнены!"}));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select concat_ws('/', date_in = current_date, id_accomp_doc, id_jur_pers, "
                     "id_department) from stk_stocks.stock_in where id=6")),
                 QStringLiteral("t/0/5/13"));
    }

    void deleteOrder_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("with lines") << 3 << true
                                    << QStringList{"У ордера есть принятые строки "
                                                   "спецификации!\nУдаление невозможно."}
                                    << QStringList{"5", "4", "3"};
        QTest::newRow("empty, yes")
            << 5 << true << QStringList{"Удалить заявку?"} << QStringList{"4", "3"};
        QTest::newRow("empty, no")
            << 5 << false << QStringList{"Удалить заявку?"} << QStringList{"5", "4", "3"};
    }
    void deleteOrder() {
        QFETCH(int, order);
        QFETCH(bool, yes);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, left);
        m_answer = yes ? QMessageBox::Yes : QMessageBox::No;
        QStringList listed;
        inJournal([&] {
            orders().locate(QStringLiteral("id"), order);
            click(Form51, "Button3");
            listed = column(orders(), "id");
        });
        QCOMPARE(boxTexts(), boxes);
        QCOMPARE(m_boxes[0].defaultNo, m_boxes[0].buttons == MsgButtons::YesNo);
        QCOMPARE(listed, left);
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_in where id_stock_in=3")), 2);
    }

    // The order was filled on another workstation after the check: its lines stay.
    void orderFilledBeforeTheDelete() {
        const auto restore = qScopeGuard([this] {
            Messages::setResponder([this](const MessageRecord& m) {
                m_boxes << m;
                return m.buttons == MsgButtons::YesNo ? m_answer : QMessageBox::Ok;
            });
        });
        Messages::setResponder([this](const MessageRecord& m) {
            m_boxes << m;
            if (m.buttons == MsgButtons::YesNo)
                m_db->exec(
                    QStringLiteral("insert into stk_stocks.spec_in(id_stock_in, id_gds, "
                                   "cnt_gds, accept) values (5, 401, 1, true)"));
            return m.buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
        });
        inJournal([] {
            orders().locate(QStringLiteral("id"), 5);
            click(Form51, "Button3");
        });
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_in where id_stock_in=5")), 1);
        QCOMPARE(boxTexts().last(),
                 QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление "
                                "невозможно."));
    }

    void filledOrderIsOnlyShown() {
        bool candidatesShown = true, linesShown = false, markShown = true, saveShown = true;
        QStringList products;
        inOrder(3, [&] {
            candidatesShown = !control<DbGrid>(Form53, "DBGridEh1")->isHidden();
            linesShown = !control<DbGrid>(Form53, "DBGridEh2")->isHidden();
            markShown = !control<QPushButton>(Form53, "Button1")->isHidden();
            saveShown = !control<QPushButton>(Form53, "Button3")->isHidden();
            products = column(*Form53->findChild<Dataset*>(QStringLiteral("spec_in")), "marka");
        });
        QVERIFY(!candidatesShown);
        QVERIFY(linesShown);
        QVERIFY(!markShown);
        QVERIFY(!saveShown);
        QCOMPARE(products, (QStringList{"Кронштейн КР-200", "Стойка СТ-1000"}));
    }

    // The bracket's labour cost is its 40 pieces at the rates of the work records of its three
    // operations, 40 * (6.5 + 9.75 + 2.4); the tray has neither work records nor an operation
    // plan, so its cost stays 0 however often it is marked. The list shows what is stored.
    void marking() {
        QStringList marks, candidateIds, labour;
        inOrder(5, [&] {
            candidateIds = column(candidates(), "id");
            labour = column(candidates(), "job_price_s");
            markLine(11);
            markLine(4);
            marks << column(candidates(), "plus").join(QString());
            markLine(4);
            marks << column(candidates(), "plus").join(QString());
            markLine(4);
            marks << column(candidates(), "plus").join(QString());
            marks << QString::number(candidates().field(QStringLiteral("id")).asInteger());
            click(Form53, "Button4");
        });
        QCOMPARE(candidateIds, (QStringList{"11", "4"}));
        QCOMPARE(labour, (QStringList{"746", "0"}));
        QCOMPARE(marks, (QStringList{"++", "+-", "++", "4"}));
        QCOMPARE(lineState(QStringLiteral("4, 11")), QStringLiteral("4/1/0 11/1/746"));
    }

    // A line received on another workstation after this list was read is neither unmarked nor
    // received a second time.
    void lineReceivedElsewhere() {
        m_db->exec(
            QStringLiteral("update mnf_app.app_spec set accept_stock=1, job_price=390 "
                           "where id in (4, 11)"));
        const QString elsewhere =
            QStringLiteral("update mnf_app.app_spec set accept_stock=2, id_stock_in=4 where id=%1");
        inOrder(5, [&] {
            m_db->exec(elsewhere.arg(11));
            markLine(11);
            QCOMPARE(column(candidates(), "id"), QStringList{"4"});
        });
        inOrder(5, [&] {
            m_db->exec(elsewhere.arg(4));
            click(Form53, "Button3");
        });
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(lineState(QStringLiteral("4, 11")), QStringLiteral("4/2/390/4 11/2/390/4"));
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_in where id_stock_in=5")), 0);
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.stock where id_stock=14 and id_ii "
                                            "in (401, 404) and id_ral in (301, 306)")),
                 0);
    }

    // Two products in one save. The bracket is not held in RAL 1015: its 40 pieces costing 7226
    // (746 labour, 6480 materials) give 180.65, 18.65 and 162, written to its new row in RAL
    // 1015 and to its item; its rows in other colours keep theirs. The tray was never stocked:
    // 23200 of materials over 80 pieces.
    void receiving() {
        int result = -1;
        m_on[Form53] = [&](FormBase* w) {
            markLine(11);
            markLine(4);
            click(w, "Button3");
            result = w->result();
            return result;
        };
        qint64 current = 0;
        inJournal([&] {
            orders().locate(QStringLiteral("id"), 5);
            doubleClickRow(Form51, "DBGridEh1");
            current = orders().field(QStringLiteral("id")).asInteger();
        });
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(current, 5);
        QCOMPARE(stockOf(401),
                 QStringLiteral("13/304/50/177.85/18.65/159.2 13/305/80/177.85/18.65/159.2 "
                                "14/301/40/180.65/18.65/162 14/304/30/177.85/18.65/159.2"));
        QCOMPARE(stockOf(404), QStringLiteral("14/306/80/290/0/290"));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select string_agg(trim_scale(cost_price)::text, ' ' order by id) from "
                     "cmn_inventory_items.inventory_items where id in (401, 404)")),
                 QStringLiteral("180.65 290"));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select string_agg(concat_ws('/', id_gds, id_msm, trim_scale(cnt_gds), "
                     "trim_scale(price), id_app_spec, accept), ' ' order by id) from "
                     "stk_stocks.spec_in where id_stock_in=5")),
                 QStringLiteral("401/4/40/7226/11/t 404/4/80/23200/4/t"));
        QCOMPARE(lineState(QStringLiteral("4, 11")), QStringLiteral("4/2/0/5 11/2/746/5"));
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(distinct ok, ' ') from "
                                             "accounts_dep.smena where id_doc_item=11")),
                 QStringLiteral("ok"));
    }

    // A second receipt of the same product in that paint averages with what that paint holds
    // and writes the new costs to every warehouse row of the product in that paint, not to
    // other paints. RAL 7035 holds 30 at 177.85 (18.65 labour, 159.2 materials) and an emptied
    // row; the line brings 40 costing 6870 (390 labour): (177.85 * 30 + 6870) / 70,
    // (18.65 * 30 + 390) / 70, (159.2 * 30 + 6480) / 70.
    void receivingIntoAHeldRow() {
        m_db->exec(QStringLiteral(
            "update mnf_app.app_spec set id_ral=304, accept_stock=1, job_price=390 where id=11;"
            "update stk_stocks.stock set count=0, reserve=0 where id=23"));
        inOrder(5, [] { click(Form53, "Button3"); });
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(stockOf(401), QStringLiteral("13/304/0/174.3643/13.5643/160.8 "
                                              "13/305/80/177.85/18.65/159.2 "
                                              "14/304/70/174.3643/13.5643/160.8"));
    }

    // The tray's stock and quantity add up to nothing: no average, and the bracket received
    // before it in the same save goes back too.
    void averagesThatCannotBeComputed() {
        m_db->exec(TestDb::withoutStockCheck(
            QStringLiteral("insert into stk_stocks.stock(id_stock, id_ii, id_ral, count) "
                           "values (13, 404, 306, -80)")));
        int result = -1;
        inOrder(5, [&] {
            markLine(11);
            markLine(4);
            click(Form53, "Button3");
            result = Form53->result();
        });
        QCOMPARE(boxTexts(),
                 QStringList{"Невозможно рассчитать себестоимость «Лоток ЛТ-200»: остаток на "
                             "складах вместе с принимаемым кол-вом равен нулю.\nНичего не "
                             "принято."});
        QVERIFY(result != QDialog::Accepted);
        QCOMPARE(lineState(QStringLiteral("4, 11")), QStringLiteral("4/1/0 11/1/746"));
        QCOMPARE(m_db->count(QStringLiteral("from stk_stocks.spec_in where id_stock_in=5")), 0);
        QCOMPARE(stockOf(404), QStringLiteral("13/306/-80/0/0/0"));
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select trim_scale(cost_price) from cmn_inventory_items.inventory_items "
                     "where id=401")),
                 QStringLiteral("177.85"));
    }
};

QTEST_MAIN(TestProductionReceipts)
#include "tst_production_receipts.moc"
