#pragma once
// The order documents: Order and OrderInfo written by the client, OrderReply,
// OrderInfo and EvidPol written by the server.

#include "documents/binding.h"

// Order [EL_N, POZN]: every IPolozka, then every DPolozka.
#define TXMLIPolozka_FIELDS(A, E, C, L) A(Int, KOD_ZBO) E(Int, POCET) E(SmallInt, EVIDOVAT)
#define TXMLOrderTyp_FIELDS(A, E, C, L)                                                                      \
    A(Int, EL_N) A(Text, POZN) L(TXMLIPolozka, IPolozka) L(TXMLDPolozka, DPolozka)
ORBELIN_XML_TYPE(TXMLIPolozka, "IPolozka", TXMLIPolozka_FIELDS)
ORBELIN_XML_KEY_TYPE(TXMLDPolozka, "DPolozka", Int, ID_VYDEJ)
ORBELIN_XML_TYPE(TXMLOrderTyp, "Order", TXMLOrderTyp_FIELDS)
using TXMLIPolozkaList = TXMLList<TXMLIPolozka>;
using TXMLDPolozkaList = TXMLList<TXMLDPolozka>;

// OrderReply [EL_N]: the delivered, backordered and bonus batches.
#define TXMLPolozka_FIELDS(A, E, C, L)                                                                       \
    A(Int, ID_VYDEJ)                                                                                         \
    E(Int, KOD_ZBO)                                                                                          \
    E(Int, POCET) E(Text, SARZE) E(OptionalDate, EXPIRACE) E(SmallInt, DLUH) E(SmallInt, RABAT)
#define TXMLOrderReplyTyp_FIELDS(A, E, C, L) A(Int, EL_N) L(TXMLPolozka, Polozka)
ORBELIN_XML_TYPE(TXMLPolozka, "Polozka", TXMLPolozka_FIELDS)
ORBELIN_XML_COLLECTION(TXMLOrderReplyTyp, "OrderReply", TXMLOrderReplyTyp_FIELDS, TXMLPolozka, Polozka)

// OrderInfo: the client's request holds EL_N then POZN; the answer EL_N and EL_N_DLUH.
#define TXMLOrderInfo_FIELDS(A, E, C, L) E(Int, EL_N) E(Text, POZN) E(Int, EL_N_DLUH) E(Int, POCET_POL)
ORBELIN_XML_TYPE(TXMLOrderInfo, "OrderInfo", TXMLOrderInfo_FIELDS)

// EvidPol [EL_N]: ordered items the supplier still holds.
#define TXMLEvidPolozka_FIELDS(A, E, C, L)                                                                   \
    A(Int, ID_VYDEJ)                                                                                         \
    E(Int, EL_N)                                                                                             \
    E(Int, KOD_ZBO) E(Int, POCET) E(Text, SARZE) E(OptionalDate, EXPIRACE) E(SmallInt, RABAT)                \
        E(OptionalDate, DATUM) E(SmallInt, DLUH)
#define TXMLEvidPolTyp_FIELDS(A, E, C, L) A(Int, EL_N) L(TXMLEvidPolozka, EvidPolozka)
ORBELIN_XML_TYPE(TXMLEvidPolozka, "EvidPolozka", TXMLEvidPolozka_FIELDS)
ORBELIN_XML_COLLECTION(TXMLEvidPolTyp, "EvidPol", TXMLEvidPolTyp_FIELDS, TXMLEvidPolozka, EvidPolozka)

// The two client documents: a new document (declaration version 1.0, no
// encoding) with the file name "obj.xml" and its root set in schema order.
struct OrderDocument {
    XmlDocumentPtr document;
    TXMLOrderTyp order;
};
OrderDocument NewOrderDocument(qint32 elN, const QString &pozn);
struct OrderInfoDocument {
    XmlDocumentPtr document;
    TXMLOrderInfo info;
};
OrderInfoDocument NewOrderInfoDocument(qint32 elN, const QString &pozn);
