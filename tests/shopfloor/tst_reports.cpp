// The output and pay reports of a period: the period the journal sets, the product kind filter,
// the printed layouts with their groups and totals, the PDF pages, and the period's export to a
// workbook read back from the file.
#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/forms.h"
#include "common/WindowTest.h"
#include "common/Workbook.h"
#include "data/DataModule.h"
#include "shopfloor/journal.h"
#include "shopfloor/report_layout.h"
#include "shopfloor/reports.h"
#include "ui/XlsxBook.h"

namespace {

// December 2023 for two workers, and one record on each side of the month. Operation 2 is the
// painting of bracket 401 (a finished piece, 9.75 a piece), operation 1 its drilling (still a
// blank, 6.50); the bracket's kind is "Кронштейны", its mass 1 a piece; request 3.
const char* const kDecember = R"sql(
insert into accounts_dep.smena (data, smena, w_id, o_id, i_id, color, kol_vo, brak, cena, prize,
                                ok, id_doc, id_doc_item) values
 ('2023-12-01', 1, 8, 2, 401, 1, 10, 1, 9.75, 20, 'no', 3, 5),
 ('2023-12-31', 1, 8, 2, 401, 5, 20, 0, 9.75, 0, 'no', 3, 5),
 ('2023-12-15', 2, 9, 1, 401, 0, 30, 2, 6.50, 0, 'no', 3, 5),
 ('2024-01-01', 1, 8, 2, 401, 0, 99, 0, 9.75, 0, 'no', 3, 5),
 ('2023-11-30', 1, 9, 1, 401, 0, 77, 0, 6.50, 0, 'no', 3, 5);
)sql";

const char* const reportButtons[5] = {"Button4", "Button2", "Button1", "Button3", "Button7"};

QStringList captions(const QList<ReportPage>& pages, ReportLine::Kind kind) {
    QStringList out;
    for (const ReportPage& page : pages)
        for (const ReportLine& line : page)
            if (line.kind == kind) out << line.caption;
    return out;
}

QList<QStringList> cellsOf(const QList<ReportPage>& pages, ReportLine::Kind kind) {
    QList<QStringList> out;
    for (const ReportPage& page : pages)
        for (const ReportLine& line : page)
            if (line.kind == kind) out << line.cells;
    return out;
}

// Pages of a PDF file as a reader counts them.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// The pages of a PDF file as text, as a reader extracts it.
QStringList pdfText(const QString& path) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        qWarning("pdftotext (poppler-utils) is installed by scripts/setup.sh");
        return {};
    }
    QProcess reader;
    reader.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) return {};
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
}

}  // namespace

class TestReports : public WindowTest {
    Q_OBJECT

    // What the last preview would have shown.
    QList<ReportPage> m_pages;
    QString m_title;
    int m_previews = 0;

    // Opens the reports window the way the journal does, on a day in January 2024, and lets
    // `user` act in it.
    void inJanuary(const std::function<void()>& user) {
        m_on[Form18] = acting(user);
        Form18->showForJournal(QDate(2024, 1, 15));
    }
    void chooseKind(int kind) {
        control<QRadioButton>(Form18, qPrintable(QStringLiteral("RadioGroup1_%1").arg(kind)))
            ->setChecked(true);
    }

private slots:
    void initTestCase() {
        installSeams();
        Form18 = new TForm18;
        Form45 = new TForm45;
        setReportPreviewHook([this](const ReportLayout& layout, const Dataset& rows) {
            ++m_previews;
            m_title = layout.title;
            m_pages = layOutReport(layout, rows);
        });
    }
    void init() {
        freshDatabase();
        driveByWindow();
        m_db->exec(QString::fromUtf8(kDecember));
        m_pages.clear();
        m_previews = 0;
        chooseKind(0);
    }
    void cleanup() { dropDatabase(); }

    // Opened in January, the period is December of the year before, up to 1 January exclusive:
    // the records of 1 and 31 December count, those of 30 November and 1 January do not.
    void januaryPeriod() {
        inJanuary([this] {
            QCOMPARE(control<QDateEdit>(Form18, "DTPicker1")->date(), QDate(2023, 12, 1));
            QCOMPARE(control<QDateEdit>(Form18, "DTPicker2")->date(), QDate(2024, 1, 1));
            click(Form18, "Button4");
        });
        QCOMPARE(m_previews, 1);
        QCOMPARE(m_title,
                 QStringLiteral("   Отчет по рабочим за период с 01.12.2023 по 01.01.2024"));
        QCOMPARE(captions(m_pages, ReportLine::GroupHeader),
                 (QStringList{QStringLiteral("Зайцев Роман Юрьевич"), QStringLiteral("Кронштейны"),
                              QStringLiteral("Фёдоров Алексей Иванович"),
                              QStringLiteral("Кронштейны")}));
        // Kind, the work with its colour, pieces less rejects, pay (a worker's rows in any order).
        QList<QStringList> details = cellsOf(m_pages, ReportLine::Detail);
        std::sort(details.begin() + 1, details.end());
        QCOMPARE(details, (QList<QStringList>{{QStringLiteral("Заготовки"),
                                               QStringLiteral("Сверление"), "28", "182,00"},
                                              {QStringLiteral("Готовая продукция"),
                                               QStringLiteral("Покраска (RAL: 5)"), "20", "195,00"},
                                              {QStringLiteral("Готовая продукция"),
                                               QStringLiteral("Покраска (грунт)"), "9", "87,75"}}));
        // Item footers carry pieces and pay, worker footers the pay, then the report's total.
        QCOMPARE(cellsOf(m_pages, ReportLine::GroupFooter),
                 (QList<QStringList>{{"", "", "28", "182,00"},
                                     {"", "", "", "182,00"},
                                     {"", "", "29", "282,75"},
                                     {"", "", "", "282,75"}}));
        QCOMPARE(captions(m_pages, ReportLine::Summary), QStringList{QStringLiteral("Итого:")});
        QCOMPARE(cellsOf(m_pages, ReportLine::Summary),
                 (QList<QStringList>{{"", "", "", "464,75"}}));
        // The preview is over: the query is closed again.
        QVERIFY(!Form18->findChild<Dataset*>(QStringLiteral("QR_workers"))->isOpen());
    }

    // The journal's "Сводные отчеты" opens the window for the month before today.
    void fromJournal() {
        const QDate firstOfMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        bool opened = false;
        m_on[Form18] = acting([&] {
            opened = true;
            QCOMPARE(control<QDateEdit>(Form18, "DTPicker1")->date(), firstOfMonth.addMonths(-1));
            QCOMPARE(control<QDateEdit>(Form18, "DTPicker2")->date(), firstOfMonth);
        });
        QAction* item = Form45->findChild<QAction*>(QStringLiteral("N10"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QVERIFY(opened);
    }

    void kindFilter_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("kinds");
        const QStringList both = {QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")};
        const char* const names[5] = {"workers", "products", "workers detail", "products detail",
                                      "requests detail"};
        for (int r = 0; r < 5; ++r) {
            QTest::addRow("%s, all", names[r]) << r << 0 << both;
            QTest::addRow("%s, finished", names[r]) << r << 1 << QStringList{both[0]};
            QTest::addRow("%s, blanks", names[r]) << r << 2 << QStringList{both[1]};
        }
    }
    // Every report, the detailed one by products included, prints the chosen period's rows of
    // the chosen kinds only.
    void kindFilter() {
        QFETCH(int, report);
        QFETCH(int, kind);
        QFETCH(QStringList, kinds);
        inJanuary([&] {
            chooseKind(kind);
            click(Form18, reportButtons[report]);
        });
        QCOMPARE(m_previews, 1);
        QStringList seen;
        for (const QStringList& cells : cellsOf(m_pages, ReportLine::Detail))
            if (!seen.contains(cells[0])) seen << cells[0];
        std::sort(seen.begin(), seen.end());
        QCOMPARE(seen, kinds);
    }

    // The detailed reports: the worker's total pay with the bonus, the mass of the request's
    // item after the caption, the requests' groups headed by their number.
    void detailedFooters() {
        // Worker 8 earned 282,75 and a bonus of 20 % on 87,75 of it.
        inJanuary([] { click(Form18, "Button1"); });
        QCOMPARE(captions(m_pages, ReportLine::GroupFooter),
                 (QStringList{QStringLiteral("Итог: 182,00"), QStringLiteral("Итог: 300,30")}));

        // The same item in the next request is a group of its own, with its own sums.
        m_db->exec(QStringLiteral(
            "insert into accounts_dep.smena (data, smena, w_id, o_id, i_id, color, kol_vo, brak, "
            "cena, ok, id_doc, id_doc_item) values ('2023-12-20', 1, 9, 2, 401, 0, 4, 0, 9.75, "
            "'no', 4, 5)"));
        inJanuary([] { click(Form18, "Button7"); });
        QCOMPARE(captions(m_pages, ReportLine::GroupHeader),
                 (QStringList{QStringLiteral("№ 3"), QStringLiteral("№ 4")}));
        const QList<QStringList> footer = cellsOf(m_pages, ReportLine::GroupFooter);
        QCOMPARE(footer.size(), 2);
        // Rejects, pieces and pay under their columns, the mass after the caption.
        QCOMPARE(footer[0][3], QStringLiteral("3"));
        QCOMPARE(footer[0].mid(6), (QStringList{"60", "464,75"}));
        QCOMPARE(footer[1].mid(6), (QStringList{"4", "39,00"}));
        QCOMPARE(captions(m_pages, ReportLine::GroupFooter),
                 (QStringList{QStringLiteral("Коробки: 60,00"), QStringLiteral("Коробки: 4,00")}));
        QCOMPARE(cellsOf(m_pages, ReportLine::Summary).value(0).mid(6),
                 (QStringList{"64", "503,75"}));
    }

    // Pages as a PDF reader counts them: the title on the first page only, the column titles and
    // the page number on every page, no group header left at the foot of a page.
    void pdfPages() {
        Dataset rows(&DataModule6->ADO_DB);
        rows.setSql(QStringLiteral(
            "select 'Работник ' || (g / 40) as fio, 'Изделие ' || g as marka, g * 1.5 as qty "
            "from generate_series(1, 300) g order by g"));
        rows.open();
        ReportLayout layout;
        layout.title = QStringLiteral("Проверка");
        layout.columns = {{QStringLiteral("Марка изделия"), QStringLiteral("marka"), {}, 3},
                          {QStringLiteral("Кол-во"), QStringLiteral("qty"), {}, 1, Qt::AlignRight}};
        layout.summary = {QStringLiteral("Итого:"), {{{QStringLiteral("qty")}, 1, {}, 1}}};

        // 55 rows fit under the title, 57 on each further page.
        const QList<ReportPage> plain = layOutReport(layout, rows);
        QCOMPARE(plain.size(), 6);
        QCOMPARE(cellsOf(plain, ReportLine::Summary), (QList<QStringList>{{"", "67725,0"}}));

        layout.groups = {ReportGroup::byField(QStringLiteral("fio"),
                                              {{}, {{{QStringLiteral("qty")}, 1, {}, 1}}})};
        const QList<ReportPage> pages = layOutReport(layout, rows);
        QStringList firstHeaders;
        for (const ReportPage& page : pages)
            for (const ReportLine& line : page)
                if (line.kind == ReportLine::GroupHeader && !line.repeated)
                    firstHeaders << line.caption;
        QCOMPARE(firstHeaders.size(), 8);
        QString open;  // the group the last page ended in
        for (int p = 0; p < pages.size(); ++p) {
            const ReportPage& page = pages[p];
            QCOMPARE(page.first().kind, p == 0 ? ReportLine::Title : ReportLine::ColumnTitles);
            QCOMPARE(page.last().kind, ReportLine::PageFooter);
            QCOMPARE(page.last().caption,
                     QStringLiteral("Стр. %1 из %2").arg(p + 1).arg(pages.size()));
            QVERIFY(page[page.size() - 2].kind != ReportLine::GroupHeader);
            // A group that goes on from the page before starts this one with its header again.
            if (!open.isEmpty()) {
                QCOMPARE(page[1].kind, ReportLine::GroupHeader);
                QCOMPARE(page[1].caption, open);
                QVERIFY(page[1].repeated);
            }
            open.clear();
            for (const ReportLine& line : page)
                if (line.kind == ReportLine::GroupHeader)
                    open = line.caption;
                else if (line.kind == ReportLine::GroupFooter)
                    open.clear();
        }

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("отчет.pdf"));
        QCOMPARE(renderReportPdf(layout, rows, path), int(pages.size()));
        QCOMPARE(::pdfPages(path), int(pages.size()));
        // The text is there as text in embedded fonts, not left out.
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().contains("/FontFile2"));
        // A file that cannot be written is no report.
        QCOMPARE(renderReportPdf(layout, rows, QStringLiteral("/no/such/folder/x.pdf")), -1);
    }

    // The detailed report by workers on sums of tens of thousands, read back from the PDF as
    // a reader sees it: every figure whole, totals included, money rounded as the server rounds
    // it, the long names of the items wrapped rather than cut, "Стр. N из M" and the header of
    // a worker whose rows go on over a page break at the top of the next page.
    void wideSumsInPdf() {
        // Three workers of 31, 31 and 8 rows; a premium of 373.285 a row, half a kopeck that
        // the server's round takes up: 373,29 a row, 31 x 373.285 = 11571.835 -> 11571,84.
        const QString sql = QStringLiteral(
            "select 'Работник ' || (g / 31) as fio, (g % 2)::integer as naimen, "
            "'Кронштейн усиленный оцинкованный для фасадных систем № ' || g as marka, "
            "'Покраска' as vid, (g % 3)::integer as color, (1000 + g)::numeric as kolvo, "
            "(g % 2)::numeric as brk, (46061.45 + 1000 * g)::numeric as summa, "
            "373.285::numeric as s_prize from generate_series(0, 69) g order by g");
        Dataset rows(&DataModule6->ADO_DB);
        rows.setSql(sql);
        rows.open();
        const ReportLayout layout = period_reports::layout(period_reports::Report::WorkersDetail,
                                                           QDate(2024, 1, 1), QDate(2024, 2, 1));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("detail.pdf"));
        const int pageCount = renderReportPdf(layout, rows, path);
        QVERIFY(pageCount >= 2);
        const QStringList pageTexts = pdfText(path);
        QCOMPARE(pageTexts.size(), pageCount);
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        QStringList words;
        for (const QString& page : pageTexts) words << page.split(blanks, Qt::SkipEmptyParts);
        const QString all = pageTexts.join(u'\n');
        QVERIFY2(!all.contains(u'…'), "nothing is cut");

        // Each row's pay and premium, the workers' totals and the report's.
        QStringList figures;
        for (int g = 0; g < 70; ++g) figures << QStringLiteral("%1,45").arg(46061 + 1000 * g);
        figures << QStringLiteral("373,29") << QStringLiteral("11571,84")
                << QStringLiteral("2986,28");  // 8 x 373.285 = 2986.28
        figures << QStringLiteral("1892904,95") << QStringLiteral("2853904,95")  // pay of 0 and 1
                << QStringLiteral("892491,60")                                   // pay of worker 2
                << QStringLiteral("5639301,50");                                 // the report's
        figures << QStringLiteral("Итог: 1904476,79");  // worker 0: pay and premium
        for (const QString& f : std::as_const(figures))
            QVERIFY2(f.contains(u' ') ? all.contains(f) : words.contains(f), qPrintable(f));
        // The long names are all there, over more than one line of their column.
        QCOMPARE(int(all.count(QStringLiteral("Кронштейн"))), 70);
        QCOMPARE(int(all.count(QStringLiteral("фасадных"))), 70);

        for (int p = 0; p < pageCount; ++p) {
            QVERIFY2(
                pageTexts[p].contains(QStringLiteral("Стр. %1 из %2").arg(p + 1).arg(pageCount)),
                qPrintable(pageTexts[p].right(200)));
        }
        // Whichever worker a page break falls in is named again at the top of the next page.
        const QList<ReportPage> pages = layOutReport(layout, rows);
        QCOMPARE(int(pages.size()), pageCount);
        int repeated = 0;
        for (int p = 1; p < pageCount; ++p)
            for (const ReportLine& line : pages[p])
                if (line.repeated) {
                    ++repeated;
                    const QString top = pageTexts[p].section(u'\n', 0, 3);
                    QVERIFY2(top.contains(line.caption), qPrintable(top));
                }
        QVERIFY(repeated > 0);
    }

    // Ten columns of hundreds of millions do not fit across the page in the report's font:
    // their font is made smaller rather than a figure cut.
    void figuresTooWideForThePage() {
        Dataset rows(&DataModule6->ADO_DB);
        rows.setSql(QStringLiteral(
            "select (123456780 + g)::numeric(12,2) + 0.12 as v from generate_series(1, 3) g"));
        rows.open();
        ReportLayout layout;
        for (int c = 0; c < 10; ++c)
            layout.columns << ReportColumn{
                QStringLiteral("Сумма"), QStringLiteral("v"), {}, 1, Qt::AlignRight, 2};
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("wide.pdf"));
        QCOMPARE(renderReportPdf(layout, rows, path), 1);
        const QString text = pdfText(path).value(0);
        QVERIFY2(!text.contains(u'…'), qPrintable(text));
        for (const char* figure : {"123456781,12", "123456782,12", "123456783,12"})
            QCOMPARE(int(text.count(QLatin1String(figure))), 10);
    }

    void exportPeriod_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        const QString primer = QStringLiteral("Кронштейны|Покраска (грунт)|Готовая продукция|9|9");
        const QString ral = QStringLiteral("Кронштейны|Покраска (цвет: 5)|Готовая продукция|20|20");
        const QString drilled = QStringLiteral("Кронштейны|Сверление|Заготовки|28|28");
        QTest::newRow("all") << 0 << QStringList{primer, ral, drilled};
        QTest::newRow("blanks") << 2 << QStringList{drilled};
    }
    // The period's rows into a workbook: names and the work as text, mass and pieces as
    // numbers, the progress in the button's caption.
    void exportPeriod() {
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        inJanuary([&] {
            chooseKind(kind);
            click(Form18, "Button6");
        });
        QCOMPARE(control<QPushButton>(Form18, "Button6")->text(),
                 QStringLiteral("Excel (%1 из %1)").arg(rows.size()));
        QCOMPARE(m_openedBooks.size(), 1);
        const Workbook book(m_openedBooks[0]);
        QVERIFY(book.isValid());
        QStringList header;
        for (int c = 1; c <= 5; ++c) header << book.cell(1, 1, c).value;
        QCOMPARE(header, (QStringList{QStringLiteral("Наименование"), QStringLiteral("Операция"),
                                      QStringLiteral("Вид продукции"), QStringLiteral("Коробки"),
                                      QStringLiteral("Кол-во")}));
        QCOMPARE(book.lastRow(1), rows.size() + 1);
        QStringList written;
        for (int r = 2; r <= book.lastRow(1); ++r) {
            QStringList cells;
            for (int c = 1; c <= 5; ++c) {
                const Workbook::Cell cell = book.cell(1, r, c);
                QCOMPARE(cell.type, c <= 3 ? Workbook::Cell::Text : Workbook::Cell::Number);
                cells << cell.value;
            }
            written << cells.join(u'|');
        }
        std::sort(written.begin(), written.end());
        std::sort(rows.begin(), rows.end());
        QCOMPARE(written, rows);
        QVERIFY(!Form18->findChild<Dataset*>(QStringLiteral("XLS_Rep"))->isOpen());
    }

    // An item without a kind leaves its name cell empty; the rest of the row is written.
    void exportWithoutName() {
        m_db->exec(
            QStringLiteral("update cmn_inventory_items.inventory_items set id_nom = 0 "
                           "where id = 401"));
        inJanuary([&] {
            chooseKind(2);
            click(Form18, "Button6");
        });
        QCOMPARE(m_openedBooks.size(), 1);
        const Workbook book(m_openedBooks[0]);
        QCOMPARE(book.cell(1, 2, 1).type, Workbook::Cell::Missing);
        QCOMPARE(book.cell(1, 2, 2).value, QStringLiteral("Сверление"));
    }

    // A workbook that cannot be created stops the export before anything is counted.
    void exportOpenFailure() {
        workbooks::setDocumentsFolder(QStringLiteral("/proc/no-documents-here"));
        const auto restore =
            qScopeGuard([this] { workbooks::setDocumentsFolder(m_documents.path()); });
        inJanuary([] { click(Form18, "Button6"); });
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Ошибка открытия файла Microsoft Excel.")});
        QVERIFY(m_openedBooks.isEmpty());
        QVERIFY(!Form18->findChild<Dataset*>(QStringLiteral("XLS_Rep"))->isOpen());
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
