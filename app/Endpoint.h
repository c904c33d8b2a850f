#pragma once

#include <QString>
#include <QStringList>

// Which database the client works on, as the command line says: two arguments are a server and
// a database (reached through the PostgreSQL Unicode driver on port 5432), one argument is an
// ODBC data source, none is the data source orvel_erp_dev.
struct Endpoint {
    QString server;
    QString database;
    QString dataSource;

    bool driverMode() const { return !server.isEmpty() && !database.isEmpty(); }
    // "ORVEL.ERP (сервер: .., БД: ..)" or "ORVEL.ERP (Data Source: ..)".
    QString mainCaption() const;
    // What the login shows under its boxes: "Сервер: .., БД: .." or nothing.
    QString serverLine() const;
    // The message when the database cannot be reached; never holds the password.
    QString failureMessage() const;
    QString connectionString(const QString& login, const QString& password) const;
};

// From the program's arguments (without the program name).
Endpoint endpointFrom(const QStringList& arguments);
// From this process's command line, read each time it is needed; tests put their own in place.
Endpoint currentEndpoint();
void setArgumentsForTests(const QStringList& arguments);
