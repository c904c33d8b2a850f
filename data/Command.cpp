#include "data/Command.h"

#include "data/DbError.h"
#include "data/Feedback.h"
#include "data/odbc/Connection.h"
#include "data/odbc/Statement.h"

void Command::execute() {
    m_rowsAffected = -1;
    if (!m_connection)
        throw DbError(QStringLiteral("Нет соединения с базой данных"), QStringLiteral("08003"));
    if (m_text.trimmed().isEmpty())
        throw DbError(QStringLiteral("Текст команды пуст"), QStringLiteral("42601"));
    // Checked and bound before anything is sent: a value that cannot be stored names its box.
    QString text = m_text;
    std::vector<odbc::Parameter> parameters;
    if (m_bound) parameters = m_params.bind(m_text, &text);
    feedback::BusyScope wait;
    // On its own the statement commits as it runs: a link found broken once it is sent leaves
    // its outcome open, so the link is checked (and reopened) before.
    const bool onItsOwn = !m_connection->inTransaction();
    if (onItsOwn) m_connection->verify();
    try {
        odbc::Statement statement(*m_connection);
        statement.execDirect(text, parameters);
        qint64 affected = statement.rowsAffected();
        while (statement.nextResult()) affected = statement.rowsAffected();
        m_rowsAffected = affected;
    } catch (const DbError& e) {
        if (onItsOwn && e.isConnectionLost())
            throw DbError(lostlink::commandUnknown(), e.sqlState(), e.nativeCode());
        throw;
    }
}

qint64 runStatement(odbc::Connection& connection, const QString& text) {
    Command command(&connection);
    command.setCommandText(text);
    command.execute();
    return command.rowsAffected();
}

qint64 runStatement(odbc::Connection& connection, const QString& text, const Params& params) {
    Command command(&connection);
    command.setCommandText(text);
    command.setParams(params);
    command.execute();
    return command.rowsAffected();
}
