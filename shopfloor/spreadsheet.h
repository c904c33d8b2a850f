#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class XlsxBook;

// How the time sheet writes a cell; the reports write every cell plainly.
struct CellStyle {
    bool asText = false;   // text format "@"
    bool autoFit = false;  // fit the column to its texts
    bool bold = false;
};

// The spreadsheet export of the shop-floor windows: a new .xlsx workbook filled cell by cell
// and, once made visible, saved and opened with the desktop's spreadsheet program. Sheets,
// columns and rows are numbered from 1 as a spreadsheet user counts them. Failures are shown
// to the user here, in the plant's long-standing words, and the caller only sees -1.
//
// Tests point the documents folder elsewhere and keep the desktop from opening the file through
// workbooks::setDocumentsFolder() and workbooks::setOpener() (ui/XlsxBook.h).
class Spreadsheet {
public:
    enum class Variant { Reports, TimeSheet };
    explicit Spreadsheet(Variant variant);
    ~Spreadsheet();
    Spreadsheet(const Spreadsheet&) = delete;
    Spreadsheet& operator=(const Spreadsheet&) = delete;

    // A new workbook in the user's documents folder named after reportName and the moment
    // (an empty fileName), or one that will be written to fileName (a book there is replaced:
    // existing books cannot be read back). 1 on success, -1 after showing why not. A book
    // opened before and never made visible is dropped.
    int openWorkbook(const QString& fileName, const QString& reportName);
    // true: saves the workbook, opens it with the desktop's default application and says where
    // it is; 1, or -1 when the file could not be written (said to the user). false, or no
    // workbook open: nothing, 1.
    int setVisible(bool visible);
    // Writes one cell; an empty or null value writes nothing and returns 1. QString values are
    // text, int/qint64/double numbers, QDate dates. The Reports variant ignores the style; the
    // TimeSheet variant applies it. -1 after showing the failure (the caller goes on).
    int writeCell(int sheet, int column, int row, const QVariant& value, CellStyle style = {});
    // The workbook's path once opened.
    QString filePath() const { return m_path; }

private:
    Variant m_variant;
    QString m_path;
    std::unique_ptr<XlsxBook> m_book;
};
