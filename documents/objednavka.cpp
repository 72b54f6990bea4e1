/*
 * Builds the client's Order and OrderInfo documents through one template: a fresh document named
 * obj.xml whose root of the requested binding type gets EL_N and then POZN, returned together with
 * that typed root for the caller to fill.
 */
#include "documents/objednavka.h"

namespace
{
// A new client document "obj.xml" whose root carries EL_N, then POZN.
template <class Root> std::pair<XmlDocumentPtr, Root> newClientDocument(qint32 elN, const QString &pozn)
{
    XmlDocumentPtr doc = NewXmlDocument();
    doc->SetFileName(QStringLiteral("obj.xml"));
    Root root = CreateRoot<Root>(doc);
    root.SetEL_N(elN);
    root.SetPOZN(pozn);
    return {doc, root};
}
} // namespace

OrderDocument NewOrderDocument(qint32 elN, const QString &pozn)
{
    auto [doc, root] = newClientDocument<TXMLOrderTyp>(elN, pozn);
    return {doc, root};
}

OrderInfoDocument NewOrderInfoDocument(qint32 elN, const QString &pozn)
{
    auto [doc, root] = newClientDocument<TXMLOrderInfo>(elN, pozn);
    return {doc, root};
}
