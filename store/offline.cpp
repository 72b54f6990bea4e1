/*
 * Copies the catalogue tables of another copy of this program's database into the current
 * database, using each table's insert-or-update procedure. OfflineSource::open copies the chosen
 * file into a temporary folder and attaches the copy. It checks that the copy's schema version
 * matches the current database, reads its catalogue date, and leaves one read-only transaction
 * open. runOfflineUpdate then reads each table through that transaction in the order of
 * offlineTables() and passes every row to the table's procedure in the target transaction.
 * Afterwards it deletes goods left unmarked and stamps the catalogue dates. copyOf holds the
 * mapping from procedure inputs to source columns.
 */
#include "store/offline.h"

#include "core/error.h"
#include "core/settings.h"
#include "core/sqltext.h"
#include "db/upgrade.h"
#include "fb/database.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/statements.h"
#include "store/transaction.h"
#include "store/updates.h"
#include "store/updatetopics.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

namespace store
{
namespace
{
// Read from the target after every table is copied; the goods codes it returns are then deleted
// one by one with ZBOZI_D.
const QString kLeftoverGoods = QStringLiteral("SELECT KOD_ZBO FROM ZBOZI WHERE ZMENENO=0");
// The source's catalogue date, read from the table: GET_AKTUALIZACE_ID adds a
// missing row, which a read-only transaction must not do.
const QString kSourceDate =
    QStringLiteral("SELECT DATUM_REMOTE FROM AKTUALIZACE WHERE ID_UR = :id_ur AND ID_CIS_AKT = :id_cis_akt");

// The account whose catalogue date a source database is read at.
constexpr int kSourceAccount = 1;

// A procedure input and the source column it takes; an empty column passes
// the fixed value instead.
struct Input {
    // The name given to StoredProc::param for this input.
    const char *param;
    // Looked up by name in the source row; an empty string makes copyTable record -1 and send
    // fixed instead.
    const char *column;
    // Used only for inputs with an empty column; the default is an invalid QVariant.
    QVariant fixed = {};
};

// The procedure to call and its inputs; copyTable keeps the column indexes and each row's values
// in this same order, so position i always belongs to inputs[i].
struct TableCopy {
    const char *procedure;
    std::vector<Input> inputs;
};

// Example: for Zbozi the input KOD_DRU takes the source column DRUH_ID, IS_FOTO always gets 1, and
// NAZEV_DOPL and KOD_PRI get an invalid QVariant.
TableCopy copyOf(OfflineTable table)
{
    switch (table) {
    case OfflineTable::CisCenik:
        return {"CIS_CENIK_IU", {{"KOD_CEN", "KOD_CEN"}, {"POPIS", "POPIS"}}};
    case OfflineTable::CisDz:
        return {"CIS_DZ_IU",
                {{"ID", "ID"}, {"POPIS", "POPIS"}, {"SKUPINA", "SKUPINA"}, {"PORADI", "PORADI"}}};
    case OfflineTable::CisDruh:
        return {"CIS_DRUH_IU",
                {{"ID", "ID"},
                 {"DZ1_ID", "DZ1_ID"},
                 {"DZ2_ID", "DZ2_ID"},
                 {"DZ3_ID", "DZ3_ID"},
                 {"DZ4_ID", "DZ4_ID"}}};
    case OfflineTable::CisObjtyp:
        return {"CIS_OBJTYP_IU", {{"KOD_OBJTYP", "KOD_OBJTYP"}, {"TYPOBJ", "TYPOBJ"}}};
    case OfflineTable::Vyrobce:
        return {"VYROBCE_IU", {{"KOD_VYR", "KOD_VYR"}, {"NAZEV", "NAZEV"}, {"AKTIVA", "AKTIVA"}}};
    case OfflineTable::Zbozi:
        return {"ZBOZI_IU",
                {{"KOD_ZBO", "KOD_ZBO"},
                 {"NAZEV", "NAZEV"},
                 {"KOD_VYR", "KOD_VYR"},
                 {"KOD_OBJTYP", "KOD_OBJTYP"},
                 {"KOD_DRU", "DRUH_ID"},
                 {"KOD_CEN", "KOD_CEN"},
                 {"KOD_CSK", "KOD_CSK"},
                 {"BALENI1", "BALENI1"},
                 {"AKTIVA", "AKTIVA"},
                 {"VOLNE", "VOLNE"},
                 {"VOLNO", "VOLNO"},
                 {"CENA", "CENA"},
                 {"KOD_DPH", "KOD_DPH"},
                 {"IS_FOTO", "", QVariant(1)},
                 {"FOTO", "FOTO"},
                 {"NAZEV_DOPL", "", QVariant()},
                 {"KOD_PRI", "", QVariant()}}};
    case OfflineTable::ZboziNahr:
        return {"ZBOZI_NAHR_IU",
                {{"ID", "ID"},
                 {"KOD_ZBO", "KOD_ZBO"},
                 {"KOD_ZBO_NAHR", "KOD_ZBO_NAHR"},
                 {"POZNAMKA", "POZNAMKA"}}};
    }
    // Reached only for a value outside the enum; the result has a null procedure and no inputs.
    return {};
}

// The file behind a database name: the path itself, or the path after a
// server prefix of this machine. Empty for a database on another machine.
QString localFileOf(const QString &name)
{
    // A name that fb::IsServerName does not take as a server name is used as a local path as it
    // stands.
    if (!fb::IsServerName(name))
        return name;
    // The text before the first colon is the host. Example: "localhost:C:/db/a.fbd" gives host
    // "localhost" and the file "C:/db/a.fbd", so a drive letter stays in the path.
    const int colon = name.indexOf(QLatin1Char(':'));
    const QString host = name.left(colon).toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"))
        return name.mid(colon + 1);
    // For another host the result is empty; sameFile then fails its exists() check, so a current
    // database on another machine never matches the source.
    return {};
}

// Compares the canonical paths, which resolve links and relative parts; false when either file is
// missing, so an empty path never matches.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Uses its own short read-only transaction, committed at once, only to read the schema version
// through db::GetDbVersion.
int databaseVersion(fb::Database &db)
{
    fb::Transaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                            QStringLiteral("rec_version"), QStringLiteral("nowait")});
    tr.start();
    const int version = db::GetDbVersion(tr);
    tr.commit();
    return version;
}

// Drops the milliseconds and keeps the date and time spec. Example: 08:00:00.750 becomes 08:00:00.
// An invalid stamp is returned unchanged.
QDateTime toSeconds(const QDateTime &stamp)
{
    if (!stamp.isValid())
        return stamp;
    const QTime t = stamp.time();
    return QDateTime(stamp.date(), QTime(t.hour(), t.minute(), t.second()), stamp.timeSpec());
}
} // namespace

OfflineSource::OfflineSource() = default;

OfflineSource::~OfflineSource()
{
    // The transaction ends before the attachment it runs on is released.
    m_tr.reset();
    m_db.reset(); // detached before the copy goes with the folder
}

// Checks run in order: the path must be a file, it must not be the current database, it must copy
// into a fresh temporary folder, and the copy must attach with a matching version. Each failure
// throws, and the partly built source is then destroyed together with its folder.
std::unique_ptr<OfflineSource> OfflineSource::open(const QString &path, fb::Database &current)
{
    const QFileInfo file(path);
    if (!file.isFile())
        throw UserRefusal(QStringLiteral("Zdrojová databáze %1 neexistuje.").arg(path));
    // Compared with the current database's local file; a current database on a remote server
    // yields an empty path and never matches.
    if (sameFile(path, localFileOf(current.databaseName())))
        throw UserRefusal(QStringLiteral("Zdrojovou databází nemůže být aktuální databáze."));

    std::unique_ptr<OfflineSource> src(new OfflineSource);
    // The folder is owned by the source and, together with the copy in it, lives only as long as
    // the source does.
    src->m_dir = std::make_unique<QTemporaryDir>();
    if (!src->m_dir->isValid())
        throw AppError(QStringLiteral("Nelze vytvořit dočasnou složku pro zdrojovou databázi."),
                       src->m_dir->errorString());
    const QString copy = src->m_dir->filePath(QStringLiteral("source.fbd"));
    QFile in(path);
    if (!in.copy(copy))
        throw AppError(QStringLiteral("Zdrojovou databázi %1 nelze přečíst.").arg(path), in.errorString());
    // Owner read and write are set so the engine, which writes the copy's header page, can use the
    // copy even when the chosen file is read-only.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    src->m_db = std::make_unique<fb::Database>();
    int version = 0;
    // An error from attaching or from reading the version becomes one refusal that names the path
    // and carries the engine's detail.
    try {
        src->m_db->attach(copy, GetDatabaseCredentials());
        version = databaseVersion(*src->m_db);
    } catch (const std::exception &e) {
        throw UserRefusal(
            QStringLiteral("Zdrojová databáze %1 není databází tohoto programu nebo je poškozená.").arg(path),
            ErrorDetail(e));
    }
    const int expected = databaseVersion(current);
    // Version 0 is refused as a foreign database before it is compared. Example: a source at 12
    // and a current database at 13 are refused with both numbers in the message.
    if (version == 0)
        throw UserRefusal(QStringLiteral("Zdrojová databáze není databází tohoto programu."));
    if (version != expected)
        throw UserRefusal(QStringLiteral("Zdrojová databáze má jinou verzi (%1) než aktuální databáze (%2).")
                              .arg(version)
                              .arg(expected));

    // Consistency isolation gives every table read in runOfflineUpdate the same snapshot. The
    // transaction stays open until the source is destroyed and is handed out by transaction().
    src->m_tr = std::make_unique<fb::Transaction>(
        *src->m_db,
        QStringList{QStringLiteral("read"), QStringLiteral("consistency"), QStringLiteral("nowait")});
    src->m_tr->start();
    fb::Statement date(*src->m_tr, kSourceDate);
    date.param("id_ur").setInt(kSourceAccount);
    date.param("id_cis_akt").setInt(TopicId(UpdateTopic::Catalogue));
    date.execute();
    // When there is no row or the date is null, m_date stays invalid.
    if (date.fetch() && !date.field(0).isNull())
        src->m_date = toSeconds(date.field(0).toDateTime());
    // Only the statement is closed; the transaction stays open for the copy.
    date.close();
    return src;
}

void runOfflineUpdate(Transaction &targetTr, OfflineSource &source, const QString &sourceDate,
                      const OfflineProgress &progress)
{
    fb::Transaction &target = targetTr.native();
    // The source is read through the source's transaction, and the procedure calls run in the
    // target transaction.
    const auto copyTable = [&](OfflineTable table) {
        const TableCopy copy = copyOf(table);
        fb::Statement read(source.transaction(), offlineSourceSql(table));
        read.execute();
        std::vector<int> columns;
        // Column indexes are resolved by name once, before any row is fetched. A missing column
        // refuses the whole update and leaves the rollback to the caller.
        for (const Input &input : copy.inputs) {
            if (*input.column == '\0') {
                columns.push_back(-1);
                continue;
            }
            const int index = read.fieldIndex(input.column);
            if (index < 0)
                throw UserRefusal(QStringLiteral("Zdrojová databáze nemá v tabulce %1 sloupec %2.")
                                      .arg(offlineTableName(table), QString::fromLatin1(input.column)));
            columns.push_back(index);
        }
        // All rows are buffered in memory, and the source statement is closed before the first
        // procedure call.
        std::vector<std::vector<QVariant>> rows;
        while (read.fetch()) {
            std::vector<QVariant> row;
            row.reserve(columns.size());
            for (int index : columns)
                row.push_back(index < 0 ? QVariant() : read.value(index));
            rows.push_back(std::move(row));
        }
        read.close();

        const int count = static_cast<int>(rows.size());
        // First reports 0 of count, then 1 to count, one step per row. Example: three rows give
        // 0/3, 1/3, 2/3, 3/3. An empty table reports only 0/0.
        progress(0, count);
        fb::StoredProc sp(target, QString::fromLatin1(copy.procedure));
        sp.prepare();
        int position = 0;
        for (const std::vector<QVariant> &row : rows) {
            progress(++position, count);
            // A fixed input takes its stored value, and every other input takes the row value at
            // the same position.
            for (std::size_t i = 0; i < copy.inputs.size(); ++i)
                sp.param(copy.inputs[i].param).setValue(columns[i] < 0 ? copy.inputs[i].fixed : row[i]);
            sp.execute();
        }
    };

    // Tables are copied in the order of offlineTables(), so the code lists and producers are
    // written before ZBOZI and the goods before ZBOZI_NAHR.
    for (OfflineTable table : offlineTables()) {
        // The goods marks are cleared right before the goods are copied, so the leftover query
        // runs against marks this copy set.
        if (table == OfflineTable::Zbozi)
            target.executeImmediate(clearChangedGoodsSql());
        copyTable(table);
    }

    // The leftover codes are collected and their statement closed before any delete runs.
    std::vector<int> leftovers;
    {
        fb::Statement q(target, kLeftoverGoods);
        q.execute();
        while (q.fetch())
            leftovers.push_back(q.field(0).toInt());
        q.close();
    }
    const int count = static_cast<int>(leftovers.size());
    progress(0, count);
    fb::StoredProc del(target, QStringLiteral("ZBOZI_D"));
    int position = 0;
    for (int kod : leftovers) {
        progress(++position, count);
        del.param("KOD_ZBO").setInt(kod);
        del.execute();
    }
    // The dates are stamped last, only after every copy and delete has succeeded without throwing.
    target.executeImmediate(offlineCatalogueDatesSql(sourceDate));
}

// The single list of tables; both the copy order and offlineStatements follow it.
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
    // Selects every column, because copyTable looks the columns up by name.
    return QStringLiteral("SELECT * from ") + offlineTableName(table);
}

QString offlineLeftoverGoodsSql()
{
    return kLeftoverGoods;
}

// sourceDate is escaped with SqlEscape and quoted. The update has no account filter, so it changes
// the catalogue row of every account.
QString offlineCatalogueDatesSql(const QString &sourceDate)
{
    return QStringLiteral("UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='%1' WHERE ID_CIS_AKT=%2")
        .arg(SqlEscape(sourceDate), QString::number(TopicId(UpdateTopic::Catalogue)));
}

// One entry per source table, then the date, leftover and catalogue-date statements; a sample date
// fills the date placeholder.
QList<NamedSql> offlineStatements()
{
    QList<NamedSql> out;
    for (OfflineTable t : offlineTables())
        out << NamedSql{"offline source table", {offlineSourceSql(t)}};
    out << NamedSql{"offline source date", {kSourceDate}} << NamedSql{"offline leftovers", {kLeftoverGoods}}
        << NamedSql{"offline catalogue dates",
                    {offlineCatalogueDatesSql(QStringLiteral("16.12.2026 08:00:00"))}};
    return out;
}

} // namespace store
