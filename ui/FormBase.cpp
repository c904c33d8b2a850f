#include "ui/FormBase.h"

#include <QIcon>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>

#include "ui/UserWait.h"

namespace {

FormBase::ModalHook& modalHook() {
    static FormBase::ModalHook hook;
    return hook;
}

}  // namespace

FormBase::FormBase(QWidget* parent) : QDialog(parent) {}

void FormBase::setupWindow(bool centre) {
    setWindowIcon(QIcon(QStringLiteral(":/icons/Icon_1.png")));
    // CustomizeWindowHint makes the window manager take exactly these buttons: close only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ensurePolished();  // the style's fonts and margins decide the size
    if (QLayout* l = layout()) {
        // Follows the contents (a pick-mode caller hides buttons) but the user cannot resize.
        l->setSizeConstraint(QLayout::SetFixedSize);
        adjustSize();
    } else {
        setFixedSize(size());
    }
    m_centre = centre;
    if (centre) centreOnScreen();
}

void FormBase::showEvent(QShowEvent* event) {
    // The size is final only now (a caller may have hidden buttons or changed texts).
    if (m_centre && !event->spontaneous()) centreOnScreen();
    QDialog::showEvent(event);
}

void FormBase::centreOnScreen() {
    QScreen* s = screen();
    if (!s) return;
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

int FormBase::showModal() {
    if (!userwait::mayWait(windowTitle())) return QDialog::Rejected;
    // A copy: the hook may be replaced while a nested window is being driven.
    if (const ModalHook hook = modalHook()) {
        setResult(0);
        return hook(this);
    }
    return exec();
}

void FormBase::setModalHook(ModalHook hook) { modalHook() = std::move(hook); }

bool FormBase::hasModalHook() { return bool(modalHook()); }
