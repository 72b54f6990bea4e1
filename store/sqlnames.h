#pragma once
// Names that a data function puts into SQL text as they are (column names of
// a window's own columns): only plain SQL names pass, optionally with one
// qualifier ("z.kod_objtyp").

#include <QRegularExpression>
#include <QString>

namespace store
{

inline bool isSqlName(const QString &name)
{
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    return plain.match(name).hasMatch();
}

} // namespace store
