#pragma once
// The data documents the simulator sends, written from its data set through the
// document bindings. `since` is the client's last-update date (nullopt for
// "null": everything).

#include "protocol/xmldocument.h"
#include "tools/supplier-sim/data/simdata.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <optional>

// What a catalogue reply carries besides the data set's changes, so that the
// client's handler meets every kind of change: the "catalogue" object of the
// configuration's "data" section (see docs/protocol.md):
//   {"deleteLast": true,              every container's last entry comes in its
//                                     delete list instead of its insert list
//    "deletions": {"Vyrobci": [5], "Cis_cenik": ["A"], ...},  more keys to delete
//    "insertAndDelete": [1001],       these goods cards in both lists of Karty
//    "omit": ["Vyrobci", "Stavy"]}    containers left out of the document
// Containers: Ciselniky, Cis_cenik, Cis_dz, Cis_druh, Cis_objtyp, E_KATEGORIE,
// E_KAT_STROM, Vyrobci, Zbozi, Karty, Nahrady, Kategorie, Stavy (delete lists:
// all but Ciselniky, Zbozi and Stavy). They apply to full and incremental replies.
struct SimCatalogueSwitches {
    bool deleteLast = false;
    QMap<QString, QStringList> deletions;
    QList<int> insertAndDelete;
    QStringList omit;
    // Throws std::runtime_error for an unknown container.
    static SimCatalogueSwitches FromJson(const QJsonObject &catalogue);
};

// The catalogue: code lists, manufacturers, goods cards with photos, substitutes
// (changed after `since`), the category tree and assignments (changed after
// `sinceCategories`), and the complete stock list. Deletions only in an
// incremental reply.
XmlDocumentPtr SimCatalogueDocument(const SimDataSet &data, const std::optional<QDateTime> &since,
                                    const std::optional<QDateTime> &sinceCategories,
                                    const SimCatalogueSwitches &switches = {});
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
