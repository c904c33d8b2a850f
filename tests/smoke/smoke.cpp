// Smoke run on the local demo database: logs in with the preset code, opens every enabled item of
// the main menu that shows a window, and the history of changes of one list's row, closes each
// again and prints "opened: <caption>" for each.
// Any error box fails the run, and so does a grid column too narrow for its title or, where the
// window gives its width, for a shown value. Given a folder, saves a PNG of every window there.
// ORVEL_SMOKE_LOGIN and ORVEL_SMOKE_PASSWORD log in as that login instead: a login whose rights
// the server narrows must still open every window its menu offers without a refusal.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <cstdio>

#include "BuildStampNow.h"
#include "app/BuildStamp.h"
#include "app/Endpoint.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/forms.h"
#include "ui/DbGrid.h"
#include "ui/FormBase.h"
#include "ui/Messages.h"

namespace {

int g_failures = 0;
int g_cutColumns = 0;
QString g_folder;

void shoot(QWidget* w, const QString& name) {
    if (g_folder.isEmpty()) return;
    w->grab().save(QDir(g_folder).filePath(name + QStringLiteral(".png")));
}

// Menu items that are commands rather than windows.
bool isCommand(const QAction* a) {
    return a->objectName() == QLatin1String("N28") || a->objectName() == QLatin1String("N5");
}

// The windows keep their sizes and column widths; the interface font must let them hold their
// titles, and a grid whose given widths fit it shows no horizontal scroll bar.
void checkColumns(FormBase* window) {
    for (DbGrid* grid : window->findChildren<DbGrid*>()) {
        if (!grid->isVisible()) continue;
        const QHeaderView* header = grid->horizontalHeader();
        const int titleMargin =
            2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const int cellMargin =
            2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int c = 0; c < grid->columns().size(); ++c) {
            if (grid->isColumnHidden(c)) continue;
            const GridColumn& col = grid->columns()[c];
            if (col.width >= 0) {
                // The demo plant's values in the widths the window gives them.
                for (int r = 0; r < qMin(grid->model()->rowCount(), 50); ++r) {
                    const QString value = grid->datasetModel()->displayText(r, c);
                    const int valueNeeds =
                        grid->fontMetrics().horizontalAdvance(value) + cellMargin;
                    if (valueNeeds > col.width) {
                        std::fprintf(stderr, "cut value: %s %s: \"%s\" needs %d, has %d\n",
                                     qPrintable(window->windowTitle()), qPrintable(col.title),
                                     qPrintable(value), valueNeeds, col.width);
                        ++g_cutColumns;
                    }
                }
            }
            const int needed = header->fontMetrics().horizontalAdvance(col.title) + titleMargin;
            if (needed > grid->columnWidth(c)) {
                std::fprintf(stderr, "cut title: %s %s: \"%s\" needs %d, has %d\n",
                             qPrintable(window->windowTitle()), qPrintable(grid->objectName()),
                             qPrintable(col.title), needed, grid->columnWidth(c));
                ++g_cutColumns;
            }
        }
        if (grid->horizontalScrollBar()->isVisible() &&
            header->length() <= grid->viewport()->width()) {
            std::fprintf(stderr, "scroll bar: %s %s: columns %d, room %d\n",
                         qPrintable(window->windowTitle()), qPrintable(grid->objectName()),
                         header->length(), grid->viewport()->width());
            ++g_cutColumns;
        }
    }
}

void look(FormBase* window) {
    window->show();
    QApplication::processEvents();
    std::printf("opened: %s\n", qPrintable(window->windowTitle()));
    std::fflush(stdout);
    checkColumns(window);
    shoot(window, QString::fromLatin1(window->metaObject()->className()));
}

// The history of changes opens from a grid row's context menu rather than the main menu: once,
// from the first list that offers it.
void openRowHistoryOnce(FormBase* window) {
    static bool opened = false;
    if (opened) return;
    for (DbGrid* grid : window->findChildren<DbGrid*>()) {
        QAction* history = grid->findChild<QAction*>(QStringLiteral("rowHistory"));
        if (!history || !grid->isVisible()) continue;
        opened = true;
        history->trigger();
        return;
    }
}

int visit(FormBase* window) {
    look(window);
    openRowHistoryOnce(window);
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
    if (g_cutColumns) std::fprintf(stderr, "smoke: %d cut column(s)\n", g_cutColumns);
    return g_failures || g_cutColumns ? 1 : code;
}
