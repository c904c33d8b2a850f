/*
 * Decides from the command line which database to reach, and formats the window caption, the login
 * line, the failure text and the connection string from it. Once tests set their arguments, these
 * replace the real command line for every later call.
 */
#include "app/Endpoint.h"

#include <QCoreApplication>
#include <optional>

#include "data/ConnectionStrings.h"

namespace {
// Empty until setArgumentsForTests; once set, the process's own arguments are no longer read.
std::optional<QStringList> g_testArguments;
}

// Arguments beyond the second are ignored.
Endpoint endpointFrom(const QStringList& arguments) {
    Endpoint e;
    if (arguments.size() >= 2) {
        e.server = arguments[0];
        e.database = arguments[1];
    } else if (arguments.size() == 1) {
        e.dataSource = arguments[0];
    } else {
        e.dataSource = QStringLiteral("orvel_erp_dev");
    }
    return e;
}

Endpoint currentEndpoint() {
    if (g_testArguments) return endpointFrom(*g_testArguments);
    // mid(1) drops the program name.
    return endpointFrom(QCoreApplication::arguments().mid(1));
}

void setArgumentsForTests(const QStringList& arguments) { g_testArguments = arguments; }

// Driver mode needs both server and database. Arguments "srv" and "" therefore fall to the data
// source form with an empty name.
QString Endpoint::mainCaption() const {
    if (driverMode())
        return QStringLiteral("ORVEL.ERP (сервер: ") + server + QStringLiteral(", БД: ") +
               database + QLatin1Char(')');
    return QStringLiteral("ORVEL.ERP (Data Source: ") + dataSource + QLatin1Char(')');
}

QString Endpoint::serverLine() const {
    if (server.isEmpty() || database.isEmpty()) return QString();
    return QStringLiteral("Сервер: ") + server + QStringLiteral(", БД: ") + database;
}

QString Endpoint::failureMessage() const {
    if (driverMode())
        return QStringLiteral("Подключение к БД отсутсвует (сервер: ") + server +
               QStringLiteral(", БД: ") + database + QLatin1Char(')');
    return QStringLiteral("Подключение к БД отсутсвует (Data Source: ") + dataSource +
           QLatin1Char(')');
}

// The builder is chosen by the same driverMode test as the captions.
QString Endpoint::connectionString(const QString& login, const QString& password) const {
    if (driverMode()) return connstr::driver(server, database, login, password);
    return connstr::dataSource(dataSource, login, password);
}
