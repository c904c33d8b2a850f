#include "data/DbError.h"

DbError::DbError(QString message, QString sqlState, int nativeCode)
    : m_message(std::move(message)),
      m_sqlState(std::move(sqlState)),
      m_nativeCode(nativeCode),
      m_utf8(m_message.toUtf8()) {}

bool DbError::isConnectionLost() const {
    return m_sqlState.startsWith(QLatin1String("08")) || m_sqlState == QLatin1String("57P01") ||
           m_sqlState == QLatin1String("57P02") || m_sqlState == QLatin1String("57P03");
}

InputError::InputError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
