#pragma once
// The fixed number and date format of everything exchanged with the supplier's
// server: decimal separator ".", dates "dd.mm.yyyy", times "hh:nn:ss". It never
// depends on the workstation's regional settings.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// "dd.mm.yyyy"
QString ExchangeDateToText(const QDate &date);
// Date, a blank and "hh:nn:ss"; only the date when the time is exactly 00:00:00.
QString ExchangeDateTimeToText(const QDateTime &stamp);
// Shortest text that reads back as the same double, "." as decimal separator,
// never an exponent and never a group separator.
QString ExchangeFloatToText(double value);

// Strict readers: the whole text (surrounding blanks aside) must be a value.
std::optional<double> ExchangeTextToFloat(const QString &text);
// "dd.mm.yyyy" with an optional " hh:nn:ss" (or " hh:nn"); an invalid day fails.
std::optional<QDateTime> ExchangeTextToDateTime(const QString &text);
std::optional<QDate> ExchangeTextToDate(const QString &text);
