#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

class Dataset;

// The interface is Russian whatever the workstation is set to: one place decides how values
// look on screen. What goes into SQL is formatted elsewhere and never depends on this.
QLocale displayLocale();

QString formatDate(const QDate& date);              // dd.MM.yyyy, empty when invalid
QString formatDateTime(const QDateTime& dateTime);  // dd.MM.yyyy hh:mm, empty when invalid
// A number held as text with '.' ("12.5000", "-3", "1e-05") shown with a decimal comma and
// without trailing zeros of the fraction: "12,5", "-3", "0,00001".
QString formatDecimalText(const QString& text);

// A cell as grids and data labels show it: empty for null, decimals trimmed with a comma,
// dates dd.MM.yyyy, integers without group separators, texts and flags as stored.
QString formatCell(const Dataset& ds, int row, int column);
// Numbers sit on the right of their cells, everything else on the left.
bool isNumericColumn(const Dataset& ds, int column);
