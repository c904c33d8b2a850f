// The shift time sheet: the month's pages with their day colours and cell colours, and the
// rebuild of the month from the work records.
#include <QComboBox>
#include <QProgressBar>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "common/Workbook.h"
#include "data/Command.h"
#include "data/DataModule.h"
#include "shopfloor/report_layout.h"
#include "shopfloor/time_sheet.h"
#include "ui/DbGrid.h"

namespace {

const QColor silver(0xC0, 0xC0, 0xC0);
const QColor red(0xFF, 0x00, 0x00);
const QColor moneyGreen(0xC0, 0xDC, 0xC0);

// Workers of the demo plant.
constexpr int welder = 11;
constexpr int painter = 12;
constexpr int fitter = 14;

}  // namespace

class TestTimeSheet : public WindowTest {
    Q_OBJECT

    QList<ReportPage> m_printed;
    ReportLayout m_printedLayout;
    int m_pdfPages = 0;
    bool m_saveFromPreview = false;  // the preview's "Сохранить в PDF" pressed too
    QString m_offeredPdf;            // the file it offered

    // Two people's May over several shifts: the welder 8 + 3 hours on the 1st and 2 on the 31st,
    // the painter 10 on the 15th.
    void fillMay() {
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, "
                                  "d1, d15, d31) values (%1, 1, 5, 2024, 8, 0, 2), (%1, 2, 5, "
                                  "2024, 3, 0, 0), (%2, 1, 5, 2024, 0, 10, 0)")
                       .arg(welder)
                       .arg(painter));
    }

    // The month's rows of one kind as text, for comparing whole months.
    QString monthRows(int month, int year, const QString& kinds = QStringLiteral("=0")) {
        QString days;
        for (int d = 1; d <= 31; ++d) days += QStringLiteral(",d%1").arg(d);
        return m_db->scalar(
            QStringLiteral("select string_agg(concat_ws('/', smena, w_id, i_type, i_night, "
                           "array[%1]), ' ' order by i_type, smena, w_id, i_night) from "
                           "accounts_dep.h_tabel where month=%2 and year=%3 and i_type%4")
                .arg(days.mid(1))
                .arg(month)
                .arg(year)
                .arg(kinds));
    }
    QString cell(int worker, int shift, const QDate& day) {
        return m_db->scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id=%2 "
                                           "and smena=%3 and month=%4 and year=%5 and i_type=0")
                                .arg(day.day())
                                .arg(worker)
                                .arg(shift)
                                .arg(day.month())
                                .arg(day.year()));
    }
    void work(const QDate& day, int shift, int worker, int hours) {
        m_db->exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, time) "
                                  "values ('%1', %2, %3, %4)")
                       .arg(day.toString(Qt::ISODate))
                       .arg(shift)
                       .arg(worker)
                       .arg(hours));
    }
    // Records over the whole month and beside it.
    void fillMonth(int month, int year) {
        const QDate first(year, month, 1);
        const QDate last(year, month, first.daysInMonth());
        work(first, 1, welder, 8);
        work(first, 2, welder, 3);  // the same day in another shift
        work(first.addDays(4), 1, painter, 5);
        work(first.addDays(4), 1, painter, 6);  // two records of one cell
        work(first.addDays(9), 4, fitter, 2);   // overtime has a row too
        work(first.addDays(9), 3, fitter, 0);
        work(last, 3, painter, 10);
        work(first.addDays(-1), 1, welder, 7);  // the months around are left out
        work(last.addDays(1), 1, welder, 9);
    }
    // Rows of the month that are out of date, rows of the months around it, and the time-paid
    // rows kept beside the piece-work ones.
    void staleRows(int month, int year) {
        const QDate first(year, month, 1);
        const QDate before = first.addMonths(-1), after = first.addMonths(1);
        m_db->exec(QStringLiteral(
                       "insert into accounts_dep.h_tabel(w_id, smena, month, year, i_type, "
                       "i_night, d1, d2) values (%1, 1, %2, %3, 0, 0, 99, 99), (%4, 2, %2, %3, "
                       "0, 0, 0, 5), (%1, 0, %2, %3, 7777, 0, 4, 0), (%1, 0, %2, %3, 7777, 1, 0, "
                       "3), (%4, 0, %2, %3, 7778, 0, 8, 8), (%1, 1, %5, %6, 0, 0, 1, 1), (%1, "
                       "1, %7, %8, 0, 0, 2, 2) on conflict (w_id, smena, year, month, i_type, "
                       "i_night) do update set d1=excluded.d1, d2=excluded.d2")
                       .arg(welder)
                       .arg(month)
                       .arg(year)
                       .arg(fitter)
                       .arg(before.month())
                       .arg(before.year())
                       .arg(after.month())
                       .arg(after.year()));
    }
    QString monthsAround(const QDate& day) {
        const QDate before = day.addMonths(-1), after = day.addMonths(1);
        return monthRows(before.month(), before.year()) + '|' +
               monthRows(after.month(), after.year());
    }

    // The month built the old way, a statement per cell: every piece-work row of the month
    // deleted, then for each day the hours per shift and worker, each cell updated in its row
    // or its row inserted. Kept as the reference the set-based rebuild must equal.
    void rebuildCellByCell(int month, int year) {
        odbc::Connection& db = DataModule6->ADO_DB;
        const QString m = QString::number(month), y = QString::number(year);
        runStatement(db, QStringLiteral("delete from accounts_dep.h_tabel where month=") + m +
                             QStringLiteral(" and year=") + y + QStringLiteral(" and i_type=0"));
        Dataset day(&db);
        day.setSql(
            QStringLiteral("select smena, w_id, sum(time) as tim from accounts_dep.smena "
                           "where data=:data group by smena,w_id"));
        Dataset control(&db);
        for (int i = 1; i <= QDate(year, month, 1).daysInMonth(); ++i) {
            day.close();
            day.setParam(QStringLiteral("data"), QDate(year, month, i));
            day.open();
            for (int r = 0; r < day.recordCount(); ++r) {
                const QString s = day.text(r, 0), w = day.text(r, 1), t = day.text(r, 2);
                const QString row =
                    QStringLiteral(" where w_id=") + w + QStringLiteral(" and smena=") + s +
                    QStringLiteral(" and month=") + m + QStringLiteral(" and year=") + y +
                    QStringLiteral(" and i_type=0");
                control.close();
                control.setSql(QStringLiteral("select count(w_id) as cnt from "
                                              "accounts_dep.h_tabel") +
                               row);
                control.open();
                const QString cellName = QStringLiteral("d") + QString::number(i);
                runStatement(db, control.integer(0, 0) != 0
                                     ? QStringLiteral("update accounts_dep.h_tabel set ") +
                                           cellName + QStringLiteral("=") + t + row
                                     : QStringLiteral("insert into accounts_dep.h_tabel(smena, "
                                                      "w_id, month, year, ") +
                                           cellName + QStringLiteral(") values(") + s +
                                           QStringLiteral(", ") + w + QStringLiteral(", ") + m +
                                           QStringLiteral(", ") + y + QStringLiteral(", ") + t +
                                           QStringLiteral(")"));
            }
        }
    }

    // The window opened for a day of the month; `user` acts in it before it closes.
    void openFor(const QDate& day, std::function<void()> user = {}) {
        m_drive = [user](FormBase* w) {
            if (w == Form19 && user) user();
            return int(QDialog::Rejected);
        };
        Form19->showForMonth(day);
    }
    static DbGrid* page(int shift) {
        return control<DbGrid>(Form19, qPrintable(QStringLiteral("DBGrid%1").arg(shift)));
    }
    static QVariant look(DbGrid* grid, int row, int column, Qt::ItemDataRole role) {
        return grid->model()->data(grid->model()->index(row, column), role);
    }
    // An invalid colour where the grid draws as it always does.
    static QColor colorOf(const QVariant& brush) {
        return brush.isValid() ? brush.value<QBrush>().color() : QColor();
    }
    static QColor textColor(DbGrid* grid, int row, int column) {
        return colorOf(look(grid, row, column, Qt::ForegroundRole));
    }
    static QColor titleColor(DbGrid* grid, int column) {
        return colorOf(grid->model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole));
    }

private slots:
    void initTestCase() {
        installSeams();
        Form19 = new TForm19;
        setReportPreviewHook([this](const ReportLayout& layout, const Dataset& rows) {
            m_printed = layOutReport(layout, rows);
            m_printedLayout = layout;
            m_pdfPages =
                renderReportPdf(layout, rows, m_documents.filePath(QStringLiteral("t.pdf")));
            if (m_saveFromPreview) saveReportPdf(layout, rows, Form19);
        });
    }
    void init() {
        freshDatabase();
        m_saveFromPreview = false;
        setPdfPathHook([this](const QString& offered) {
            m_offeredPdf = offered;
            return offered;
        });
    }
    void cleanup() { dropDatabase(); }

    // Whatever the rows held, after the rebuild each cell is the sum of the hours of its
    // worker, shift and day, exactly as the statement-per-cell procedure leaves it; the
    // time-paid rows and the months around stay as they were.
    void rebuildEqualsCellByCell_data() {
        QTest::addColumn<QDate>("day");
        QTest::newRow("February") << QDate(2023, 2, 14);
        QTest::newRow("February of a leap year") << QDate(2024, 2, 3);
        QTest::newRow("April") << QDate(2024, 4, 30);
        QTest::newRow("December") << QDate(2023, 12, 1);
    }
    void rebuildEqualsCellByCell() {
        QFETCH(QDate, day);
        const int m = day.month(), y = day.year();
        fillMonth(m, y);
        staleRows(m, y);
        const QString timePaid = monthRows(m, y, QStringLiteral("<>0"));
        const QString around = monthsAround(day);
        rebuildCellByCell(m, y);
        const QString reference = monthRows(m, y);

        staleRows(m, y);  // out of date again, next to the rebuilt rows
        int barMaximum = 0;
        bool barShown = false;
        auto* bar = control<QProgressBar>(Form19, "PB");
        const QMetaObject::Connection watch =
            connect(bar, &QProgressBar::valueChanged, this, [&, bar] {
                barShown = barShown || !bar->isHidden();
                barMaximum = bar->maximum();
            });
        openFor(day, [&] { click(Form19, "Button1"); });
        disconnect(watch);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(monthRows(m, y), reference);
        QCOMPARE(monthRows(m, y, QStringLiteral("<>0")), timePaid);
        QCOMPARE(monthsAround(day), around);
        QVERIFY(barShown);
        QCOMPARE(barMaximum, day.daysInMonth());
        QVERIFY(control<QProgressBar>(Form19, "PB")->isHidden());

        const QDate first(y, m, 1);
        QCOMPARE(cell(welder, 1, first), QStringLiteral("8"));
        QCOMPARE(cell(welder, 2, first), QStringLiteral("3"));
        QCOMPARE(cell(painter, 1, first.addDays(4)), QStringLiteral("11"));
        QCOMPARE(cell(fitter, 4, first.addDays(9)), QStringLiteral("2"));
        QCOMPARE(cell(painter, 3, QDate(y, m, day.daysInMonth())), QStringLiteral("10"));
        QCOMPARE(cell(fitter, 2, first.addDays(1)), QString());  // no records: no row
    }

    // A rebuild that fails half-way leaves every row of the month as it was.
    void failedRebuildLeavesTheMonth() {
        fillMonth(3, 2024);
        staleRows(3, 2024);
        work(QDate(2024, 3, 20), 1, welder, 30);
        m_db->exec(QStringLiteral(
            "alter table accounts_dep.h_tabel add constraint day20 check (d20 < 24)"));
        const QString before = monthRows(3, 2024, QStringLiteral(">=0"));
        QStringList shown;
        openFor(QDate(2024, 3, 5), [&] {
            click(Form19, "Button1");
            shown = column(DataModule6->H_Tabel_1, "w_id");
        });
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].text.contains(QStringLiteral("day20")), qPrintable(m_boxes[0].text));
        QCOMPARE(monthRows(3, 2024, QStringLiteral(">=0")), before);
        QVERIFY(!shown.isEmpty());  // the pages are read again
        QVERIFY(control<QProgressBar>(Form19, "PB")->isHidden());
    }

    // The journal's month and year, a page per shift with the rows of its shift, named by the
    // person whose code is the worker's number; the lists are closed again afterwards.
    void opensForTheJournalMonth() {
        staleRows(5, 2024);
        m_db->exec(
            QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, "
                           "d3) values (999999, 1, 5, 2024, 8)"));
        control<QPushButton>(Form19, "Button2")->setText(QStringLiteral("Excel (3 из 3)"));
        QString month, year, exportCaption;
        QStringList pages[3];
        QStringList sums;
        openFor(QDate(2024, 5, 17), [&] {
            month = control<QComboBox>(Form19, "ComboBox1")->currentText();
            year = control<QComboBox>(Form19, "ComboBox2")->currentText();
            exportCaption = control<QPushButton>(Form19, "Button2")->text();
            for (int s = 0; s < 3; ++s) {
                Dataset* ds = page(s + 1)->dataset();
                for (int r = 0; r < ds->recordCount(); ++r)
                    pages[s] << ds->text(r, ds->fieldIndex(QStringLiteral("fio")));
            }
            sums = column(DataModule6->H_Tabel_1, "summ");
        });
        QCOMPARE(month, QStringLiteral("Май"));
        QCOMPARE(year, QStringLiteral("2024"));
        QCOMPARE(exportCaption, QStringLiteral("Excel"));
        // The worker 999999 is nobody's code; the time-paid rows have no shift.
        QCOMPARE(pages[0], QStringList{QStringLiteral("Волков Андрей Дмитриевич")});
        QCOMPARE(pages[1], QStringList{QStringLiteral("Комаров Игорь Степанович")});
        QCOMPARE(pages[2], QStringList());
        QCOMPARE(sums, QStringList{QStringLiteral("198")});
        QVERIFY(!DataModule6->H_Tabel_1.isOpen());
        QVERIFY(!DataModule6->H_Tabel_3.isOpen());
    }

    // The years run from 2007 to the year after this one; a journal year outside them leaves
    // the box without a choice.
    void yearList() {
        auto* years = control<QComboBox>(Form19, "ComboBox2");
        QCOMPARE(years->itemText(0), QStringLiteral("2007"));
        QCOMPARE(years->itemText(years->count() - 1),
                 QString::number(QDate::currentDate().year() + 1));
        int chosen = 0;
        openFor(QDate(2006, 3, 1), [&] { chosen = years->currentIndex(); });
        QCOMPARE(chosen, -1);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
    }

    // Days off in red, days the month lacks with a silver title and unreadable cells.
    void dayColumns_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("days");
        QTest::addColumn<QList<int>>("daysOff");
        QTest::newRow("February") << QDate(2023, 2, 1) << 28
                                  << QList<int>{4, 5, 11, 12, 18, 19, 25, 26};
        QTest::newRow("February of a leap year")
            << QDate(2024, 2, 1) << 29 << QList<int>{3, 4, 10, 11, 17, 18, 24, 25};
        QTest::newRow("31 days") << QDate(2024, 3, 1) << 31
                                 << QList<int>{2, 3, 9, 10, 16, 17, 23, 24, 30, 31};
    }
    void dayColumns() {
        QFETCH(QDate, day);
        QFETCH(int, days);
        QFETCH(QList<int>, daysOff);
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year) "
                                  "values (%1, 1, %2, %3)")
                       .arg(welder)
                       .arg(day.month())
                       .arg(day.year()));
        const QColor window = Form19->palette().color(QPalette::Base);
        QList<QColor> titles, cells;
        openFor(day, [&] {
            for (int d = 1; d <= 31; ++d) {
                titles << titleColor(page(1), d);
                cells << textColor(page(1), 0, d);
            }
        });
        for (int d = 1; d <= 31; ++d) {
            const QColor title = d > days ? silver : daysOff.contains(d) ? red : QColor();
            const QColor zero = d > days ? window : daysOff.contains(d) ? red : silver;
            QVERIFY2(titles[d - 1] == title, qPrintable(QString::number(d)));
            QVERIFY2(cells[d - 1] == zero, qPrintable(QString::number(d)));
        }
    }

    // 0 grey, 8 bold, more than 8 bold on green, 1 to 7 as drawn by default; a day off keeps
    // its red font.
    void cellColours_data() {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("background");
        QTest::newRow("0") << 4 << 0 << silver << false << QColor();
        QTest::newRow("8") << 4 << 8 << QColor() << true << QColor();
        QTest::newRow("10") << 4 << 10 << QColor() << true << moneyGreen;
        QTest::newRow("5") << 4 << 5 << QColor() << false << QColor();
        QTest::newRow("0 on a day off") << 2 << 0 << red << false << QColor();
        QTest::newRow("10 on a day off") << 2 << 10 << red << true << moneyGreen;
    }
    void cellColours() {
        QFETCH(int, day);
        QFETCH(int, hours);
        QFETCH(QColor, text);
        QFETCH(bool, bold);
        QFETCH(QColor, background);
        m_db->exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, "
                                  "d%1) values (%2, 2, 3, 2024, %3)")
                       .arg(day)
                       .arg(welder)
                       .arg(hours));
        QColor shownText, shownBackground, total;
        bool shownBold = true;
        openFor(QDate(2024, 3, 1), [&] {
            DbGrid* grid = page(2);
            shownText = textColor(grid, 0, day);
            shownBold = look(grid, 0, day, Qt::FontRole).value<QFont>().bold();
            shownBackground = colorOf(look(grid, 0, day, Qt::BackgroundRole));
            total = colorOf(look(grid, 0, 32, Qt::BackgroundRole));
        });
        QCOMPARE(shownText, text);
        QCOMPARE(shownBold, bold);
        QCOMPARE(shownBackground, background);
        QCOMPARE(total, QColor(0xE6, 0xE6, 0xFA));
    }

    // The month's totals over all shifts in a workbook: the period and the titles in bold, then
    // a row per person, names as text and hours as numbers; a month without rows gives the two
    // title rows alone. The button counts the rows written.
    void exportToWorkbook_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("rows");
        QTest::newRow("May") << 5 << 2;
        QTest::newRow("a month without rows") << 6 << 0;
    }
    void exportToWorkbook() {
        QFETCH(int, month);
        QFETCH(int, rows);
        fillMay();
        QString caption;
        openFor(QDate(2024, month, 10), [&] {
            click(Form19, "Button2");
            caption = control<QPushButton>(Form19, "Button2")->text();
        });
        QVERIFY2(m_boxes.size() == 1 && m_boxes[0].text.contains(m_documents.path()),
                 qPrintable(boxTexts().join('|')));
        QCOMPARE(caption, QStringLiteral("Excel (%1 из %1)").arg(rows));
        QCOMPARE(m_openedBooks.size(), 1);
        const Workbook book(m_openedBooks[0]);
        QVERIFY(book.isValid());
        QCOMPARE(book.lastRow(1), 2 + rows);

        const Workbook::Cell period = book.cell(1, 1, 1);
        QCOMPARE(period.value,
                 month == 5 ? QStringLiteral("Май 2024") : QStringLiteral("Июнь 2024"));
        QCOMPARE(period.type, Workbook::Cell::Text);
        QCOMPARE(period.numberFormat, QStringLiteral("@"));
        QVERIFY(period.bold);
        QVERIFY(book.columnWidth(1, 1) > 0);
        QCOMPARE(book.cell(1, 2, 1).value, QStringLiteral("Фамилия И.О."));
        QCOMPARE(book.cell(1, 2, 33).value, QStringLiteral("Итого"));
        const Workbook::Cell day31 = book.cell(1, 2, 32);
        QCOMPARE(day31.type, Workbook::Cell::Number);
        QCOMPARE(day31.value, QStringLiteral("31"));
        QVERIFY(day31.bold);
        if (rows == 0) return;

        const Workbook::Cell name = book.cell(1, 3, 1);
        QCOMPARE(name.value, QStringLiteral("Волков Андрей Дмитриевич"));
        QCOMPARE(name.type, Workbook::Cell::Text);
        QVERIFY(!name.bold);
        QStringList welderRow, painterRow;
        for (int c = 2; c <= 33; ++c) {
            QCOMPARE(book.cell(1, 3, c).type, Workbook::Cell::Number);
            welderRow << book.cell(1, 3, c).value;
            painterRow << book.cell(1, 4, c).value;
        }
        QCOMPARE(welderRow.join(','), QStringLiteral("11,") + QStringLiteral("0,").repeated(29) +
                                          QStringLiteral("2,13"));
        QCOMPARE(painterRow.join(','), QStringLiteral("0,").repeated(14) + QStringLiteral("10,") +
                                           QStringLiteral("0,").repeated(16) +
                                           QStringLiteral("10"));
    }

    // The printed month: A4 landscape, the period on the page, the day titles, a line per
    // person with the day totals and their sum.
    void printsTheMonth() {
        fillMay();
        m_printed.clear();
        m_pdfPages = 0;
        openFor(QDate(2024, 5, 10), [&] { click(Form19, "Button6"); });
        QVERIFY2(m_boxes.isEmpty(), qPrintable(boxTexts().join('|')));
        QCOMPARE(m_pdfPages, 1);
        QCOMPARE(m_printedLayout.orientation, QPageLayout::Landscape);
        QCOMPARE(m_printedLayout.pageSize, QPageSize::A4);
        QCOMPARE(m_printed.size(), 1);
        QStringList heading, titles;
        QList<QStringList> people;
        for (const ReportLine& line : m_printed[0]) {
            if (line.kind == ReportLine::PageHeader) heading << line.caption;
            if (line.kind == ReportLine::ColumnTitles) titles = line.cells;
            if (line.kind == ReportLine::Detail) people << line.cells;
        }
        QCOMPARE(heading, QStringList{QStringLiteral("Данные за: Май 2024 г.")});
        QCOMPARE(titles.size(), 33);
        QCOMPARE(titles.mid(1, 2), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(titles.last(), QStringLiteral("Итого"));
        QCOMPARE(people.size(), 2);
        QCOMPARE(people[0].value(0), QStringLiteral("Волков Андрей Дмитриевич"));
        QCOMPARE(people[0].value(1), QStringLiteral("11"));
        QCOMPARE(people[0].value(31), QStringLiteral("2"));
        QCOMPARE(people[0].value(32), QStringLiteral("13"));
        QCOMPARE(people[1].value(15), QStringLiteral("10"));
    }

    // Saved from the preview, the month's sheet is offered under the month's name in the
    // documents folder, not as a nameless ".pdf", and the message says where it went.
    void savesThePdfUnderTheMonth() {
        fillMay();
        m_saveFromPreview = true;
        openFor(QDate(2024, 5, 10), [&] { click(Form19, "Button6"); });
        QCOMPARE(QFileInfo(m_offeredPdf).fileName(), QStringLiteral("Табель Май 2024.pdf"));
        QCOMPARE(QFileInfo(m_offeredPdf).absolutePath(), QDir(m_documents.path()).absolutePath());
        QVERIFY(QFileInfo(m_offeredPdf).size() > 0);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Сообщение"));
        QVERIFY2(m_boxes[0].text.contains(QDir::toNativeSeparators(m_offeredPdf)),
                 qPrintable(m_boxes[0].text));
    }
};

QTEST_MAIN(TestTimeSheet)
#include "tst_time_sheet.moc"
