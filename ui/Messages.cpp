/*
 * Every modal message goes through show(): it reports the coming wait to userwait::mayWait, then
 * either hands a MessageRecord to an installed responder and returns that answer, or builds a
 * QMessageBox with Russian button texts, parents it to the active modal widget or window, and runs
 * it. The error, warning, info, confirmDelete and question helpers only fix the caption, icon,
 * buttons and default. The responder lives in one function-local static that show, setResponder
 * and hasResponder share.
 */
#include "ui/Messages.h"

#include <QAbstractButton>
#include <QApplication>

#include "ui/UserWait.h"

namespace {

// Function-local static, so the responder exists on first use whatever the order of static
// initialisation; it stays empty until setResponder fills it.
Messages::Responder& responder() {
    static Messages::Responder r;
    return r;
}

// Information breaks out to the return after the switch, and so does any value outside the enum.
QMessageBox::Icon boxIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Error:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

// A modal dialog comes first so the box stacks above it; with neither a modal nor an active window
// the parent is null and the box stands alone.
QWidget* boxParent() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

}  // namespace

QMessageBox::StandardButton Messages::show(const QString& caption, const QString& text,
                                           MsgIcon icon, MsgButtons buttons, bool defaultNo) {
    // Reported, but still shown: the user must read what happened.
    userwait::mayWait(caption + QStringLiteral(": ") + text);
    // A copy: the responder may replace itself while it answers.
    if (const Responder r = responder())
        return r(MessageRecord{caption, text, icon, buttons, defaultNo});

    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, boxParent());
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.exec();
    // clickedButton may be null or not a standard button; both map to NoButton and fall back on
    // the next line.
    const auto pressed = box.standardButton(box.clickedButton());
    if (pressed == QMessageBox::NoButton)
        return buttons == MsgButtons::YesNo ? QMessageBox::No : QMessageBox::Ok;
    return pressed;
}

void Messages::error(const QString& text) { show(QStringLiteral("Ошибка"), text, MsgIcon::Error); }

bool Messages::confirmDelete(const QString& text) {
    return show(QStringLiteral("Удаление"), text, MsgIcon::Question, MsgButtons::YesNo, true) ==
           QMessageBox::Yes;
}

// A responder answering anything but Yes, Ok included, makes this false.
bool Messages::question(const QString& caption, const QString& text, MsgIcon icon, bool defaultNo) {
    return show(caption, text, icon, MsgButtons::YesNo, defaultNo) == QMessageBox::Yes;
}

void Messages::warning(const QString& text) {
    show(QStringLiteral("Внимание"), text, MsgIcon::Warning);
}

void Messages::info(const QString& text) {
    show(QStringLiteral("Сообщение"), text, MsgIcon::Information);
}

// show() copies the responder before calling it, so replacing it from inside a responder call
// leaves the running copy alive.
void Messages::setResponder(Responder r) { responder() = std::move(r); }

bool Messages::hasResponder() { return bool(responder()); }
