#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <future>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// How one cell is written.
struct XlsxCellFormat {
    bool bold = false;
    bool asText = false;  // the cell's number format is "@" (text)
};

// One .xlsx workbook written over libxlsxwriter. Nothing reaches the disk before save(): the
// library keeps the cells in memory and writes the whole file at once. Sheets, rows and columns
// are 0-based here. A cell's type follows its value: QString text; int, qint64, double (and
// the other number types) numbers; bool a logical value; QDate a date and QDateTime a date and
// time, both with a date format the spreadsheet shows as a date. A null or empty value writes
// nothing.
//
// The library cannot measure columns after the fact, so the book remembers the longest text
// of each column and sets the widths of the columns asked to be fitted just before it saves.
//
// The library's own work on a cell costs about as much as reading and converting it, so the
// two run side by side: write() checks and converts the cell on the caller's thread and queues
// it, and a worker thread hands the queued cells to the library a batch at a time. The book
// is used from one thread; the worker touches nothing but the library's book.
class XlsxBook {
public:
    enum class Status { Ok, BadSheet, BadCell };

    // A book that save() writes to `path`. isOpen() tells whether the library could start one.
    // A book whose columns are never fitted need not measure its values (`measuring` false).
    explicit XlsxBook(const QString& path, bool measuring = true);
    ~XlsxBook();  // a book not saved is dropped without writing anything
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    bool isOpen() const { return m_book != nullptr; }
    const QString& path() const { return m_path; }

    // Sheets are added as they are first written to, named like a new spreadsheet's
    // ("Лист1", "Лист2", ...); at most kMaxSheets.
    Status write(int sheet, int row, int column, const QVariant& value, XlsxCellFormat format = {});
    // The column's width is set from the longest value written into it (also later ones).
    void fitColumn(int sheet, int column);

    // Writes the file and closes the book. False with the reason in *error when the file could
    // not be written, or a cell could not be kept (the book is closed all the same).
    bool save(QString* error = nullptr);

    static constexpr int kMaxSheets = 255;
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

private:
    struct Sheet {
        lxw_worksheet* sheet = nullptr;
        QVector<double> widths;  // longest value of each column, in characters
        QVector<bool> fit;
    };
    struct Batch;  // cells converted and waiting for the library

    lxw_format* format(XlsxCellFormat cell, int kind);
    void remember(Sheet& s, int column, double width);
    // Hands the waiting cells to the worker thread; settle() waits until it is done with them.
    void dispatch();
    void settle();
    void apply(const Batch& batch);  // on the worker thread

    QString m_path;
    bool m_measuring;
    lxw_workbook* m_book = nullptr;
    QVector<Sheet> m_sheets;
    QHash<int, lxw_format*> m_formats;
    std::unique_ptr<Batch> m_queued;      // filled by write()
    std::unique_ptr<Batch> m_handedOver;  // the worker's, until settle()
    std::future<void> m_worker;
    int m_lostCell = 0;  // the library's first refusal of a handed-over cell (an lxw_error)
};

// Where new workbooks go and what happens once one is saved.
namespace workbooks {

// The user's documents folder (created when missing).
QString documentsFolder();
// A path in the documents folder named after `name` and the moment, e.g.
// "Отчеты 2024-01-31 14-05-09.xlsx"; characters a file name cannot hold become "_", and a
// name already taken gets " (2)", " (3)", ...
QString newPath(const QString& name, const QDateTime& moment = QDateTime::currentDateTime());
// Opens a saved workbook with the desktop's default application and tells the user where it
// is ("Сообщение" box).
void showSaved(const QString& path);

// Tests: the documents folder (empty: the user's own) and what opens a saved book in place of
// the desktop (an empty function: the desktop again).
void setDocumentsFolder(const QString& folder);
void setOpener(std::function<void(const QString& path)> opener);

}  // namespace workbooks
