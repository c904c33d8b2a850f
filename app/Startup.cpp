#include "app/Startup.h"

#include <malloc.h>

#include <QApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/AppStyle.h"
#include "app/LoginWindow.h"
#include "app/Termination.h"
#include "app/forms.h"
#include "ui/FirstPaint.h"
#include "ui/Messages.h"

bool loadQtTranslations() {
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* candidate = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!candidate->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                         QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(candidate)) {
        qWarning().noquote() << "no Russian translation of Qt in" << folder;
        delete candidate;
        return false;
    }
    translator = candidate;
    return true;
}

void returnFreedMemory() {
    // Left to itself, glibc raises both thresholds to the size of the largest block freed so far
    // (up to 32 MB and twice that), and from then on keeps that much free memory at the top of
    // every thread's heap. Fixed, a list's large arrays get blocks of their own that are handed
    // back when freed, and free heap tops are given back past 1 MB.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

int startClient(QApplication& app) {
    returnFreedMemory();
    // The icons live in the static library; they are registered here, not by the linker.
    Q_INIT_RESOURCE(resources);
    // Russian whatever the workstation's locale: dates dd.MM.yyyy, decimal comma in boxes.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    loadQtTranslations();
    // The login window ends the program when it closes, not the last window to close.
    app.setQuitOnLastWindowClosed(false);
    try {
        // A style applied brings the interface font with it; an unknown one leaves it to here.
        if (!appstyle::apply(appstyle::loadRemembered(), true)) appstyle::applyInterfaceFont();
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
