/*
 * Builds the text of SQL statements from values. literal writes one value as a literal, and escape
 * doubles quotes. expandParams walks the statement from left to right, using skipQuoted to jump
 * over anything quoted or commented so that a ':' inside it is never taken for a parameter. It
 * splices in the text valueOf returns for each ":name".
 */
#include "data/SqlParams.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

#include "data/DbError.h"

namespace sqlparams {

QString escape(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

namespace {

QString quoted(const QString& text) { return QLatin1Char('\'') + escape(text) + QLatin1Char('\''); }

QString number(const QString& digits) {
    // "-5" becomes "(-5)", so "x-:p" expands to "x-(-5)" and not "x--5".
    return digits.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + digits + QLatin1Char(')')
                                               : digits;
}

// A parameter name must start with a letter or '_', so ":1" is left as it is.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

}  // namespace

QString literal(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QStringLiteral("NULL");
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
            return number(QString::number(value.toLongLong()));
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            // Unsigned values are never negative, so they need no parentheses.
            return QString::number(value.toULongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = value.toDouble();
            // NaN and the infinities have no numeric literal, so they go as the quoted texts
            // 'NaN', 'Infinity' and '-Infinity'.
            if (!std::isfinite(v))
                return quoted(std::isnan(v) ? QStringLiteral("NaN")
                              : v > 0       ? QStringLiteral("Infinity")
                                            : QStringLiteral("-Infinity"));
            // This is the shortest form that reads back as the same double. QString::number
            // ignores the locale, so the separator is always '.'.
            return number(QString::number(v, 'g', QLocale::FloatingPointShortest));
        }
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            return d.isValid() ? quoted(d.toString(QStringLiteral("yyyy-MM-dd")))
                               : QStringLiteral("NULL");
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            return dt.isValid() ? quoted(dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                                : QStringLiteral("NULL");
        }
        case QMetaType::QTime: {
            const QTime t = value.toTime();
            return t.isValid() ? quoted(t.toString(QStringLiteral("hh:mm:ss")))
                               : QStringLiteral("NULL");
        }
        case QMetaType::QByteArray:
            // The bytes are read as UTF-8 and written as a quoted text.
            return quoted(QString::fromUtf8(value.toByteArray()));
        default:
            // Any other type is written as its QVariant text, quoted.
            return quoted(value.toString());
    }
}

qsizetype skipQuoted(const QString& sql, qsizetype i, bool* unclosed) {
    const qsizetype n = sql.size();
    const auto endOfText = [&] {
        if (unclosed) *unclosed = true;
        return n;
    };
    auto at = [&](qsizetype k) { return k < n ? sql.at(k) : QChar(); };
    const QChar c = at(i);
    if (c == QLatin1Char('\'')) {
        // E'...' strings take backslash escapes; plain ones only ''.
        const bool escapes =
            i > 0 && (sql.at(i - 1) == QLatin1Char('E') || sql.at(i - 1) == QLatin1Char('e')) &&
            (i < 2 || !isIdentChar(sql.at(i - 2)));
        ++i;
        while (i < n) {
            // In an E string a backslash hides the next character, so "E'a\'b'" is one literal.
            if (escapes && sql.at(i) == QLatin1Char('\\')) {
                i += 2;
                continue;
            }
            if (sql.at(i) == QLatin1Char('\'')) {
                if (at(i + 1) == QLatin1Char('\'')) {
                    i += 2;
                    continue;
                }
                break;
            }
            ++i;
        }
        return i < n ? i + 1 : endOfText();
    }
    if (c == QLatin1Char('"')) {
        const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);  // "" re-enters here
        return end < 0 ? endOfText() : end + 1;
    }
    if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
        // A line comment left open at the end of the text is not reported as unclosed.
        return end < 0 ? n : end + 1;
    }
    if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
        int depth = 1;  // the server nests block comments
        i += 2;
        while (i < n && depth > 0) {
            if (sql.at(i) == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                ++depth;
                i += 2;
            } else if (sql.at(i) == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')) {
                --depth;
                i += 2;
            } else {
                ++i;
            }
        }
        return depth > 0 ? endOfText() : i;
    }
    if (c == QLatin1Char('$') && (i == 0 || !isIdentChar(sql.at(i - 1)))) {
        // $tag$ ... $tag$ (the tag may be empty)
        qsizetype k = i + 1;
        while (k < n && (sql.at(k).isLetterOrNumber() || sql.at(k) == QLatin1Char('_'))) ++k;
        // A tag starting with a digit is refused. A '$' that ends an identifier, as in a$b$, never
        // opens a quote.
        if (k < n && sql.at(k) == QLatin1Char('$') && !at(i + 1).isDigit()) {
            const QString tag = sql.mid(i, k - i + 1);
            // The body ends only at the same tag, so in "$a$ x $b$ y $a$" the whole text is one
            // body.
            const qsizetype end = sql.indexOf(tag, k + 1);
            return end < 0 ? endOfText() : end + tag.size();
        }
    }
    return i;
}

QString expandParams(const QString& sql,
                     const std::function<std::optional<QString>(const QString& name)>& valueOf) {
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    qsizetype i = 0;
    qsizetype copied = 0;  // sql[copied, i) is still to be copied to out
    auto at = [&](qsizetype k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const QChar c = sql.at(i);
        // Skipped spans stay in sql[copied, i) and are copied unchanged later.
        if (const qsizetype past = skipQuoted(sql, i); past != i) {
            i = past;
        } else if (c == QLatin1Char(':')) {
            if (at(i + 1) == QLatin1Char(':')) {  // a cast
                // Every colon of a run such as "::" or ":::" is passed over, so "x::int" keeps its
                // cast.
                i += 2;
                while (at(i) == QLatin1Char(':')) ++i;
            } else if (isIdentStart(at(i + 1)) && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
                qsizetype k = i + 1;
                while (k < n && (sql.at(k).isLetterOrNumber() || sql.at(k) == QLatin1Char('_')))
                    ++k;
                // Names are lower-cased, so ":Id" and ":id" get the same value. A '$' ends the
                // name.
                const QString name = sql.mid(i + 1, k - i - 1).toLower();
                const std::optional<QString> value = valueOf(name);
                if (!value)
                    throw DbError(QStringLiteral("Не задано значение параметра «%1»").arg(name),
                                  QStringLiteral("07002"));
                out.append(QStringView(sql).mid(copied, i - copied));
                out.append(*value);
                // Scanning resumes after the name, so an inserted value is never itself searched
                // for parameters. For example, "a = :p" with p giving "5" becomes "a = 5".
                i = k;
                copied = k;
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
    // This appends the text after the last parameter, or the whole text when there was none.
    out.append(QStringView(sql).mid(copied));
    return out;
}

}  // namespace sqlparams
