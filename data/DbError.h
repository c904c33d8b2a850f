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
