// The separator swap on its own, apart from the data module, so that code without a connection
// (the fuzzing of typed numbers) can use it.

#include "data/DataModule.h"

QString NormalizeDecimal(const QString& text, const QString& delim) {
    if (text.isEmpty()) return QStringLiteral("0");
    qsizetype pos = text.indexOf(QLatin1Char(','));
    if (pos < 0) pos = text.indexOf(QLatin1Char('.'));
    if (pos < 0) return text;
    QString result = text;
    result.replace(pos, 1, delim);
    return result;
}
