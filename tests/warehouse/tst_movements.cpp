// The movement journal: what the database records for every change of a balance, by warehouse.
#include <QCheckBox>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "warehouse/finished_goods.h"
#include "warehouse/movements.h"
#include "warehouse/transfer.h"

// Each private slot below is a test. The fixture's windows are created once and shared, while the
// database is rebuilt around every test function.
class TestMovements : public WindowTest {
    Q_OBJECT

    static Dataset& journal() { return *Form74->findChild<Dataset*>(QStringLiteral("stock")); }

private slots:
    // Runs once, before any test. installSeams is called before the three windows are constructed.
    void initTestCase() {
        installSeams();
        Form50 = new TForm50;
        Form73 = new TForm73;
        Form74 = new TForm74;
    }
    // Runs before each test, so balances such as the 185 checked in journalByWarehouse start from
    // the same data every time.
    void init() {
        freshDatabase();
        driveByWindow();
    }
    // Runs after each test, so rows inserted by one test never reach the next.
    void cleanup() { dropDatabase(); }

    // A transfer made in the finished-goods list shows up as a departure and an arrival, last;
    // the journal narrows to one warehouse only while "Все" is off.
    void journalByWarehouse() {
        // In the finished-goods list, put the cursor on stock row 20 and press Button2, which
        // leads into the Form73 handler below.
        m_on[Form50] = acting([] {
            Form50->findChild<Dataset*>(QStringLiteral("stock"))->locate(QStringLiteral("id"), 20);
            click(Form50, "Button2");
        });
        // Form73 moves 15 units into warehouse 14 and returns its own dialog result to whatever
        // opened it.
        m_on[Form73] = [](FormBase* w) {
            control<DbLookupCombo>(w, "cb_stock")->setKeyValue(14);
            type(w, "Edit1", QStringLiteral("15"));
            click(w, "Button1");
            return w->result();
        };
        Form50->showFromMenu();
        // No message box means the transfer went through without a warning.
        QVERIFY(m_boxes.isEmpty());

        // Counted after the transfer, so the total includes its two new rows.
        const int all = m_db->count(QStringLiteral("from stk_stocks.stk_move"));
        QStringList last, atStart, uncheckedFirst, chosen, allAgain, uncheckedAgain;
        bool boxEnabled = true, boxEnabledUnchecked = false;
        // The number of values in the s_caption column is the number of records the journal holds.
        auto rows = [] { return column(journal(), "s_caption").size(); };
        m_on[Form74] = acting([&] {
            auto* allBox = control<QCheckBox>(Form74, "CheckBox1");
            auto* box = control<DbLookupCombo>(Form74, "cb_stock");
            // On opening, every row is shown, "Все" is checked and the warehouse combo is
            // disabled.
            atStart << QString::number(rows()) << (allBox->isChecked() ? "все" : "");
            boxEnabled = box->isEnabled();
            journal().last();
            journal().prior();
            for (int i = 0; i < 2; ++i) {
                last << QStringList{journal().field(QStringLiteral("marka")).asString(),
                                    journal().field(QStringLiteral("s_caption")).asString(),
                                    journal().field(QStringLiteral("cnt")).asString(),
                                    journal().field(QStringLiteral("yesno")).asString(),
                                    journal().field(QStringLiteral("all_cnt")).asString()}
                            .join('/');
                journal().next();
            }
            // Unchecking "Все" alone keeps every row; only picking warehouse 14 narrows the list.
            allBox->click();
            uncheckedFirst << QString::number(rows());
            boxEnabledUnchecked = box->isEnabled();
            box->setKeyValue(14);
            chosen = column(journal(), "id_stock");
            // Checking "Все" again restores all rows. Unchecking it again reapplies warehouse 14,
            // which is still chosen, so the result must equal chosen.
            allBox->click();
            allAgain << QString::number(rows());
            allBox->click();
            uncheckedAgain = column(journal(), "id_stock");
        });
        Form74->showFromMenu();
        last.sort();  // one moment for both
        QCOMPARE(atStart, (QStringList{QString::number(all), "все"}));
        QVERIFY(!boxEnabled);
        // all_cnt is the balance after the move: 15 at the expedition after the arrival, and 185
        // left in the finished-goods warehouse after taking 15 away.
        QCOMPARE(last, (QStringList{"Опора регулируемая ОР-50/Склад ГП (экспедиция)/15/"
                                    "Приход/15",
                                    "Опора регулируемая ОР-50/Склад готовой продукции/-15/"
                                    "Расход/185"}));
        QCOMPARE(uncheckedFirst, QStringList{QString::number(all)});
        QVERIFY(boxEnabledUnchecked);
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(chosen.size(),
                 m_db->count(QStringLiteral("from stk_stocks.stk_move where id_stock=14")));
        QCOMPARE(QSet<QString>(chosen.cbegin(), chosen.cend()), QSet<QString>{"14"});
        QCOMPARE(allAgain, QStringList{QString::number(all)});
        QCOMPARE(uncheckedAgain, chosen);
        // Once the window has closed, the journal dataset is no longer open.
        QVERIFY(!journal().isOpen());
    }

    // The rows of one transaction share its moment and come in the order they were written,
    // whatever order the table happens to hold them in.
    void rowsOfOneMomentInTheirOrder() {
        // The ids are inserted out of order with a shared far-future moment, so these three rows
        // sort after all seeded rows.
        m_db->exec(QStringLiteral(
            "insert into stk_stocks.stk_move(id, id_stock, id_ii, cnt, all_cnt, d_date) values "
            "(90003, 11, 304, 3, 3, '2100-01-01 12:00'), (90001, 11, 304, 1, 1, '2100-01-01 "
            "12:00'), (90002, 11, 304, 2, 2, '2100-01-01 12:00')"));
        QStringList lastThree;
        m_on[Form74] =
            acting([&] { lastThree = column(journal(), "id").mid(journal().recordCount() - 3); });
        Form74->showFromMenu();
        QCOMPARE(lastThree, (QStringList{"90001", "90002", "90003"}));
    }

    // Arrivals are green and departures rose, as the "Движение" column says, also for a
    // fraction of a unit.
    void rowColours_data() {
        QTest::addColumn<QString>("cnt");
        QTest::addColumn<QColor>("colour");
        const QColor rose(255, 238, 238), green(238, 255, 238);
        QTest::newRow("arrival") << "5" << green;
        QTest::newRow("departure") << "-5" << rose;
        QTest::newRow("arrival of a fraction") << "0.4" << green;
        QTest::newRow("departure of a fraction") << "-0.4" << rose;
    }
    void rowColours() {
        QFETCH(QString, cnt);
        QFETCH(QColor, colour);
        // The row is dated tomorrow so it becomes the last grid row. The number is substituted
        // unquoted, so "-0.4" reaches the database as a numeric value.
        m_db->exec(QStringLiteral("insert into stk_stocks.stk_move(id_stock, id_ii, cnt, all_cnt, "
                                  "d_date) values (11, 304, %1, 1, now() + interval '1 day')")
                       .arg(cnt));
        QVariant background;
        m_on[Form74] = acting([&] {
            auto* grid = control<DbGrid>(Form74, "DBGridEh1");
            const int last = grid->model()->rowCount() - 1;
            // Reads the background role of the first column of that last row.
            background = grid->model()->data(grid->model()->index(last, 0), Qt::BackgroundRole);
        });
        Form74->showFromMenu();
        QCOMPARE(background.value<QBrush>().color(), colour);
    }
};

// QTEST_MAIN builds the application object and runs every private slot in turn.
QTEST_MAIN(TestMovements)
#include "tst_movements.moc"
