#pragma once
// The offline update: the catalogue read from another copy of the local
// database, the goods the source no longer has, the catalogue date taken
// over from the source. The marks of changed goods are cleared with
// clearChangedGoodsSql() (store/updates.h) as in the online update.

#include <QList>
#include <QString>

namespace store
{

// The source tables, in the order they are copied.
enum class OfflineTable { CisCenik, CisDz, CisDruh, CisObjtyp, Vyrobce, Zbozi, ZboziNahr };
QList<OfflineTable> offlineTables();
QString offlineTableName(OfflineTable table);
// Every row of a source table.
QString offlineSourceSql(OfflineTable table);
// The goods the copy did not write (ZMENENO still 0): they are deleted.
QString offlineLeftoverGoodsSql();
// The catalogue topic of every account takes the source's date.
QString offlineCatalogueDatesSql(const QString &sourceDate);

} // namespace store
