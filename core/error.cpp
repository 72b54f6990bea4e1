/*
 * AppError keeps the message, the optional detail and a UTF-8 copy of the message that what()
 * returns. ErrorMessage and ErrorDetail give AppError's own texts and fall back to what() for any
 * other std::exception.
 */
#include "core/error.h"

AppError::AppError(const QString &message, const QString &detail)
    : m_message(message), m_detail(detail), m_what(message.toStdString())
{
}

QString AppError::detail() const
{
    if (m_detail.isEmpty())
        return m_message;
    return m_message + QLatin1Char('\n') + m_detail;
}

QString ErrorMessage(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

QString ErrorDetail(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->detail();
    return QString::fromUtf8(e.what());
}
