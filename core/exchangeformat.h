#pragma once
// The fixed number and date format of everything exchanged with the supplier's
// server: decimal separator ".", dates "dd.mm.yyyy", times "hh:nn:ss". It never
// depends on the workstation's regional settings.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Exchanged date-times are wall-clock readings with no time zone: the server's
// "29.03.2026 02:30:00" is that reading whether or not the workstation's zone
// skips or repeats that hour, and the database's TIMESTAMP has no zone either.
// They are held in a QDateTime in UTC (Qt::UTC), a time base without
// daylight-saving changes: every reading is valid, date() and time() give back
// what was read.
// Compare them only with each other (QDateTime compares instants, and a local
// time of the same reading is another instant wherever the zone is not UTC).
QDateTime WallClock(const QDate &date, const QTime &time = QTime(0, 0));

// "dd.mm.yyyy"
QString ExchangeDateToText(const QDate &date);
// Date, a blank and "hh:nn:ss"; only the date when the time is exactly 00:00:00.
// The stamp's own reading of the clock (date() and time()), in whatever time
// base it is held.
QString ExchangeDateTimeToText(const QDateTime &stamp);
// Shortest text that reads back as the same double, "." as decimal separator,
// never an exponent and never a group separator.
QString ExchangeFloatToText(double value);

// Strict readers: the whole text (surrounding blanks aside) must be a value.
std::optional<double> ExchangeTextToFloat(const QString &text);
// "dd.mm.yyyy" with an optional " hh:nn:ss" (or " hh:nn"); an invalid day fails.
// The result is a WallClock value.
std::optional<QDateTime> ExchangeTextToDateTime(const QString &text);
std::optional<QDate> ExchangeTextToDate(const QString &text);
