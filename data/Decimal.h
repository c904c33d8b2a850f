#pragma once

#include <QString>

// A number for the plant's numeric columns, kept as its exact decimal text ("-12.5") so that
// nothing typed or stored passes through a binary double on its way to the server. A value read
// from a box remembers the box's caption, so that a refusal at any later point can name it.
// Money and quantities rounded half away from zero, as the server rounds numeric: to 4 places
// (the numeric(15,4) columns; a shortage of 0.00004 is none) and to 2 (kopecks).
// A double is taken for the decimal it was made from (its first 15 significant digits), so that
// 373.285, held as 373.28499999999997, goes up to 373.29 as it does on the server.
double round4(double value);
double round2(double value);
// The same rounding to `places` decimals (0..9) as text with '.' and exactly that many
// decimals: 373.285 -> "373.29", -0.005 -> "-0.01", -0.004 -> "0.00".
QString roundedText(double value, int places);

class Decimal {
public:
    enum class Sign { Any, NonNegative };

    Decimal() = default;  // 0
    explicit Decimal(qint64 whole);

    // What the user typed: blanks around it dropped, an empty box counts as 0, then a plain
    // number with at most one ',' or '.'. Anything else, or a value below zero where it may not
    // be, throws InputError naming `box`.
    static Decimal typed(const QString& text, const QString& box, Sign sign = Sign::Any);
    // A value as the database or a dataset gave it ("12.5000", "12,5", a double's "1e-05", ""
    // for 0).
    static Decimal stored(const QString& text);
    // A computed value; a number that is not finite throws InputError naming `what`.
    static Decimal fromDouble(double value, const QString& what = QString());

    const QString& text() const { return m_text; }  // C locale: "-12.5"
    double toDouble() const;
    bool isZero() const;
    bool isNegative() const;  // below zero ("-0" is not)
    bool isPositive() const { return !isZero() && !isNegative(); }
    int integerDigits() const;  // digits before the point, leading zeros dropped
    const QString& box() const { return m_box; }

    Decimal operator-() const;

private:
    QString m_text = QStringLiteral("0");
    QString m_box;
};
