#include "data/odbc/OdbcApi.h"

#include <QStringList>

namespace odbc::detail {

SQLHENV environment() {
    // Never freed: connections may live as long as the process (the data module is never
    // destroyed), and the driver manager cleans up at exit.
    static const SQLHENV env = []() -> SQLHENV {
        SQLHENV e = SQL_NULL_HENV;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e))) return SQL_NULL_HENV;
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

DbError diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback) {
    QStringList messages;
    QString firstState;
    int firstNative = 0;
    if (handle != SQL_NULL_HANDLE) {
        for (SQLSMALLINT i = 1;; ++i) {
            SQLCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            // The driver's texts with DETAIL lines can be long: a second call when the first
            // buffer was too short (the driver does not take a null buffer for the length).
            QByteArray buffer(1024, Qt::Uninitialized);
            SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &native, bytes(buffer),
                                         SQLSMALLINT(buffer.size()), &length);
            if (!succeeded(rc)) break;
            if (length >= buffer.size()) {
                buffer.resize(length + 1);
                rc = SQLGetDiagRec(handleType, handle, i, state, &native, bytes(buffer),
                                   SQLSMALLINT(buffer.size()), &length);
                if (!succeeded(rc)) break;
            }
            const QString message =
                fromDriver(bytes(buffer), qMin<qsizetype>(length, buffer.size() - 1));
            const QString st = QString::fromLatin1(reinterpret_cast<const char*>(state), 5);
            // Warnings (01xxx) and notices ride along with a real error; the error's state is
            // what callers branch on.
            if (firstState.isEmpty() || (firstState.startsWith(QLatin1String("01")) &&
                                         !st.startsWith(QLatin1String("01")))) {
                firstState = st;
                firstNative = native;
            }
            messages << message.trimmed();
        }
    }
    if (messages.isEmpty()) return DbError(fallback, QStringLiteral("HY000"));
    return DbError(messages.join(QLatin1Char('\n')), firstState, firstNative);
}

bool isConnectionLostState(const QString& sqlState) {
    return DbError(QString(), sqlState).isConnectionLost();
}

}  // namespace odbc::detail
