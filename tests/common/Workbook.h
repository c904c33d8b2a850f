#pragma once

#include <QHash>
#include <QString>

// An .xlsx file read back the way a spreadsheet program sees it: each cell's value and type,
// its number format and whether it is bold, and the column widths. Read through `unzip -p`.
class Workbook {
public:
    struct Cell {
        enum Type { Missing, Text, Number, Logical } type = Missing;
        QString value;         // the text, or the number as written in the file ("45292")
        QString numberFormat;  // "" general, "@" text, or the format code ("dd.mm.yyyy")
        bool bold = false;
        bool isDate() const;  // a number shown through a date format
    };

    explicit Workbook(const QString& path);
    bool isValid() const { return m_valid; }

    // Sheet, row and column counted from 1, as a spreadsheet user counts them.
    Cell cell(int sheet, int row, int column) const;
    // The width set for a column, 0 when it keeps the default.
    double columnWidth(int sheet, int column) const;
    int sheetCount() const { return m_sheets.size(); }
    // The highest row that holds a cell.
    int lastRow(int sheet) const;

private:
    struct Sheet {
        QHash<quint64, Cell> cells;
        QHash<int, double> widths;
        int lastRow = 0;
    };
    bool m_valid = false;
    QList<Sheet> m_sheets;
};
