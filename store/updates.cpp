/*
 * Provides the texts of the catalogue update steps: fixed statements, an EXECUTE BLOCK that runs
 * the stock update for many rows in one statement, and AKTUALIZACE date updates with their values
 * formatted in. A remote date is passed through SqlEscape because it sits inside quotes, and topic
 * and account keys go in as numbers. updateStatements lists every text with sample values for the
 * statement test.
 */
#include "store/updates.h"

#include "core/sqltext.h"
#include "store/statements.h"

#include <QStringList>

namespace store
{
namespace
{
const QString kClearChanged = QStringLiteral("UPDATE ZBOZI SET ZMENENO=0 WHERE ZMENENO=1");
const QString kClearStockMarks = QStringLiteral("UPDATE ZBOZI SET ZMENENO_VOLNO=0 WHERE ZMENENO_VOLNO=1");
// Each stock row sets ZMENENO_VOLNO=1, which marks the goods as listed in this update.
const QString kSetStock =
    QStringLiteral("UPDATE ZBOZI SET VOLNO=:volno, ZMENENO_VOLNO=1 WHERE KOD_ZBO=:kod_zbo");
// Zeroes the stock of every goods row left unmarked, so it must run after all stock rows are set
// and before clearStockMarksSql; if the marks were cleared first, every goods row with stock would
// be zeroed.
const QString kZeroUnlisted = QStringLiteral("UPDATE ZBOZI SET VOLNO=0 WHERE ZMENENO_VOLNO=0 and VOLNO!=0");
const QString kClearDiscountActions = QStringLiteral("DELETE FROM R_RABAT");
const QString kClearDiscounts = QStringLiteral("DELETE FROM RABATY");
const QString kClearOrderedItems = QStringLiteral("DELETE FROM EVID_POL");
} // namespace

QString clearChangedGoodsSql()
{
    return kClearChanged;
}

QString clearStockMarksSql()
{
    return kClearStockMarks;
}

QString setStockSql()
{
    return kSetStock;
}

// Example: rows=2 gives the header "volno0 INTEGER = ?, kod_zbo0 INTEGER = ?, volno1 INTEGER = ?,
// kod_zbo1 INTEGER = ?" and two updates using :volno0/:kod_zbo0 and :volno1/:kod_zbo1. rows=0
// gives an empty header and body.
QString setStockBlockSql(int rows)
{
    // The statement's own text once a row, its parameters numbered; the
    // header lists them in the order the rows use them.
    QStringList params, body;
    for (int i = 0; i < rows; ++i) {
        const QString volno = QStringLiteral("volno%1").arg(i), kod = QStringLiteral("kod_zbo%1").arg(i);
        params << volno + QStringLiteral(" INTEGER = ?") << kod + QStringLiteral(" INTEGER = ?");
        QString row = kSetStock;
        // Neither placeholder contains the other, so the order of the two replacements does not
        // matter.
        row.replace(QStringLiteral(":volno"), QLatin1Char(':') + volno)
            .replace(QStringLiteral(":kod_zbo"), QLatin1Char(':') + kod);
        body << row + QLatin1Char(';');
    }
    return QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ") +
           body.join(QLatin1Char(' ')) + QStringLiteral(" END");
}

QString zeroUnlistedStockSql()
{
    return kZeroUnlisted;
}

QString topicDatesSql(UpdateTopic topic, int ruId, const QString &remoteDate)
{
    // 'now' is the server's current time, while the remote date is the text the caller passes.
    return QStringLiteral(
               "UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='%1' WHERE ID_CIS_AKT=%2 and "
               "ID_UR=%3")
        .arg(SqlEscape(remoteDate), QString::number(TopicId(topic)), QString::number(ruId));
}

QString topicLocalDateSql(UpdateTopic topic, int ruId)
{
    return QStringLiteral("UPDATE AKTUALIZACE SET DATUM_LOCAL='now' WHERE ID_CIS_AKT=%1 and ID_UR=%2")
        .arg(TopicId(topic))
        .arg(ruId);
}

QString topicsDatesSql(const UpdateTopics &topics, const QString &remoteDate)
{
    QStringList ids;
    for (UpdateTopic t : topics)
        ids << QString::number(TopicId(t));
    // No ID_UR condition, so the dates change for these topics on every account.
    return QStringLiteral(
               "UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='%1' WHERE ID_CIS_AKT in (%2)")
        .arg(SqlEscape(remoteDate), ids.join(QLatin1Char(',')));
}

QString topicLocalDateAllAccountsSql(UpdateTopic topic)
{
    // Also no ID_UR condition: the local date is set for the topic on every account.
    return QStringLiteral("UPDATE AKTUALIZACE SET DATUM_LOCAL='now' WHERE ID_CIS_AKT=%1 ")
        .arg(TopicId(topic));
}

QString clearDiscountActionsSql()
{
    return kClearDiscountActions;
}

QString clearDiscountsSql()
{
    return kClearDiscounts;
}

QString clearOrderedItemsSql()
{
    return kClearOrderedItems;
}

QList<NamedSql> updateStatements()
{
    // A fixed sample date used only so that the date texts can be prepared.
    const QString date = QStringLiteral("16.12.2026 08:00:00");
    return {
        {"catalogue flags", {kClearChanged}},
        {"stock marks", {kClearStockMarks}},
        {"stock", {kSetStock}},
        {"stock of unlisted goods", {kZeroUnlisted}},
        {"topic dates", {topicDatesSql(UpdateTopic::Statistics, 1, date)}},
        {"topic local date", {topicLocalDateSql(UpdateTopic::PurchasePrices, 1)}},
        {"catalogue topics",
         {topicsDatesSql({UpdateTopic::Catalogue, UpdateTopic::Categories}, QStringLiteral("16.12.2026"))}},
        {"discount topic", {topicLocalDateAllAccountsSql(UpdateTopic::Discounts)}},
        {"discount refresh", {kClearDiscountActions}},
        {"simple discount refresh", {kClearDiscounts}},
        {"ordered items refresh", {kClearOrderedItems}}};
}

} // namespace store
