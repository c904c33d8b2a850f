#pragma once

#include "data/ColumnStore.h"

// A small journal with a column of every kind, nulls and Cyrillic texts among them, for the
// parsers to bind their field names to and to run over.
inline ColumnTable fuzzTable() {
    ColumnTable t;
    t.columns.emplace_back(QStringLiteral("marka"), FieldType::Text, 0);
    t.columns.emplace_back(QStringLiteral("id"), FieldType::Integer, 0);
    t.columns.emplace_back(QStringLiteral("cnt"), FieldType::Decimal, 2);
    t.columns.emplace_back(QStringLiteral("d_date"), FieldType::Date, 0);
    t.columns.emplace_back(QStringLiteral("vvod"), FieldType::DateTime, 0);
    t.columns.emplace_back(QStringLiteral("ral"), FieldType::Text, 0);
    const char* const names[] = {"Уголок 50", "швеллер", "Bolt M8", "", "Краска RAL 9003"};
    for (int r = 0; r < 6; ++r) {
        if (r == 5) {
            for (StoredColumn& c : t.columns) c.appendNull();
            continue;
        }
        t.columns[0].appendUtf8(names[r]);
        t.columns[1].appendInteger(r * 7 - 3);
        t.columns[2].appendDecimal(r * 1.25 - 2);
        t.columns[3].appendDate(2459000 + r);
        t.columns[4].appendDateTime(2459000 + r, r * 3600000);
        t.columns[5].appendUtf8(r % 2 ? "1" : "0");
    }
    for (StoredColumn& c : t.columns) c.finish();
    t.rows = 6;
    return t;
}
