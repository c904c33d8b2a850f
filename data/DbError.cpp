/*
 * Builds the error values of the data layer and holds the fixed texts the user sees when the link
 * to the server breaks. Each error keeps a UTF-8 copy of its message next to the QString, so
 * what() can hand out a pointer that lives as long as the error does. isWorded tells those fixed
 * texts apart from a driver's message by comparing the whole message with each one in turn.
 */
#include "data/DbError.h"

// m_utf8 is built from the member m_message, not from the moved-from argument. This works only
// because m_message is declared before m_utf8; reordering the fields would make it read a member
// not yet built.
DbError::DbError(QString message, QString sqlState, int nativeCode)
    : m_message(std::move(message)),
      m_sqlState(std::move(sqlState)),
      m_nativeCode(nativeCode),
      m_utf8(m_message.toUtf8()) {}

// Any state of class 08, or one of the three 57P0x codes, counts as a lost link. Everything else,
// including a state the driver left blank, does not.
bool DbError::isConnectionLost() const {
    return m_sqlState.startsWith(QLatin1String("08")) || m_sqlState == QLatin1String("57P01") ||
           m_sqlState == QLatin1String("57P02") || m_sqlState == QLatin1String("57P03");
}

InputError::InputError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

namespace lostlink {

QString notSaved() {
    return QStringLiteral(
        "Связь с сервером базы данных прервалась. Изменения этого действия не сохранены; "
        "повторите действие.");
}

QString unreachable() {
    return QStringLiteral(
        "Сервер базы данных недоступен. Из этого действия ничего не записано. Проверьте сеть "
        "и повторите действие позже.");
}

QString unknown() {
    return QStringLiteral(
        "Связь с сервером базы данных прервалась во время записи, и узнать, сохранены ли "
        "изменения, не удалось. Проверьте данные, прежде чем повторять действие.");
}

QString saved() {
    return QStringLiteral(
        "Связь с сервером базы данных прерывалась во время записи. Сервер подтвердил: "
        "изменения сохранены.");
}

QString notRead() {
    return QStringLiteral(
        "Связь с сервером базы данных прервалась; данные не получены. Повторите действие.");
}

QString commandUnknown() {
    return QStringLiteral(
        "Связь с сервером базы данных прервалась во время выполнения команды; выполнена ли "
        "она, неизвестно. Проверьте данные, прежде чем повторять действие.");
}

QString interrupted() {
    return QStringLiteral(
        "Связь с сервером базы данных прервалась. Проверьте, сохранилось ли последнее действие; "
        "следующее действие подключится к серверу заново.");
}

// The match must be exact, so a driver message that merely contains one of these texts is not
// counted. Each text is built afresh on every call.
bool isWorded(const DbError& error) {
    for (const QString& text : {notSaved(), unreachable(), unknown(), saved(), notRead(),
                                commandUnknown(), interrupted()})
        if (error.message() == text) return true;
    return false;
}

}  // namespace lostlink
