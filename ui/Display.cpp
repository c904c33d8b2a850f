/*
 * Turns stored values into the text the screens show: dates as day.month.year, decimals with a
 * comma and no trailing fractional zeros, integers without group separators, and texts as stored.
 * The locale for display is a fixed Russian one, whatever the system locale.
 */
#include "ui/Display.h"

#include "data/Dataset.h"

QLocale displayLocale() {
    // Built once on the first call; later calls return a copy of the same locale.
    static const QLocale ru(QLocale::Russian, QLocale::Russia);
    return ru;
}

QString formatDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString formatDateTime(const QDateTime& dateTime) {
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

namespace {

// Plain decimal notation: optional sign, digits, optional point and digits.
bool isPlainDecimal(const QString& s) {
    // A lone sign or a lone point returns false because no digit was seen, and a second point
    // rejects the string, so "1.2.3" fails.
    int i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

}  // namespace

QString formatDecimalText(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return s;
    if (!isPlainDecimal(s)) {
        // Exponent form from a float column: write it out in full, ten places are more than
        // any quantity of the plant carries; the trimming below drops the rest.
        bool ok = false;
        const double v = s.toDouble(&ok);
        // Text that does not parse as a number comes back trimmed but otherwise unchanged.
        if (!ok) return s;
        s = QString::number(v, 'f', 10);
    }
    const qsizetype point = s.indexOf(u'.');
    if (point >= 0) {
        // "12.5000" stops after the 5, giving "12.5" and then "12,5"; in "3.000" every zero goes,
        // so the point goes too and the result is "3".
        qsizetype end = s.size();
        while (end > point + 1 && s[end - 1] == u'0') --end;
        if (end == point + 1) --end;  // nothing left after the point
        s.truncate(end);
        if (point < s.size()) s[point] = u',';
    }
    // "-0.000" trims to "-0", which is shown as plain "0".
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString formatCell(const Dataset& ds, int row, int column) {
    // Null is checked before the type, so a null of any type shows as empty.
    if (ds.isNull(row, column)) return QString();
    switch (ds.fieldType(column)) {
        case FieldType::Integer:
            return QString::number(ds.integer(row, column));
        case FieldType::Decimal:
            return formatDecimalText(ds.text(row, column));
        case FieldType::Date:
            return formatDate(ds.value(row, column).toDate());
        case FieldType::DateTime:
            return formatDateTime(ds.value(row, column).toDateTime());
        case FieldType::Text:
            break;
    }
    return ds.text(row, column);
}

bool isNumericColumn(const Dataset& ds, int column) {
    const FieldType t = ds.fieldType(column);
    return t == FieldType::Integer || t == FieldType::Decimal;
}
