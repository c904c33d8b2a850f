#include "data/Dataset.h"

#include <malloc.h>

#include <QLocale>
#include <cmath>
#include <deque>
#include <optional>

#include "data/BackgroundLoad.h"
#include "data/BlockLoad.h"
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
    // What a background read delivered and is not joined yet.
    struct Arrivals {
        std::deque<ColumnTable> blocks;
        bool finished = false;
        std::exception_ptr failure;
    } arrivals;
};

namespace {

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

Dataset::~Dataset() { stopLoad(); }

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

namespace {

// A list that comes whole within this after the open opens as a plain read would: no rows
// appearing in steps, nothing changed for the window's code that reads it next.
constexpr int kWholeWithinMs = 60;

constexpr int kLargeListRows = 20000;

}  // namespace

void Dataset::open() {
    if (m_data) return;
    m_readFailed = false;
    if (!m_connection)
        throw DbError(QStringLiteral("Нет соединения с базой данных"), QStringLiteral("08003"));
    const QString sql = expandedSql();
    feedback::BusyScope wait;
    // A main link known to be lost is reopened before any read on its own, wherever the rows
    // then come from: the next action should not be the one to find it gone.
    if (!m_connection->inTransaction()) m_connection->reopenIfLost();
    if (m_background && !m_connection->inTransaction() &&
        BackgroundReader::of(*m_connection).isConnected()) {
        const QString query = singleQuery(sql);
        if (!query.isEmpty()) {
            m_loadSql = sql;
            openInBackground(query);
            return;
        }
    }
    install(readNow(sql));
}

std::unique_ptr<Dataset::Data> Dataset::readNow(const QString& sql) {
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
                loadResult(st, data->table);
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
    applySettings(*data);
    return data;
}

// The filter and sort set while closed apply to the new columns; a field they name that the
// result lacks is an error of the open.
void Dataset::applySettings(Data& data) const {
    if (!m_sortText.trimmed().isEmpty()) {
        data.sortKeys = sortorder::parse(m_sortText);
        sortorder::bind(data.sortKeys, data.table);
        data.sorted = sortorder::sortedRows(data.sortKeys, data.table);
    }
    if (m_filtered) {
        filter::Expression e = filter::Expression::parse(m_filterText);
        e.bind(data.table);
        data.mask = e.evaluate(data.table);
        data.filter = std::move(e);
    }
}

void Dataset::install(std::unique_ptr<Data> data) {
    emit aboutToReset();
    m_data = std::move(data);
    rebuildView();
    m_cursor = visibleCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = visibleCount() == 0;
    emit reset();
}

void Dataset::close() {
    m_readFailed = false;
    stopLoad();
    if (!m_data) return;
    const bool large = m_data->table.rows >= kLargeListRows;
    dropRows();
    // The C library keeps what a program frees for its next allocations; what a large list
    // used (its rows, sort ranks, search copies, the driver's blocks) goes back to the system,
    // so a workstation that opens the big lists now and then stays near its idle size.
    if (large) malloc_trim(0);
}

void Dataset::dropRows() {
    emit aboutToReset();
    m_data.reset();
    m_cursor = -1;
    m_bof = m_eof = true;
    emit reset();
}

// --- Reading in the background ----------------------------------------------------------------

void Dataset::openInBackground(const QString& query) {
    m_load = BackgroundReader::of(*m_connection).start(query);
    m_data = std::make_unique<Data>();
    m_cursor = -1;
    m_bof = m_eof = true;
    LoadedBlocks taken = m_load->take(kWholeWithinMs);
    if (taken.blocks.empty() && !taken.finished) {
        // Open, its rows to come.
        emit aboutToReset();
        emit reset();
    } else if (const std::exception_ptr failure = absorb(taken)) {
        std::rethrow_exception(failure);
    }
    if (m_load) m_load->setOnArrival([this] { arrived(); });
}

// Rows are shown in the order they come unless a filter or sort is in force: then the list is
// shown once it is whole, never a sorted part of it.
bool Dataset::heldBack() const { return m_filtered || !m_sortText.trimmed().isEmpty(); }

std::exception_ptr Dataset::absorb(LoadedBlocks& taken) {
    if (!m_data) return {};
    // Blocks queue up in the open's data and are joined one by one: whoever is told of a new
    // block may ask for the whole list, and the rest then joins in order from here.
    Data::Arrivals& in = m_data->arrivals;
    for (ColumnTable& block : taken.blocks) in.blocks.push_back(std::move(block));
    if (taken.failure) in.failure = taken.failure;
    in.finished = in.finished || taken.finished;
    taken.blocks.clear();

    while (m_data && !m_data->arrivals.blocks.empty()) {
        ColumnTable block = std::move(m_data->arrivals.blocks.front());
        m_data->arrivals.blocks.pop_front();
        if (m_data->arrivals.failure) continue;  // not the list; read again below
        join(block);
    }
    if (!m_data || !m_load) return {};
    if (m_data->arrivals.failure) {
        // The second link could not read it (a text a cursor cannot take, a link lost, an error
        // of the query itself): the list is read again at once on the main link, which reports
        // an error as every open does.
        stopLoad();
        dropRows();
        try {
            install(readNow(m_loadSql));
        } catch (...) {
            return std::current_exception();
        }
        return {};
    }
    if (m_data->arrivals.finished) {
        stopLoad();
        Data& d = *m_data;
        for (StoredColumn& col : d.table.columns) col.finish();
        if (heldBack()) {
            try {
                applySettings(d);
            } catch (...) {
                dropRows();
                return std::current_exception();
            }
            resetView(false);
        } else {
            d.visible.shrink_to_fit();
        }
    }
    return {};
}

// One block of a background read after the rows there.
void Dataset::join(ColumnTable& block) {
    Data& d = *m_data;
    if (d.table.columns.empty()) {
        // The first block brings the result's columns.
        emit aboutToReset();
        d.table = std::move(block);
        if (!heldBack()) rebuildView();
        m_cursor = visibleCount() > 0 ? 0 : -1;
        m_bof = true;
        m_eof = visibleCount() == 0;
        emit reset();
        return;
    }
    if (block.rows == 0) return;
    const int firstNew = d.table.rows;
    if (heldBack()) {
        d.table.append(block);
        return;
    }
    const int shown = visibleCount();
    emit rowsAboutToBeAppended(shown, shown + block.rows - 1);
    d.table.append(block);
    d.visible.reserve(d.visible.size() + size_t(block.rows));
    for (int r = firstNew; r < d.table.rows; ++r) d.visible.push_back(quint32(r));
    if (m_cursor >= 0) m_eof = false;
    emit rowsAppended();
}

// Runs from the event loop, where no handler is there to catch: whatever the rows' arrival
// sets off (a window reading its details on a broken link, say) is shown, never thrown on.
void Dataset::arrived() {
    if (!m_load) return;
    try {
        takeArrivals(0);
    } catch (...) {
        feedback::lateFailure(std::current_exception());
        // The blocks that arrived with it are still queued: they join on the next turn.
        if (m_load)
            QMetaObject::invokeMethod(
                this, [this] { arrived(); }, Qt::QueuedConnection);
    }
}

void Dataset::stopLoad() {
    if (!m_load) return;
    m_load->setOnArrival({});
    m_load->cancel();
    m_load.reset();
}

// A wait never throws: it runs wherever the rows are asked for, a scope guard's destructor
// among them. A read that failed for good is shown once, and the list is then closed, as empty
// as after close().
void Dataset::finishLoad() {
    if (!m_load) return;
    feedback::BusyScope wait;
    while (m_load) takeArrivals(-1);
}

// Joins what has arrived, waiting up to `waitMs` (-1: until something does). A read that failed
// for good is shown here, once, and remembered as shown.
void Dataset::takeArrivals(int waitMs) {
    LoadedBlocks taken = m_load->take(waitMs);
    if (const std::exception_ptr failure = absorb(taken)) {
        m_readFailed = true;
        feedback::lateFailure(failure);
    }
}

// Logically const: the dataset is the whole list, only some of it has not been seen yet.
void Dataset::waitForLoad() const { const_cast<Dataset*>(this)->finishLoad(); }

void Dataset::awaitColumns() const {
    auto* self = const_cast<Dataset*>(this);
    if (!m_load) return;
    feedback::BusyScope wait;
    while (self->m_load && self->m_data && self->m_data->table.columns.empty())
        self->takeArrivals(-1);
}

bool Dataset::isLoading() const { return m_load != nullptr; }

int Dataset::loadedRecordCount() const { return visibleCount(); }

bool Dataset::columnsKnown() const { return m_data && !m_data->table.columns.empty(); }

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
    int cursor = visibleCount() > 0 ? 0 : -1;
    if (keep >= 0) {
        const auto& v = m_data->visible;
        const auto it = std::find(v.begin(), v.end(), quint32(keep));
        if (it != v.end()) cursor = int(it - v.begin());
    }
    m_cursor = cursor;
    m_bof = keep < 0 || cursor <= 0;
    m_eof = visibleCount() == 0;
    emit reset();
}

int Dataset::rowIndex(int visibleRow) const { return int(m_data->visible[size_t(visibleRow)]); }

int Dataset::currentRow() const {
    if (!m_data || m_cursor < 0) return -1;
    return rowIndex(m_cursor);
}

void Dataset::setFilter(const QString& filterText) {
    filter::Expression e = filter::Expression::parse(filterText);
    if (m_data && m_filtered) waitForLoad();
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
    waitForLoad();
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
    waitForLoad();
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

int Dataset::visibleCount() const { return m_data ? int(m_data->visible.size()) : 0; }

int Dataset::recordCount() const {
    waitForLoad();
    return visibleCount();
}

int Dataset::recNo() const { return m_cursor + 1; }

void Dataset::moveTo(int visibleRow) {
    m_bof = m_eof = false;
    if (visibleRow == m_cursor) return;
    m_cursor = visibleRow;
    emit currentChanged(recNo());
}

void Dataset::setRecNo(int recNo) {
    // A row already there (the grid's selection during a load) needs no wait.
    const int n = recNo <= visibleCount() ? visibleCount() : recordCount();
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
    if (m_cursor + 1 >= visibleCount()) waitForLoad();
    if (m_cursor >= 0 && m_cursor + 1 < visibleCount())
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
    waitForLoad();
    const int col = fieldIndex(fieldName);
    if (col < 0) missingField(fieldName);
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

int Dataset::fieldCount() const {
    awaitColumns();
    return m_data ? int(m_data->table.columns.size()) : 0;
}

int Dataset::fieldIndex(const QString& name) const {
    awaitColumns();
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
    if (col < 0) missingField(name);
    return Field(this, col);
}

void Dataset::missingField(const QString& name) const {
    // The list came to nothing and the user has been told why: a second box naming the field
    // would only confuse.
    if (m_readFailed) throw ShownFailure();
    noField(name);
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
