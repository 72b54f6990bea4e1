#pragma once
// The schema upgrade script held in the program (db/schema.sql).
//
// The script is divided into sections by marker lines: SQL comments that hold
// "ver__[" + version number + "]", e.g. "/* ver__[10000] */". A section runs
// from its marker to the next one; sections stand in ascending order.

#include <QString>
#include <QStringList>

namespace db
{

// The script as compiled in (UTF-8 text of db/schema.sql).
const char *SchemaScriptText();
// The script's lines.
QStringList SchemaScriptLines();

// The section number of a marker line: the second word of the line when "["
// and "]" are the word separators. -1 when the line holds no "ver__[" or that
// word is not a number.
int SectionNumber(const QString &line);

// The lines to run for a database at version current, brought to target:
// from the first marker line whose number is above current to the end of the
// script, then "insert into versions(ver,datum) values(<target>,'now');" and
// "commit work;". When no section is above current only those two lines.
QStringList UpgradeScriptFor(const QStringList &scriptLines, int current, int target);

} // namespace db
