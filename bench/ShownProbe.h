#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

// Watches every event of the program and, at the first paint of a top-level window of the given
// class, writes "shown" to stdout and ends the process at once: the benchmark times process start
// to that line, the same way for the client and for a bare dialog.
class ShownProbe : public QObject {
public:
    explicit ShownProbe(const char* windowClass) : m_windowClass(windowClass) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && watched->inherits(m_windowClass)) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    const char* m_windowClass;
};
