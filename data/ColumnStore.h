#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

#include "data/Dataset.h"

// One fetched column, typed: integers and timestamps as int64, decimals as double, dates as
// Julian days, texts as UTF-16 in one arena with offsets. Nulls are a bitmap. A QVariant per cell
// would cost 32 bytes plus a QString each; the whole result of a 200,000-row journal is kept here.
class StoredColumn {
public:
    StoredColumn(QString name, FieldType type, int scale)
        : m_name(std::move(name)), m_type(type), m_scale(scale) {
        if (m_type == FieldType::Text) m_offsets.push_back(0);
    }

    const QString& name() const { return m_name; }
    FieldType type() const { return m_type; }
    int scale() const { return m_scale; }  // Decimal: digits after the point; -1 floating point
    int size() const { return m_size; }

    void reserve(int rows);
    void appendNull();
    void appendInteger(qint64 v) {
        push();
        m_ints.push_back(v);
    }
    void appendDecimal(double v) {
        push();
        m_reals.push_back(v);
    }
    void appendDate(qint64 julianDay) {
        push();
        m_days.push_back(qint32(julianDay));
    }
    void appendDateTime(qint64 julianDay, int msecs) {
        push();
        m_ints.push_back(julianDay * kDayMs + msecs);
    }
    void appendText(QStringView v);
    void appendUtf8(QByteArrayView v);
    void finish();  // gives back the slack of growth once all rows are in
    // The rows of another column of the same type after these (a list read block by block).
    void append(const StoredColumn& more);

    bool isNull(int row) const { return (m_nulls[size_t(row) >> 6] >> (row & 63)) & 1; }
    qint64 integer(int row) const { return m_ints[row]; }   // Integer
    double decimal(int row) const { return m_reals[row]; }  // Decimal
    qint32 julianDay(int row) const {                       // Date, DateTime
        return m_type == FieldType::Date ? m_days[row] : qint32(m_ints[row] / kDayMs);
    }
    qint64 dateTimeKey(int row) const {  // Date and DateTime on one scale of milliseconds
        return m_type == FieldType::Date ? qint64(m_days[row]) * kDayMs : m_ints[row];
    }
    QStringView text(int row) const {  // Text
        return QStringView(m_chars.data() + m_offsets[row],
                           qsizetype(m_offsets[row + 1] - m_offsets[row]));
    }
    const std::vector<char16_t>& chars() const { return m_chars; }
    const std::vector<quint32>& offsets() const { return m_offsets; }

    QDate date(int row) const;
    QDateTime dateTime(int row) const;
    // The cell as the windows show it: numbers with '.', decimals without needless trailing
    // zeros, dates dd.MM.yyyy, timestamps dd.MM.yyyy hh:mm:ss; null as an empty text.
    QString display(int row) const;
    QVariant value(int row) const;  // null as an invalid QVariant

    static constexpr qint64 kDayMs = 86400000;

private:
    void push();

    QString m_name;
    FieldType m_type;
    int m_scale;
    int m_size = 0;
    std::vector<quint64> m_nulls;
    std::vector<qint64> m_ints;
    std::vector<double> m_reals;
    std::vector<qint32> m_days;
    std::vector<char16_t> m_chars;
    std::vector<quint32> m_offsets;
};

// Decimal text of v with at most `scale` digits after the point and no trailing zeros
// ("12.5", "7"); a negative scale prints the shortest exact form.
QString formatDecimal(double v, int scale);

// All fetched columns of an open dataset, with what the filter and the sort derive from them
// once per open: case-folded copies of text columns and sort ranks.
class ColumnTable {
public:
    std::vector<StoredColumn> columns;
    int rows = 0;

    int indexOf(const QString& name) const;  // case-insensitive; -1 when absent
    // The rows of a later block of the same result after these; what was derived is dropped.
    void append(const ColumnTable& more);

    // The column's characters case-folded one for one (so the offsets stay valid); computed on
    // first use by a filter.
    const std::vector<char16_t>& folded(int column) const;

    // Per row, the place of its value in the column's order: 0 for null, equal values equal
    // ranks, text by the Russian collation. Computed on first use by a sort (SortOrder.cpp).
    struct Ranks {
        std::vector<quint32> rank;
        quint32 maxRank = 0;
    };
    const Ranks& ranks(int column) const;

private:
    mutable std::vector<std::unique_ptr<std::vector<char16_t>>> m_folded;
    mutable std::vector<std::unique_ptr<Ranks>> m_ranks;
};

// Simple case folding of one UTF-16 unit, with the Latin and Cyrillic alphabets done inline:
// the search box folds every character of a 200,000-row column.
inline char16_t foldCase(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c >= 0x410 && c <= 0x42F) return char16_t(c + 0x20);
    if (c >= 0x430 && c <= 0x45F) return c;
    if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
    if (QChar::isSurrogate(c)) return c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}
QString foldCase(QStringView text);
