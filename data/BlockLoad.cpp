#include "data/BlockLoad.h"

#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "data/ColumnStore.h"
#include "data/DbError.h"
#include "data/odbc/Statement.h"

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
}  // namespace

void loadResult(odbc::Statement& st, ColumnTable& table) {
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
