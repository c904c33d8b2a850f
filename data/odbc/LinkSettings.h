#pragma once

#include <QString>

// What the connection reads about its link besides the connection string itself: keys of the
// string and of its data source (odbc.ini), and the answer time limit set by IT.
namespace odbc {

// A key of an ODBC connection string ("KEY=value;...", a value braced where it holds ';'),
// compared without regard to case; the last one given wins, as with the driver. Empty when the
// string does not name it.
QString connectionValue(const QString& odbcConnectionString, const QString& key);

// A key of a data source's section of odbc.ini (the user's file, or ODBCINI, then the system's),
// read through the driver manager. Empty when the data source or the key is not there.
QString dataSourceValue(const QString& dataSource, const QString& key);

// How long a statement, a fetch or COMMIT may go without an answer before the link counts as
// lost: ORVEL_ANSWER_TIMEOUT in the environment, else the key AnswerTimeout of the data source
// the string names, else 30 seconds. Whole seconds; 0 switches the limit off. A value that is
// not a whole number of seconds is logged and passed over.
int answerLimitSeconds(const QString& odbcConnectionString);

}  // namespace odbc
