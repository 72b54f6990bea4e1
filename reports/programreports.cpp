/*
 * Prepares the program's two reports. Each loads its template from the report folder, builds its
 * ReportVariables and passes both, with a title, to PrepareReport inside the caller's transaction.
 */
#include "reports/programreports.h"

#include "core/identity.h"
#include "store/reports.h"
#include "store/updatedates.h"

#include <QRegularExpression>

namespace reports
{

QString ReportFolder()
{
    return GetDataFolder() + QStringLiteral("Report/");
}

QString ReportTemplatePath(const QString &folder, const QString &name)
{
    QString dir = folder;
    // The slash is added only when missing, so "Report" and "Report/" both give
    // "Report/Cenik.xml".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name + QStringLiteral(".xml");
}

ReportVariables PriceListVariables(store::Transaction &tr, const PriceListRequest &request)
{
    ReportVariables vars;
    // The query without its ordering. It is cut at the sort line the list
    // keeps apart, not at the first "ORDER" of the text: a quick search for
    // "border" puts that word inside the query.
    vars.setSql(QStringLiteral("podm"), request.goodsQuery.join(QLatin1Char('\n')));
    vars.setSql(QStringLiteral("poradi"), request.sortLine);
    static const QRegularExpression sorted(QStringLiteral("order\\s+by\\s+([A-Za-z_][A-Za-z0-9_$]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The first identifier after "order by" names the sorted column: "order by cena desc, nazev"
    // gives "CENA". With no match the default is "NAZEV".
    const QRegularExpressionMatch m = sorted.match(request.sortLine);
    vars.set(QStringLiteral("razeni"), m.hasMatch() ? m.captured(1).toUpper() : QStringLiteral("NAZEV"));
    vars.set(QStringLiteral("volne"), request.volne);
    vars.set(QStringLiteral("prir"), store::goodsMarkupFactor(request.procento));
    vars.set(QStringLiteral("datum_akt"),
             store::lastUpdateDateTime(tr, request.ruId, UpdateTopic::Catalogue));
    return vars;
}

PreparedReport PreparePriceList(store::Transaction &tr, const PriceListRequest &request,
                                const QString &folder)
{
    // The template is loaded before the variables are read from the store, so a failing template
    // stops the report first.
    const ReportTemplate tpl = LoadReportTemplate(ReportTemplatePath(folder, QStringLiteral("Cenik")));
    return PrepareReport(tpl, PriceListVariables(tr, request), QStringLiteral("Ceník"), tr);
}

PreparedReport PrepareOrder(store::Transaction &tr, int orderId, int ruId, int expirDays,
                            const QString &folder)
{
    const ReportTemplate tpl = LoadReportTemplate(ReportTemplatePath(folder, QStringLiteral("Objednavka")));
    // The template loads before this check, so a template error is reported ahead of a missing
    // order.
    if (!store::orderExists(tr, orderId))
        throw ReportError(QStringLiteral("Objednávka č.%1 neexistuje.").arg(orderId));
    ReportVariables vars;
    vars.set(QStringLiteral("obj_id"), orderId);
    vars.set(QStringLiteral("ru_id"), ruId);
    vars.set(QStringLiteral("expr_dny"), expirDays);
    return PrepareReport(tpl, vars, QStringLiteral("Objednávka č.%1").arg(orderId), tr);
}

} // namespace reports
