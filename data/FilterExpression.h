#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class ColumnTable;

namespace filter {

struct Node;

// The client-side filter language of the list windows:
//   s_caption like 'ab%'    tp_cnt>0 and marka like '%x%' or s_nom like '%x%'
//   count>0 or reserve>0    id=5    s_x<>'a''b'    not (a=1)    x is null
// and binds tighter than or; comparisons = <> != < > <= >=; like is case-insensitive with % and *
// as wildcards; text comparisons ignore case too; '' inside quotes is one quote; "= null" is
// "is null". A comparison with a null cell is false.
//
// Parsed when a filter text is set or switched on and again at each open; bound to the columns
// of the open result (field names are resolved then); evaluated a column at a time over all
// rows. Nesting is limited (brackets and "not" 200 deep, 1000 and/or links in all), so that a
// pasted monster is refused instead of overflowing the stack.
class Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // Throws DbError when the text does not parse or is nested beyond the limits.
    static Expression parse(const QString& text);

    // Throws DbError for an unknown field or a value that cannot be compared with the field.
    void bind(const ColumnTable& table);
    // One byte per row, 1 when the row passes. bind() first.
    std::vector<uint8_t> evaluate(const ColumnTable& table) const;

private:
    std::unique_ptr<Node> m_root;
};

}  // namespace filter
