#include "app/ui/KeyFilters.h"

#include <QLineEdit>
#include <QValidator>

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A validator, not a key filter: QLineEdit runs it on every change the user makes - typing,
// paste, drop, undo - and rejects the whole change when it says Invalid.
class DigitValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (!isAsciiDigit(c)) return Invalid;
        return Acceptable;
    }
};

class DecimalValidator : public QValidator {
public:
    DecimalValidator(bool allowNegative, DecimalPoint point, QObject* parent)
        : QValidator(parent), m_allowNegative(allowNegative), m_point(point) {}

    State validate(QString& input, int&) const override {
        bool separator = false;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (isAsciiDigit(c)) continue;
            if (c == u'-' && i == 0 && m_allowNegative) continue;
            if ((c == u',' || c == u'.') && !separator) {
                separator = true;
                continue;
            }
            return Invalid;
        }
        if (m_point == DecimalPoint::ToComma) input.replace(u'.', u',');
        // Half-typed numbers ("-", "12,") are fine while typing; turning the text into a
        // number for SQL reports what is still wrong when the user saves.
        return Acceptable;
    }

private:
    bool m_allowNegative;
    DecimalPoint m_point;
};

}  // namespace

void installDigitFilter(QLineEdit* edit) { edit->setValidator(new DigitValidator(edit)); }

void installDecimalFilter(QLineEdit* edit, bool allowNegative, DecimalPoint point) {
    edit->setValidator(new DecimalValidator(allowNegative, point, edit));
}
