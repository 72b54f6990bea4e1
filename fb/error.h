#pragma once
// Errors of the Firebird layer.
//
// Every failure of a database call raises fb::Error, one of the program's
// AppErrors. Its message is Firebird's own text (the status vector formatted as
// fb_interpret does it, one line per entry), optionally preceded by a short
// explanation of this layer; the statement that failed, when there was one,
// goes to the detail (for a log), not to the message a user sees. sqlCode()
// and gdsCode() give the codes to decide by.

#include "core/error.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace fb
{

class Error : public AppError
{
public:
    // A failure of this layer itself (no Firebird status).
    explicit Error(const QString &message, const QString &statement = {});
    // A failure reported by Firebird; gdsCodes are all isc_* codes of the
    // status vector in order (the first is the main one).
    Error(const QString &message, int sqlCode, const QVector<long> &gdsCodes, const QString &sqlState = {},
          const QString &statement = {});

    // message(): the layer's explanation (when any) and Firebird's lines.
    // The statement that failed (empty when the error is not a statement's).
    const QString &statement() const { return m_statement; }
    // SQLCODE of the status vector (isc_sqlcode), e.g. -104 syntax error,
    // -204 unknown table or procedure, -803 duplicate key, -901 I/O and
    // network; 0 when the error is not Firebird's.
    int sqlCode() const { return m_sqlCode; }
    // The first isc_* code (e.g. 335544344 isc_io_error), 0 when none.
    long gdsCode() const { return m_gdsCodes.isEmpty() ? 0 : m_gdsCodes.first(); }
    // All isc_* codes of the status vector, in order.
    const QVector<long> &gdsCodes() const { return m_gdsCodes; }
    // True when code is anywhere in the status vector.
    bool hasGdsCode(long code) const { return m_gdsCodes.contains(code); }
    // SQLSTATE (five characters) when Firebird gave one.
    const QString &sqlState() const { return m_sqlState; }

    // The same error with a line of explanation put before the message.
    Error withContext(const QString &context) const;

private:
    void makeDetail();

    QString m_statement;
    int m_sqlCode = 0;
    QVector<long> m_gdsCodes;
    QString m_sqlState;
};

} // namespace fb
