#include "ui/BusyPointer.h"

#include <QApplication>
#include <QThread>

#include "data/Feedback.h"
#include "ui/Guard.h"

namespace {

// Set by the begin hook only when it changed the pointer, so that the end hook restores exactly
// what was set, whatever happened to the application in between.
bool pointerSet = false;

bool inWindowThread() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

void installDataFeedback() {
    feedback::setBusyHooks(
        [] {
            if (!inWindowThread()) return;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            pointerSet = true;
        },
        [] {
            if (!pointerSet || !inWindowThread()) return;
            pointerSet = false;
            QApplication::restoreOverrideCursor();
        });
    feedback::setNoticeHook([](const QString& text) { noticeAfterHandler(text); });
    feedback::setLateFailureHook(
        [](std::exception_ptr failure) { guarded([&] { std::rethrow_exception(failure); }); });
}
