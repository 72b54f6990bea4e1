#pragma once
// The order import table: a Paradox table (export.db) that another ordering or
// stock system on the same computer writes for this client. Its rows are read
// with pxlib, after the file has been checked against its own header: the
// header and field descriptions lie inside the file, the data blocks the header
// counts are all there, their chain from the first block visits each block at
// most once and holds exactly the number of records the header gives. Only
// then does pxlib see the bytes (it trusts them and may read past a truncated
// file or loop on a broken chain).
//
// The table must have the integer columns KOD_ZBO (goods code) and POCET
// (quantity); other columns are ignored. Integer columns are the Paradox types
// Short, Long and AutoInc, and Number (a float) holding a whole number. Every
// value is checked: a row without a goods code or a quantity, or with a
// quantity below 1, makes the whole file unusable (nothing of it is imported).
//
// Failures raise ImportFileError with a Czech message naming the file.

#include "core/error.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace store
{

class ImportFileError : public AppError
{
public:
    using AppError::AppError;
};

// One row of the table, in the table's own order.
struct ImportRow {
    int kodZbo = 0;
    int pocet = 0;
    bool operator==(const ImportRow &o) const { return kodZbo == o.kodZbo && pocet == o.pocet; }
};

// The largest import file read (a table of 10 000 rows is about 100 kB).
constexpr qint64 kMaxImportFileBytes = 32 * 1024 * 1024;

// The rows of the table held in `bytes`; `fileName` names it in messages.
QList<ImportRow> parseImportTable(const QByteArray &bytes, const QString &fileName);
// Reads the file (at most kMaxImportFileBytes) and parses it.
QList<ImportRow> readImportFile(const QString &path);

} // namespace store
