#pragma once
// The supplier's side of orders (requests 50 and 51), kept in the data set.
//
// An Order document carries the complete current list of the order's items. On
// every send the supplier (re)allocates: it gives the order a number (EL_N) when
// it has none, cancels the batches named in DPolozka (their quantity goes back to
// stock), allocates each item's ordered quantity from stock batches, earliest
// expiry first, backorders what stock lacks when the item says EVIDOVAT 1 (and
// drops it otherwise), adds the bonus goods of the running discount schemes, and
// answers the complete current allocation. OrderInfo finishes the order: its
// backordered quantities get a number of their own and become ordered items.

#include "protocol/xmldocument.h"
#include "tools/supplier-sim/data/simdata.h"

#include <QString>

struct SimOrderResult {
    int status = 0; // 0, or the refusal (350 send, 351 confirmation)
    QString text;
    XmlDocumentPtr reply; // OrderReply or OrderInfo when status is 0
};

// Reads the client's Order document; throws DocumentError for a broken one.
SimOrderResult SimReceiveOrder(SimDataSet &data, const QString &login, const XmlDocumentPtr &order);
// Reads the client's OrderInfo document.
SimOrderResult SimFinishOrder(SimDataSet &data, const QString &login, const XmlDocumentPtr &info);
