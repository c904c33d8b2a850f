/*
 * Reads link settings: connectionValue parses an ODBC connection string's key=value pairs,
 * dataSourceValue reads a data source's key from odbc.ini, and answerLimitSeconds uses both, with
 * an environment variable, to choose the answer limit. Both lookups give an empty string when the
 * key is absent.
 */
#include "data/odbc/LinkSettings.h"

#include <odbcinst.h>

#include <QByteArray>
#include <optional>

namespace odbc {

namespace {

constexpr int kDefaultAnswerLimitSeconds = 30;

// Blank text gives no value without a warning; text that is not a non-negative whole number, such
// as "-5" or "1.5", gives no value with a warning, so the caller moves on to its next source. Zero
// is kept.
std::optional<int> wholeSeconds(const QString& text, const char* where) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (ok && seconds >= 0) return seconds;
    qWarning("%s: \"%s\" is not a whole number of seconds; passed over", where, qPrintable(text));
    return std::nullopt;
}

}  // namespace

QString connectionValue(const QString& odbcConnectionString, const QString& key) {
    QString found;
    const QString& s = odbcConnectionString;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype equals = s.indexOf(QLatin1Char('='), i);
        if (equals < 0) break;
        const QString name = s.mid(i, equals - i).trimmed();
        QString value;
        qsizetype next = equals + 1;
        if (next < s.size() && s.at(next) == QLatin1Char('{')) {
            // Braced: runs to the first '}' not doubled.
            ++next;
            // For "PWD={a}}b;c}" the value is "a}b;c": a doubled '}' stands for one, and a ';'
            // inside the braces does not end the value. Braced values are not trimmed.
            while (next < s.size()) {
                if (s.at(next) == QLatin1Char('}')) {
                    if (next + 1 < s.size() && s.at(next + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        next += 2;
                        continue;
                    }
                    ++next;
                    break;
                }
                value += s.at(next++);
            }
            const qsizetype end = s.indexOf(QLatin1Char(';'), next);
            next = end < 0 ? s.size() : end + 1;
        } else {
            const qsizetype end = s.indexOf(QLatin1Char(';'), next);
            value = s.mid(next, end < 0 ? -1 : end - next).trimmed();
            next = end < 0 ? s.size() : end + 1;
        }
        // A key given twice yields its last value.
        if (name.compare(key, Qt::CaseInsensitive) == 0) found = value;
        i = next;
    }
    return found;
}

QString dataSourceValue(const QString& dataSource, const QString& key) {
    if (dataSource.isEmpty()) return QString();
    char value[1024] = {};
    const QByteArray section = dataSource.toUtf8();
    const QByteArray entry = key.toUtf8();
    const int length = SQLGetPrivateProfileString(section.constData(), entry.constData(), "", value,
                                                  int(sizeof value), "odbc.ini");
    if (length <= 0) return QString();
    // The length is clamped to the buffer, leaving its last byte for the terminator.
    return QString::fromUtf8(value, qMin<int>(length, int(sizeof value) - 1)).trimmed();
}

int answerLimitSeconds(const QString& odbcConnectionString) {
    // The environment wins over the data source, which wins over the 30-second default; an
    // unreadable value falls through to the next source.
    if (const auto fromEnvironment =
            wholeSeconds(qEnvironmentVariable("ORVEL_ANSWER_TIMEOUT"), "ORVEL_ANSWER_TIMEOUT"))
        return *fromEnvironment;
    const QString dataSource = connectionValue(odbcConnectionString, QStringLiteral("DSN"));
    if (const auto fromDataSource = wholeSeconds(
            dataSourceValue(dataSource, QStringLiteral("AnswerTimeout")), "AnswerTimeout"))
        return *fromDataSource;
    return kDefaultAnswerLimitSeconds;
}

}  // namespace odbc
