#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "data/Decimal.h"
#include "data/odbc/Statement.h"

// The values of a statement's named parameters (":name"), each checked against the kind of
// column it is for as it is set. A value that cannot be stored (a NUL in a text, a number that
// is not finite or has more digits than its column, a text longer than its column) throws
// InputError naming the box it came from, so nothing is sent. The driver gets the values apart
// from the statement text: a quote, a minus sign or a digit string can never change a statement.
class Params {
public:
    // numeric(15,4) money and quantity columns: 11 digits before the point.
    static constexpr int MoneyDigits = 11;
    static constexpr int MoneyScale = 4;
    static constexpr int TextChars = 254;  // t_code

    Params& id(const QString& name, qint64 value);  // keys and whole counts
    Params& whole(const QString& name, qint64 value, const QString& box = QString());  // integer
    Params& money(const QString& name, const Decimal& value);  // numeric(15,4)
    Params& real(const QString& name, double value, const QString& box = QString());  // float8
    Params& real(const QString& name, const Decimal& value);
    Params& text(const QString& name, const QString& value, const QString& box = QString(),
                 int maxChars = TextChars);
    Params& date(const QString& name, const QDate& value);  // an invalid date is NULL
    Params& flag(const QString& name, bool value);
    Params& null(const QString& name);

    bool has(const QString& name) const;
    bool isEmpty() const { return m_values.empty(); }

    // The text with each ":name" replaced by a marker '?', and the values in marker order.
    // Throws DbError for a name that has no value.
    std::vector<odbc::Parameter> bind(const QString& sql, QString* withMarkers) const;

private:
    Params& set(const QString& name, odbc::Parameter::Type type, QByteArray value);
    struct Named {
        QString name;  // lower case
        odbc::Parameter value;
    };
    std::vector<Named> m_values;
};
