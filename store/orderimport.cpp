/*
 * Imports an order file. Each row's goods code is checked against the goods the user may see, and
 * known rows go into the given order, or into a new order created at the first known row. All of
 * this runs in one guarded transaction. The import file is removed whether or not rows were added;
 * when rows were added, it is renamed aside around the commit and restored if the commit fails.
 */
#include "store/orderimport.h"

#include "core/identity.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/login.h"
#include "store/ordereditor.h"
#include "store/transaction.h"

#include <QFile>
#include <QFileInfo>

namespace store
{
namespace
{

// Removes the import file; a failure is an error (the rows were handled, the
// file must not be offered again unnoticed).
void removeImportFile(const QString &path)
{
    // Throws ImportFileError with the path and the reason.
    QFile file(path);
    if (!file.remove())
        throw ImportFileError(
            QStringLiteral("Soubor s importem objednávky %1 nelze smazat: %2").arg(path, file.errorString()));
}

// Runs the same procedure as the editor's createOrder, but in the caller's transaction and without
// a commit, so the new order is rolled back along with the rows.
int createOrder(fb::Transaction &tr, const TLoginUserInfo &user)
{
    fb::StoredProc sp(tr, QStringLiteral("OBJEDNAVKA_I"));
    sp.param("POZN").setNull();
    sp.param("USER_REMOTE_ID").setInt(user.RU_ID);
    sp.param("NEEVIDOVAT").setInt(user.NEEVIDOVAT ? 1 : 0);
    sp.execute();
    return sp.field("ID").toInt();
}

} // namespace

QString importFilePath()
{
    return GetExportPath();
}

bool importFileExists(const QString &path)
{
    // An empty path is never taken as an existing file.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString importNoRowsText()
{
    return QStringLiteral("V importovaném souboru nejsou žádné položky!");
}

QString importUnassignedText()
{
    return QStringLiteral("Nebyly naimportovány všechny položky z důvodu nepřiřazení kódů!");
}

QString importSucceededText()
{
    return QStringLiteral("Imoprt objednávky proběhl úspěšně.");
}

ImportResult importOrderFile(Transaction &tr, const QString &path, int orderId, const TLoginUserInfo &user)
{
    const QList<ImportRow> rows = readImportFile(path);

    ImportResult result;
    result.orderId = orderId;
    // A file without rows is removed, and no transaction is started.
    if (rows.isEmpty()) {
        removeImportFile(path);
        result.kind = ImportResult::Kind::Information;
        result.message = importNoRowsText();
        result.fileDeleted = true;
        return result;
    }

    fb::Transaction &native = tr.native();
    fb::TransactionGuard guard(native);
    // Prepared once and executed for every row at the user's OP visibility level; each row's
    // cursor is closed before the next row.
    fb::Statement check(native, importGoodsCheckSql(user.OP));
    fb::StoredProc add(native, QStringLiteral("OBJ_ZBO_IU"));
    int order = orderId;
    for (const ImportRow &row : rows) {
        check.param("kod_zbo").setInt(row.kodZbo);
        check.execute();
        const bool known = check.fetch();
        check.close();
        if (!known) {
            ++result.unassigned;
            continue;
        }
        // The order is created lazily. Example: orderId 0 with rows [unknown, known, known]
        // creates the order at the second row, giving added 2 and unassigned 1.
        if (order == 0) {
            order = createOrder(native, user);
            result.orderCreated = true;
        }
        add.param("KOD_ZBO").setInt(row.kodZbo);
        add.param("POCET").setInt(row.pocet);
        add.param("OBJ_ID").setInt(order);
        add.execute();
        ++result.added;
        result.lastGoods = row.kodZbo;
    }

    // With nothing added, the rollback also drops an order that was created lazily, and the file
    // is removed.
    if (result.added == 0) {
        guard.rollback();
        removeImportFile(path);
    } else {
        // The file goes out of the way before the rows become visible, and
        // comes back when they do not: committed rows are never offered again.
        const QString taken = path + QStringLiteral(".importing");
        // A leftover file with this name is removed first, so the rename can succeed.
        if (QFile::exists(taken))
            removeImportFile(taken); // left by an import that was committed
        QFile file(path);
        if (!file.rename(taken))
            throw ImportFileError(QStringLiteral("Soubor s importem objednávky %1 nelze odstranit: %2. "
                                                 "Nic nebylo naimportováno.")
                                      .arg(path, file.errorString()));
        try {
            guard.commit();
        } catch (...) {
            // When the commit fails, the file is renamed back and the error is thrown again.
            QFile::rename(taken, path);
            throw;
        }
        // The result of this remove is not checked.
        QFile::remove(taken);
        result.orderId = order;
    }
    result.fileDeleted = true;
    // Any unassigned row makes the result an error, even when other rows were added.
    if (result.unassigned > 0) {
        result.kind = ImportResult::Kind::Error;
        result.message = importUnassignedText();
    } else {
        result.kind = ImportResult::Kind::Information;
        result.message = importSucceededText();
    }
    return result;
}

} // namespace store
