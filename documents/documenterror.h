#pragma once

#include <QString>
#include <stdexcept>

// A document that cannot be bound or whose value cannot be read; the text names
// the element, the field and the value that failed.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
