#pragma once
// Errors of the Firebird layer.
//
// Every failure of a database call raises fb::Error. Its message is Firebird's
// own text (the status vector formatted as fb_interpret does it, one line per
// entry), optionally preceded by a short explanation of this layer; sqlCode()
// and gdsCode() give the codes to decide by.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <stdexcept>

namespace fb
{

class Error : public std::runtime_error
{
public:
    // A failure of this layer itself (no Firebird status).
    explicit Error(const QString &message);
    // A failure reported by Firebird; gdsCodes are all isc_* codes of the
    // status vector in order (the first is the main one).
    Error(const QString &message, int sqlCode, const QVector<long> &gdsCodes, const QString &sqlState = {});

    // The whole text: the layer's explanation (when any) and Firebird's lines.
    const QString &message() const { return m_message; }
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
    QString m_message;
    int m_sqlCode = 0;
    QVector<long> m_gdsCodes;
    QString m_sqlState;
};

} // namespace fb
