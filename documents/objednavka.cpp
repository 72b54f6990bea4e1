#include "documents/objednavka.h"

namespace {
const QString kOrderFileName = QStringLiteral("obj.xml");
}

OrderDocument NewOrderDocument(qint32 elN, const QString &pozn)
{
    OrderDocument d{NewXmlDocument(), {}};
    d.document->SetFileName(kOrderFileName);
    d.order = CreateRoot<TXMLOrderTyp>(d.document);
    d.order.SetEL_N(elN);
    d.order.SetPOZN(pozn);
    return d;
}

OrderInfoDocument NewOrderInfoDocument(qint32 elN, const QString &pozn)
{
    OrderInfoDocument d{NewXmlDocument(), {}};
    d.document->SetFileName(kOrderFileName);
    d.info = CreateRoot<TXMLOrderInfo>(d.document);
    d.info.SetEL_N(elN);
    d.info.SetPOZN(pozn);
    return d;
}
