#pragma once
// The data documents the simulator sends, written from its data set through the
// document bindings. `since` is the client's last-update date (nullopt for
// "null": everything).

#include "protocol/xmldocument.h"
#include "tools/supplier-sim/data/simdata.h"

#include <optional>

// The catalogue: code lists, manufacturers, goods cards with photos, substitutes
// (changed after `since`), the category tree and assignments (changed after
// `sinceCategories`), and the complete stock list. Deletions only in an
// incremental reply.
XmlDocumentPtr SimCatalogueDocument(const SimDataSet &data, const std::optional<QDateTime> &since,
                                    const std::optional<QDateTime> &sinceCategories);
XmlDocumentPtr SimPriceListDocument(const SimDataSet &data);
XmlDocumentPtr SimStatisticsDocument(const SimDataSet &data, const std::optional<QDateTime> &since);
XmlDocumentPtr SimInvoicesDocument(const SimDataSet &data, const std::optional<QDateTime> &since);
XmlDocumentPtr SimOldDiscountsDocument(const SimDataSet &data);
XmlDocumentPtr SimDiscountSchemesDocument(const SimDataSet &data);
// The ordered items still owed to the account `login`.
XmlDocumentPtr SimOrderedItemsDocument(const SimDataSet &data, const QString &login);
struct SimCustomer {
    int id;
    QString nazev, ulice, mesto, psc, tel1, email;
    qint16 op;
    int vipIn, vipOut, vipChange;
};
XmlDocumentPtr SimUserInfoDocument(const SimCustomer &customer);
XmlDocumentPtr SimProgramDocument(const QString &verze, const QByteArray &program, const QString &fileName);

// The "since" parameter of a request: "null", or a date in single quotes
// written in the exchange format exactly ("'05.03.2024'", or
// "'05.03.2024 14:07:09'" for any time but midnight). False for anything else,
// as a strict server refuses it.
bool ParseSinceParameter(const QString &value, std::optional<QDateTime> &since);
