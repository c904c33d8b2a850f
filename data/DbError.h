#pragma once

#include <QString>
#include <exception>

// A failure reported by the database or the driver. Carries the driver's own message and the
// SQLSTATE so that a window can tell the user what happened (23505 unique violation, 23503
// foreign key, 08xxx / 57P01-57P03 connection lost). Only the toolkit layer shows it.
class DbError : public std::exception {
public:
    DbError(QString message, QString sqlState = QString(), int nativeCode = 0);

    const QString& message() const { return m_message; }
    const QString& sqlState() const { return m_sqlState; }
    int nativeCode() const { return m_nativeCode; }
    bool isConnectionLost() const;
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_sqlState;
    int m_nativeCode = 0;
    QByteArray m_utf8;
};

// What the user is told when the link to the server breaks. Each says only what is known: the
// driver's own words (English, and the same whatever happened) are not repeated to the user.
namespace lostlink {
// The action had not been committed when the link broke: the server has dropped it.
QString notSaved();
// A reconnect was refused: nothing of the action reached the server.
QString unreachable();
// COMMIT was sent but its answer lost, and the server could not be asked afterwards.
QString unknown();
// COMMIT was sent, its answer lost, and the server confirmed the commit after reconnecting.
QString saved();
// A list or value could not be read.
QString notRead();
// A statement run on its own (autocommit) whose answer was lost.
QString commandUnknown();
// The link broke where nothing more is known about the action.
QString interrupted();
// Whether the error's message is one of these (and not the driver's own words).
bool isWorded(const DbError& error);
}  // namespace lostlink

// A value typed by the user that cannot go into a statement (a number box holding letters,
// an impossible date). Raised before anything is sent, so nothing is written.
class InputError : public std::exception {
public:
    explicit InputError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Thrown where a failure the user has already been shown leaves nothing to go on: a field asked
// of a list whose read failed for good. Whoever handles the user's action stops there quietly.
class ShownFailure : public std::exception {
public:
    const char* what() const noexcept override { return "failure already shown"; }
};
