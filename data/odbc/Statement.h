#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

namespace odbc {

class Connection;

// A value for a parameter marker '?' of a statement text, as the driver is given it: always as
// UTF-8 text, with the SQL type telling the server how to read it. A Text value reaches the
// server untyped, like a quoted literal, so the column it goes to decides its type.
struct Parameter {
    enum class Type { Integer, BigInt, Numeric, Double, Text, Date };
    Type type = Type::Text;
    QByteArray value;
    bool null = false;
};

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

    // Runs the text and stands on its first result. `parameters` fill the text's '?' markers
    // in order; the driver sends them apart from the text.
    void execDirect(const QString& sql, const std::vector<Parameter>& parameters = {});
    // Asks the server to stop what this statement runs on another thread; the call there then
    // fails. Safe from any thread while the statement exists.
    void cancel();
    // Moves to the next result of the text; false when there is none.
    bool nextResult();
    // Reads past every remaining result.
    void drain();

    // The current result.
    int columnCount() const;
    ColumnInfo column(int column) const;  // 0-based
    qint64 rowsAffected() const;          // rows changed, or rows of a query; -1 when unknown

    // Block fetch of the current result: bind the columns to read, then call fetchBlock() until
    // it returns 0; the accessors read row `row` (0-based) of a fetched block. textChars is the
    // bound width of a Text column; a longer value is read whole right after the fetch.
    //
    // There are two slots of buffers: a block fetched into one slot stays readable (from any
    // thread) while the next block is fetched into the other, so that storing one block can run
    // beside the driver's fetch of the next.
    //
    // Text comes as the server's UTF-8 (see OdbcApi.h for why not the driver's UTF-16).
    static constexpr int Slots = 2;
    void bind(int column, BindAs as, int textChars = 255);
    int fetchBlock(int slot = 0);
    bool isNull(int column, int row, int slot = 0) const;
    qint64 int64(int column, int row, int slot = 0) const;
    double real(int column, int row, int slot = 0) const;
    QByteArrayView utf8(int column, int row, int slot = 0) const;
    QString text(int column, int row, int slot = 0) const;
    qint64 julianDay(int column, int row, int slot = 0) const;  // Date and Timestamp columns
    int msecsOfDay(int column, int row, int slot = 0) const;    // Timestamp columns

private:
    struct Binding;
    void unbindAll();
    void allocateBuffers();
    void readOverlongTexts(int slot, int rows);
    const char* cell(const Binding& b, int row, int slot) const;
    qint64 indicator(const Binding& b, int row, int slot) const;
    [[noreturn]] void fail(const QString& fallback);
    void* checkedHandle() const;

    Connection& m_connection;
    void* m_stmt = nullptr;
    std::vector<std::unique_ptr<Binding>> m_bindings;  // by column; null when not bound
    // Values and indicators of every bound column, slot after slot; the driver writes a block at
    // the bound addresses plus m_bindOffset, which selects the slot.
    std::vector<char> m_buffers;
    std::vector<Parameter> m_parameters;  // bound while the statement runs
    std::vector<qint64> m_parameterLengths;
    qint64 m_slotBytes = 0;
    qint64 m_bindOffset = 0;
    quint64 m_fetched = 0;  // rows of the last fetch
    bool m_hasResult = false;
    // The driver answers SQL_NO_DATA for an UPDATE or DELETE that touched no row, RETURNING
    // or not, and then holds no cursor to fetch from.
    bool m_hasCursor = false;
    // Values longer than their buffer, read whole after the fetch: per slot, column and row.
    std::vector<std::vector<std::pair<int, QByteArray>>> m_overlong[Slots];
};

}  // namespace odbc
