/*
 * Collects a statement's named parameter values, each checked and converted into the driver's
 * parameter form as it is set, and keyed by its lower-cased name. Every typed setter validates its
 * input, throws InputError with the box's prefix on rejection, and otherwise funnels into set(),
 * which keeps a single entry per name. bind() then walks the SQL text and emits the stored values
 * in the order the markers appear.
 */
#include "data/Params.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/DbError.h"
#include "data/SqlParams.h"

namespace {

// The prefix for an error message, such as «Цена»: , or nothing when no box is named, so that
// messages read the same with or without one.
QString named(const QString& box) {
    return box.isEmpty() ? QString() : QStringLiteral("«%1»: ").arg(box);
}

// Digits before the point once the server has rounded the value to `scale` decimals (half away
// from zero): 99999999999.99995 has 11 and becomes 100000000000.0000, with 12.
int digitsOnceRounded(const Decimal& value, int scale) {
    const QString& t = value.text();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const int digits = value.integerDigits();
    // With no point, a fraction already short enough, or a first dropped digit below 5, nothing
    // rounds up. For 12.34567 at scale 4 the dropped digit is 7, so the check goes on; kept is
    // 123456, which is not all nines, so the result stays 2.
    if (point < 0 || t.size() - point - 1 <= scale || t.at(point + 1 + scale) < u'5') return digits;
    // Rounding up carries into a new digit only through nines alone.
    const QString kept = t.mid(point - digits, digits) + t.mid(point + 1, scale);
    const bool nines = std::all_of(kept.begin(), kept.end(), [](QChar c) { return c == u'9'; });
    return nines ? digits + 1 : digits;
}

// Characters as the server counts them: a character outside the basic plane is one, not the
// two UTF-16 units QString holds for it.
qsizetype characters(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) ++n;
    return n;
}

}  // namespace

Params& Params::set(const QString& name, odbc::Parameter::Type type, QByteArray value) {
    const QString key = name.toLower();
    // Setting a name again replaces its value in place, so the entry keeps its first position and
    // the name never appears twice.
    for (Named& n : m_values)
        if (n.name == key) {
            n.value = odbc::Parameter{type, std::move(value), false};
            return *this;
        }
    m_values.push_back(Named{key, odbc::Parameter{type, std::move(value), false}});
    return *this;
}

Params& Params::id(const QString& name, qint64 value) {
    // Values that fit in 32 bits go as Integer, and larger ones as BigInt: 3000000000 is sent as
    // BigInt.
    const bool small =
        value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    return set(name, small ? odbc::Parameter::Type::Integer : odbc::Parameter::Type::BigInt,
               QByteArray::number(value));
}

Params& Params::whole(const QString& name, qint64 value, const QString& box) {
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw InputError(named(box) + QStringLiteral("«%1» — слишком большое число").arg(value));
    return set(name, odbc::Parameter::Type::Integer, QByteArray::number(value));
}

Params& Params::money(const QString& name, const Decimal& value) {
    // The digit count is taken after rounding, so a value that rounds up into a twelfth digit is
    // refused here rather than by the server.
    if (digitsOnceRounded(value, MoneyScale) > MoneyDigits)
        throw InputError(named(value.box()) +
                         QStringLiteral("«%1» — слишком большое число: не больше %2 цифр до "
                                        "запятой")
                             .arg(value.text().left(40))
                             .arg(MoneyDigits));
    return set(name, odbc::Parameter::Type::Numeric, value.text().toLatin1());
}

Params& Params::real(const QString& name, double value, const QString& box) {
    if (!std::isfinite(value))
        throw InputError(named(box) + QStringLiteral("число вне допустимого диапазона"));
    // max_digits10 gives 17 significant digits, enough for the text to read back as the same
    // double.
    return set(name, odbc::Parameter::Type::Double,
               QByteArray::number(value, 'g', std::numeric_limits<double>::max_digits10));
}

Params& Params::real(const QString& name, const Decimal& value) {
    return real(name, value.toDouble(), value.box());
}

Params& Params::text(const QString& name, const QString& value, const QString& box, int maxChars) {
    if (value.contains(QChar(0))) {
        // At most 40 characters are shown, with each NUL written as \0 so the message stays
        // readable.
        QString shown = value.left(40);
        shown.replace(QChar(0), QStringLiteral("\\0"));
        throw InputError(named(box) +
                         QStringLiteral("текст «%1» содержит недопустимый символ с кодом 0. "
                                        "Удалите его и повторите.")
                             .arg(shown));
    }
    // A maxChars of 0 or less turns the length check off.
    if (maxChars > 0 && characters(value) > maxChars)
        throw InputError(named(box) + QStringLiteral("текст длиннее %1 знаков").arg(maxChars));
    return set(name, odbc::Parameter::Type::Text, value.toUtf8());
}

Params& Params::date(const QString& name, const QDate& value) {
    if (!value.isValid()) return null(name);
    return set(name, odbc::Parameter::Type::Date,
               value.toString(QStringLiteral("yyyy-MM-dd")).toLatin1());
}

Params& Params::flag(const QString& name, bool value) {
    // The flag travels as the text true or false rather than as a typed boolean.
    return set(name, odbc::Parameter::Type::Text, value ? "true" : "false");
}

Params& Params::null(const QString& name) {
    set(name, odbc::Parameter::Type::Text, QByteArray());
    // set() has just stored an entry under this lower-cased key, so this loop always finds one to
    // mark null.
    for (Named& n : m_values)
        if (n.name == name.toLower()) n.value.null = true;
    return *this;
}

bool Params::has(const QString& name) const {
    const QString key = name.toLower();
    for (const Named& n : m_values)
        if (n.name == key) return true;
    return false;
}

// withMarkers must point to a string, since it is written without a check. A name that appears
// twice in the text adds its value twice, once for each marker.
std::vector<odbc::Parameter> Params::bind(const QString& sql, QString* withMarkers) const {
    std::vector<odbc::Parameter> ordered;
    *withMarkers = sqlparams::expandParams(sql, [&](const QString& name) -> std::optional<QString> {
        for (const Named& n : m_values)
            if (n.name == name) {
                ordered.push_back(n.value);
                return QStringLiteral("?");
            }
        return std::nullopt;
    });
    return ordered;
}
