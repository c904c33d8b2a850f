/*
 * Supplies what the monthly grids share: cached month names, 31 day columns, and per day whether
 * the month has it and whether it is a weekend, with its colours. firstDay and nextMonth bound a
 * month's dates.
 */
#include "shopfloor/month_sheet.h"

namespace monthsheet {

const QStringList& monthNames() {
    static const QStringList names = {
        QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
        QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
        QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
        QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
    return names;
}

QList<GridColumn> dayColumns(int width) {
    QList<GridColumn> columns;
    for (int d = 1; d <= 31; ++d)
        columns.append({QStringLiteral("d") + QString::number(d), QString::number(d), width, false,
                        Qt::AlignCenter});
    return columns;
}

// Qt numbers Monday 1 to Sunday 7, so only Saturday and Sunday count.
bool isDayOff(const QDate& day) { return day.dayOfWeek() >= Qt::Saturday; }

DayColumn dayColumn(int year, int month, int day, const QColor& windowColor) {
    DayColumn c;
    const QDate date(year, month, 1);
    // A bad month, or day 31 in a 30-day month, marks the column missing.
    if (!date.isValid() || day > date.daysInMonth()) {
        c.exists = false;
        c.text = windowColor;
        c.title = silver();
        return c;
    }
    c.dayOff = isDayOff(QDate(year, month, day));
    if (c.dayOff) c.text = c.title = red();
    return c;
}

QDate firstDay(int year, int month) { return QDate(year, month, 1); }

QDate nextMonth(int year, int month) {
    // Month 12 gives January 1 of year + 1.
    return month == 12 ? QDate(year + 1, 1, 1) : QDate(year, month + 1, 1);
}

}  // namespace monthsheet
