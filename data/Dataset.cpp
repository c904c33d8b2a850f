#include "data/Dataset.h"

#include <QLocale>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "data/ColumnStore.h"
#include "data/DbError.h"
#include "data/Feedback.h"
#include "data/FilterExpression.h"
#include "data/SortOrder.h"
#include "data/SqlParams.h"
#include "data/Transaction.h"
#include "data/odbc/Connection.h"
#include "data/odbc/Statement.h"

struct Dataset::Data {
    ColumnTable table;
    std::optional<filter::Expression> filter;  // bound to the columns; set while filtering
    std::vector<sortorder::Key> sortKeys;      // bound
    std::vector<quint32> sorted;               // all rows in sort order; empty: as fetched
    std::vector<uint8_t> mask;                 // rows passing the filter; empty: all
    std::vector<quint32> visible;              // fetched row of each visible row
};

namespace {

// Widest text buffer bound per row: the driver describes text columns as 8190 characters, and
// 1000 rows of that would be 16 MB per column. Longer values are read whole one by one.
constexpr int kTextBindChars = 255;

FieldType fieldTypeOf(odbc::BindAs as) {
    switch (as) {
        case odbc::BindAs::Int64:
            return FieldType::Integer;
        case odbc::BindAs::Double:
            return FieldType::Decimal;
        case odbc::BindAs::Date:
            return FieldType::Date;
        case odbc::BindAs::Timestamp:
            return FieldType::DateTime;
        case odbc::BindAs::Text:
            return FieldType::Text;
    }
    return FieldType::Text;
}

// Blocks passed from the fetching thread to the storing one, one per statement slot. A slot is
// free (-1), or holds the rows of a fetched block (0 when the fetch is over).
class BlockHandOver {
public:
    // False when the other side has stopped.
    bool waitFree(int slot) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_rows[slot] < 0 || m_stopped; });
        return !m_stopped;
    }
    void put(int slot, int rows) {
        {
            std::lock_guard lock(m_mutex);
            m_rows[slot] = rows;
        }
        m_changed.notify_all();
    }
    // The rows of the block in the slot once it is there; 0 when there is no more, -1 when the
    // fetch failed.
    int take(int slot) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_rows[slot] >= 0 || m_stopped; });
        return m_stopped ? -1 : m_rows[slot];
    }
    void release(int slot) { put(slot, -1); }
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_rows[odbc::Statement::Slots] = {-1, -1};
    bool m_stopped = false;
};

// Reads every row of the statement's current result into typed columns: small results in the
// calling thread, large ones with a second thread storing one block while the next is fetched.
void load(odbc::Statement& st, ColumnTable& table) {
    const int n = st.columnCount();
    std::vector<odbc::BindAs> binds;
    binds.reserve(n);
    table.columns.reserve(n);
    for (int c = 0; c < n; ++c) {
        const odbc::ColumnInfo info = st.column(c);
        // A select list with two "id" columns gives fields "id" and "id_1", as the windows'
        // persistent fields name them.
        QString name = info.name;
        for (int n = 1; table.indexOf(name) >= 0; ++n)
            name = info.name + QLatin1Char('_') + QString::number(n);
        const FieldType type = fieldTypeOf(info.natural);
        const int scale = type != FieldType::Decimal ? 0 : info.floating ? -1 : info.decimalDigits;
        table.columns.emplace_back(name, type, scale);
        const int width =
            info.size > 0 && info.size < kTextBindChars ? int(info.size) : kTextBindChars;
        st.bind(c, info.natural, width);
        binds.push_back(info.natural);
    }
    // Without a declare/fetch cursor the driver holds the whole result and knows its size.
    const qint64 expected = st.rowsAffected();
    if (expected > 0 && expected < INT_MAX)
        for (StoredColumn& col : table.columns) col.reserve(int(expected));

    const auto store = [&](int got, int slot) {
        for (int c = 0; c < n; ++c) {
            StoredColumn& col = table.columns[c];
            for (int r = 0; r < got; ++r) {
                if (st.isNull(c, r, slot)) {
                    col.appendNull();
                    continue;
                }
                switch (binds[c]) {
                    case odbc::BindAs::Int64:
                        col.appendInteger(st.int64(c, r, slot));
                        break;
                    case odbc::BindAs::Double:
                        col.appendDecimal(st.real(c, r, slot));
                        break;
                    case odbc::BindAs::Date:
                        col.appendDate(st.julianDay(c, r, slot));
                        break;
                    case odbc::BindAs::Timestamp:
                        col.appendDateTime(st.julianDay(c, r, slot), st.msecsOfDay(c, r, slot));
                        break;
                    case odbc::BindAs::Text:
                        col.appendUtf8(st.utf8(c, r, slot));
                        break;
                }
            }
        }
    };
    const auto tooMany = [](qint64 rows) {
        if (rows >= INT_MAX)
            throw DbError(QStringLiteral("Слишком много строк в результате"),
                          QStringLiteral("54000"));
    };

    qint64 rows = 0;
    if (expected < 4 * odbc::Statement::BlockRows) {
        while (const int got = st.fetchBlock()) {
            store(got, 0);
            rows += got;
            tooMany(rows);
        }
    } else {
        // A large result: the driver converts the next block while a second thread stores the
        // last one, so the store costs no time of its own on a machine with two cores.
        BlockHandOver handOver;
        std::exception_ptr storeFailure;  // out of memory, say: reported by the open
        std::thread storing([&] {
            try {
                for (int slot = 0;; slot ^= 1) {
                    const int got = handOver.take(slot);
                    if (got <= 0) return;
                    store(got, slot);
                    handOver.release(slot);
                }
            } catch (...) {
                storeFailure = std::current_exception();
                handOver.stop();
            }
        });
        try {
            for (int slot = 0;; slot ^= 1) {
                if (!handOver.waitFree(slot)) break;  // the storing thread gave up
                const int got = st.fetchBlock(slot);
                handOver.put(slot, got);
                if (got == 0) break;
                rows += got;
                tooMany(rows);
            }
        } catch (...) {
            handOver.stop();
            storing.join();
            throw;
        }
        storing.join();
        if (storeFailure) std::rethrow_exception(storeFailure);
    }
    for (StoredColumn& col : table.columns) col.finish();
    table.rows = int(rows);
}

bool parseDouble(QString s, double& v) {
    s = s.trimmed();
    bool ok = false;
    v = QLocale::c().toDouble(s, &ok);
    if (!ok) v = QLocale::c().toDouble(s.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok;
}

[[noreturn]] void notANumber(QStringView text) {
    throw InputError(QStringLiteral("«%1» не является числом").arg(text));
}

qint64 integerOf(const StoredColumn& c, int row) {
    if (row < 0 || c.isNull(row)) return 0;
    switch (c.type()) {
        case FieldType::Integer:
            return c.integer(row);
        case FieldType::Decimal:
            return qRound64(c.decimal(row));
        case FieldType::Text: {
            const QString t = c.text(row).trimmed().toString();
            if (t.isEmpty()) return 0;
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return 1;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return 0;
            bool ok = false;
            const qint64 v = t.toLongLong(&ok);
            if (ok) return v;
            double d;
            if (parseDouble(t, d)) return qRound64(d);
            notANumber(t);
        }
        default:
            return 0;
    }
}

double floatOf(const StoredColumn& c, int row) {
    if (row < 0 || c.isNull(row)) return 0;
    switch (c.type()) {
        case FieldType::Integer:
            return double(c.integer(row));
        case FieldType::Decimal:
            return c.decimal(row);
        case FieldType::Text: {
            const QString t = c.text(row).trimmed().toString();
            if (t.isEmpty()) return 0;
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return 1;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return 0;
            double d;
            if (parseDouble(t, d)) return d;
            notANumber(t);
        }
        default:
            return 0;
    }
}

QDateTime parseDateTimeText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    for (const char* f : {"dd.MM.yyyy hh:mm:ss", "yyyy-MM-dd hh:mm:ss", "dd.MM.yyyy hh:mm",
                          "yyyy-MM-ddThh:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) return dt;
    }
    for (const char* f : {"dd.MM.yyyy", "yyyy-MM-dd", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    throw InputError(QStringLiteral("«%1» не является датой").arg(t));
}

QDateTime dateTimeOf(const StoredColumn& c, int row) {
    if (row < 0 || c.isNull(row)) return {};
    switch (c.type()) {
        case FieldType::Date:
            return QDateTime(c.date(row), QTime(0, 0));
        case FieldType::DateTime:
            return c.dateTime(row);
        case FieldType::Text:
            return parseDateTimeText(c.text(row).toString());
        default:
            return {};
    }
}

[[noreturn]] void noField(const QString& name) {
    throw DbError(QStringLiteral("Поле «%1» не найдено").arg(name), QStringLiteral("42703"));
}

}  // namespace

// --- Field ------------------------------------------------------------------------------------

QString Field::name() const { return m_ds->fieldName(m_col); }
FieldType Field::type() const { return m_ds->fieldType(m_col); }

bool Field::isNull() const {
    const int row = m_ds->currentRow();
    return row < 0 || m_ds->m_data->table.columns[m_col].isNull(row);
}

QString Field::asString() const {
    const int row = m_ds->currentRow();
    return row < 0 ? QString() : m_ds->m_data->table.columns[m_col].display(row);
}

qint64 Field::asInteger() const {
    const int row = m_ds->currentRow();
    return row < 0 ? 0 : integerOf(m_ds->m_data->table.columns[m_col], row);
}

double Field::asFloat() const {
    const int row = m_ds->currentRow();
    return row < 0 ? 0 : floatOf(m_ds->m_data->table.columns[m_col], row);
}

QDate Field::asDate() const { return asDateTime().date(); }

QDateTime Field::asDateTime() const {
    const int row = m_ds->currentRow();
    return row < 0 ? QDateTime() : dateTimeOf(m_ds->m_data->table.columns[m_col], row);
}

QVariant Field::value() const {
    const int row = m_ds->currentRow();
    return row < 0 ? QVariant() : m_ds->m_data->table.columns[m_col].value(row);
}

// --- Dataset: text and parameters -------------------------------------------------------------

Dataset::Dataset(odbc::Connection* connection, QObject* parent)
    : QObject(parent), m_connection(connection) {}

Dataset::~Dataset() = default;

void Dataset::setSql(const QString& sql) { m_sql = sql; }

void Dataset::setParam(const QString& name, const QVariant& value) {
    m_params.insert(name.toLower(), value);
}

QVariant Dataset::param(const QString& name) const { return m_params.value(name.toLower()); }

QString Dataset::expandedSql() const {
    return sqlparams::expandParams(m_sql, [this](const QString& name) -> std::optional<QString> {
        const auto it = m_params.constFind(name);
        if (it == m_params.cend()) return std::nullopt;
        return sqlparams::literal(*it);
    });
}

// --- Open and close ---------------------------------------------------------------------------

void Dataset::open() {
    if (m_data) return;
    if (!m_connection)
        throw DbError(QStringLiteral("Нет соединения с базой данных"), QStringLiteral("08003"));
    const QString sql = expandedSql();
    feedback::BusyScope wait;
    const auto read = [&] {
        auto data = std::make_unique<Data>();
        odbc::Statement st(*m_connection);
        st.execDirect(sql);
        // A text of several statements ("select f(..); truncate ..; update ..") runs whole; the
        // first result with columns is the dataset, the others are read past so their errors
        // surface here.
        bool loaded = false;
        do {
            if (!loaded && st.columnCount() > 0) {
                load(st, data->table);
                loaded = true;
            }
        } while (st.nextResult());
        if (!loaded)
            throw DbError(QStringLiteral("Запрос не вернул набора данных"),
                          QStringLiteral("24000"));
        return data;
    };
    std::unique_ptr<Data> data;
    const bool onItsOwn = !m_connection->inTransaction();
    if (onItsOwn) m_connection->reopenIfLost();
    try {
        data = read();
    } catch (const DbError& e) {
        // A link found broken by a read outside a transaction: reconnect and read once more,
        // in a read-only transaction, so that a text that writes (a function called through a
        // select, a script) is refused by the server instead of being run a second time. Its
        // first run may or may not have been kept, and the user is told so.
        if (!onItsOwn || !e.isConnectionLost()) throw;
        // A read that got no answer in time is not sent again at once: over a link still silent,
        // or to a server still busy with it, the user would wait as long again for nothing.
        if (m_connection->answerLost()) throw DbError(lostlink::notRead(), e.sqlState());
        m_connection->reopen();
        try {
            Transaction readOnly(*m_connection);
            odbc::Statement(*m_connection).execDirect(QStringLiteral("set transaction read only"));
            data = read();
        } catch (const DbError& again) {
            if (again.sqlState() == QLatin1String("25006"))
                throw DbError(lostlink::commandUnknown(), e.sqlState());
            if (again.isConnectionLost()) throw DbError(lostlink::notRead(), again.sqlState());
            throw;
        }
    }
    // The settings made while closed apply to the new columns; a field they name that the result
    // lacks is an error of the open.
    if (!m_sortText.trimmed().isEmpty()) {
        data->sortKeys = sortorder::parse(m_sortText);
        sortorder::bind(data->sortKeys, data->table);
        data->sorted = sortorder::sortedRows(data->sortKeys, data->table);
    }
    if (m_filtered) {
        filter::Expression e = filter::Expression::parse(m_filterText);
        e.bind(data->table);
        data->mask = e.evaluate(data->table);
        data->filter = std::move(e);
    }
    emit aboutToReset();
    m_data = std::move(data);
    rebuildView();
    m_cursor = recordCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = recordCount() == 0;
    emit reset();
}

void Dataset::close() {
    if (!m_data) return;
    emit aboutToReset();
    m_data.reset();
    m_cursor = -1;
    m_bof = m_eof = true;
    emit reset();
}

bool Dataset::isOpen() const { return m_data != nullptr; }

// --- Visible rows -----------------------------------------------------------------------------

void Dataset::rebuildView() {
    if (!m_data) return;
    Data& d = *m_data;
    const int rows = d.table.rows;
    const bool useMask = m_filtered && !d.mask.empty();
    d.visible.clear();
    d.visible.reserve(useMask ? 0 : rows);
    if (d.sorted.empty()) {
        for (int r = 0; r < rows; ++r)
            if (!useMask || d.mask[r]) d.visible.push_back(quint32(r));
    } else {
        for (quint32 r : d.sorted)
            if (!useMask || d.mask[r]) d.visible.push_back(r);
    }
    d.visible.shrink_to_fit();
}

void Dataset::resetView(bool keepCurrent) {
    const int keep = keepCurrent ? currentRow() : -1;
    emit aboutToReset();
    rebuildView();
    int cursor = recordCount() > 0 ? 0 : -1;
    if (keep >= 0) {
        const auto& v = m_data->visible;
        const auto it = std::find(v.begin(), v.end(), quint32(keep));
        if (it != v.end()) cursor = int(it - v.begin());
    }
    m_cursor = cursor;
    m_bof = keep < 0 || cursor <= 0;
    m_eof = recordCount() == 0;
    emit reset();
}

int Dataset::rowIndex(int visibleRow) const { return int(m_data->visible[size_t(visibleRow)]); }

int Dataset::currentRow() const {
    if (!m_data || m_cursor < 0) return -1;
    return rowIndex(m_cursor);
}

void Dataset::setFilter(const QString& filterText) {
    filter::Expression e = filter::Expression::parse(filterText);
    if (m_data && m_filtered) {
        e.bind(m_data->table);
        std::vector<uint8_t> mask = e.evaluate(m_data->table);
        m_filterText = filterText;
        m_data->filter = std::move(e);
        m_data->mask = std::move(mask);
        resetView(false);
        return;
    }
    // Not in force: field names are checked when filtering is switched on (a shared dataset
    // keeps a filter text for fields that only some of its texts have).
    m_filterText = filterText;
    if (m_data) m_data->filter.reset();
}

void Dataset::setFiltered(bool on) {
    if (on == m_filtered) return;
    if (!m_data) {
        m_filtered = on;
        return;
    }
    if (on) {
        filter::Expression e = filter::Expression::parse(m_filterText);
        e.bind(m_data->table);
        m_data->mask = e.evaluate(m_data->table);
        m_data->filter = std::move(e);
    } else {
        m_data->filter.reset();
        m_data->mask.clear();
        m_data->mask.shrink_to_fit();
    }
    m_filtered = on;
    resetView(false);
}

void Dataset::setSort(const QString& sortText) {
    std::vector<sortorder::Key> keys = sortorder::parse(sortText);
    if (!m_data) {
        m_sortText = sortText;
        return;
    }
    sortorder::bind(keys, m_data->table);
    std::vector<quint32> sorted;
    if (!keys.empty()) sorted = sortorder::sortedRows(keys, m_data->table);
    m_sortText = sortText;
    m_data->sortKeys = std::move(keys);
    m_data->sorted = std::move(sorted);
    resetView(true);
}

// --- Cursor -----------------------------------------------------------------------------------

int Dataset::recordCount() const { return m_data ? int(m_data->visible.size()) : 0; }

int Dataset::recNo() const { return m_cursor + 1; }

void Dataset::moveTo(int visibleRow) {
    m_bof = m_eof = false;
    if (visibleRow == m_cursor) return;
    m_cursor = visibleRow;
    emit currentChanged(recNo());
}

void Dataset::setRecNo(int recNo) {
    const int n = recordCount();
    if (n == 0) return;
    moveTo(qBound(1, recNo, n) - 1);
}

void Dataset::first() {
    if (recordCount() > 0) moveTo(0);
    m_bof = true;
    m_eof = recordCount() == 0;
}

void Dataset::last() {
    if (recordCount() > 0) moveTo(recordCount() - 1);
    m_eof = true;
    m_bof = recordCount() == 0;
}

void Dataset::next() {
    if (m_cursor >= 0 && m_cursor + 1 < recordCount())
        moveTo(m_cursor + 1);
    else
        m_eof = true;
}

void Dataset::prior() {
    if (m_cursor > 0)
        moveTo(m_cursor - 1);
    else
        m_bof = true;
}

bool Dataset::bof() const { return m_bof; }
bool Dataset::eof() const { return m_eof; }

bool Dataset::locate(const QString& fieldName, const QVariant& value) {
    const int col = fieldIndex(fieldName);
    if (col < 0) noField(fieldName);
    const StoredColumn& c = m_data->table.columns[col];
    const bool wantNull = !value.isValid() || value.isNull();
    // The wanted value in the column's own terms, converted once.
    qint64 wantInt = 0;
    double wantReal = 0;
    QString wantText;
    qint64 wantKey = 0;
    bool exactInt = false;
    if (!wantNull) {
        switch (c.type()) {
            case FieldType::Integer:
            case FieldType::Decimal: {
                bool ok = false;
                wantReal = value.toDouble(&ok);
                if (!ok && !parseDouble(value.toString(), wantReal)) return false;
                wantInt = qint64(wantReal);
                exactInt = double(wantInt) == wantReal;
                if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                    wantInt = value.toLongLong();
                    exactInt = true;
                }
                break;
            }
            case FieldType::Text:
                wantText = value.toString();
                break;
            case FieldType::Date:
            case FieldType::DateTime: {
                QDateTime dt = value.typeId() == QMetaType::QDate
                                   ? QDateTime(value.toDate(), QTime(0, 0))
                                   : value.toDateTime();
                if (!dt.isValid()) {
                    try {
                        dt = parseDateTimeText(value.toString());
                    } catch (const InputError&) {
                        return false;
                    }
                }
                wantKey = dt.date().toJulianDay() * StoredColumn::kDayMs +
                          dt.time().msecsSinceStartOfDay();
                break;
            }
        }
    }
    const int n = recordCount();
    for (int v = 0; v < n; ++v) {
        const int r = rowIndex(v);
        bool hit;
        if (c.isNull(r)) {
            hit = wantNull;
        } else if (wantNull) {
            hit = false;
        } else {
            switch (c.type()) {
                case FieldType::Integer:
                    hit = exactInt && c.integer(r) == wantInt;
                    break;
                case FieldType::Decimal:
                    hit = c.decimal(r) == wantReal;
                    break;
                case FieldType::Text:
                    hit = c.text(r) == wantText;
                    break;
                default:
                    hit = c.dateTimeKey(r) == wantKey;
                    break;
            }
        }
        if (hit) {
            moveTo(v);
            return true;
        }
    }
    return false;
}

// --- Columns and cells ------------------------------------------------------------------------

int Dataset::fieldCount() const { return m_data ? int(m_data->table.columns.size()) : 0; }

int Dataset::fieldIndex(const QString& name) const {
    return m_data ? m_data->table.indexOf(name) : -1;
}

QString Dataset::fieldName(int column) const {
    return m_data ? m_data->table.columns[size_t(column)].name() : QString();
}

FieldType Dataset::fieldType(int column) const {
    return m_data ? m_data->table.columns[size_t(column)].type() : FieldType::Text;
}

int Dataset::fieldScale(int column) const {
    return m_data ? m_data->table.columns[size_t(column)].scale() : 0;
}

Field Dataset::field(const QString& name) const {
    const int col = fieldIndex(name);
    if (col < 0) noField(name);
    return Field(this, col);
}

bool Dataset::isNull(int row, int column) const {
    if (!m_data) return true;
    return m_data->table.columns[size_t(column)].isNull(rowIndex(row));
}

QVariant Dataset::value(int row, int column) const {
    if (!m_data) return QVariant();
    return m_data->table.columns[size_t(column)].value(rowIndex(row));
}

QString Dataset::text(int row, int column) const {
    if (!m_data) return QString();
    return m_data->table.columns[size_t(column)].display(rowIndex(row));
}

qint64 Dataset::integer(int row, int column) const {
    if (!m_data) return 0;
    return integerOf(m_data->table.columns[size_t(column)], rowIndex(row));
}

double Dataset::number(int row, int column) const {
    if (!m_data) return 0;
    return floatOf(m_data->table.columns[size_t(column)], rowIndex(row));
}
