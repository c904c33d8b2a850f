#pragma once

#include <QString>
#include <vector>

class ColumnTable;

// The client-side sort of the list windows: "marka DESC, s_nom ASC" (ASC is the default).
// Stable: rows equal on every key keep the order in which they were fetched. Nulls come first
// ascending and last descending. Text sorts by the Russian collation.
namespace sortorder {

struct Key {
    QString name;
    bool descending = false;
    int column = -1;  // set by bind
};

// Throws DbError when the text does not parse.
std::vector<Key> parse(const QString& text);
// Resolves the field names; throws DbError for an unknown one.
void bind(std::vector<Key>& keys, const ColumnTable& table);
// All rows of the table in sort order (row indices).
std::vector<quint32> sortedRows(const std::vector<Key>& keys, const ColumnTable& table);

}  // namespace sortorder
