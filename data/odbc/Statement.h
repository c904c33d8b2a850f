#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

namespace odbc {

class Connection;

// How a result column is read in the block fetch.
enum class BindAs { Int64, Double, Text, Date, Timestamp };

// A result column as the driver describes it.
struct ColumnInfo {
    QString name;
    int sqlType = 0;        // SQL_xxx data type (SQL_WLONGVARCHAR, SQL_NUMERIC, SQL_TYPE_DATE...)
    qint64 size = 0;        // characters of a text, precision of a number
    int decimalDigits = 0;  // scale of a number
    bool nullable = true;
    // The natural way to read it: integer types and numerics without a fraction that fit
    // 64 bits as Int64, other numbers as Double, dates, timestamps, everything else as Text.
    BindAs natural = BindAs::Text;
    bool floating = false;  // float4/float8: no fixed scale
};

// One statement handle: runs a text and reads its results. A text of several statements
// separated by ';' gives one result per statement; all of them must be read or drained so that
// an error of a later statement surfaces. Every failure is reported to the connection (which
// remembers it for an open transaction) and thrown as DbError.
//
// Rows are read in blocks of bound columns (column-wise, BlockRows rows a call). Texts are bound
// with a modest buffer; a longer value is fetched whole on demand by text().
class Statement {
public:
    static constexpr int BlockRows = 1000;

    explicit Statement(Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the text and stands on its first result.
    void execDirect(const QString& sql);
    // Moves to the next result of the text; false when there is none.
    bool nextResult();
    // Reads past every remaining result.
    void drain();

    // The current result.
    int columnCount() const;
    ColumnInfo column(int column) const;  // 0-based
    qint64 rowsAffected() const;          // rows changed, or rows of a query; -1 when unknown

    // Block fetch of the current result: bind the columns to read, then call fetchBlock() until
    // it returns 0; the accessors read row `row` (0-based) of the current block. textChars is
    // the bound width of a Text column (longer values still come whole).
    //
    // Text comes as the server's UTF-8 (see OdbcApi.h for why not the driver's UTF-16).
    void bind(int column, BindAs as, int textChars = 255);
    int fetchBlock();
    bool isNull(int column, int row) const;
    qint64 int64(int column, int row) const;
    double real(int column, int row) const;
    QByteArrayView utf8(int column, int row);  // valid until the next call of utf8() or text()
    QString text(int column, int row);
    qint64 julianDay(int column, int row) const;  // Date and Timestamp columns
    int msecsOfDay(int column, int row) const;    // Timestamp columns

private:
    struct Binding;
    void unbindAll();
    [[noreturn]] void fail(const QString& fallback);
    void* checkedHandle() const;

    Connection& m_connection;
    void* m_stmt = nullptr;
    std::vector<std::unique_ptr<Binding>> m_bindings;  // by column; null when not bound
    quint64 m_fetched = 0;                             // rows in the current block
    bool m_hasResult = false;
    std::vector<char> m_long;  // the last overlong text read whole
};

}  // namespace odbc
