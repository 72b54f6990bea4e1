#include "documents/objednavka.h"

namespace {
const QString kOrderFileName = QStringLiteral("obj.xml");
}

OrderDocument NewOrderDocument(qint32 elN, const QString &pozn)
{
    OrderDocument d{XmlDocument::Create(), {}};
    d.document->SetFileName(kOrderFileName);
    d.order = CreateRoot<TXMLOrderTyp>(d.document);
    d.order.Set_EL_N(elN);
    d.order.Set_POZN(pozn);
    return d;
}

OrderInfoDocument NewOrderInfoDocument(qint32 elN, const QString &pozn)
{
    OrderInfoDocument d{XmlDocument::Create(), {}};
    d.document->SetFileName(kOrderFileName);
    d.info = CreateRoot<TXMLOrderInfo>(d.document);
    d.info.Set_EL_N(elN);
    d.info.Set_POZN(pozn);
    return d;
}
