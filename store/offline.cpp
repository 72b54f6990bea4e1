#include "store/offline.h"

#include "core/sqltext.h"
#include "store/statements.h"
#include "store/updatetopics.h"

namespace store
{
namespace
{
const QString kLeftoverGoods = QStringLiteral("SELECT KOD_ZBO FROM ZBOZI WHERE ZMENENO=0");
} // namespace

QList<OfflineTable> offlineTables()
{
    return {OfflineTable::CisCenik, OfflineTable::CisDz, OfflineTable::CisDruh,  OfflineTable::CisObjtyp,
            OfflineTable::Vyrobce,  OfflineTable::Zbozi, OfflineTable::ZboziNahr};
}

QString offlineTableName(OfflineTable table)
{
    switch (table) {
    case OfflineTable::CisCenik:
        return QStringLiteral("CIS_CENIK");
    case OfflineTable::CisDz:
        return QStringLiteral("CIS_DZ");
    case OfflineTable::CisDruh:
        return QStringLiteral("CIS_DRUH");
    case OfflineTable::CisObjtyp:
        return QStringLiteral("CIS_OBJTYP");
    case OfflineTable::Vyrobce:
        return QStringLiteral("VYROBCE");
    case OfflineTable::Zbozi:
        return QStringLiteral("ZBOZI");
    case OfflineTable::ZboziNahr:
        return QStringLiteral("ZBOZI_NAHR");
    }
    return {};
}

QString offlineSourceSql(OfflineTable table)
{
    return QStringLiteral("SELECT * from ") + offlineTableName(table);
}

QString offlineLeftoverGoodsSql()
{
    return kLeftoverGoods;
}

QString offlineCatalogueDatesSql(const QString &sourceDate)
{
    return QStringLiteral("UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='%1' WHERE ID_CIS_AKT=%2")
        .arg(SqlEscape(sourceDate), QString::number(TopicId(UpdateTopic::Catalogue)));
}

QList<NamedSql> offlineStatements()
{
    QList<NamedSql> out;
    for (OfflineTable t : offlineTables())
        out << NamedSql{"offline source table", {offlineSourceSql(t)}};
    out << NamedSql{"offline leftovers", {kLeftoverGoods}}
        << NamedSql{"offline catalogue dates",
                    {offlineCatalogueDatesSql(QStringLiteral("16.12.2026 08:00:00"))}};
    return out;
}

} // namespace store
