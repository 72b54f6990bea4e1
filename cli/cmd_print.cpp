// orbelin print pricelist|order N: the program's reports without a display,
// written to a file whose extension names the format (.pdf .html .txt .csv
// .odt .png .jpg .orr).
#include "cli/commands.h"
#include "core/settings.h"
#include "fb/database.h"
#include "reports/programreports.h"
#include "reports/reportoutput.h"
#include "store/catalogue.h"
#include "store/login.h"
#include "store/sqlnames.h"
#include "store/transaction.h"

#include "core/sqltext.h"

#include <QFileInfo>
#include <map>

namespace
{

const char kUsage[] =
    "usage: orbelin print pricelist --db NAME --out FILE [--account ID] [--markup PERCENT] [--volne N]\n"
    "                               [--search TEXT] [--sort COLUMN [--desc]] [--report-dir DIR]\n"
    "       orbelin print order ID --db NAME --out FILE [--account ID] [--expiry-days N] [--report-dir "
    "DIR]\n";

int runPrint(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // The usage text follows only usage errors (code 2), not runtime failures.
    const auto fail = [&err](const QString &text, int code) {
        err << "orbelin print: " << text << '\n';
        if (code == 2)
            err << kUsage;
        return code;
    };
    if (args.isEmpty())
        return fail(QStringLiteral("what to print: pricelist or order"), 2);
    const QString what = args.first();
    // Index where the options start. For an order, args[1] holds the order's number, so the
    // options start at 2.
    int first = 1;
    int orderId = 0;
    if (what == QLatin1String("order")) {
        bool ok = false;
        // A missing number gives an empty string, which fails toInt and ends with usage.
        orderId = args.value(1).toInt(&ok);
        if (!ok || orderId <= 0)
            return fail(QStringLiteral("order needs the order's number"), 2);
        first = 2;
    } else if (what != QLatin1String("pricelist"))
        return fail(QStringLiteral("unknown report '%1'").arg(what), 2);

    QString dbName, outFile, account, markup, volne, search, sort, expiry, reportDir;
    bool descending = false;
    // Each option takes the next argument as its value; given twice, the later value wins.
    const std::map<QString, QString *> valued = {
        {QStringLiteral("--db"), &dbName},           {QStringLiteral("--out"), &outFile},
        {QStringLiteral("--account"), &account},     {QStringLiteral("--markup"), &markup},
        {QStringLiteral("--volne"), &volne},         {QStringLiteral("--search"), &search},
        {QStringLiteral("--sort"), &sort},           {QStringLiteral("--expiry-days"), &expiry},
        {QStringLiteral("--report-dir"), &reportDir}};
    for (int i = first; i < args.size(); ++i) {
        const auto target = valued.find(args.at(i));
        if (target != valued.end() && i + 1 < args.size())
            *target->second = args.at(++i);
        else if (args.at(i) == QLatin1String("--desc"))
            descending = true;
        else
            return fail(QStringLiteral("unexpected argument '%1'").arg(args.at(i)), 2);
    }
    // The output format comes from the extension of --out alone.
    if (dbName.isEmpty() || outFile.isEmpty())
        return fail(QStringLiteral("--db and --out are required"), 2);
    reports::ExportFormat format;
    if (!reports::ExportFormatOf(outFile, &format))
        return fail(
            QStringLiteral("the extension of %1 names no format (.pdf .html .txt .csv .odt .png .jpg .orr)")
                .arg(outFile),
            2);
    // An empty text returns the fallback and leaves ok alone. Values are read as doubles and
    // truncated by the int casts below, so "--account 3.7" gives 3.
    const auto number = [](const QString &text, double fallback, bool *ok) {
        if (text.isEmpty())
            return fallback;
        return text.toDouble(ok);
    };
    bool ok = true;
    const double markupValue = number(markup, 0, &ok);
    // The fallback -1 marks "not given"; it and any other negative value become 1 below.
    int volneValue = int(number(volne, -1, &ok));
    // The fallback 0 stands for the database's default account, read once the transaction is open.
    int accountId = int(number(account, 0, &ok));
    const int expiryDays = int(number(expiry, 0, &ok));
    if (!ok)
        return fail(QStringLiteral("--account, --markup, --volne and --expiry-days take numbers"), 2);
    // The column name goes into the SQL sort text, so only a plain SQL name is accepted; it is
    // uppercased below.
    if (!sort.isEmpty() && !store::isSqlName(sort))
        return fail(QStringLiteral("--sort takes a column name"), 2);

    // A relative file path is made absolute, while a server name such as localhost:/path is passed
    // as it is.
    if (!fb::IsServerName(dbName))
        dbName = QFileInfo(dbName).absoluteFilePath();
    fb::Database database;
    database.attach(dbName, GetDatabaseCredentials());
    store::Transaction tr(database);
    if (accountId == 0)
        accountId = store::readDefaultAccount(tr).id;
    if (volneValue < 0)
        volneValue = 1; // the visibility level of a new account
    // --report-dir replaces the program's report folder for this run only.
    const QString folder = reportDir.isEmpty() ? reports::ReportFolder() : reportDir;
    reports::PreparedReport report;
    if (orderId > 0) {
        report = reports::PrepareOrder(tr, orderId, accountId, expiryDays, folder);
    } else {
        reports::PriceListRequest request;
        // The price list starts from the goods list query of the chosen account, into whose
        // qsearch section the quick search goes.
        request.goodsQuery = store::goodsListSql(accountId);
        // The quick search goes in as the goods list puts it: every word a
        // literal with its quotes doubled.
        SqlSectionInsert(request.goodsQuery, store::goodsQuickSearchSection(search),
                         QStringLiteral("qsearch"));
        // Without --sort the goods list's initial order is used, and --desc has no effect.
        request.sortLine = sort.isEmpty() ? store::goodsListInitialSortLine()
                                          : store::goodsListSortLine(sort.toUpper(), descending);
        request.volne = volneValue;
        request.procento = markupValue;
        request.ruId = accountId;
        report = reports::PreparePriceList(tr, request, folder);
    }
    // Every file written is listed on out, one per line, while the page count goes to err, so a
    // script reading out gets file names only.
    const QStringList written = reports::ExportReport(report, outFile, format);
    for (const QString &file : written)
        out << file << '\n';
    err << report.title << ": " << report.pages.size() << (report.pages.size() == 1 ? " page" : " pages")
        << '\n';
    return 0;
}

} // namespace

ORBELIN_CLI_COMMAND(print,
                    {"print", "print pricelist|order ID --db NAME --out FILE.pdf|.html|.txt|.csv|.odt|.png",
                     "prints the price list or an order into a file, without a display", &runPrint, true});
