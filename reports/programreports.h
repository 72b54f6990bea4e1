#pragma once
// The program's own reports: the price list of the goods list and the print
// of an order, each from its template in "Report/" beside the program.

#include "reports/reportengine.h"

#include <QString>
#include <QStringList>

namespace reports
{

// "Report/" in the data folder (GetDataFolder), with the trailing "/".
QString ReportFolder();
// The template file of a report name ("Cenik" -> ".../Report/Cenik.xml").
QString ReportTemplatePath(const QString &folder, const QString &name);

// What the goods list hands to its price list: its query as it stands (every
// narrowing filled in its sections) without the sort line, the sort line
// apart, the value of its parameter volne, the user's markup in percent and
// the remote account whose catalogue date the report shows.
struct PriceListRequest {
    QStringList goodsQuery;
    QString sortLine;
    int volne = 1;
    double procento = 0;
    int ruId = 0;
};

// The variables of the price list: podm (query text), poradi (query text: the
// sort line), razeni (the sorted column), volne, prir, datum_akt (invalid
// when no catalogue update has run).
ReportVariables PriceListVariables(store::Transaction &tr, const PriceListRequest &request);
PreparedReport PreparePriceList(store::Transaction &tr, const PriceListRequest &request,
                                const QString &folder = ReportFolder());

// The order print: variables obj_id, ru_id (the sums' account) and expr_dny
// (the user's minimum expiry in days, for the counters); title "Objednávka č.%d".
// ReportError when there is no such order.
PreparedReport PrepareOrder(store::Transaction &tr, int orderId, int ruId, int expirDays,
                            const QString &folder = ReportFolder());

} // namespace reports
