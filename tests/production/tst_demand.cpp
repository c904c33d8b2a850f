// Material demand: the storekeeper hands a request line's blank and paint to the shop, and
// the buyer's summary of bought materials the waiting lines need.
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "production/demand.h"
#include "ui/DbGrid.h"
#include "warehouse/raw_stock.h"

// The helpers read a request line's state back from the database as compact strings, so a single
// QCOMPARE can check the whole result.
class TestDemand : public WindowTest {
    Q_OBJECT

    Dataset& materialLines() { return DataModule6->spec_out; }

    // The line's route operations, each as "process/operation/done/count/order", separated by
    // spaces and ordered by process and then by order. trim_scale drops trailing zeros, so 120.000
    // reads as 120. With no operations the tests expect an empty string.
    QString planOf(int line) {
        return m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', tp_id, operation_id, "
                                           "trim_scale(done), trim_scale(cnt), orderby), ' ' order "
                                           "by tp_id, orderby) from mnf_proc_tech.tp_operation "
                                           "where app_spec_id=") +
                            QString::number(line));
    }
    // The line's material lines as "goods/accept", in id order. The accept column prints as t or
    // f.
    QString materialsOf(int line) {
        return m_db->scalar(QStringLiteral("select string_agg(concat_ws('/', id_gds, accept), ' ' "
                                           "order by id) from stk_stocks.spec_out where "
                                           "id_app_spec=") +
                            QString::number(line));
    }
    // The request line as "state/goods price", with trailing zeros dropped from the price.
    QString requestLine(int line) {
        return m_db->scalar(QStringLiteral("select concat_ws('/', state, trim_scale(gds_price)) "
                                           "from mnf_app.app_spec where id=") +
                            QString::number(line));
    }

private slots:
    // The three windows are built once for the run and reused by every test and every data row.
    void initTestCase() {
        installSeams();
        Form36 = new TForm36;
        Form47 = new TForm47;
        Form59 = new TForm59;
    }
    // Every test and every data row starts from a fresh database.
    void init() {
        freshDatabase();
        driveByWindow();
    }
    void cleanup() { dropDatabase(); }

    // "Отгрузить" from the raw-materials stock list's "Расход". Line 3 (120 brackets КР-300 in
    // RAL 3020) waits with its blank (material line 1, 120 at 165) and its paint (material
    // line 2, 13.2 at 560).
    void release_data() {
        // fixture is SQL run before the press, or empty for none. box is the text the single error
        // box must contain, or empty when no box may appear.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("materialLine");  // the material line "Отгрузить" is pressed on
        QTest::addColumn<int>("line");          // its request line
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("planAfter");
        QTest::addColumn<QString>("materialsAfter");
        QTest::addColumn<QString>("lineAfter");
        // An empty plan means no route operations were written.
        const QString untouchedPlan;
        const QString waiting = QStringLiteral("202/f 302/f");
        // Releasing the blank also releases its paint. Process 2 gets its three operations, 4, 5
        // and 6, each for 120 pieces with none done, and the line moves to state 2 with price
        // 19800 + 7392 = 27192.
        QTest::newRow("blank with its paint") << "" << 1 << 3 << ""
                                              << "2/4/0/120/1 2/5/0/120/2 2/6/0/120/3"
                                              << "202/t 302/t"
                                              << "2/27192";  // 120 * 165 + 13.2 * 560
        // Pressing on the paint's own material line does nothing: the line keeps state 1 with
        // price 0.
        QTest::newRow("the paint line itself")
            << "" << 2 << 3 << "" << untouchedPlan << waiting << "1/0";
        // The paint's warehouse is checked even though the blank's material line is the one
        // pressed, and the refusal leaves everything as it was.
        QTest::newRow("paint without a warehouse")
            << "update stk_stocks.spec_out set id_stock=0 where id=2" << 1 << 3
            << "Необходимо указать склад отгрузки для краски!" << untouchedPlan << waiting << "1/0";
        QTest::newRow("blank without a warehouse")
            << "update stk_stocks.spec_out set id_stock=0 where id=1" << 1 << 3
            << "Необходимо указать склад отгрузки ТМЦ!" << untouchedPlan << waiting << "1/0";
        // Once the line is no longer in state 1 the release is refused. The line keeps the state 2
        // the fixture gave it.
        QTest::newRow("line no longer in stock state")
            << "update mnf_app.app_spec set state=2 where id=3" << 1 << 3 << "Нет операций!"
            << untouchedPlan << waiting << "2/0";
        QTest::newRow("already released") << "" << 3 << 5 << ""
                                          << "1/1/100/100/1 1/2/40/100/2 1/3/0/100/3"
                                          << "201/t 305/t"
                                          << "2/16000";
        // Line 12 (800 supports, no colour) is made from bought strip: 0.6 a piece at 96.
        QTest::newRow("no colour")
            << "insert into stk_stocks.spec_out (id_stock_out, id_stock, id_gds, cnt_gds, price, "
               "id_app_doc, id_app_spec) values (0, 10, 104, 480, 96, 2, 12)"
            << 14 << 12 << ""
            << "5/14/0/800/1 5/15/0/800/2 5/16/0/800/3"
            << "104/t"
            << "2/46080";
        // A second process for product 402 adds a fourth operation, 10/24, after the three of
        // process 2. The price stays 27192.
        QTest::newRow("two processes")
            << "insert into mnf_proc_tech.proc_tech (id, s_caption, id_inventory_items, id_gds) "
               "values (10, 'ТП кронштейн КР-300 сварной', 402, 202);"
               "insert into mnf_operation.operation (id, id_proc_tech, id_type, id_state, "
               "id_inventory_items, price, orderby) values (24, 10, 4, 1, 402, 9, 1)"
            << 1 << 3 << ""
            << "2/4/0/120/1 2/5/0/120/2 2/6/0/120/3 10/24/0/120/1"
            << "202/t 302/t"
            << "2/27192";
        // The server refuses the last statement: the plan and the released marks go with it.
        QTest::newRow("failed at the line's state")
            << "create function public.refuse() returns trigger language plpgsql as $$ begin "
               "raise exception 'отказ сервера'; end $$;"
               "create trigger refuse before update on mnf_app.app_spec for each row when "
               "(new.state = 2) execute function public.refuse()"
            << 1 << 3 << "отказ сервера" << untouchedPlan << waiting << "1/0";
    }
    void release() {
        QFETCH(QString, fixture);
        QFETCH(int, materialLine);
        QFETCH(int, line);
        QFETCH(QString, box);
        QFETCH(QString, planAfter);
        QFETCH(QString, materialsAfter);
        QFETCH(QString, lineAfter);
        if (!fixture.isEmpty()) m_db->exec(fixture);
        // The "no colour" row's material line id exists only after its insert, so it is taken as
        // the highest id.
        if (QByteArray(QTest::currentDataTag()) == "no colour")
            materialLine = m_db->scalar("select max(id) from stk_stocks.spec_out").toInt();
        int recNoBefore = 0, recNoAfter = 0;
        // A handler in m_on runs when its window is shown. The stock list presses Button3, and the
        // handler of the window that opens stands on the chosen material line and presses Button1.
        // It records the cursor's record number before and after the press.
        m_on[Form36] = acting([] { click(Form36, "Button3"); });
        m_on[Form47] = acting([&] {
            QVERIFY(materialLines().locate(QStringLiteral("id"), materialLine));
            recNoBefore = materialLines().recNo();
            click(Form47, "Button1");
            recNoAfter = materialLines().recNo();
        });
        // The whole chain runs inside showFromMenu, so every check below sees its finished result.
        Form36->showFromMenu();
        // With no error expected, any box fails the row and its texts are printed. Otherwise
        // exactly one box may appear, captioned "Ошибка".
        if (box.isEmpty())
            QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        else
            QVERIFY2(m_boxes.size() == 1 && m_boxes[0].text.contains(box) &&
                         m_boxes[0].caption == QStringLiteral("Ошибка"),
                     qPrintable(boxTexts().join('|')));
        QCOMPARE(planOf(line), planAfter);
        QCOMPARE(materialsOf(line), materialsAfter);
        QCOMPARE(requestLine(line), lineAfter);
        // The release must leave the cursor on the material line it was pressed on.
        QCOMPARE(recNoAfter, recNoBefore);
        // The material lines dataset must be closed once the windows have closed.
        QVERIFY(!materialLines().isOpen());
    }

    // What is to be bought of each bought material: the need of the lines not yet taken into
    // work (line 9: 40 trays of 2.4 sheet; line 12: 800 supports of 0.6 strip) against the stock
    // of all warehouses, maroon to buy, green a surplus.
    void demandSummary_data() {
        QTest::addColumn<QString>("fixture");
        // Each row is "item/need/stock/to buy/colour name", which is how the handler below joins
        // the grid cells.
        QTest::addColumn<QStringList>("rows");  // item/need/stock/to buy/colours
        // Need of sheet: 40 trays * 2.4 = 96. Need of strip: 800 supports * 0.6 = 480.
        const QString sheet = QStringLiteral("Лист оцинкованный 1 мм/96/");
        const QString strip = QStringLiteral("Полоса 40x4 Ст3/480/");
        // To buy is need minus stock. Sheet gives 96 - 1300 = -1204, a surplus shown green. Strip
        // gives 480 - 100 = 380, to buy, shown maroon.
        QTest::newRow("to buy and surplus")
            << "update stk_stocks.stock set count=100 where id_ii=104"
            << QStringList{sheet + "1300/-1204/green", strip + "100/380/maroon"};
        // A material with no stock rows counts as stock 0, so all 480 of strip are to buy.
        QTest::newRow("no stock rows")
            << "delete from stk_stocks.stock where id_ii=104"
            << QStringList{sheet + "1300/-1204/green", strip + "0/480/maroon"};
        // 96 - 96 = 0 gets no colours at all.
        QTest::newRow("stock equals need")
            << "update stk_stocks.stock set count=96 where id_ii=102;"
               "update stk_stocks.stock set count=1000 where id_ii=104"
            << QStringList{sheet + "96/0/none", strip + "1000/-520/green"};
        // Less than half a unit to buy counts as nothing.
        QTest::newRow("a fraction to buy")
            << "update stk_stocks.stock set count=95.6 where id_ii=102;"
               "update stk_stocks.stock set count=480.2 where id_ii=104"
            << QStringList{sheet + "95,6/0,4/none", strip + "480,2/-0,2/none"};
    }
    void demandSummary() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, rows);
        // Every row of this test has a fixture, so it always runs.
        m_db->exec(fixture);
        QStringList shown;
        m_on[Form59] = acting([&] {
            // The grid is read while the summary window is open, because its dataset is closed
            // once the window closes.
            QAbstractItemModel* model = control<DbGrid>(Form59, "DBGridEh1")->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c)
                    cells << model->index(r, c).data().toString();
                // The colour of a row is the background of its to-buy column together with the
                // text colour of its item column. A pair that matches none of the three known
                // cases is added as hex names, so the failure shows it.
                const QColor back = model->index(r, 3).data(Qt::BackgroundRole).value<QColor>();
                const QColor text = model->index(r, 0).data(Qt::ForegroundRole).value<QColor>();
                if (!back.isValid() && !text.isValid())
                    cells << QStringLiteral("none");
                else if (back == QColor(255, 238, 238) && text == QColor(128, 0, 0))
                    cells << QStringLiteral("maroon");
                else if (back == QColor(238, 255, 238) && text == QColor(0, 128, 0))
                    cells << QStringLiteral("green");
                else
                    cells << back.name() + text.name();
                shown << cells.join('/');
            }
        });
        Form59->showFromMenu();
        // Sorting makes the check independent of the grid's row order. The expected lists are
        // already in sorted order.
        shown.sort();
        QCOMPARE(shown, rows);
        // The summary's own dataset must be closed after the window has gone.
        QVERIFY(!Form59->findChild<Dataset*>(QStringLiteral("gds_needed"))->isOpen());
    }
};

QTEST_MAIN(TestDemand)
#include "tst_demand.moc"
