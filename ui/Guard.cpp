#include "ui/Guard.h"

#include <QStringList>
#include <exception>

#include "data/DbError.h"
#include "ui/BusyPointer.h"
#include "ui/Messages.h"

namespace {

// The wait pointer and the data layer's notices work from the first handler on, whichever
// program links the toolkit.
[[maybe_unused]] const bool feedbackInstalled = (installDataFeedback(), true);

int handlerDepth = 0;
QStringList pendingNotices;
// A box about the lost link is open: a timer firing meanwhile does not add another.
bool lostLinkBoxOpen = false;

void showPendingNotices() {
    while (!pendingNotices.isEmpty()) Messages::info(pendingNotices.takeFirst());
}

}  // namespace

QString dbErrorText(const DbError& error) {
    // The server keeps the rights: its refusal is told as such, with the server's reason (which
    // table or function) for whoever sets the rights.
    if (error.sqlState() == QLatin1String("42501"))
        return QStringLiteral("Недостаточно прав для этого действия.\n") + error.message();
    // The data layer words a lost link itself (see lostlink): what is known about the action.
    // The driver's text says nothing the user can act on and is not shown.
    // "Нет соединения" (08003) is the client's own: no link was ever there to break.
    if (error.isConnectionLost() && !lostlink::isWorded(error) &&
        error.sqlState() != QLatin1String("08003"))
        return lostlink::interrupted();
    return error.message();
}

void noticeAfterHandler(const QString& text) {
    pendingNotices << text;
    if (handlerDepth == 0) showPendingNotices();
}

void guarded(const std::function<void()>& handler) {
    ++handlerDepth;
    try {
        handler();
    } catch (const DbError& e) {
        if (!e.isConnectionLost()) {
            Messages::error(dbErrorText(e));
        } else if (!lostLinkBoxOpen) {
            lostLinkBoxOpen = true;
            Messages::error(dbErrorText(e));
            lostLinkBoxOpen = false;
        }
    } catch (const InputError& e) {
        Messages::error(e.message());
    } catch (const ShownFailure&) {
        // Told already, when the failure happened.
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
        Messages::error(QStringLiteral("Непредвиденная ошибка программы."));
    }
    // Shown once the handler is over (the list reopened after a write, say).
    if (--handlerDepth == 0) showPendingNotices();
}
