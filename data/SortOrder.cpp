/*
 * Turns a sort text into keys, resolves them to columns and orders the rows of a column table.
 * parse checks the syntax and bind finds each key's column. sortedRows starts from fetch order and
 * runs one stable counting pass per key, from the last key to the first, so the first key decides
 * and later keys only break its ties. Each pass reads the column's ranks, which ColumnTable::ranks
 * computes once per column and caches: NULL rows get rank 0, and values get ranks 1 to maxRank in
 * ascending order, with equal values sharing one.
 */
#include "data/SortOrder.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <numeric>

#include "data/ColumnStore.h"
#include "data/DbError.h"

namespace sortorder {

namespace {

[[noreturn]] void badSort(const QString& text) {
    // A pasted text can be huge; the message shows its start.
    const QString shown = text.size() > 60 ? text.left(60) + QStringLiteral("…") : text;
    throw DbError(QStringLiteral("Ошибка в порядке сортировки «%1»").arg(shown),
                  QStringLiteral("42601"));
}

// A field name of a result: letters, digits, '_' and '$'. Brackets, quotes and operators are
// refused here rather than reported as a field that does not exist.
bool isFieldName(const QString& name) {
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'$') return false;
    return true;
}

}  // namespace

std::vector<Key> parse(const QString& text) {
    std::vector<Key> keys;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Each comma-separated part is one key: a name, optionally followed by ASC or DESC in any
        // case. A third word or any other second word refuses the whole text. For example,
        // "[marka] desc, s_nom" gives marka descending, then s_nom ascending.
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        Key key;
        key.name = words.first();
        if (key.name.startsWith(QLatin1Char('[')) && key.name.endsWith(QLatin1Char(']')))
            key.name = key.name.mid(1, key.name.size() - 2);
        if (words.size() == 2 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
            key.descending = true;
        else if (words.size() > 2 ||
                 (words.size() == 2 &&
                  words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0))
            badSort(text);
        if (!isFieldName(key.name)) badSort(text);
        keys.push_back(key);
    }
    return keys;
}

void bind(std::vector<Key>& keys, const ColumnTable& table) {
    for (Key& key : keys) {
        key.column = table.indexOf(key.name);
        // The bind stops at the first name the table does not know.
        if (key.column < 0)
            throw DbError(
                QStringLiteral("Ошибка в порядке сортировки: нет поля «%1»").arg(key.name),
                QStringLiteral("42703"));
    }
}

namespace {

// Stable counting sort of `order` by the ranks: each pass is linear, so several keys sort from
// the last to the first with one pass each.
void countingPass(std::vector<quint32>& order, const ColumnTable::Ranks& ranks, bool descending) {
    // Buckets run from 0 to maxRank. count[b + 1] first holds the size of bucket b, so after the
    // prefix sum count[b] is the first slot of bucket b. With ranks {0, 2, 1} ascending, rows 0, 1
    // and 2 land in slots 0, 2 and 1, giving the order 0, 2, 1.
    std::vector<quint32> count(size_t(ranks.maxRank) + 2, 0);
    const quint32 top = ranks.maxRank;
    // Descending turns rank r into maxRank − r, so the NULL rank 0 lands in the last bucket.
    auto bucket = [&](quint32 row) { return descending ? top - ranks.rank[row] : ranks.rank[row]; };
    for (quint32 row : order) ++count[bucket(row) + 1];
    for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
    std::vector<quint32> out(order.size());
    for (quint32 row : order) out[count[bucket(row)]++] = row;
    order.swap(out);
}

template <typename Less, typename Equal>
ColumnTable::Ranks ranksBy(const StoredColumn& c, int rows, Less less, Equal equal) {
    ColumnTable::Ranks result;
    result.rank.assign(rows, 0);
    std::vector<quint32> rowsByValue;
    rowsByValue.reserve(rows);
    for (int r = 0; r < rows; ++r)
        if (!c.isNull(r)) rowsByValue.push_back(quint32(r));
    std::sort(rowsByValue.begin(), rowsByValue.end(), less);
    quint32 rank = 0;
    for (size_t i = 0; i < rowsByValue.size(); ++i) {
        // A new rank starts only where neighbours differ. Values 5, 3, 5 sort to 3, 5, 5, so rows
        // 0 to 2 get ranks 2, 1, 2 and maxRank is 2.
        if (i == 0 || !equal(rowsByValue[i - 1], rowsByValue[i])) ++rank;
        result.rank[rowsByValue[i]] = rank;
    }
    result.maxRank = rank;
    return result;
}

// Text: each distinct value gets one collation key; the keys are sorted once.
ColumnTable::Ranks textRanks(const StoredColumn& c, int rows) {
    // Built once, on first use, and shared by every later call.
    static QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    std::vector<quint32> distinctOf(rows, 0);
    std::vector<QStringView> distinct;
    QHash<QStringView, quint32> seen;
    seen.reserve(rows / 4 + 16);
    for (int r = 0; r < rows; ++r) {
        if (c.isNull(r)) continue;
        const QStringView v = c.text(r);
        // Values are deduplicated first, so a column with many repeats computes few collation
        // keys.
        auto it = seen.constFind(v);
        if (it == seen.cend()) {
            it = seen.insert(v, quint32(distinct.size()));
            distinct.push_back(v);
        }
        distinctOf[r] = it.value();
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (QStringView v : distinct)
        keys.push_back(collator.sortKey(
            QString::fromRawData(reinterpret_cast<const QChar*>(v.utf16()), v.size())));
    std::vector<quint32> order(distinct.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<quint32> rankOf(distinct.size());
    quint32 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // Values whose collation keys compare equal share a rank even when their texts differ.
        if (i == 0 || keys[order[i - 1]].compare(keys[order[i]]) != 0) ++rank;
        rankOf[order[i]] = rank;
    }
    ColumnTable::Ranks result;
    result.rank.assign(rows, 0);
    for (int r = 0; r < rows; ++r)
        if (!c.isNull(r)) result.rank[r] = rankOf[distinctOf[r]];
    result.maxRank = rank;
    return result;
}

}  // namespace

std::vector<quint32> sortedRows(const std::vector<Key>& keys, const ColumnTable& table) {
    std::vector<quint32> order(table.rows);
    std::iota(order.begin(), order.end(), 0u);
    for (auto k = keys.rbegin(); k != keys.rend(); ++k)
        countingPass(order, table.ranks(k->column), k->descending);
    return order;
}

}  // namespace sortorder

const ColumnTable::Ranks& ColumnTable::ranks(int column) const {
    // m_ranks grows on demand to one slot per column; a filled slot is returned without
    // recomputing.
    if (m_ranks.size() < columns.size()) m_ranks.resize(columns.size());
    auto& slot = m_ranks[column];
    if (slot) return *slot;
    const StoredColumn& c = columns[column];
    ColumnTable::Ranks r;
    switch (c.type()) {
        case FieldType::Integer:
            r = sortorder::ranksBy(
                c, rows, [&](quint32 a, quint32 b) { return c.integer(a) < c.integer(b); },
                [&](quint32 a, quint32 b) { return c.integer(a) == c.integer(b); });
            break;
        case FieldType::Decimal:
            r = sortorder::ranksBy(
                c, rows, [&](quint32 a, quint32 b) { return c.decimal(a) < c.decimal(b); },
                [&](quint32 a, quint32 b) { return c.decimal(a) == c.decimal(b); });
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            // Date and DateTime columns both rank by dateTimeKey.
            r = sortorder::ranksBy(
                c, rows, [&](quint32 a, quint32 b) { return c.dateTimeKey(a) < c.dateTimeKey(b); },
                [&](quint32 a, quint32 b) { return c.dateTimeKey(a) == c.dateTimeKey(b); });
            break;
        case FieldType::Text:
            r = sortorder::textRanks(c, rows);
            break;
    }
    slot = std::make_unique<Ranks>(std::move(r));
    return *slot;
}
