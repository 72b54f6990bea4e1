#pragma once
// The one error base of the program.
//
// Every failure the program reports derives from AppError: the database layer
// (fb::Error), the server protocol (ProtocolError and its kinds), the exchanged
// documents (DocumentError) and refusals of the program itself (UserRefusal).
// message() is the text for the user (Czech where the program writes it, the
// database's or the socket library's own text where they report); detail() is
// the text for a log: the message with whatever else helps to find the cause
// (codes, the statement). what() is message() in UTF-8.

#include <QString>
#include <exception>
#include <string>

class AppError : public std::exception
{
public:
    explicit AppError(const QString &message, const QString &detail = {});

    const QString &message() const { return m_message; }
    // The message and, when there is more, the detail lines after it.
    QString detail() const;
    const char *what() const noexcept override { return m_what.c_str(); }

protected:
    void setDetail(const QString &detail) { m_detail = detail; }

private:
    QString m_message;
    QString m_detail;
    std::string m_what;
};

// The program refuses what the user asked (an undeletable row, a value out of
// range): not a fault, only the message is shown.
class UserRefusal : public AppError
{
public:
    using AppError::AppError;
};

// The text of any exception for the user: AppError's message, else what().
QString ErrorMessage(const std::exception &e);
// The text of any exception for a log.
QString ErrorDetail(const std::exception &e);
