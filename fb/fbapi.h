#pragma once
// Internal: the Firebird OO API entry points and status handling shared by the
// layer's classes. Not for use outside fb/.

#include "fb/error.h"

#include <firebird/Interface.h>

namespace fb::detail
{

Firebird::IMaster *Master();
Firebird::IUtil *Util();

// A status object for one call site: check() throws fb::Error when the last
// call failed.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *get() { return &m_wrapper; }
    operator Firebird::CheckStatusWrapper *() { return &m_wrapper; }
    bool failed() const { return (m_raw->getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void check(const QString &context = {})
    {
        if (failed())
            raise(context);
    }
    [[noreturn]] void raise(const QString &context = {});
    Error error(const QString &context = {}) const;
    void clear() { m_wrapper.init(); }

private:
    Firebird::IStatus *m_raw;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Error from a failed status; context (when not empty) is put before Firebird's text.
Error MakeError(Firebird::IStatus *status, const QString &context = {});

// Error of a statement: Firebird's text, then the statement's text.
Error StatementError(Firebird::IStatus *status, const QString &sql);

// Text from the client library (messages, names): UTF-8 when valid, else WIN1250.
QString DecodeClientText(const char *data, qsizetype size = -1);

} // namespace fb::detail
