/*
 * Builds fb::Error, which keeps Firebird's SQLCODE, GDS codes, SQLSTATE and the failing statement
 * beside its message and folds them into a detail text.
 */
#include "fb/error.h"

namespace fb
{

Error::Error(const QString &message, const QString &statement) : AppError(message), m_statement(statement)
{
    makeDetail();
}

Error::Error(const QString &message, int sqlCode, const QVector<long> &gdsCodes, const QString &sqlState,
             const QString &statement)
    : AppError(message), m_statement(statement), m_sqlCode(sqlCode), m_gdsCodes(gdsCodes),
      m_sqlState(sqlState)
{
    makeDetail();
}

void Error::makeDetail()
{
    QStringList lines;
    if (m_sqlCode != 0 || !m_gdsCodes.isEmpty()) {
        QStringList codes;
        for (long code : m_gdsCodes)
            codes << QString::number(code);
        // e.g. code -104, no SQLSTATE and codes 10 20 give "SQLCODE -104, SQLSTATE -, codes 10
        // 20"; both strings fill %2 and %3 in one pass.
        lines << QStringLiteral("SQLCODE %1, SQLSTATE %2, codes %3")
                     .arg(m_sqlCode)
                     .arg(m_sqlState.isEmpty() ? QStringLiteral("-") : m_sqlState,
                          codes.join(QLatin1Char(' ')));
    }
    if (!m_statement.isEmpty()) {
        QString shown = m_statement.trimmed();
        // Statements over 2000 characters are cut there and end with " ...".
        if (shown.size() > 2000)
            shown = shown.left(2000) + QStringLiteral(" ...");
        lines << QStringLiteral("Statement: ") + shown;
    }
    setDetail(lines.join(QLatin1Char('\n')));
}

Error Error::withContext(const QString &context) const
{
    // The context becomes a first line above the old message; codes and statement are passed on,
    // so the same detail is built again.
    return Error(context + QLatin1Char('\n') + message(), m_sqlCode, m_gdsCodes, m_sqlState, m_statement);
}

} // namespace fb
