#pragma once
// Importing an order that another system prepared as the table export.db
// (store/importtable.h reads it) into the order editor's order.
//
// The editor asks importFileExists() for its command "Import objednávky" and
// for its question when it opens; on the command it calls importOrderFile()
// with its procedure transaction, the open order (0 when none) and the
// logged-in user, shows the result's message of the result's kind, and, when
// rows were added, opens result.orderId (a new order when none was open) and
// makes the item of result.lastGoods current. A failure is an exception
// (AppError) whose message the editor's error display shows.
//
// What the import guarantees:
// - The whole file is read and checked before anything is written: a damaged,
//   truncated or unexpected file (or a row without a code or quantity, or with
//   a quantity below 1) adds nothing and stays where it is.
// - Every row whose goods the goods list would show to the account (active,
//   VOLNE at least the user's OP) is added through OBJ_ZBO_IU; the others are
//   counted as unassigned. With no order open, the first added row creates the
//   order (OBJEDNAVKA_I, NEEVIDOVAT from the user record); a file of
//   unassigned rows only creates nothing.
// - All rows go in one transaction, and the file is taken away (renamed)
//   before that transaction commits: a failure anywhere rolls everything back
//   and puts the file back; after a commit the file is gone, so the same rows
//   can never be added twice.
// - The file is deleted when its rows were handled: no rows, all added, some
//   unassigned (the three messages below). Otherwise it stays.

#include "store/importtable.h"

#include <QString>

class TLoginUserInfo;

namespace store
{
class Transaction;

// Where the import file is expected: the path published as "Export"
// (core/identity.h GetExportPath).
QString importFilePath();
// True while the file exists (a directory of that name does not count).
bool importFileExists(const QString &path = importFilePath());

// The three outcomes, word for word.
QString importNoRowsText();     // "V importovaném souboru nejsou žádné položky!"
QString importUnassignedText(); // "Nebyly naimportovány všechny položky z důvodu nepřiřazení kódů!"
QString importSucceededText();  // "Imoprt objednávky proběhl úspěšně."

struct ImportResult {
    enum class Kind { Information, Error };
    Kind kind = Kind::Information;
    QString message;
    int orderId = 0; // the order the rows went into; the given one when nothing was added
    bool orderCreated = false;
    int added = 0;      // rows added (a goods code twice counts twice)
    int unassigned = 0; // rows whose goods the account cannot order
    int lastGoods = 0;  // KOD_ZBO of the last added row, 0 when none
    bool fileDeleted = false;
};

// Imports the file at `path` into order `orderId` (0: a new order when a row
// is added). `tr` is the caller's transaction for procedures; it must hold no
// uncommitted work (it is started, committed or rolled back here).
ImportResult importOrderFile(Transaction &tr, const QString &path, int orderId, const TLoginUserInfo &user);

} // namespace store
