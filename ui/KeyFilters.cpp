#include "ui/KeyFilters.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <memory>

#include "data/DbError.h"
#include "data/Decimal.h"
#include "ui/Messages.h"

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

// The caption the user sees beside the box, for the message.
QString captionOf(const QLineEdit* edit) {
    for (const QWidget* w = edit->parentWidget(); w; w = w->parentWidget()) {
        if (const auto* form = qobject_cast<const QFormLayout*>(w->layout()))
            if (const auto* label =
                    qobject_cast<const QLabel*>(form->labelForField(const_cast<QLineEdit*>(edit))))
                return label->text().remove(QLatin1Char('&'));
    }
    for (const QLabel* label : edit->window()->findChildren<QLabel*>())
        if (label->buddy() == edit) return label->text().remove(QLatin1Char('&'));
    return QString();
}

// QLineEdit lets its validator undo a change only when the text before it was acceptable: once
// code has put in a text the validator refuses (a stored value, say), any paste goes through -
// an item was saved with a length of -5 that way. A box without a minus key therefore refuses
// a minus itself, whatever the text before, with the message the number check gives.
void refuseMinus(QLineEdit* edit) {
    edit->setProperty(kNoMinusProperty, true);
    auto accepted = std::make_shared<QString>(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [accepted](const QString& text) {
        if (!text.contains(u'-')) *accepted = text;
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, accepted](const QString& text) {
        if (!text.contains(u'-')) return;
        QString message;
        try {
            Decimal::typed(text, captionOf(edit), Decimal::Sign::NonNegative);
            return;  // "-0" and the like: not below zero
        } catch (const InputError& e) {
            message = e.message();
        }
        edit->setText(*accepted);
        // After the line edit has finished its own handling of the key or paste.
        QMetaObject::invokeMethod(
            edit, [message] { Messages::error(message); }, Qt::QueuedConnection);
    });
}

}  // namespace

void installDigitFilter(QLineEdit* edit) {
    edit->setValidator(new DigitValidator(edit));
    refuseMinus(edit);
}

void installDecimalFilter(QLineEdit* edit, bool allowNegative, DecimalPoint point) {
    edit->setValidator(new DecimalValidator(allowNegative, point, edit));
    if (!allowNegative) refuseMinus(edit);
}
