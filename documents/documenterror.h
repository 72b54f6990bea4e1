#pragma once

#include "core/error.h"

// A document that cannot be bound or whose value cannot be read; the message
// names the element, the field and the value that failed.
class DocumentError : public AppError
{
public:
    using AppError::AppError;
};
