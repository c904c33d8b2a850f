#include "app/Startup.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <functional>

#include "app/AppStyle.h"
#include "app/LoginWindow.h"
#include "app/Termination.h"
#include "app/forms.h"
#include "app/ui/Messages.h"

namespace {

// Runs `then` once the window has been painted for the first time.
void afterFirstPaint(QWidget* window, std::function<void()> then) {
    class Watch : public QObject {
    public:
        Watch(QWidget* w, std::function<void()> f) : QObject(w), m_then(std::move(f)) {}
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                // Queued: the paint itself completes first.
                QTimer::singleShot(0, m_then);
                deleteLater();
            }
            return false;
        }

    private:
        std::function<void()> m_then;
    };
    window->installEventFilter(new Watch(window, std::move(then)));
}

}  // namespace

int startClient(QApplication& app) {
    // The icons live in the static library; they are registered here, not by the linker.
    Q_INIT_RESOURCE(resources);
    // Russian whatever the workstation's locale: dates dd.MM.yyyy, decimal comma in boxes.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The login window ends the program when it closes, not the last window to close.
    app.setQuitOnLastWindowClosed(false);
    try {
        appstyle::apply(appstyle::loadRemembered(), true);
        createFirstForms();
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return 1;
    }
    if (termination::requested()) return 1;
    // The login window is on screen first; the fifty-odd other windows are created right after,
    // while the user reads it. Whatever reaches the login before that (a click on "Вход") makes
    // sure of them first.
    afterFirstPaint(Form23, [] {
        try {
            createRemainingForms();
        } catch (const std::exception& e) {
            Messages::error(QString::fromUtf8(e.what()));
            termination::terminate();
        }
    });
    Form23->show();
    return app.exec();
}
