#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/DatasetModel.h"

// What the time sheet and the monthly time grids share: the month names of their boxes, the day
// columns d1..d31 and the colours that mark days off and the days a month does not have.
namespace monthsheet {

// "Январь" .. "Декабрь"; index + 1 is the month.
const QStringList& monthNames();

// The grid columns d1..d31 titled "1".."31", centred.
QList<GridColumn> dayColumns(int width = -1);

bool isDayOff(const QDate& day);

// How a day column of the month is drawn: its title and the colour of its cells' text.
struct DayColumn {
    bool exists = true;  // the month has this day
    bool dayOff = false;
    QColor text;  // invalid: the grid's own colour
    QColor title;
};
// Day `day` (1..31) of the month: days off red in title and cells; days the month lacks with
// a silver title and text in the window colour, so their cells show nothing.
DayColumn dayColumn(int year, int month, int day, const QColor& windowColor);

// The first day of the month and the first day of the next one (in December the 1st of January
// of the next year): the month's records are those on or after the first, before the second.
QDate firstDay(int year, int month);
QDate nextMonth(int year, int month);

inline const QColor silver() { return QColor(0xC0, 0xC0, 0xC0); }
inline const QColor red() { return QColor(0xFF, 0x00, 0x00); }

}  // namespace monthsheet
