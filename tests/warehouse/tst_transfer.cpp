// Transfers between warehouses from the two stock lists.
#include <QGroupBox>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"
#include "warehouse/finished_goods.h"
#include "warehouse/production_receipts.h"
#include "warehouse/raw_stock.h"
#include "warehouse/transfer.h"

// Each test drives the windows through the hooks it puts in m_on for each window: the list's hook
// picks a row and presses its transfer button, and the transfer window's hook fills the window in,
// presses Button1 and returns the dialog result.
class TestTransfer : public WindowTest {
    Q_OBJECT

    static Dataset& finishedStock() {
        // The dataset is found by its object name "stock" among Form50's children and used without
        // a null check, so the list window must own such a child.
        return *Form50->findChild<Dataset*>(QStringLiteral("stock"));
    }

    // The rows of the bracket КР-200 (401) in the finished-goods warehouses 13 and 14:
    // warehouse/colour/count/reserve.
    QString bracketRows() {
        // trim_scale drops trailing zeros, so a count reads 67.5 or 80 whatever the column's
        // scale; rows are joined in warehouse, then colour, order so the string is stable.
        return m_db->scalar(QStringLiteral(
            "select string_agg(concat_ws('/', id_stock, id_ral, trim_scale(count), "
            "trim_scale(reserve)), ' ' order by id_stock, id_ral) from stk_stocks.stock where "
            "id_ii=401"));
    }
    // The item data of each entry, in the combo's order: the warehouse ids as text.
    static QStringList destinations(FormBase* w) {
        auto* box = control<DbLookupCombo>(w, "cb_stock");
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemData(i).toString();
        return out;
    }

private slots:
    // The windows are built once for the whole run; each test still gets its own database from
    // init and loses it in cleanup.
    void initTestCase() {
        installSeams();
        Form50 = new TForm50;
        Form51 = new TForm51;
        Form73 = new TForm73;
        Form36 = new TForm36;
    }
    void init() {
        freshDatabase();
        driveByWindow();
        // The painted bracket in RAL 9005 (row 18, 75 free) goes from warehouse 13 to 14, which
        // holds it in two other colours: 304 (row 21) and 301.
        m_db->exec(QStringLiteral(
            "update stk_stocks.stock set reserve=5 where id=18;"
            "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, price) values "
            "(14, 401, 301, 10, 170)"));
    }
    void cleanup() { dropDatabase(); }

    void transferFromFinishedGoods_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("shownThere");  // the destination's free stock beside the box
        QTest::addColumn<QString>("rowsAfter");
        // Row 13/305 holds 80 with the reserve of 5 set in init, so 75 of it is free; 14/301 is
        // the row init added.
        const QString before = QStringLiteral("13/304/50/50 13/305/80/5 14/301/10/0 14/304/30/0");
        // 20 of the 75 free move: the source drops to 80-20=60, and warehouse 14 has no 305 row
        // yet, so a new one starts with count 20 and reserve 0.
        QTest::newRow("other colours there: a row of its own")
            << "" << 14 << "20"
            << ""
            << ""
            << "13/304/50/50 13/305/60/5 14/301/10/0 14/304/30/0 14/305/20/0";
        // The fixture gives 14 a 305 row of 7 with 2 reserved, shown beside the box as 7-2=5 free;
        // "12,5" with a decimal comma moves 12.5: source 80-12.5=67.5, destination 7+12.5=19.5
        // with its reserve 2 kept.
        QTest::newRow("its colour there: that row only")
            << "insert into stk_stocks.stock(id_stock, id_ii, id_ral, count, reserve) values "
               "(14, 401, 305, 7, 2)"
            << 14 << "12,5"
            << ""
            << "5"
            << "13/304/50/50 13/305/67.5/5 14/301/10/0 14/304/30/0 14/305/19.5/2";
        // Moving all 75 free leaves the source at 5, equal to its reserve.
        QTest::newRow("exactly the free stock") << "" << 14 << "75"
                                                << ""
                                                << ""
                                                << "13/304/50/50 13/305/5/5 14/301/10/0 "
                                                   "14/304/30/0 14/305/75/0";
        // 0.001 above the free amount is refused, and every row stays as before.
        QTest::newRow("more than the free stock") << "" << 14 << "75,001"
                                                  << "Недостаточно ресурсов для передачи!"
                                                  << "" << before;
        QTest::newRow("no destination") << "" << -1 << "20"
                                        << "Все поля должны быть заполнены!"
                                        << "" << before;
        // Warehouse 13 is the source itself; DBText3 then shows that warehouse's free amount of
        // the same colour, 75.
        QTest::newRow("to its own warehouse") << "" << 13 << "20"
                                              << "Склад прихода совпадает со складом списания!"
                                              << "75" << before;
        // A zero amount is refused before anything is written.
        QTest::newRow("nothing to move") << "" << 14 << "0"
                                         << "Кол-во для перемещения должно быть больше нуля!"
                                         << "" << before;
    }
    void transferFromFinishedGoods() {
        QFETCH(QString, fixture);
        QFETCH(int, destination);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(QString, shownThere);
        QFETCH(QString, rowsAfter);
        // The fixture runs before the list opens, so the destination row already exists when the
        // transfer window reads it.
        if (!fixture.isEmpty()) m_db->exec(fixture);
        // Filled inside the transfer window's hook and compared only after showFromMenu returns.
        QString title, offered, source, sourceFree, shown;
        QStringList offeredWarehouses;
        m_on[Form50] = acting([&] {
            // Row 18 is the painted bracket in warehouse 13, colour 305; Button2 opens the
            // transfer window over it.
            QVERIFY(finishedStock().locate(QStringLiteral("id"), 18));
            click(Form50, "Button2");
        });
        m_on[Form73] = [&](FormBase* w) {
            title = control<QGroupBox>(w, "GroupBox1")->title();
            offered = text(w, "Edit1");
            source = control<DbText>(w, "DBText1")->text();
            sourceFree = control<DbText>(w, "DBText2")->text();
            offeredWarehouses = destinations(w);
            // The destination is chosen before DBText3 is read, since that text follows the chosen
            // warehouse.
            control<DbLookupCombo>(w, "cb_stock")->setKeyValue(destination);
            shown = control<DbText>(w, "DBText3")->text();
            // Typing replaces the amount the window proposed.
            type(w, "Edit1", typed);
            click(w, "Button1");
            return w->result();
        };
        Form50->showFromMenu();
        // Only the list and the transfer window appear, in that order.
        QCOMPARE(m_shown, (QList<FormBase*>{Form50, Form73}));
        QCOMPARE(title, QStringLiteral("Кронштейн КР-200"));
        // The window proposes the whole free amount, 80-5=75.
        QCOMPARE(offered, QStringLiteral("75"));
        QCOMPARE(source, QStringLiteral("Склад готовой продукции"));
        QCOMPARE(sourceFree, QStringLiteral("75"));
        // The source warehouse 13 is offered as well; choosing it is refused only when Button1 is
        // pressed.
        QCOMPARE(offeredWarehouses, (QStringList{"12", "13", "14"}));
        QCOMPARE(shown, shownThere);
        // An accepted transfer shows no box and the dialog ends Accepted; each refused case shows
        // exactly its one message and ends Rejected.
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(Form73->result(), box.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(bracketRows(), rowsAfter);
        // Once the list window is done its stock dataset is closed.
        QVERIFY(!finishedStock().isOpen());
    }

    // A new destination row starts from the source's costs, with no reserve.
    void newRowTakesTheSourceCosts() {
        m_on[Form50] = acting([] {
            finishedStock().locate(QStringLiteral("id"), 18);
            click(Form50, "Button2");
        });
        m_on[Form73] = [](FormBase* w) {
            control<DbLookupCombo>(w, "cb_stock")->setKeyValue(14);
            type(w, "Edit1", QStringLiteral("3"));
            click(w, "Button1");
            return w->result();
        };
        Form50->showFromMenu();
        // The new 14/305 row's price 177.85 is its gds_price 159.2 plus job_price 18.65, the
        // values of row 18; its reserve is 0 though row 18 reserves 5.
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select concat_ws('/', trim_scale(price), trim_scale(gds_price), "
                     "trim_scale(job_price), trim_scale(reserve)) from stk_stocks.stock where "
                     "id_stock=14 and id_ii=401 and id_ral=305")),
                 QStringLiteral("177.85/159.2/18.65/0"));
    }

    // "Перемещение" of the raw-materials list opens the window over the data module's stock:
    // the blanks go from their warehouse to a raw-materials one, and the list is read again.
    void transferFromRawMaterials() {
        // The raw-materials list works over DataModule6's dataset, so the test reads the rows
        // there.
        Dataset& stock = DataModule6->stock;
        QStringList offeredWarehouses;
        QString offered;
        double countAfter = -1;
        m_on[Form36] = acting([&] {
            // Row 14 holds blanks of item 201 in warehouse 12, 310 of them.
            QVERIFY(stock.locate(QStringLiteral("id"), 14));
            click(Form36, "Button2");
            // The cursor is placed on row 14 again so the count comes from the data as read after
            // the transfer: 310-100=210.
            QVERIFY(stock.locate(QStringLiteral("id"), 14));
            countAfter = stock.field(QStringLiteral("count")).asFloat();
        });
        m_on[Form73] = [&](FormBase* w) {
            offeredWarehouses = destinations(w);
            offered = text(w, "Edit1");
            control<DbLookupCombo>(w, "cb_stock")->setKeyValue(10);
            type(w, "Edit1", QStringLiteral("100"));
            click(w, "Button1");
            return w->result();
        };
        Form36->showFromMenu();
        QVERIFY(m_boxes.isEmpty());
        // Raw-materials warehouses, the source 12 among them.
        QCOMPARE(offeredWarehouses, (QStringList{"10", "11", "12"}));
        QCOMPARE(offered, QStringLiteral("310"));
        // Warehouse 10 gets a new row of 100 at the source's price 120.4, and warehouse 12 keeps
        // 210.
        QCOMPARE(m_db->scalar(QStringLiteral(
                     "select string_agg(concat_ws('/', id_stock, trim_scale(count), "
                     "trim_scale(price)), ' ' order by id_stock) from stk_stocks.stock where "
                     "id_ii=201")),
                 QStringLiteral("10/100/120.4 12/210/120.4"));
        QCOMPARE(countAfter, 210.0);
    }

    // The server refuses the new destination row after the source was lowered: the transfer
    // goes back as a whole.
    void refusedDestinationLeavesTheSource() {
        // The trigger fails every insert into stock, so updates of existing rows still pass and
        // only a new destination row is refused.
        m_db->exec(
            QStringLiteral("create function public.refuse() returns trigger language plpgsql as "
                           "$$ begin raise exception 'отказ сервера'; end $$;"
                           "create trigger refuse before insert on stk_stocks.stock for each row "
                           "execute function public.refuse()"));
        m_on[Form50] = acting([] {
            finishedStock().locate(QStringLiteral("id"), 18);
            click(Form50, "Button2");
        });
        m_on[Form73] = [](FormBase* w) {
            control<DbLookupCombo>(w, "cb_stock")->setKeyValue(14);
            type(w, "Edit1", QStringLiteral("20"));
            click(w, "Button1");
            return w->result();
        };
        Form50->showFromMenu();
        // The server's own text reaches the user in a single box.
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("отказ сервера")),
                 qPrintable(m_boxes[0].text));
        // The source still shows 80 with its reserve 5, though it was lowered before the insert
        // failed.
        QCOMPARE(bracketRows(), QStringLiteral("13/304/50/50 13/305/80/5 14/301/10/0 14/304/30/0"));
    }

    // Another workstation reserved part of the source after the window was opened: the
    // transfer is refused as a whole.
    void sourceReservedMeanwhile() {
        m_on[Form50] = acting([] {
            finishedStock().locate(QStringLiteral("id"), 18);
            click(Form50, "Button2");
        });
        m_on[Form73] = [this](FormBase* w) {
            // Run inside the open window, after it read 75 free: a reserve of 70 leaves 80-70=10
            // free, less than the 20 typed.
            m_db->exec(QStringLiteral("update stk_stocks.stock set reserve=70 where id=18"));
            control<DbLookupCombo>(w, "cb_stock")->setKeyValue(14);
            type(w, "Edit1", QStringLiteral("20"));
            click(w, "Button1");
            return w->result();
        };
        Form50->showFromMenu();
        QCOMPARE(boxTexts(), QStringList{"Недостаточно ресурсов для передачи!"});
        // Only the other workstation's reserve of 70 is kept; the count stays 80 and warehouse 14
        // gets nothing.
        QCOMPARE(bracketRows(),
                 QStringLiteral("13/304/50/50 13/305/80/70 14/301/10/0 14/304/30/0"));
    }
};

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
