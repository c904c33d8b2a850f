/*
 * Turns numbers typed into boxes, read back from storage or computed as doubles into the exact
 * decimal text Decimal keeps. It also rounds doubles to a fixed number of places through their
 * 15-digit decimal form rather than their binary value. typed is the single point that checks and
 * reshapes text; stored rewrites an exponent form into plain digits and then passes it to typed.
 * Both therefore end in one shape: '.' as the point, no '+', no trailing point, a 0 before a
 * leading point, and "0" for any zero. Refusals are InputError, prefixed with the box caption when
 * one is given.
 */
#include "data/Decimal.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/DbError.h"

namespace {

// The typed text is cut to 40 characters, so a long paste cannot swamp the message.
QString refusal(const QString& typed, const QString& box, const QString& expected) {
    const QString prefix = box.isEmpty() ? QString() : QStringLiteral("«%1»: ").arg(box);
    return prefix + QStringLiteral("«%1» — %2").arg(typed.left(40), expected);
}

// A zero however written ("-0", "0.000", "-.0") has no digit 1-9. Callers use this to let a
// negative zero pass and to fold it to "0".
bool hasNonZeroDigit(const QString& t) {
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
}

}  // namespace

QString roundedText(double value, int places) {
    if (!std::isfinite(value)) return QString::number(value);
    places = std::clamp(places, 0, 9);
    // 15 significant digits and the exponent: |value| = 0.d1d2...d15 x 10^(exponent + 1).
    char text[40];
    // "%.14e" prints one digit before the point and 14 after, i.e. 15 significant digits.
    // 373.28499999999997 prints as 3.73285000000000e+02, giving the digits 373285000000000 and the
    // exponent 2.
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    char digits[15];
    int n = 0;
    const char* p = text;
    for (; *p != 0 && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '0' && *p <= '9' && n < 15) digits[n++] = *p;
    const int exponent = *p != 0 ? std::atoi(p + 1) : 0;
    // For 373.285 at 2 places, kept = 2+1+2 = 5, so units = 37328. The next digit is '5', so units
    // becomes 37329, which prints as "373.29". For 0.004, kept = -3+1+2 = 0, units stays 0, and
    // the next digit '4' adds nothing.
    const int kept = exponent + 1 + places;  // digits down to the last place kept
    qint64 units = 0;                        // of 10^-places
    // A negative kept means the value lies below the last place by more than one digit, so units
    // stays 0. Beyond 18 digits units could overflow a qint64, so the plain formatting is used
    // instead.
    if (kept >= 0 && kept <= 18) {
        for (int i = 0; i < kept; ++i) units = units * 10 + (i < n ? digits[i] - '0' : 0);
        if (kept < n && digits[kept] >= '5') ++units;  // half away from zero
    } else if (kept > 18) {
        return QString::number(value, 'f', places);  // beyond any sum of the plant
    }
    QString s = QString::number(units);
    if (places > 0) {
        // The digits are padded so that at least one stays before the point: units 5 at 2 places
        // becomes "005", then "0.05".
        s = s.rightJustified(places + 1, u'0');
        s.insert(s.size() - places, u'.');
    }
    // The sign is added only when something is left after rounding: -0.004 gives "0.00", but
    // -0.005 gives "-0.01".
    if (value < 0 && units != 0) s.prepend(u'-');
    return s;
}

// Goes through the rounded text, so the double returned is the one nearest that decimal. A value
// that is not finite comes back unchanged.
double round4(double value) {
    return std::isfinite(value) ? roundedText(value, 4).toDouble() : value;
}

double round2(double value) {
    return std::isfinite(value) ? roundedText(value, 2).toDouble() : value;
}

Decimal::Decimal(qint64 whole) : m_text(QString::number(whole)) {}

Decimal Decimal::typed(const QString& text, const QString& box, Sign sign) {
    // Accepts "12", "12.", "12,5", ".5" and "-,5". Refuses exponents, group separators and a
    // second point.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = text.trimmed();
    Decimal d;
    d.m_box = box;
    // An empty box yields zero but still remembers its caption, so a later refusal can name the
    // box.
    if (t.isEmpty()) return d;
    if (!plain.match(t).hasMatch())
        throw InputError(refusal(t, box, QStringLiteral("не число. Введите число, например 12,5")));
    // The minus sign is refused only when a digit 1-9 follows it, so "-0" passes here and becomes
    // "0" below.
    if (sign == Sign::NonNegative && t.startsWith(QLatin1Char('-')) && hasNonZeroDigit(t))
        throw InputError(refusal(
            t, box, QStringLiteral("число меньше нуля здесь недопустимо. Введите число от 0")));
    // Leading zeros and trailing decimal zeros are kept ("007", "12.50"). Only the point, the sign
    // and the zero forms are normalised.
    QString canonical = t;
    canonical.replace(QLatin1Char(','), QLatin1Char('.'));
    if (canonical.startsWith(QLatin1Char('+'))) canonical.remove(0, 1);
    if (canonical.startsWith(QLatin1Char('.'))) canonical.prepend(QLatin1Char('0'));
    if (canonical.startsWith(QLatin1String("-."))) canonical.insert(1, QLatin1Char('0'));
    if (canonical.endsWith(QLatin1Char('.'))) canonical.chop(1);
    if (!hasNonZeroDigit(canonical)) canonical = QStringLiteral("0");
    d.m_text = canonical;
    return d;
}

// Text without an exponent goes straight to typed with no caption. A bad stored value therefore
// throws an InputError that names no box.
Decimal Decimal::stored(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Decimal();
    // A double column prints very small and very large values with an exponent ("1e-05").
    static const QRegularExpression exponent(
        QStringLiteral("^([+-]?)(\\d+)(?:\\.(\\d*))?[eE]([+-]?\\d{1,3})$"));
    const QRegularExpressionMatch m = exponent.match(t);
    if (!m.hasMatch()) return typed(t, QString());
    const QString digits = m.captured(2) + m.captured(3);
    // point counts the digits before the decimal point after shifting. For "1.5e-3" the digits are
    // "15" and point is 1-3 = -2, giving "0.0015". For "1e5", point is 6, giving "100000". For
    // "12.5e1", point is 3, giving "125".
    const qsizetype point = m.captured(2).size() + m.captured(4).toInt();
    QString plain;
    if (point <= 0)
        plain = QStringLiteral("0.") + QString(-point, u'0') + digits;
    else if (point >= digits.size())
        plain = digits + QString(point - digits.size(), u'0');
    else
        plain = digits.left(point) + QLatin1Char('.') + digits.mid(point);
    return typed(m.captured(1) + plain, QString());
}

Decimal Decimal::fromDouble(double value, const QString& what) {
    if (!std::isfinite(value))
        throw InputError(refusal(QString::number(value), what,
                                 QStringLiteral("число вне допустимого диапазона")));
    Decimal d;
    d.m_box = what;
    // The value is printed with six decimals and its trailing zeros are then stripped. -1e-7
    // prints as "-0.000000", strips to "-0", and the next step turns it into "0".
    d.m_text = value == 0 ? QStringLiteral("0") : QString::number(value, 'f', 6);
    if (d.m_text.contains(QLatin1Char('.'))) {
        while (d.m_text.endsWith(QLatin1Char('0'))) d.m_text.chop(1);
        if (d.m_text.endsWith(QLatin1Char('.'))) d.m_text.chop(1);
    }
    if (!hasNonZeroDigit(d.m_text)) d.m_text = QStringLiteral("0");
    return d;
}

double Decimal::toDouble() const { return m_text.toDouble(); }

bool Decimal::isZero() const { return m_text == QLatin1String("0"); }

bool Decimal::isNegative() const { return m_text.startsWith(QLatin1Char('-')); }

// Digits before the point with the sign and leading zeros removed: "-0012.5" gives 2, and "0.5"
// gives 0.
int Decimal::integerDigits() const {
    QStringView whole(m_text);
    if (whole.startsWith(u'-')) whole = whole.mid(1);
    const qsizetype point = whole.indexOf(u'.');
    if (point >= 0) whole = whole.left(point);
    while (whole.size() > 1 && whole.startsWith(u'0')) whole = whole.mid(1);
    return whole == u"0" ? 0 : int(whole.size());
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    // Zero is returned unchanged, so negation never produces "-0". The box caption is copied with
    // the value.
    if (isZero()) return d;
    if (isNegative())
        d.m_text.remove(0, 1);
    else
        d.m_text.prepend(QLatin1Char('-'));
    return d;
}
