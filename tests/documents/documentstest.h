#pragma once
// Fixture documents of the document tests.

#include "documents/documenterror.h"
#include "protocol/xmldocument.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

inline QByteArray FixtureBytes(const char *name)
{
    QFile file(QStringLiteral(ORBELIN_DOCUMENTS_FIXTURES "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

inline XmlDocumentPtr Fixture(const char *name)
{
    return XmlDocument::Parse(FixtureBytes(name));
}

inline XmlDocumentPtr FromText(const QByteArray &xml)
{
    return XmlDocument::Parse(xml);
}

// The text of the error thrown by `f` (a binding's DocumentError or the
// parser's FrameError), or "no error".
template <class F> QString ErrorOf(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("no error");
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
