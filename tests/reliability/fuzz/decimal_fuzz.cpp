// Typed quantities and prices on their way into statements: the decimal separator is replaced,
// nothing else changes.

#include <cstddef>
#include <cstdint>

#include "data/DataModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& delim : {QStringLiteral("."), QStringLiteral(","), QString()}) {
        const QString out = NormalizeDecimal(text, delim);
        if (text.isEmpty()) {
            if (out != QLatin1String("0")) __builtin_trap();
            continue;
        }
        const bool hasPoint = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('.'));
        const qsizetype expected = hasPoint ? text.size() - 1 + delim.size() : text.size();
        if (out.size() != expected) __builtin_trap();
    }
    return 0;
}
