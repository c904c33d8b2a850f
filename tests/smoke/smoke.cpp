// Smoke run on the local demo database: logs in with the preset code, opens every enabled item of
// the main menu that shows a window, closes it again and prints "opened: <caption>" for each.
// Any error box fails the run. Given a folder, saves a PNG of every window there.
// ORVEL_SMOKE_LOGIN and ORVEL_SMOKE_PASSWORD log in as that login instead: a login whose rights
// the server narrows must still open every window its menu offers without a refusal.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "BuildStampNow.h"
#include "app/BuildStamp.h"
#include "app/Endpoint.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/forms.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

namespace {

int g_failures = 0;
QString g_folder;

void shoot(QWidget* w, const QString& name) {
    if (g_folder.isEmpty()) return;
    w->grab().save(QDir(g_folder).filePath(name + QStringLiteral(".png")));
}

// Menu items that are commands rather than windows.
bool isCommand(const QAction* a) {
    return a->objectName() == QLatin1String("N28") || a->objectName() == QLatin1String("N5");
}

void look(FormBase* window) {
    window->show();
    QApplication::processEvents();
    std::printf("opened: %s\n", qPrintable(window->windowTitle()));
    std::fflush(stdout);
    shoot(window, QString::fromLatin1(window->metaObject()->className()));
}

int visit(FormBase* window) {
    look(window);
    // A window with a menu of its own (the production journal) opens its windows from there.
    if (auto* bar = window->findChild<QMenuBar*>(QStringLiteral("MainMenu1")))
        for (QAction* top : bar->actions())
            if (top->menu() && top->isEnabled())
                for (QAction* a : top->menu()->actions())
                    if (!a->isSeparator() && a->isEnabled()) a->trigger();
    window->hide();
    return QDialog::Rejected;
}

int driveMainWindow(FormBase* window) {
    look(window);
    window->hide();
    // Every further modal window is one of the menu's: look and close.
    FormBase::setModalHook(visit);
    for (QAction* top : Form1->findChild<QMenuBar*>(QStringLiteral("MainMenu1"))->actions()) {
        QMenu* menu = top->menu();
        if (!menu || !top->isEnabled()) continue;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isEnabled() && !isCommand(a)) a->trigger();
    }
    return QDialog::Rejected;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1) {
        g_folder = args[1];
        QDir().mkpath(g_folder);
    }
    // The folder is the smoke run's argument, not the client's: the client takes the default
    // data source of the local demo database.
    setArgumentsForTests({});
    setBuildStamp({QStringLiteral(ORVEL_BUILD_DATE), QStringLiteral(ORVEL_BUILD_TIME)});
    Messages::setResponder([](const MessageRecord& m) {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(m.caption), qPrintable(m.text));
        if (m.icon == MsgIcon::Error) ++g_failures;
        return m.buttons == MsgButtons::YesNo ? QMessageBox::No : QMessageBox::Ok;
    });
    FormBase::setModalHook(driveMainWindow);
    QTimer::singleShot(0, [] {
        shoot(Form23, QStringLiteral("TForm23"));
        const QString login = qEnvironmentVariable("ORVEL_SMOKE_LOGIN");
        if (!login.isEmpty()) {
            Form23->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(login);
            Form23->findChild<QLineEdit*>(QStringLiteral("Edit2"))
                ->setText(qEnvironmentVariable("ORVEL_SMOKE_PASSWORD"));
        }
        Form23->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    const int code = startClient(app);
    if (g_failures) std::fprintf(stderr, "smoke: %d error box(es)\n", g_failures);
    return g_failures ? 1 : code;
}
