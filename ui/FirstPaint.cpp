/*
 * Puts a one-shot filter on a window that, at the first paint event, detaches itself, queues the
 * callback on the window and deletes itself.
 */
#include "ui/FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> then)
        : QObject(window), m_then(std::move(then)) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Not at all once the window is gone.
            QTimer::singleShot(0, watched, m_then);
            deleteLater();
        }
        // The paint itself always goes through; the filter only watches.
        return false;
    }

private:
    std::function<void()> m_then;
};

}  // namespace

void afterFirstPaint(QWidget* window, std::function<void()> then) {
    window->installEventFilter(new FirstPaintWatch(window, std::move(then)));
}
