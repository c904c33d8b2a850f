// The monthly time grids in their four modes: the column layout of the month, the rows of each
// kind of work with hours and earnings, and the month's totals in the footer.
#include <QComboBox>
#include <QDateEdit>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "data/DataModule.h"
#include "data/odbc/Connection.h"
#include "plant/shopfloor.h"
#include "shopfloor/journal.h"
#include "shopfloor/time_grids.h"
#include "shopfloor/time_sheet.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbText.h"

using Mode = TForm78::Mode;
Q_DECLARE_METATYPE(TForm78::Mode)

namespace {

// Workers of the demo plant.
constexpr int welder = 11;   // Волков
constexpr int painter = 12;  // Никитин
constexpr int fitter = 14;   // Комаров

}  // namespace

class TestTimeGrids : public WindowTest {
    Q_OBJECT

    // Piece work in November 2023 to February 2024 and time-paid work in January: besides
    // ordinary records, ones without earnings and ones with a rate or quantity that is not
    // positive, which the footer leaves out.
    void fillWinter() {
        m_db->exec(
            QStringLiteral(
                "insert into accounts_dep.smena(data, smena, w_id, time, kol_vo, brak, cena) "
                "values "
                "('2024-01-01', 1, %1, 1, 1, 0, 7), ('2024-01-03', 1, %1, 8, 10, 1, 5), "
                "('2024-01-04', 1, %1, 4, 0, 0, 5), ('2024-01-10', 2, %2, 6, 0, 0, 0), "
                "('2024-01-12', 1, %3, 2, 3, 0, -2), ('2023-12-31', 1, %1, 5, 2, 0, 10), "
                "('2023-11-30', 1, %1, 9, 1, 0, 1000), ('2024-02-01', 1, %1, 9, 1, 0, 1000);"
                "insert into accounts_dep.fatigue(id_p, id_o, d_date, cnt, price, i_night) values "
                "(%1, 7777, '2024-01-05', 4, 220, 0), (%1, 7777, '2024-01-06', 3, 200, 1), "
                "(%3, 7778, '2024-01-08', 8, 300, 0), (%3, 7777, '2024-01-09', 0, 100, 0), "
                "(%2, 7778, '2024-01-10', 5, 0, 0);"
                "insert into accounts_dep.h_tabel(w_id, smena, month, year, i_type, i_night, d5, "
                "d6, d8, d9, d10) values (%1, 0, 1, 2024, 7777, 0, 4, 0, 0, 0, 0), (%1, 0, 1, "
                "2024, "
                "7777, 1, 0, 3, 0, 0, 0), (%3, 0, 1, 2024, 7778, 0, 0, 0, 8, 0, 0), (%3, 0, 1, "
                "2024, 7777, 0, 0, 0, 0, 0, 0), (%2, 0, 1, 2024, 7778, 0, 0, 0, 0, 0, 5)")
                .arg(welder)
                .arg(painter)
                .arg(fitter));
        for (int month : {11, 12}) shopfloor::rebuildTimeSheet(DataModule6->ADO_DB, month, 2023);
        for (int month : {1, 2}) shopfloor::rebuildTimeSheet(DataModule6->ADO_DB, month, 2024);
    }

    // The window opened in a mode on `today`; `user` acts in it before it closes.
    void openFor(Mode mode, const QDate& today, std::function<void()> user) {
        m_drive = [user](FormBase* w) {
            if (w == Form78 && user) user();
            return int(QDialog::Rejected);
        };
        Form78->showMode(mode, today);
    }
    // The grid's rows: name, day or night, hours, earnings, earnings per hour.
    static QStringList rows() {
        Dataset& ds = Form78->currentQuery();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList row;
            for (const char* f : {"fio", "s_night", "i_time", "f_price", "average_price"}) {
                const int c = ds.fieldIndex(QLatin1String(f));
                if (c >= 0) row << ds.text(r, c);
            }
            out << row.join('/');
        }
        return out;
    }
    static QStringList footer() {
        QStringList out;
        for (const char* name : {"DBText1", "DBText2", "DBText3", "DBText4"})
            out << control<DbText>(Form78, name)->text();
        return out;
    }

private slots:
    void initTestCase() {
        installSeams();
        Form19 = new TForm19;
        Form45 = new TForm45;
        Form78 = new TForm78;
    }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // Each mode's caption and columns; the days the month lacks are hidden and give their
    // room to the name column, and days off are red.
    void layout_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("nameWidth");
        QTest::addColumn<bool>("timePaid");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("dayOff");
        QTest::newRow("piece work, 31 days") << Mode::PieceWork << QDate(2024, 1, 15)
                                             << "Табель сделка (27)" << 304 << false << 31 << 6;
        QTest::newRow("housekeeping, 30 days")
            << Mode::Housekeeping << QDate(2024, 4, 2) << "Табель хоз. работы (27)" << 228 << true
            << 30 << 7;
        QTest::newRow("average piece rate, February")
            << Mode::AveragePieceRate << QDate(2023, 2, 28) << "Табель ср. сдельная (27)" << 268
            << true << 28 << 26;
        QTest::newRow("all work, leap February") << Mode::AllWork << QDate(2024, 2, 29)
                                                 << "Общий табель (27)" << 344 << false << 29 << 25;
    }
    void layout() {
        QFETCH(Mode, mode);
        QFETCH(QDate, today);
        QFETCH(QString, caption);
        QFETCH(int, nameWidth);
        QFETCH(bool, timePaid);
        QFETCH(int, days);
        QFETCH(int, dayOff);
        // The years offered are those of the time sheet.
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year) "
                                  "values (%1, 1, 1, %2)")
                       .arg(welder)
                       .arg(today.year()));
        QString shownCaption, month, year;
        int width = 0, shownDays = 0;
        bool nightHidden = false, rateHidden = false;
        QColor title, weekday;
        openFor(mode, today, [&] {
            shownCaption = Form78->windowTitle();
            month = control<QComboBox>(Form78, "ComboBox1")->currentText();
            year = control<DbLookupCombo>(Form78, "cb_year")->currentText();
            auto* grid = control<DbGrid>(Form78, "DBGrid");
            width = grid->columnWidth(0);
            nightHidden = grid->isColumnHidden(1);
            rateHidden = grid->isColumnHidden(35);
            for (int d = 1; d <= 31; ++d) shownDays += grid->isColumnHidden(d + 1) ? 0 : 1;
            const auto titleOf = [grid](int day) {
                return grid->model()
                    ->headerData(day + 1, Qt::Horizontal, Qt::ForegroundRole)
                    .value<QBrush>()
                    .color();
            };
            title = titleOf(dayOff);
            weekday = titleOf(dayOff == 7 ? 8 : dayOff - 2);
        });
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(shownCaption, caption);
        QCOMPARE(month, QStringList({"Январь", "Февраль", "Март", "Апрель"})[today.month() - 1]);
        QCOMPARE(year, QString::number(today.year()));
        QCOMPARE(width, nameWidth);
        QCOMPARE(nightHidden, !timePaid);
        QCOMPARE(rateHidden, !timePaid);
        QCOMPARE(shownDays, days);
        QCOMPARE(title, QColor(Qt::red));
        QVERIFY(weekday != QColor(Qt::red));
        QVERIFY(!Form78->currentQuery().isOpen());
    }

    // The rows of each kind of work with the month's hours and earnings: per person for piece
    // work and for all work, per person and day or night for the time-paid kinds; hours
    // without earnings give 0 per hour.
    void rowsOfEachMode_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("piece work")
            << Mode::PieceWork
            << QStringList{"Волков Андрей Дмитриевич/13/52/4", "Комаров Игорь Степанович/2/-6/-3",
                           "Никитин Максим Александрович/6/0/0"};
        QTest::newRow("housekeeping") << Mode::Housekeeping
                                      << QStringList{"Волков Андрей Дмитриевич/дн./4/880/220",
                                                     "Волков Андрей Дмитриевич/ноч./3/600/200",
                                                     "Комаров Игорь Степанович/дн./0/0/0"};
        QTest::newRow("average piece rate")
            << Mode::AveragePieceRate
            << QStringList{"Комаров Игорь Степанович/дн./8/2400/300",
                           "Никитин Максим Александрович/дн./5/0/0"};
        QTest::newRow("all work") << Mode::AllWork
                                  << QStringList{"Волков Андрей Дмитриевич/20/1532",
                                                 "Комаров Игорь Степанович/10/2394",
                                                 "Никитин Максим Александрович/11/0"};
    }
    void rowsOfEachMode() {
        QFETCH(Mode, mode);
        QFETCH(QStringList, expected);
        fillWinter();
        QStringList shown;
        openFor(mode, QDate(2024, 1, 20), [&] { shown = rows(); });
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(shown, expected);
    }

    // The footer holds the month's earnings, leaving out records and time-paid work with a
    // rate, quantity, count or price that is not positive. December runs to the 1st of January;
    // a month without time-paid work still has its total. Another month chosen in the window
    // reads everything again.
    void footerTotals() {
        fillWinter();
        QStringList january, december, decemberRows;
        openFor(Mode::PieceWork, QDate(2024, 1, 31), [&] {
            january = footer();
            control<DbLookupCombo>(Form78, "cb_year")->setKeyValue(2023);
            control<QComboBox>(Form78, "ComboBox1")->setCurrentIndex(11);
            december = footer();
            decemberRows = rows();
        });
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(january, (QStringList{"3932", "52", "1480", "2400"}));
        QCOMPARE(december, (QStringList{"20", "20", "", ""}));
        QCOMPARE(decemberRows, QStringList{"Волков Андрей Дмитриевич/5/20/4"});
    }

    // A brigade record of one hour divided between two: the member's share of the hours is 0
    // but he has 5 of the 11 pieces. Both people are rows of the piece-work and the all-work
    // grid, and the rows' earnings add up to the footer's "Сделка:" (6 x 9.75 = 58.50 and
    // 5 x 9.75 = 48.75, together 107.25).
    void brigadeRowsAddUpToTheFooter_data() {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("piece work") << Mode::PieceWork;
        QTest::newRow("all work") << Mode::AllWork;
    }
    void brigadeRowsAddUpToTheFooter() {
        QFETCH(Mode, mode);
        odbc::Connection& db = DataModule6->ADO_DB;
        // Line 5 of the demo plant at its painting step, 9.75 a piece.
        shopfloor::WorkRecord work;
        work.worker = welder;
        work.product = 401;
        work.request = 3;
        work.line = 5;
        work.paint = 305;
        work.process = 1;
        work.operation = 2;
        work.step = 2;
        work.operationKind = QStringLiteral("Покраска");
        work.pieces = Decimal(11);
        work.piecesNeeded = Decimal(60);
        work.hours = 1;
        work.rate = Decimal::stored(QStringLiteral("9.75"));
        work.day = QDate(2024, 3, 5);
        work.shift = 1;
        const Result<shopfloor::RecordedWork> saved = shopfloor::recordWork(db, work, {});
        QVERIFY(saved);
        shopfloor::addToBrigade(db, saved.value.record, painter);
        shopfloor::divideRecord(db, saved.value.record);

        QStringList names;
        double rowsTotal = 0;
        QString pieceFooter;
        openFor(mode, QDate(2024, 3, 20), [&] {
            Dataset& ds = Form78->currentQuery();
            for (int r = 0; r < ds.recordCount(); ++r) {
                names << ds.text(r, ds.fieldIndex(QStringLiteral("fio")));
                rowsTotal += ds.text(r, ds.fieldIndex(QStringLiteral("f_price")))
                                 .replace(QLatin1Char(','), QLatin1Char('.'))
                                 .toDouble();
            }
            pieceFooter = control<DbText>(Form78, "DBText2")->text();
        });
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(names, (QStringList{"Волков Андрей Дмитриевич", "Никитин Максим Александрович"}));
        QCOMPARE(pieceFooter, QStringLiteral("107,25"));
        QCOMPARE(rowsTotal, 107.25);
    }

    // The journal's "Табель" menu: the four grids for this month, the shift sheet for the
    // month of the journal's date.
    void journalMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("N9") << "N9"
                            << "Табель сделка (27)";
        QTest::newRow("N13") << "N13"
                             << "Табель по времени";
        QTest::newRow("N14") << "N14"
                             << "Табель хоз. работы (27)";
        QTest::newRow("N15") << "N15"
                             << "Табель ср. сдельная (27)";
        QTest::newRow("N17") << "N17"
                             << "Общий табель (27)";
    }
    void journalMenu() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        {
            const QSignalBlocker quiet(control<QDateEdit>(Form45, "DateT"));
            control<QDateEdit>(Form45, "DateT")->setDate(QDate(2023, 7, 4));
        }
        QString shown, month;
        m_drive = [&](FormBase* w) {
            shown = w->windowTitle();
            month = control<QComboBox>(w, "ComboBox1")->currentText();
            return int(QDialog::Rejected);
        };
        control<QAction>(Form45, qPrintable(item))->trigger();
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(shown, caption);
        QCOMPARE(month, item == QLatin1String("N13")
                            ? QStringLiteral("Июль")
                            : control<QComboBox>(Form78, "ComboBox1")
                                  ->itemText(QDate::currentDate().month() - 1));
    }
};

QTEST_MAIN(TestTimeGrids)
#include "tst_time_grids.moc"
