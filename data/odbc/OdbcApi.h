#pragma once

// Internal to data/odbc: the ODBC headers and the few helpers Connection and Statement share.
// Nothing outside this folder includes it.
//
// The connection talks UTF-8 both ways through the driver's narrow entry points. The driver
// sets the server's client encoding to UTF-8; a handle connected through the wide entry points
// is instead treated as a "Unicode application", whose texts the driver converts with the C
// library's locale functions: under a "C" or other non-UTF-8 locale (a service, a container, a
// bare terminal) every Cyrillic value then fails with "invalid string conversion" and server
// messages come out garbled. Narrow calls pass the bytes through whatever the locale, and
// decoding UTF-8 in QString is also much faster than the driver's conversion to UTF-16.

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include "data/DbError.h"

static_assert(sizeof(SQLLEN) == sizeof(qint64), "64-bit SQLLEN expected");

namespace odbc::detail {

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The process-wide ODBC environment (ODBC 3 behaviour), created on first use.
SQLHENV environment();

// Text for the driver, and text from it: UTF-8 bytes.
inline QByteArray toDriver(const QString& text) { return text.toUtf8(); }
inline SQLCHAR* bytes(QByteArray& utf8) { return reinterpret_cast<SQLCHAR*>(utf8.data()); }
inline QString fromDriver(const SQLCHAR* utf8, qsizetype length) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
}

// The driver's diagnostic records of a handle as one error: the messages joined, the SQLSTATE
// and native code of the first record. `fallback` is used when the driver left no record.
DbError diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);

// SQLSTATEs after which the link to the server is gone.
bool isConnectionLostState(const QString& sqlState);

}  // namespace odbc::detail
