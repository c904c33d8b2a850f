/*
 * Runs a window's handler and turns any exception into an error box, so none leaves the handler.
 * The cases are database errors, input errors, standard exceptions and anything else.
 */
#include "app/ui/Guard.h"

#include <exception>

#include "app/ui/Messages.h"
#include "data/DbError.h"

QString dbErrorText(const DbError& error) {
    // Only a lost link gets the fuller text. The server's message, if there is one, is added after
    // a blank line.
    if (!error.isConnectionLost()) return error.message();
    QString text = QStringLiteral(
        "Связь с сервером базы данных потеряна. Последнее действие могло не выполниться; "
        "перезапустите программу и проверьте данные.");
    if (!error.message().isEmpty()) text += QStringLiteral("\n\n") + error.message();
    return text;
}

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const DbError& e) {
        Messages::error(dbErrorText(e));
    } catch (const InputError& e) {
        Messages::error(e.message());
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    } catch (...) {
        Messages::error(QStringLiteral("Непредвиденная ошибка программы."));
    }
}
