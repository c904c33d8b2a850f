// The search boxes' filter texts: any text is refused with a DbError or parsed, bound and run.

#include <cstddef>
#include <cstdint>

#include "FuzzTable.h"
#include "data/DbError.h"
#include "data/FilterExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const ColumnTable table = fuzzTable();
    try {
        filter::Expression e = filter::Expression::parse(text);
        e.bind(table);
        const std::vector<uint8_t> mask = e.evaluate(table);
        if (mask.size() != size_t(table.rows)) __builtin_trap();
    } catch (const DbError&) {
    }
    return 0;
}
