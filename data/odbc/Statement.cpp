#include "data/odbc/Statement.h"

#include <QDate>

#include "data/odbc/Connection.h"
#include "data/odbc/OdbcApi.h"

namespace odbc {

using detail::succeeded;

struct Statement::Binding {
    BindAs as = BindAs::Text;
    SQLLEN width = 0;  // bytes of one value's buffer
    std::vector<char> values;
    std::vector<SQLLEN> indicators;
};

namespace {

SQLHSTMT stmt(void* handle) { return static_cast<SQLHSTMT>(handle); }

}  // namespace

Statement::Statement(Connection& connection) : m_connection(connection) {
    if (!connection.isOpen() || !connection.handle())
        throw DbError(QStringLiteral("Нет соединения с базой данных"), QStringLiteral("08003"));
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!succeeded(
            SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(connection.handle()), &h))) {
        DbError error = detail::diagnostics(SQL_HANDLE_DBC, connection.handle(),
                                            QStringLiteral("Не удалось создать команду ODBC"));
        connection.noteError(error);
        throw error;
    }
    m_stmt = h;
    SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(BlockRows)), 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0);
}

Statement::~Statement() {
    if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt(m_stmt));
}

void Statement::fail(const QString& fallback) {
    DbError error = detail::diagnostics(SQL_HANDLE_STMT, m_stmt, fallback);
    m_connection.noteError(error);
    throw error;
}

void* Statement::checkedHandle() const {
    if (!m_hasResult)
        throw DbError(QStringLiteral("Команда не вернула результата"), QStringLiteral("24000"));
    return m_stmt;
}

void Statement::execDirect(const QString& sql) {
    unbindAll();
    SQLFreeStmt(stmt(m_stmt), SQL_CLOSE);
    m_hasResult = false;
    QByteArray text = detail::toDriver(sql);
    const SQLRETURN rc = SQLExecDirect(stmt(m_stmt), detail::bytes(text), SQLINTEGER(text.size()));
    // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
    if (!succeeded(rc) && rc != SQL_NO_DATA) fail(QStringLiteral("Ошибка выполнения команды"));
    m_hasResult = true;
}

bool Statement::nextResult() {
    if (!m_hasResult) return false;
    unbindAll();
    const SQLRETURN rc = SQLMoreResults(stmt(m_stmt));
    if (rc == SQL_NO_DATA) {
        m_hasResult = false;
        return false;
    }
    if (!succeeded(rc)) {
        m_hasResult = false;
        fail(QStringLiteral("Ошибка выполнения команды"));
    }
    return true;
}

void Statement::drain() {
    while (nextResult()) {
    }
}

int Statement::columnCount() const {
    if (!m_hasResult) return 0;
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt(m_stmt), &n);
    return n;
}

ColumnInfo Statement::column(int column) const {
    SQLHSTMT h = stmt(checkedHandle());
    SQLCHAR name[512] = {};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    SQLDescribeCol(h, SQLUSMALLINT(column + 1), name, SQLSMALLINT(std::size(name)), &nameLength,
                   &type, &size, &digits, &nullable);
    ColumnInfo info;
    info.name = detail::fromDriver(name, qMin<int>(nameLength, int(std::size(name)) - 1));
    info.sqlType = type;
    info.size = qint64(size);
    info.decimalDigits = digits;
    info.nullable = nullable != SQL_NO_NULLS;
    switch (type) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_BIT:
            info.natural = BindAs::Int64;
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // The driver gives a numeric without declared scale the scale of the data it holds.
            info.natural = digits == 0 && size <= 18 ? BindAs::Int64 : BindAs::Double;
            break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            info.natural = BindAs::Double;
            info.floating = true;
            break;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            info.natural = BindAs::Date;
            break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            info.natural = BindAs::Timestamp;
            break;
        default:
            info.natural = BindAs::Text;
            break;
    }
    return info;
}

qint64 Statement::rowsAffected() const {
    if (!m_hasResult) return -1;
    SQLLEN n = -1;
    if (!succeeded(SQLRowCount(stmt(m_stmt), &n))) return -1;
    return n;
}

void Statement::unbindAll() {
    if (m_bindings.empty()) return;
    SQLFreeStmt(stmt(m_stmt), SQL_UNBIND);
    m_bindings.clear();
    m_fetched = 0;
}

void Statement::bind(int column, BindAs as, int textChars) {
    SQLHSTMT h = stmt(checkedHandle());
    if (int(m_bindings.size()) <= column) m_bindings.resize(column + 1);
    auto b = std::make_unique<Binding>();
    b->as = as;
    SQLSMALLINT cType = SQL_C_CHAR;
    switch (as) {
        case BindAs::Int64:
            cType = SQL_C_SBIGINT;
            b->width = sizeof(SQLBIGINT);
            break;
        case BindAs::Double:
            cType = SQL_C_DOUBLE;
            b->width = sizeof(SQLDOUBLE);
            break;
        case BindAs::Date:
            cType = SQL_C_TYPE_DATE;
            b->width = sizeof(SQL_DATE_STRUCT);
            break;
        case BindAs::Timestamp:
            cType = SQL_C_TYPE_TIMESTAMP;
            b->width = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        case BindAs::Text:
            // Room for the characters of Cyrillic or any other script in UTF-8.
            cType = SQL_C_CHAR;
            b->width = SQLLEN(qMax(textChars, 1)) * 3 + 1;
            break;
    }
    b->values.resize(size_t(b->width) * BlockRows);
    b->indicators.resize(BlockRows);
    const SQLRETURN rc = SQLBindCol(h, SQLUSMALLINT(column + 1), cType, b->values.data(), b->width,
                                    b->indicators.data());
    if (!succeeded(rc)) fail(QStringLiteral("Не удалось связать столбец результата"));
    m_bindings[column] = std::move(b);
}

int Statement::fetchBlock() {
    SQLHSTMT h = stmt(checkedHandle());
    m_fetched = 0;
    const SQLRETURN rc = SQLFetchScroll(h, SQL_FETCH_NEXT, 0);
    if (rc == SQL_NO_DATA) return 0;
    // SQL_SUCCESS_WITH_INFO here is the truncation of overlong texts, which text() repairs.
    if (!succeeded(rc)) fail(QStringLiteral("Ошибка чтения строк результата"));
    return int(m_fetched);
}

bool Statement::isNull(int column, int row) const {
    return m_bindings[column]->indicators[row] == SQL_NULL_DATA;
}

qint64 Statement::int64(int column, int row) const {
    const Binding& b = *m_bindings[column];
    return reinterpret_cast<const SQLBIGINT*>(b.values.data())[row];
}

double Statement::real(int column, int row) const {
    const Binding& b = *m_bindings[column];
    return reinterpret_cast<const SQLDOUBLE*>(b.values.data())[row];
}

QByteArrayView Statement::utf8(int column, int row) {
    const Binding& b = *m_bindings[column];
    const SQLLEN length = b.indicators[row];
    if (length == SQL_NULL_DATA) return {};
    const char* chars = b.values.data() + b.width * row;
    if (length != SQL_NO_TOTAL && length < b.width) return QByteArrayView(chars, qsizetype(length));

    // Longer than its buffer: position on the row and read the value whole, piece by piece
    // (each piece ends with a terminating zero that is not part of the value).
    SQLHSTMT h = stmt(m_stmt);
    if (!succeeded(SQLSetPos(h, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
        fail(QStringLiteral("Ошибка чтения длинного текста"));
    m_long.clear();
    size_t piece = length == SQL_NO_TOTAL ? 65536 : size_t(length) + 1;
    for (;;) {
        const size_t start = m_long.size();
        m_long.resize(start + piece);
        SQLLEN got = 0;
        const SQLRETURN rc = SQLGetData(h, SQLUSMALLINT(column + 1), SQL_C_CHAR,
                                        m_long.data() + start, SQLLEN(piece), &got);
        if (rc == SQL_NO_DATA || (succeeded(rc) && got == SQL_NULL_DATA)) {
            m_long.resize(start);
            break;
        }
        if (!succeeded(rc)) fail(QStringLiteral("Ошибка чтения длинного текста"));
        if (got != SQL_NO_TOTAL && got < SQLLEN(piece)) {
            m_long.resize(start + size_t(got));
            break;
        }
        m_long.resize(start + piece - 1);
        piece = got == SQL_NO_TOTAL ? piece * 2 : size_t(got) - (piece - 1) + 1;
    }
    return QByteArrayView(m_long.data(), qsizetype(m_long.size()));
}

QString Statement::text(int column, int row) { return QString::fromUtf8(utf8(column, row)); }

qint64 Statement::julianDay(int column, int row) const {
    const Binding& b = *m_bindings[column];
    int y, m, d;
    if (b.as == BindAs::Timestamp) {
        const auto& ts = reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(b.values.data())[row];
        y = ts.year, m = ts.month, d = ts.day;
    } else {
        const auto& ds = reinterpret_cast<const SQL_DATE_STRUCT*>(b.values.data())[row];
        y = ds.year, m = ds.month, d = ds.day;
    }
    return QDate(y, m, d).toJulianDay();
}

int Statement::msecsOfDay(int column, int row) const {
    const Binding& b = *m_bindings[column];
    if (b.as != BindAs::Timestamp) return 0;
    const auto& ts = reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(b.values.data())[row];
    return ((ts.hour * 60 + ts.minute) * 60 + ts.second) * 1000 + int(ts.fraction / 1000000);
}

}  // namespace odbc
