// The title clicks' sort texts: any text is refused with a DbError or parsed, bound and sorted.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzTable.h"
#include "data/DbError.h"
#include "data/SortOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // Ranks are cached per table, so each run sorts a table of its own.
    const ColumnTable table = fuzzTable();
    try {
        std::vector<sortorder::Key> keys = sortorder::parse(text);
        sortorder::bind(keys, table);
        std::vector<quint32> order = sortorder::sortedRows(keys, table);
        // Every row once.
        std::sort(order.begin(), order.end());
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] != i) __builtin_trap();
        if (order.size() != size_t(table.rows)) __builtin_trap();
    } catch (const DbError&) {
    }
    return 0;
}
