/*
 * Writes texts, typed numbers, keys, dates and flags into statement text. number and integer first
 * check what the user typed. They throw InputError with a message built by described, which names
 * the box when one is given. Valid input is rewritten in a single form.
 */
#include "data/SqlText.h"

#include <QRegularExpression>
#include <algorithm>

#include "data/DataModule.h"
#include "data/DbError.h"

namespace sql {

QString text(const QString& value) {
    // The driver would end the statement at the NUL and the server report a broken quote.
    if (value.contains(QChar(0))) {
        // The message shows at most the first 40 characters, with each NUL written as \0.
        QString shown = value.left(40);
        shown.replace(QChar(0), QStringLiteral("\\0"));
        throw InputError(QStringLiteral("Текст «%1» содержит недопустимый символ с кодом 0. "
                                        "Удалите его и повторите.")
                             .arg(shown));
    }
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

namespace {

QString described(const QString& typed, const QString& what, const QString& expected) {
    const QString box = what.isEmpty() ? QString() : QStringLiteral("«%1»: ").arg(what);
    return box + QStringLiteral("«%1» — %2").arg(typed, expected);
}

}  // namespace

QString number(const QString& typed, const QString& what, Sign sign) {
    // This accepts "12", "12,", ",5", "-0,5" and "+3.25", and refuses "1 000", "1,2,3" and "12a".
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = typed.trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    if (!plain.match(t).hasMatch())
        throw InputError(
            described(t, what, QStringLiteral("не число. Введите число, например 12,5")));
    // "-0" is zero, not below it.
    const auto nonZero = [](QChar c) { return c >= u'1' && c <= u'9'; };
    // So "-0,00" passes as zero, while "-0,01" is refused.
    if (sign == Sign::NonNegative && t.startsWith(QLatin1Char('-')) &&
        std::any_of(t.begin(), t.end(), nonZero))
        throw InputError(described(
            t, what, QStringLiteral("число меньше нуля здесь недопустимо. Введите число от 0")));
    return NormalizeDecimal(t);
}

QString integer(const QString& typed, const QString& what) {
    // At most 18 digits, so any match fits in a qint64 without overflow.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,18}$"));
    const QString t = typed.trimmed();
    if (t.isEmpty()) return QStringLiteral("0");
    if (!whole.match(t).hasMatch())
        throw InputError(described(t, what, QStringLiteral("не целое число")));
    // Rewritten through the number, so "+007" becomes "7".
    return QString::number(t.toLongLong());
}

QString date(const QDate& date) {
    if (!date.isValid()) return QStringLiteral("NULL");
    return QLatin1Char('\'') + date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('\'');
}

}  // namespace sql
