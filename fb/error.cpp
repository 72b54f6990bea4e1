#include "fb/error.h"

namespace fb
{

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

Error::Error(const QString &message, int sqlCode, const QVector<long> &gdsCodes, const QString &sqlState)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode), m_gdsCodes(gdsCodes),
      m_sqlState(sqlState)
{
}

Error Error::withContext(const QString &context) const
{
    return Error(context + QLatin1Char('\n') + m_message, m_sqlCode, m_gdsCodes, m_sqlState);
}

} // namespace fb
