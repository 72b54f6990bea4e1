#pragma once
// The offline update: the catalogue read from another copy of the local
// database, the goods the source no longer has, the catalogue date taken
// over from the source. The marks of changed goods are cleared with
// clearChangedGoodsSql() (store/updates.h) as in the online update.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryDir;

namespace fb
{
class Database;
class Transaction;
} // namespace fb

namespace store
{
class Transaction;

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

// The source database of the offline update.
//
// The chosen file is never opened itself: the database engine writes to a
// file's header page on every attachment and transaction, so the source is
// copied into a private folder first and the copy is attached (embedded,
// without a server prefix) with a read-only transaction of consistency
// isolation. The source's bytes stay as they were.
//
// open() refuses, with a message for the user (UserRefusal), the current
// database itself, a file that is not a database of this program and a
// database of another schema version than the current one; a damaged file
// fails with the engine's own message. Nothing is written anywhere.
class OfflineSource
{
public:
    static std::unique_ptr<OfflineSource> open(const QString &path, fb::Database &current);
    ~OfflineSource();
    OfflineSource(const OfflineSource &) = delete;
    OfflineSource &operator=(const OfflineSource &) = delete;

    // The catalogue date of account 1 in the source, to the second; invalid
    // when the source was never updated.
    QDateTime catalogueDate() const { return m_date; }
    fb::Transaction &transaction() const { return *m_tr; }

private:
    OfflineSource();
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<fb::Database> m_db;
    std::unique_ptr<fb::Transaction> m_tr;
    QDateTime m_date;
};

// Progress of the copy: position and maximum of the current table.
using OfflineProgress = std::function<void(int position, int maximum)>;

// Copies the code lists, producers, goods and substitutes of the source into
// target's database, deletes the goods the source lacks and gives the
// catalogue topic of every account sourceDate (as the dates are written,
// "dd.mm.yyyy hh:nn:ss"). Runs in target, which the caller commits or rolls
// back as a whole.
void runOfflineUpdate(Transaction &target, OfflineSource &source, const QString &sourceDate,
                      const OfflineProgress &progress);

} // namespace store
