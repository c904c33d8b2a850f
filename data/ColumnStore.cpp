/*
 * Stores fetched query results column by column. Each StoredColumn keeps one value vector for its
 * type, a null bitmap with 64 rows to a word, and for text one UTF-16 arena whose offsets always
 * number size()+1. A loader calls reserve, then one append call per row, then finish; results read
 * block by block are joined with append. Readers turn cells back into display strings or
 * QVariants. ColumnTable holds the columns and builds case-folded copies of text arenas on demand;
 * its append drops them because they no longer match the grown columns.
 */
#include "data/ColumnStore.h"

#include <QStringDecoder>

// Reserves bitmap words rounded up (130 rows need 3 words) and only the value vector this type
// fills; Text takes one offset more than rows because the constructor already pushed the leading
// 0.
void StoredColumn::reserve(int rows) {
    m_nulls.reserve((size_t(rows) + 63) / 64);
    switch (m_type) {
        case FieldType::Integer:
        case FieldType::DateTime:
            m_ints.reserve(rows);
            break;
        case FieldType::Decimal:
            m_reals.reserve(rows);
            break;
        case FieldType::Date:
            m_days.reserve(rows);
            break;
        case FieldType::Text:
            m_offsets.reserve(size_t(rows) + 1);
            break;
    }
}

// Every append passes through here first. A zero bitmap word is added when the new row is the
// first of its word (rows 0, 64, 128...), so isNull can index m_nulls[row >> 6] for any stored
// row.
void StoredColumn::push() {
    if ((m_size & 63) == 0) m_nulls.push_back(0);
    ++m_size;
}

void StoredColumn::appendNull() {
    // The row index is read before push increments m_size.
    const int row = m_size;
    push();
    // Sets this row's bit; row 70, for example, sets bit 6 of word 1.
    m_nulls[size_t(row) >> 6] |= quint64(1) << (row & 63);
    // A placeholder value is still stored so every value vector stays indexed by row; a null text
    // repeats the last offset, giving an empty span.
    switch (m_type) {
        case FieldType::Integer:
        case FieldType::DateTime:
            m_ints.push_back(0);
            break;
        case FieldType::Decimal:
            m_reals.push_back(0);
            break;
        case FieldType::Date:
            m_days.push_back(0);
            break;
        case FieldType::Text:
            m_offsets.push_back(m_offsets.back());
            break;
    }
}

void StoredColumn::appendText(QStringView v) {
    push();
    // The UTF-16 units are copied unchanged, and the arena's new end becomes this row's closing
    // offset.
    m_chars.insert(m_chars.end(), v.utf16(), v.utf16() + v.size());
    m_offsets.push_back(quint32(m_chars.size()));
}

void StoredColumn::appendUtf8(QByteArrayView v) {
    push();
    const size_t start = m_chars.size();
    const qsizetype n = v.size();
    m_chars.resize(start + size_t(n));  // UTF-16 never needs more units than UTF-8 has bytes
    char16_t* out = m_chars.data() + start;
    const auto* in = reinterpret_cast<const uchar*>(v.data());
    // Codes, numbers, Latin and Cyrillic (one and two bytes a character) are decoded here; the
    // library's decoder takes over at the first other sequence. Handing every Cyrillic name to
    // it cost more than all the rest of storing a row.
    qsizetype i = 0, o = 0;
    // Fast path: an ASCII byte gives one unit, and a lead byte C2..DF followed by a continuation
    // byte gives one unit (D0 9F: (0x10 << 6) | 0x1F = 0x41F). Leads C0/C1, a lead without its
    // continuation, and longer sequences end the loop.
    while (i < n) {
        const uchar c = in[i];
        if (c < 0x80) {
            out[o++] = c;
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (in[i + 1] & 0xC0) == 0x80) {
            out[o++] = char16_t(((c & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
        } else {
            break;
        }
    }
    if (i < n) {
        // One decoder per call: columns are filled by the fetch thread of one open while the
        // window thread opens another, and a decoder keeps state. Making one costs nothing
        // (no allocation), unlike sharing one between threads.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder writes straight after the units the fast path produced, and the end pointer
        // it returns gives the total count written.
        const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(out + o), v.sliced(i));
        o = reinterpret_cast<const char16_t*>(end) - out;
    }
    // Cuts the arena back from the byte count reserved above to the units actually written.
    m_chars.resize(start + size_t(o));
    m_offsets.push_back(quint32(m_chars.size()));
}

void StoredColumn::finish() {
    m_nulls.shrink_to_fit();
    m_ints.shrink_to_fit();
    m_reals.shrink_to_fit();
    m_days.shrink_to_fit();
    m_chars.shrink_to_fit();
    m_offsets.shrink_to_fit();
}

// When this column's size is a multiple of 64, the other column's bitmap words are copied whole.
// Otherwise each word is split: its low bits fill this column's last word, and its high bits start
// a new word only if rows of `more` reach it. Example: 70 rows here (shift 6) and 100 there: word
// 0 pushes a word because 58 < 100, and word 1 does not because 122 ≥ 100, giving 3 words.
void StoredColumn::append(const StoredColumn& more) {
    const int first = m_size;
    if ((first & 63) == 0) {
        m_nulls.insert(m_nulls.end(), more.m_nulls.begin(), more.m_nulls.end());
    } else {
        // The other column's null bits start in the middle of this one's last word.
        const int shift = first & 63;
        for (size_t w = 0; w < more.m_nulls.size(); ++w) {
            const quint64 bits = more.m_nulls[w];
            m_nulls.back() |= bits << shift;
            if (int(w * 64) + 64 - shift < more.m_size) m_nulls.push_back(bits >> (64 - shift));
        }
    }
    m_size += more.m_size;
    // Leaves exactly ceil(size/64) words, which push depends on when it decides to add a word.
    m_nulls.resize((size_t(m_size) + 63) / 64);
    // Vectors the type does not use are empty on both sides, so concatenating all of them is
    // harmless.
    m_ints.insert(m_ints.end(), more.m_ints.begin(), more.m_ints.end());
    m_reals.insert(m_reals.end(), more.m_reals.begin(), more.m_reals.end());
    m_days.insert(m_days.end(), more.m_days.begin(), more.m_days.end());
    if (m_type == FieldType::Text) {
        // The other column's offsets are relative to its own arena, so each is shifted by this
        // arena's end. Its leading 0 is skipped because this column's last offset already marks
        // that point.
        const quint32 base = m_offsets.back();
        m_chars.insert(m_chars.end(), more.m_chars.begin(), more.m_chars.end());
        m_offsets.reserve(m_offsets.size() + more.m_offsets.size() - 1);
        for (size_t r = 1; r < more.m_offsets.size(); ++r)
            m_offsets.push_back(base + more.m_offsets[r]);
    }
}

QDate StoredColumn::date(int row) const {
    if (isNull(row)) return {};
    return QDate::fromJulianDay(julianDay(row));
}

// The key splits back into the Julian day (key / kDayMs) and milliseconds since midnight (the
// remainder); 3,600,000 ms comes back as 01:00.
QDateTime StoredColumn::dateTime(int row) const {
    if (isNull(row)) return {};
    const qint64 key = dateTimeKey(row);
    return QDateTime(QDate::fromJulianDay(key / kDayMs),
                     QTime::fromMSecsSinceStartOfDay(int(key % kDayMs)));
}

// Zeros are stripped only when a point is present, so "120" keeps its own. 12.5 at scale 2 prints
// "12.50" and becomes "12.5". A negative value that rounds to zero, such as -0.001 at scale 2,
// goes "-0.00" then "-0" and is returned as "0".
QString formatDecimal(double v, int scale) {
    QString s = scale < 0 ? QString::number(v, 'f', QLocale::FloatingPointShortest)
                          : QString::number(v, 'f', scale);
    if (s.contains(QLatin1Char('.'))) {
        qsizetype end = s.size();
        while (s.at(end - 1) == QLatin1Char('0')) --end;
        if (s.at(end - 1) == QLatin1Char('.')) --end;
        s.truncate(end);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

// The patterns are fixed rather than taken from the locale. DateTime formats the day and the time
// of day separately from the same millisecond key.
QString StoredColumn::display(int row) const {
    if (isNull(row)) return QString();
    switch (m_type) {
        case FieldType::Integer:
            return QString::number(m_ints[row]);
        case FieldType::Decimal:
            return formatDecimal(m_reals[row], m_scale);
        case FieldType::Date:
            return date(row).toString(QStringLiteral("dd.MM.yyyy"));
        case FieldType::DateTime: {
            const qint64 key = m_ints[row];
            return QDate::fromJulianDay(key / kDayMs).toString(QStringLiteral("dd.MM.yyyy ")) +
                   QTime::fromMSecsSinceStartOfDay(int(key % kDayMs))
                       .toString(QStringLiteral("hh:mm:ss"));
        }
        case FieldType::Text:
            return text(row).toString();
    }
    return QString();
}

// Text is copied out of the arena into its own QString.
QVariant StoredColumn::value(int row) const {
    if (isNull(row)) return QVariant();
    switch (m_type) {
        case FieldType::Integer:
            return QVariant(m_ints[row]);
        case FieldType::Decimal:
            return QVariant(m_reals[row]);
        case FieldType::Date:
            return QVariant(date(row));
        case FieldType::DateTime:
            return QVariant(dateTime(row));
        case FieldType::Text:
            return QVariant(text(row).toString());
    }
    return QVariant();
}

// A linear scan; when two names match, the first column wins.
int ColumnTable::indexOf(const QString& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name().compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Columns are paired by position up to the shorter list. Folded copies and ranks covered only the
// old rows, so they are cleared and rebuilt on next use.
void ColumnTable::append(const ColumnTable& more) {
    for (size_t c = 0; c < columns.size() && c < more.columns.size(); ++c)
        columns[c].append(more.columns[c]);
    rows += more.rows;
    m_folded.clear();
    m_ranks.clear();
}

// The cache grows to one slot per column on first call. The whole arena is folded unit by unit
// into a vector of equal length, so the column's offsets index the copy directly.
const std::vector<char16_t>& ColumnTable::folded(int column) const {
    if (m_folded.size() < columns.size()) m_folded.resize(columns.size());
    auto& slot = m_folded[column];
    if (!slot) {
        const std::vector<char16_t>& chars = columns[column].chars();
        auto out = std::make_unique<std::vector<char16_t>>(chars.size());
        char16_t* dst = out->data();
        for (size_t i = 0, n = chars.size(); i < n; ++i) dst[i] = foldCase(chars[i]);
        slot = std::move(out);
    }
    return *slot;
}

// Folding never changes the length, so positions in the result match the input.
QString foldCase(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) dst[i] = foldCase(text.utf16()[i]);
    return out;
}
