/*
 * Keeps one build stamp for the process and turns its texts into numbers. It starts from this
 * file's compile-time __DATE__ and __TIME__, and setBuildStamp replaces it.
 */
#include "app/BuildStamp.h"

#include <QStringList>

namespace {

// A function-local static exists from its first use, whatever the order of static initialisation.
BuildStamp& current() {
    // Until the executable tells otherwise, the moment this file was compiled.
    static BuildStamp stamp{QStringLiteral(__DATE__), QStringLiteral(__TIME__)};
    return stamp;
}

}  // namespace

BuildStamp buildStamp() { return current(); }

void setBuildStamp(const BuildStamp& stamp) { current() = stamp; }

int buildDateOf(const QString& date) {
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // For "Jul  9 2024": the length is 11 and there are blanks at 3 and 6; the day " 9" becomes
    // "09", which is 9, giving 20240709.
    if (date.size() != 11 || date[3] != QLatin1Char(' ') || date[6] != QLatin1Char(' ')) return 0;
    // An unknown month gives indexOf -1, plus 1 is 0, which the check below rejects.
    const int month = months.indexOf(date.left(3)) + 1;
    QString day = date.mid(4, 2);
    day.replace(QLatin1Char(' '), QLatin1Char('0'));
    bool dayOk = false, yearOk = false;
    const int d = day.toInt(&dayOk);
    const int year = date.mid(7, 4).toInt(&yearOk);
    if (month == 0 || !dayOk || !yearOk) return 0;
    return year * 10000 + month * 100 + d;
}

int buildTimeOf(const QString& time) {
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 3) return 0;
    // "16:29:22" gives 57600 + 1740 + 22 = 59362. A part that is not a number counts as 0.
    return parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
}
