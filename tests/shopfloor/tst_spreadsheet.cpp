// The spreadsheet export: workbooks written cell by cell by the shop-floor windows and any
// grid's rows taken into a workbook, read back from the .xlsx file as a spreadsheet program
// reads them.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QtTest>

#include "common/WindowTest.h"
#include "common/Workbook.h"
#include "data/DataModule.h"
#include "shopfloor/spreadsheet.h"
#include "ui/DbGrid.h"
#include "ui/XlsxBook.h"

using Cell = Workbook::Cell;

class TestSpreadsheet : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase() { installSeams(); }
    void init() { freshDatabase(); }
    void cleanup() { dropDatabase(); }

    // What each kind of value becomes, as the reports write their rows.
    void typedCells() {
        Spreadsheet book(Spreadsheet::Variant::Reports);
        QCOMPARE(book.openWorkbook(QString(), QStringLiteral("Отчеты")), 1);
        const QFileInfo file(book.filePath());
        QCOMPARE(file.absolutePath(), QDir(m_documents.path()).absolutePath());
        QVERIFY2(file.fileName().startsWith(QStringLiteral("Отчеты ")) &&
                     file.fileName().endsWith(QStringLiteral(".xlsx")),
                 qPrintable(file.fileName()));
        QVERIFY(!file.exists());  // nothing on disk before it is shown

        QCOMPARE(book.writeCell(1, 1, 1, QStringLiteral("Кронштейн КР-200")), 1);
        QCOMPARE(book.writeCell(1, 2, 1, QStringLiteral("0012")), 1);  // a code stays text
        QCOMPARE(book.writeCell(1, 3, 1, 150), 1);
        QCOMPARE(book.writeCell(1, 4, 1, 12.75), 1);
        QCOMPARE(book.writeCell(1, 5, 1, QDate(2024, 1, 1)), 1);
        QCOMPARE(book.writeCell(1, 6, 1, QString()), 1);  // an empty name leaves the cell empty
        QCOMPARE(book.writeCell(1, 7, 1, QVariant()), 1);
        QCOMPARE(book.writeCell(1, 8, 1, qint64(5'000'000'000)), 1);
        // The reports' cell writer takes no style.
        CellStyle style;
        style.bold = style.asText = style.autoFit = true;
        QCOMPARE(book.writeCell(2, 1, 3, 7, style), 1);
        QVERIFY(m_boxes.isEmpty());

        QCOMPARE(book.setVisible(true), 1);
        QCOMPARE(m_openedBooks, QStringList{book.filePath()});
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Сообщение"));
        QVERIFY(m_boxes[0].text.contains(QDir::toNativeSeparators(book.filePath())));

        const Workbook sheet(book.filePath());
        QVERIFY(sheet.isValid());
        QCOMPARE(sheet.sheetCount(), 2);
        const Cell name = sheet.cell(1, 1, 1);
        QCOMPARE(name.type, Cell::Text);
        QCOMPARE(name.value, QStringLiteral("Кронштейн КР-200"));
        QCOMPARE(sheet.cell(1, 1, 2).type, Cell::Text);
        QCOMPARE(sheet.cell(1, 1, 2).value, QStringLiteral("0012"));
        QCOMPARE(sheet.cell(1, 1, 3).type, Cell::Number);
        QCOMPARE(sheet.cell(1, 1, 3).value, QStringLiteral("150"));
        QCOMPARE(sheet.cell(1, 1, 4).value.toDouble(), 12.75);
        const Cell day = sheet.cell(1, 1, 5);
        QVERIFY(day.isDate());
        QCOMPARE(day.value, QStringLiteral("45292"));  // 1 January 2024 as the spreadsheet counts
        QCOMPARE(sheet.cell(1, 1, 6).type, Cell::Missing);
        QCOMPARE(sheet.cell(1, 1, 7).type, Cell::Missing);
        QCOMPARE(sheet.cell(1, 1, 8).value, QStringLiteral("5000000000"));
        const Cell plain = sheet.cell(2, 3, 1);
        QCOMPARE(plain.type, Cell::Number);
        QVERIFY(!plain.bold);
        QCOMPARE(plain.numberFormat, QString());
        QCOMPARE(sheet.columnWidth(2, 1), 0.0);
    }

    // The time sheet's header and name cells: bold, text format, columns fitted to their texts.
    void timeSheetStyles() {
        Spreadsheet book(Spreadsheet::Variant::TimeSheet);
        QCOMPARE(book.openWorkbook(QString(), QStringLiteral("Табель")), 1);
        CellStyle header;
        header.asText = header.autoFit = header.bold = true;
        CellStyle day;
        day.autoFit = day.bold = true;
        book.writeCell(1, 1, 2, QStringLiteral("Фамилия И.О."), header);
        book.writeCell(1, 2, 2, 1, day);
        CellStyle name;
        name.asText = name.autoFit = true;
        book.writeCell(1, 1, 3, QStringLiteral("Константинопольский Вячеслав Аркадьевич"), name);
        book.writeCell(1, 2, 3, 8, CellStyle{false, true, false});
        // A number into a text cell stays the text the spreadsheet would keep.
        book.writeCell(1, 3, 3, 42, CellStyle{true, false, false});
        QCOMPARE(book.setVisible(true), 1);

        const Workbook sheet(book.filePath());
        const Cell title = sheet.cell(1, 2, 1);
        QVERIFY(title.bold);
        QCOMPARE(title.numberFormat, QStringLiteral("@"));
        const Cell dayNumber = sheet.cell(1, 2, 2);
        QVERIFY(dayNumber.bold);
        QCOMPARE(dayNumber.type, Cell::Number);
        QCOMPARE(dayNumber.numberFormat, QString());
        QVERIFY(!sheet.cell(1, 3, 1).bold);
        QCOMPARE(sheet.cell(1, 3, 3).type, Cell::Text);
        QCOMPARE(sheet.cell(1, 3, 3).value, QStringLiteral("42"));
        // The long name decides the first column; the day column stays narrow.
        QVERIFY2(sheet.columnWidth(1, 1) >= 39,
                 qPrintable(QString::number(sheet.columnWidth(1, 1))));
        QVERIFY(sheet.columnWidth(1, 2) > 0 && sheet.columnWidth(1, 2) < 8);
    }

    // A large book goes to the library in batches on a worker thread, column by column as a
    // grid writes it; a new sheet and a new format arrive while a batch is still being handed
    // over. Every cell ends up in its place with its value and format.
    void largeBookKeepsEveryCell() {
        const QString path = QDir(m_documents.path()).filePath(QStringLiteral("large.xlsx"));
        const int rows = 6000;
        auto name = [](int r) { return QStringLiteral("Изделие №%1 «%2»").arg(r).arg(r % 7); };
        {
            XlsxBook book(path);
            for (int r = 0; r < rows; ++r)
                QCOMPARE(book.write(0, r, 0, name(r)), XlsxBook::Status::Ok);
            for (int r = 0; r < rows; ++r) book.write(0, r, 1, r * 0.25);
            book.write(1, 0, 0, QStringLiteral("второй лист"), XlsxCellFormat{true, false});
            for (int r = 0; r < rows; ++r) book.write(0, r, 2, QDate(2024, 1, 1).addDays(r % 400));
            book.write(0, rows, 0, true);
            QVERIFY(book.save());
        }
        const Workbook sheet(path);
        QVERIFY(sheet.isValid());
        QCOMPARE(sheet.sheetCount(), 2);
        QCOMPARE(sheet.lastRow(1), rows + 1);
        for (int r = 0; r < rows; ++r) {
            QCOMPARE(sheet.cell(1, r + 1, 1).value, name(r));
            QCOMPARE(sheet.cell(1, r + 1, 2).value.toDouble(), r * 0.25);
            const Cell day = sheet.cell(1, r + 1, 3);
            QVERIFY(day.isDate());
            QCOMPARE(day.value.toInt(), 45292 + r % 400);
        }
        QCOMPARE(sheet.cell(1, rows + 1, 1).type, Cell::Logical);
        QVERIFY(sheet.cell(2, 1, 1).bold);
        QCOMPARE(sheet.cell(2, 1, 1).value, QStringLiteral("второй лист"));
    }

    void failures_data() {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("caption");
        QTest::newRow("sheet 0") << 0 << 1 << 1 << true << "Ошибочный номер листа Microsoft Excel";
        QTest::newRow("no workbook")
            << 1 << 2 << 3 << false << "Ошибочный номер листа Microsoft Excel";
        QTest::newRow("row 0") << 1 << 4 << 0 << true << "Ошибка Microsoft Excel";
        QTest::newRow("past the last column")
            << 1 << 16385 << 1 << true << "Ошибка Microsoft Excel";
    }
    // A cell that cannot be written is reported with its place and skipped; the cells around it
    // are still written.
    void failures() {
        QFETCH(int, sheet);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(bool, opened);
        QFETCH(QString, caption);
        Spreadsheet book(Spreadsheet::Variant::Reports);
        if (opened) QCOMPARE(book.openWorkbook(QString(), QStringLiteral("Отчеты")), 1);
        QCOMPARE(book.writeCell(sheet, column, row, QStringLiteral("x")), -1);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, caption);
        QCOMPARE(m_boxes[0].icon, MsgIcon::Error);
        QCOMPARE(m_boxes[0].text,
                 QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3")
                     .arg(sheet)
                     .arg(column)
                     .arg(row));
        if (!opened) return;
        QCOMPARE(book.writeCell(1, 1, 1, QStringLiteral("дальше")), 1);
        QCOMPARE(book.setVisible(true), 1);
        QCOMPARE(Workbook(book.filePath()).cell(1, 1, 1).value, QStringLiteral("дальше"));
    }

    // A workbook that cannot be created stops the caller with the open failure.
    void openFailure() {
        Spreadsheet book(Spreadsheet::Variant::Reports);
        QCOMPARE(book.openWorkbook(QStringLiteral("/no/such/folder/book.xlsx"), QString()), -1);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Ошибка открытия файла Microsoft Excel.")});
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        // Nothing to show and nothing opened afterwards.
        QCOMPARE(book.setVisible(true), 1);
        QVERIFY(m_openedBooks.isEmpty());
    }

    // A book that cannot be saved is said so; it is neither announced as saved nor opened.
    void saveFailure() {
        Spreadsheet book(Spreadsheet::Variant::Reports);
        QCOMPARE(book.openWorkbook(QString(), QStringLiteral("Отчеты")), 1);
        book.writeCell(1, 1, 1, 5);
        QVERIFY(QDir().mkpath(book.filePath()));  // the name taken meanwhile, by a folder
        QCOMPARE(book.setVisible(true), -1);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Ошибка"));
        QVERIFY(m_boxes[0].text.contains(QDir::toNativeSeparators(book.filePath())));
        QVERIFY(m_openedBooks.isEmpty());
    }

    // Two exports within the same second get files of their own.
    void fileNames() {
        const QDateTime moment(QDate(2024, 1, 31), QTime(14, 5, 9));
        const QString first = workbooks::newPath(QStringLiteral("Отчеты: период/май"), moment);
        QCOMPARE(QFileInfo(first).fileName(),
                 QStringLiteral("Отчеты_ период_май 2024-01-31 14-05-09.xlsx"));
        QFile taken(first);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        QCOMPARE(
            QFileInfo(workbooks::newPath(QStringLiteral("Отчеты: период/май"), moment)).fileName(),
            QStringLiteral("Отчеты_ период_май 2024-01-31 14-05-09 (2).xlsx"));
    }

    // Any grid: the rows as shown (filter, sort, column order, hidden columns) under the titles
    // as shown, each value with its type.
    void gridRows() {
        Dataset parts(&DataModule6->ADO_DB);
        parts.setSql(QStringLiteral(
            "select * from (values (1, 'Кронштейн К-1'::varchar(80), 12.5::numeric(18,4), "
            "date '2024-03-05'), (2, 'Панель', 3, date '2024-01-31'), (3, 'Рама', null, null), "
            "(4, 'Ёмкость', 0.125, date '2023-12-31')) t(id, s_caption, qty, made)"));
        parts.open();
        parts.setFilter(QStringLiteral("id<>2"));
        parts.setFiltered(true);
        parts.setSort(QStringLiteral("s_caption DESC"));
        DbGrid grid;
        grid.setWindowTitle(QStringLiteral("Детали (99)"));
        grid.setColumns({{QStringLiteral("id"), QStringLiteral("№")},
                         {QStringLiteral("s_caption"), QStringLiteral("Наименование")},
                         {QStringLiteral("qty"), QStringLiteral("Кол-во")},
                         {QStringLiteral("made"), QStringLiteral("Дата")}});
        grid.setDataset(&parts);
        grid.setColumnHidden(0, true);
        grid.horizontalHeader()->moveSection(3, 1);  // the date dragged before the name

        // Through the grid's context menu, into the documents folder.
        QAction* exportAction = grid.findChild<QAction*>(QStringLiteral("exportXlsx"));
        QVERIFY(exportAction && grid.actions().contains(exportAction));
        exportAction->trigger();
        QCOMPARE(m_openedBooks.size(), 1);
        QVERIFY(QFileInfo(m_openedBooks[0]).fileName().startsWith(QStringLiteral("Детали (99) ")));

        const Workbook sheet(m_openedBooks[0]);
        QVERIFY(sheet.isValid());
        const QStringList titles = {sheet.cell(1, 1, 1).value, sheet.cell(1, 1, 2).value,
                                    sheet.cell(1, 1, 3).value, sheet.cell(1, 1, 4).value};
        QCOMPARE(titles, (QStringList{QStringLiteral("Дата"), QStringLiteral("Наименование"),
                                      QStringLiteral("Кол-во"), QString()}));
        QVERIFY(sheet.cell(1, 1, 1).bold);
        QCOMPARE(sheet.lastRow(1), 4);
        // Рама, Кронштейн К-1, Ёмкость (descending in the Russian order), Панель filtered out.
        QCOMPARE(sheet.cell(1, 2, 2).value, QStringLiteral("Рама"));
        QCOMPARE(sheet.cell(1, 2, 1).type, Cell::Missing);
        QCOMPARE(sheet.cell(1, 2, 3).type, Cell::Missing);
        QCOMPARE(sheet.cell(1, 3, 2).value, QStringLiteral("Кронштейн К-1"));
        QVERIFY(sheet.cell(1, 3, 1).isDate());
        QCOMPARE(sheet.cell(1, 3, 1).value, QStringLiteral("45356"));  // 5 March 2024
        QCOMPARE(sheet.cell(1, 3, 3).type, Cell::Number);
        QCOMPARE(sheet.cell(1, 3, 3).value.toDouble(), 12.5);
        QCOMPARE(sheet.cell(1, 4, 2).value, QStringLiteral("Ёмкость"));
        QCOMPARE(sheet.cell(1, 4, 3).value.toDouble(), 0.125);
        QVERIFY(sheet.columnWidth(1, 2) >= 13);
    }
};

QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
