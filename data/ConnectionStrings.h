#pragma once

#include <QString>

// The two forms in which the client names its database, and their translation to what the ODBC
// driver manager takes.
namespace connstr {

// The data-source form the login writes:
// "Provider=MSDASQL.1;Password=..;Persist Security Info=True;User ID=..;Data Source=..".
QString dataSource(const QString& dsn, const QString& login, const QString& password);

// The driver form the login writes when a server and a database are given on the command line.
// The port is 5432 for the login; tests pass their own. Values holding ';', '{' or '}' are
// braced. TCP keepalives are on.
QString driver(const QString& server, const QString& database, const QString& login,
               const QString& password, int port = 5432);

// What SQLDriverConnect gets: the data-source form becomes "DSN=..;UID=..;PWD=.." (values holding
// ';', '{' or '}' are braced) with the driver form's TCP keepalives where the data source does
// not set them; any other text is passed as written.
QString toOdbc(const QString& connectionString);

}  // namespace connstr
