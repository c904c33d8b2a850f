#include "data/odbc/Statement.h"

#include <QDate>

#include "data/odbc/AnswerWatch.h"
#include "data/odbc/Connection.h"
#include "data/odbc/OdbcApi.h"

namespace odbc {

using detail::succeeded;

struct Statement::Binding {
    BindAs as = BindAs::Text;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;     // bytes of one value's buffer
    qint64 valuesAt = 0;  // offsets into the first slot of the buffers
    qint64 indicatorsAt = 0;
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
    // The block fetch relies on every one of these: a refused bind offset, say, would make both
    // slots share one buffer and hand the storing thread rows that the next fetch overwrites.
    // A driver that refuses one (or changes the value: SQL_SUCCESS_WITH_INFO) is not used.
    const struct {
        SQLINTEGER attribute;
        SQLPOINTER value;
    } settings[] = {
        {SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN)},
        {SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(BlockRows))},
        {SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched},
        {SQL_ATTR_ROW_BIND_OFFSET_PTR, &m_bindOffset},
    };
    for (const auto& setting : settings) {
        if (SQLSetStmtAttr(h, setting.attribute, setting.value, 0) == SQL_SUCCESS) continue;
        DbError error = detail::diagnostics(
            SQL_HANDLE_STMT, h,
            QStringLiteral("Драйвер ODBC не принял настройку блочного чтения строк (атрибут %1)")
                .arg(setting.attribute));
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        throw DbError(
            QStringLiteral("Драйвер ODBC не поддерживает блочное чтение строк: ") + error.message(),
            error.sqlState());
    }
    m_stmt = h;
}

Statement::~Statement() {
    if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt(m_stmt));
}

void Statement::cancel() {
    if (m_stmt) SQLCancel(stmt(m_stmt));
}

void Statement::fail(const QString& fallback) {
    DbError error = detail::diagnostics(SQL_HANDLE_STMT, m_stmt, fallback);
    m_connection.noteError(error);
    // With values bound inside a transaction the driver first sets a savepoint; a link already
    // gone then fails as "internal SAVEPOINT failed" with no connection state of its own.
    if (!error.isConnectionLost() && m_connection.isDead())
        error = DbError(error.message(), QStringLiteral("08S01"), error.nativeCode());
    if (error.isConnectionLost()) {
        // The driver's words say the same whatever happened; what the user is told depends on
        // whether a transaction was open (then nothing of it is kept) - Dataset and Command
        // say it for the statements run on their own.
        qWarning("connection lost: %s", error.what());
        throw DbError(m_connection.inTransaction() ? lostlink::notSaved() : lostlink::interrupted(),
                      error.sqlState(), error.nativeCode());
    }
    throw error;
}

void* Statement::checkedHandle() const {
    if (!m_hasResult)
        throw DbError(QStringLiteral("Команда не вернула результата"), QStringLiteral("24000"));
    return m_stmt;
}

namespace {

SQLSMALLINT sqlType(Parameter::Type type) {
    switch (type) {
        case Parameter::Type::Integer:
            return SQL_INTEGER;
        case Parameter::Type::BigInt:
            return SQL_BIGINT;
        case Parameter::Type::Numeric:
            return SQL_NUMERIC;
        case Parameter::Type::Double:
            return SQL_DOUBLE;
        case Parameter::Type::Date:
            return SQL_TYPE_DATE;
        case Parameter::Type::Text:
            break;
    }
    return SQL_VARCHAR;
}

}  // namespace

void Statement::execDirect(const QString& sql, const std::vector<Parameter>& parameters) {
    unbindAll();
    SQLFreeStmt(stmt(m_stmt), SQL_CLOSE);
    SQLFreeStmt(stmt(m_stmt), SQL_RESET_PARAMS);
    m_parameters = parameters;
    m_parameterLengths.assign(m_parameters.size(), 0);
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        Parameter& p = m_parameters[i];
        if (p.value.contains('\0'))
            throw InputError(
                QStringLiteral("Значение содержит недопустимый символ с кодом 0; команда не "
                               "отправлена. Удалите этот символ и повторите."));
        m_parameterLengths[i] = p.null ? SQL_NULL_DATA : SQLLEN(p.value.size());
        const SQLSMALLINT type = sqlType(p.type);
        const SQLULEN size = type == SQL_NUMERIC ? 38 : SQLULEN(qMax<qsizetype>(p.value.size(), 1));
        const SQLSMALLINT scale = type == SQL_NUMERIC ? 12 : 0;
        const SQLRETURN rc =
            SQLBindParameter(stmt(m_stmt), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, type,
                             size, scale, p.value.data(), SQLLEN(p.value.size()),
                             reinterpret_cast<SQLLEN*>(&m_parameterLengths[i]));
        if (!succeeded(rc)) fail(QStringLiteral("Драйвер ODBC не принял значение параметра"));
    }
    m_hasResult = false;
    // The driver ends the text at a NUL character: the rest would be lost or give a raw syntax
    // error. sql::text refuses such a value first, quoting it; this is the last line of defence
    // for texts built some other way.
    if (sql.contains(QChar(0)))
        throw InputError(
            QStringLiteral("Текст содержит недопустимый символ с кодом 0; команда не "
                           "отправлена. Удалите этот символ и повторите."));
    QByteArray text = detail::toDriver(sql);
    testing::reach(m_connection, testing::Point::Statement);
    SQLRETURN rc;
    {
        const detail::AnswerWatch::Call waiting(m_connection.answerWatch());
        rc = SQLExecDirect(stmt(m_stmt), detail::bytes(text), SQLINTEGER(text.size()));
    }
    // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
    if (!succeeded(rc) && rc != SQL_NO_DATA) fail(QStringLiteral("Ошибка выполнения команды"));
    m_hasResult = true;
    m_hasCursor = rc != SQL_NO_DATA;
}

bool Statement::nextResult() {
    if (!m_hasResult) return false;
    unbindAll();
    SQLRETURN rc;
    {
        const detail::AnswerWatch::Call waiting(m_connection.answerWatch());
        rc = SQLMoreResults(stmt(m_stmt));
    }
    if (rc == SQL_NO_DATA) {
        m_hasResult = false;
        m_hasCursor = false;
        return false;
    }
    if (!succeeded(rc)) {
        m_hasResult = false;
        m_hasCursor = false;
        fail(QStringLiteral("Ошибка выполнения команды"));
    }
    m_hasCursor = true;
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
    m_buffers.clear();
    m_slotBytes = 0;
    m_fetched = 0;
}

void Statement::bind(int column, BindAs as, int textChars) {
    checkedHandle();
    if (int(m_bindings.size()) <= column) m_bindings.resize(column + 1);
    auto b = std::make_unique<Binding>();
    b->as = as;
    switch (as) {
        case BindAs::Int64:
            b->cType = SQL_C_SBIGINT;
            b->width = sizeof(SQLBIGINT);
            break;
        case BindAs::Double:
            b->cType = SQL_C_DOUBLE;
            b->width = sizeof(SQLDOUBLE);
            break;
        case BindAs::Date:
            b->cType = SQL_C_TYPE_DATE;
            b->width = sizeof(SQL_DATE_STRUCT);
            break;
        case BindAs::Timestamp:
            b->cType = SQL_C_TYPE_TIMESTAMP;
            b->width = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        case BindAs::Text:
            // Room for the characters of Cyrillic or any other script in UTF-8.
            b->cType = SQL_C_CHAR;
            b->width = SQLLEN(qMax(textChars, 1)) * 3 + 1;
            break;
    }
    m_bindings[column] = std::move(b);
    m_buffers.clear();  // laid out again at the next fetch
}

// One allocation for all columns and both slots: the slot is then a single offset that the
// driver adds to every bound address.
void Statement::allocateBuffers() {
    SQLHSTMT h = stmt(checkedHandle());
    qint64 at = 0;
    const auto align = [](qint64 n) { return (n + 15) & ~qint64(15); };
    for (auto& b : m_bindings) {
        if (!b) continue;
        b->valuesAt = at;
        at = align(at + qint64(b->width) * BlockRows);
        b->indicatorsAt = at;
        at = align(at + qint64(sizeof(SQLLEN)) * BlockRows);
    }
    m_slotBytes = at;
    m_buffers.assign(size_t(at) * Slots, 0);
    for (size_t c = 0; c < m_bindings.size(); ++c) {
        const Binding* b = m_bindings[c].get();
        if (!b) continue;
        const SQLRETURN rc =
            SQLBindCol(h, SQLUSMALLINT(c + 1), b->cType, m_buffers.data() + b->valuesAt, b->width,
                       reinterpret_cast<SQLLEN*>(m_buffers.data() + b->indicatorsAt));
        if (!succeeded(rc)) fail(QStringLiteral("Не удалось связать столбец результата"));
    }
}

int Statement::fetchBlock(int slot) {
    SQLHSTMT h = stmt(checkedHandle());
    if (!m_hasCursor) return 0;
    if (m_buffers.empty()) allocateBuffers();
    m_bindOffset = m_slotBytes * slot;
    m_fetched = 0;
    SQLRETURN rc;
    {
        // Rows come from the server here only with a data source that fetches by cursor.
        const detail::AnswerWatch::Call waiting(m_connection.answerWatch());
        rc = SQLFetchScroll(h, SQL_FETCH_NEXT, 0);
    }
    if (rc == SQL_NO_DATA) return 0;
    // SQL_SUCCESS_WITH_INFO here is the truncation of overlong texts, read whole below.
    if (!succeeded(rc)) fail(QStringLiteral("Ошибка чтения строк результата"));
    readOverlongTexts(slot, int(m_fetched));
    return int(m_fetched);
}

// A text longer than its buffer: position on the row and read the value whole, piece by piece
// (each piece ends with a terminating zero that is not part of the value).
void Statement::readOverlongTexts(int slot, int rows) {
    SQLHSTMT h = stmt(m_stmt);
    for (auto& list : m_overlong[slot]) list.clear();
    m_overlong[slot].resize(m_bindings.size());
    for (size_t c = 0; c < m_bindings.size(); ++c) {
        const Binding* b = m_bindings[c].get();
        if (!b || b->as != BindAs::Text) continue;
        for (int row = 0; row < rows; ++row) {
            const qint64 length = indicator(*b, row, slot);
            if (length == SQL_NULL_DATA || (length != SQL_NO_TOTAL && length < b->width)) continue;
            if (!succeeded(SQLSetPos(h, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
                fail(QStringLiteral("Ошибка чтения длинного текста"));
            QByteArray whole;
            size_t piece = length == SQL_NO_TOTAL ? 65536 : size_t(length) + 1;
            for (;;) {
                const qsizetype start = whole.size();
                whole.resize(start + qsizetype(piece));
                SQLLEN got = 0;
                const SQLRETURN rc = SQLGetData(h, SQLUSMALLINT(c + 1), SQL_C_CHAR,
                                                whole.data() + start, SQLLEN(piece), &got);
                if (rc == SQL_NO_DATA || (succeeded(rc) && got == SQL_NULL_DATA)) {
                    whole.resize(start);
                    break;
                }
                if (!succeeded(rc)) fail(QStringLiteral("Ошибка чтения длинного текста"));
                if (got != SQL_NO_TOTAL && got < SQLLEN(piece)) {
                    whole.resize(start + qsizetype(got));
                    break;
                }
                whole.resize(start + qsizetype(piece) - 1);
                piece = got == SQL_NO_TOTAL ? piece * 2 : size_t(got) - (piece - 1) + 1;
            }
            m_overlong[slot][c].emplace_back(row, std::move(whole));
        }
    }
}

const char* Statement::cell(const Binding& b, int row, int slot) const {
    return m_buffers.data() + m_slotBytes * slot + b.valuesAt + qint64(b.width) * row;
}

qint64 Statement::indicator(const Binding& b, int row, int slot) const {
    return reinterpret_cast<const SQLLEN*>(m_buffers.data() + m_slotBytes * slot +
                                           b.indicatorsAt)[row];
}

bool Statement::isNull(int column, int row, int slot) const {
    return indicator(*m_bindings[column], row, slot) == SQL_NULL_DATA;
}

qint64 Statement::int64(int column, int row, int slot) const {
    return *reinterpret_cast<const SQLBIGINT*>(cell(*m_bindings[column], row, slot));
}

double Statement::real(int column, int row, int slot) const {
    return *reinterpret_cast<const SQLDOUBLE*>(cell(*m_bindings[column], row, slot));
}

QByteArrayView Statement::utf8(int column, int row, int slot) const {
    const Binding& b = *m_bindings[column];
    const qint64 length = indicator(b, row, slot);
    if (length == SQL_NULL_DATA) return {};
    if (length != SQL_NO_TOTAL && length < b.width)
        return QByteArrayView(cell(b, row, slot), qsizetype(length));
    for (const auto& [r, whole] : m_overlong[slot][column])
        if (r == row) return QByteArrayView(whole);
    return {};
}

QString Statement::text(int column, int row, int slot) const {
    return QString::fromUtf8(utf8(column, row, slot));
}

qint64 Statement::julianDay(int column, int row, int slot) const {
    const Binding& b = *m_bindings[column];
    int y, m, d;
    if (b.as == BindAs::Timestamp) {
        const auto& ts = *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(cell(b, row, slot));
        y = ts.year, m = ts.month, d = ts.day;
    } else {
        const auto& ds = *reinterpret_cast<const SQL_DATE_STRUCT*>(cell(b, row, slot));
        y = ds.year, m = ds.month, d = ds.day;
    }
    return QDate(y, m, d).toJulianDay();
}

int Statement::msecsOfDay(int column, int row, int slot) const {
    const Binding& b = *m_bindings[column];
    if (b.as != BindAs::Timestamp) return 0;
    const auto& ts = *reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(cell(b, row, slot));
    return ((ts.hour * 60 + ts.minute) * 60 + ts.second) * 1000 + int(ts.fraction / 1000000);
}

}  // namespace odbc
