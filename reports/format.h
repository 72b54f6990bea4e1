#pragma once
// How report values are written: the formats a template's columns and {name:format}
// places may name.
//
//   ""        texts as they are; numbers without grouping, "," as decimal separator;
//             date-times "dd.mm.yyyy hh:nn:ss" (the date alone at midnight)
//   money     "### ### ### ##0.00": two decimals, blanks between thousands, ","
//   int       a whole number
//   count     a whole number, empty for 0 (the order editor's "#######")
//   date      "dd.mm.yyyy"          datetime  "dd.mm.yyyy hh:nn"
//   flag      "ano" for a non-zero number, else empty
//   percent   "21 %"
//
// NULL gives "" in every format.

#include <QString>
#include <QVariant>

namespace reports
{

bool IsKnownFormat(const QString &format);
QString FormatValue(const QVariant &value, const QString &format);
// The money format on its own (the goods list's prices are shown this way).
QString MoneyText(double value);
// The value a money text shows, as a number (rounded to the two decimals shown).
double MoneyValue(double value);

} // namespace reports
