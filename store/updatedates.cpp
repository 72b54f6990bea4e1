/*
 * Reads the last update dates through GET_AKTUALIZACE_ID, and the update dates panel through
 * GET_DATUMY plus USER_REMOTE.VIP_FREE. Each read works under a guard on the caller's transaction
 * and commits once it has its values. lastUpdateDate formats the date with the exchange format for
 * use in request texts.
 */
#include "store/updatedates.h"

#include "core/exchangeformat.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/statements.h"
#include "store/transaction.h"

namespace store
{
namespace
{
const QString kDatesPanel = QStringLiteral("select * from GET_DATUMY(:ru_id)");
// Written on two lines so that the test entry, split at the newline, has two lines.
const QString kPoints = QStringLiteral("select VIP_FREE from USER_REMOTE\nwhere id=:ru_id");
} // namespace

QList<NamedSql> updateDateStatements()
{
    // The procedure read appears here as its execute text with the :ID_UR and :ID_CIS_AKT
    // parameters.
    return {
        {"update dates", {kDatesPanel}},
        {"points", kPoints.split(QLatin1Char('\n'))},
        {"last update date", {QStringLiteral("execute procedure GET_AKTUALIZACE_ID :ID_UR, :ID_CIS_AKT")}}};
}

QDateTime lastUpdateDateTime(Transaction &tr, int ruId, UpdateTopic topic)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("GET_AKTUALIZACE_ID"));
    sp.param("ID_UR").setInt(ruId);
    sp.param("ID_CIS_AKT").setInt(TopicId(topic));
    sp.execute();
    // A NULL DATUM_REMOTE, from a topic that was never updated, gives an invalid QDateTime, and
    // lastUpdateDate turns that into "null".
    const fb::Field datum = sp.field("DATUM_REMOTE");
    const QDateTime out = datum.isNull() ? QDateTime() : datum.toDateTime();
    guard.commit();
    return out;
}

QString lastUpdateDate(Transaction &tr, int ruId, UpdateTopic topic, bool quoted)
{
    const QDateTime datum = lastUpdateDateTime(tr, ruId, topic);
    // "null" is returned without quotes even when quoted is true.
    if (!datum.isValid())
        return QStringLiteral("null");
    const QString out = ExchangeDateTimeToText(datum);
    return quoted ? QStringLiteral("'%1'").arg(out) : out;
}

UpdateDatesPanel readUpdateDatesPanel(Transaction &tr, int ruId)
{
    UpdateDatesPanel out;
    fb::TransactionGuard guard(tr.native());
    fb::Statement IBQ(tr.native(), kDatesPanel);
    // Both statements run in the same transaction. The points query runs after all panel rows are
    // read, and when it returns no row vipFree stays a null QVariant.
    fb::Statement IBQ_VIP(tr.native(), kPoints);
    IBQ.param("ru_id").setInt(ruId);
    IBQ_VIP.param("ru_id").setInt(ruId);
    IBQ.execute();
    while (IBQ.fetch()) {
        const fb::Field datum = IBQ.field("DATUM");
        out.rows.append({IBQ.field("TEXT").toString(), datum.isNull() ? QDateTime() : datum.toDateTime()});
    }
    IBQ_VIP.execute();
    if (IBQ_VIP.fetch())
        out.vipFree = IBQ_VIP.value(0);
    // Both statements are closed before the guard commits.
    IBQ.close();
    IBQ_VIP.close();
    guard.commit();
    return out;
}

} // namespace store
