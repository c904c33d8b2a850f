#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>

class LoadChannel;
struct LoadedBlocks;
namespace odbc {
class Connection;
}

// How a column's values are kept and handed out. Flags arrive from the driver as text
// ("1"/"0") and are read with asInteger().
enum class FieldType { Integer, Decimal, Text, Date, DateTime };

class Dataset;

// A column of the current record, as windows read it: ds.field("id").asInteger().
// Reading a null gives 0, an empty text or an invalid date, as the old data-aware code expects.
class Field {
public:
    Field(const Dataset* ds, int column) : m_ds(ds), m_col(column) {}
    QString name() const;
    FieldType type() const;
    bool isNull() const;
    QString asString() const;  // numbers with '.', dates as dd.MM.yyyy, text as stored
    qint64 asInteger() const;  // texts are parsed; "true"/"1" give 1
    double asFloat() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QVariant value() const;  // null gives an invalid QVariant

private:
    const Dataset* m_ds;
    int m_col;
};

// The client-side static cursor every window works on. The SQL text may hold named parameters
// (":name"; never inside quotes, never the "::" of a cast) which are written into the text as
// safely quoted literals. All rows are fetched at open into typed columnar storage. The visible
// rows are the fetched ones after the client-side filter and sort; record numbers (1-based)
// count visible rows.
//
// A dataset shown in a grid may read in the background (setLoadsInBackground): a list that is
// not whole within a moment of the open comes in blocks on a second link while the window goes
// on. Its rows are visible as they arrive (or, with a filter or sort in force, once all are in);
// whatever needs the whole list (the record count, moving to the last row or past the rows
// there, locate, filter, sort) first waits for the rest, with the busy pointer. Reading a field
// waits for the first block. A close ends the read. A read that fails for good is shown once
// and leaves the list closed.
//
// Filter text: comparisons joined by and/or (and binds tighter), parentheses, not:
//   s_caption like 'ab%'   marka like '%x%'   count>0 or reserve>0   id=5   s_x<>'a''b'
// like is case-insensitive with % (and *) as wildcards; '' inside quotes is one quote.
// Sort text: "marka DESC, s_nom ASC" (ASC is the default); text sorts with the Russian collation.
class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(odbc::Connection* connection = nullptr, QObject* parent = nullptr);
    ~Dataset() override;

    void setConnection(odbc::Connection* connection) { m_connection = connection; }
    odbc::Connection* connection() const { return m_connection; }

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    // The text that is sent: parameters replaced by literals. Throws DbError on an unknown
    // parameter left without a value.
    QString expandedSql() const;

    void open();  // throws DbError; a dataset already open is left as it is
    void close();
    // Lists of grids read large results in the background (see above). Reads inside a
    // transaction, and texts that are not a single query, are read at once as before.
    void setLoadsInBackground(bool on) { m_background = on; }
    // Rows are still arriving.
    bool isLoading() const;
    // Waits for the rest of a list being read. Never throws (it runs in scope guards too): a
    // read that failed for good is shown through feedback::lateFailure and leaves the dataset
    // closed.
    void waitForLoad() const;
    // The visible rows there now, without waiting (what a grid shows during the load).
    int loadedRecordCount() const;
    // The result's columns are known (at once after a plain open; after the first block of a
    // read in the background).
    bool columnsKnown() const;
    // Closed and opened again: the rows as they are now on the server.
    void reopen() {
        close();
        open();
    }
    bool isOpen() const;

    // Cursor over the visible rows.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const;         // 1-based; 0 when empty or closed
    void setRecNo(int recNo);  // clamped to 1..recordCount
    void first();
    void last();
    void next();
    void prior();
    bool bof() const;
    bool eof() const;
    // Moves to the first visible row whose field equals value (texts case-sensitive).
    bool locate(const QString& fieldName, const QVariant& value);

    // Columns.
    int fieldCount() const;
    int fieldIndex(const QString& name) const;  // -1 when absent (case-insensitive)
    QString fieldName(int column) const;
    FieldType fieldType(int column) const;
    int fieldScale(int column) const;        // digits after the point of a Decimal column
    Field field(const QString& name) const;  // throws DbError when there is no such field
    Field field(int column) const { return Field(this, column); }

    // Cells by visible row (0-based), for grids and for code that walks the rows.
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;  // as Field::asString
    qint64 integer(int row, int column) const;
    double number(int row, int column) const;

    // Client-side filter and sort. setFilter keeps the text; setFiltered switches it on/off.
    // A filter text that does not parse throws DbError and leaves the previous one in force.
    void setFilter(const QString& filterText);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setSort(const QString& sortText);
    const QString& sort() const { return m_sortText; }

signals:
    void aboutToReset();  // rows are about to change (open, close, filter, sort)
    void reset();         // rows changed; the cursor is on recNo()
    void currentChanged(int recNo);
    // Rows of a background read joined the visible rows at the end (first..last, 0-based).
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();

private:
    friend class Field;
    struct Data;
    std::unique_ptr<Data> readNow(const QString& sql);
    void applySettings(Data& data) const;
    bool heldBack() const;
    [[noreturn]] void missingField(const QString& name) const;
    int visibleCount() const;
    void install(std::unique_ptr<Data> data);
    void dropRows();  // closed: no rows, no columns
    void openInBackground(const QString& query);
    // Joins what the read delivered; a failure reads the list again at once on the main link
    // (which reports the error the usual way). Returns that error, if any, for the caller.
    std::exception_ptr absorb(LoadedBlocks& taken);
    void join(class ColumnTable& block);
    void arrived();
    void stopLoad();
    void finishLoad();
    void takeArrivals(int waitMs);
    void awaitColumns() const;
    void rebuildView();
    int rowIndex(int visibleRow) const;

    odbc::Connection* m_connection = nullptr;
    QString m_sql;
    QHash<QString, QVariant> m_params;
    QString m_filterText;
    bool m_filtered = false;
    QString m_sortText;
    std::unique_ptr<Data> m_data;  // columns, view indices, compiled filter; null when closed
    bool m_background = false;
    bool m_readFailed = false;  // the last read failed for good, was shown and left it closed
    std::shared_ptr<LoadChannel> m_load;  // the read in progress; null when the rows are all in
    QString m_loadSql;                    // its text, read again on the main link on failure
    int m_cursor = -1;                    // visible row, -1 when empty
    bool m_bof = true;                    // a move tried to go before the first row (or First)
    bool m_eof = true;                    // a move tried to go past the last row (or Last)

    void moveTo(int visibleRow);
    void resetView(bool keepCurrent);
    int currentRow() const;  // fetched row under the cursor, -1 when none
};
