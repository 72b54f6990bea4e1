#pragma once
// QString <-> WIN1250 bytes, the database's character set. Used inside the
// Firebird layer; other code hands QStrings to the layer and never converts.

#include <QByteArray>
#include <QString>

namespace fb
{

// Characters WIN1250 cannot hold become "?".
QByteArray ToWin1250(QStringView text);
void ToWin1250(QStringView text, char *out); // out has room for text.size() bytes
QString FromWin1250(const char *data, qsizetype size);
inline QString FromWin1250(const QByteArray &bytes)
{
    return FromWin1250(bytes.constData(), bytes.size());
}

} // namespace fb
