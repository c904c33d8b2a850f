#pragma once

#include <QDate>
#include <QString>

// Values written into built statement texts. Every value a user typed goes through one of these,
// so a quote cannot break or change a statement and a box that holds no number writes nothing.
namespace sql {

// 'text' with every quote doubled (the server keeps standard_conforming_strings on, so a
// backslash is an ordinary character). A NUL character cannot be stored in a text: throws
// InputError.
QString text(const QString& value);

// Whether a number may be below zero.
enum class Sign { Any, NonNegative };

// A typed decimal: blanks around it are dropped, an empty box counts as 0, then it must be a
// plain number with at most one ',' or '.'; the result has the database's separator.
// Throws InputError naming the box (what) otherwise.
// With Sign::NonNegative a value below zero is refused the same way.
QString number(const QString& typed, const QString& what = QString(), Sign sign = Sign::Any);

// A typed whole number (optional sign, digits). Throws InputError otherwise; empty counts as 0.
QString integer(const QString& typed, const QString& what = QString());

// A key or count the client holds.
inline QString key(qint64 id) { return QString::number(id); }

// Dates as the database reads them with DateStyle DMY: 'dd.MM.yyyy'. An invalid date is NULL.
QString date(const QDate& date);

inline QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace sql
