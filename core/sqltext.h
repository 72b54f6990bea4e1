#pragma once
// Helpers for SQL held as text: marked sections of query texts, literals with
// their delimiter doubled, numbers in SQL form.

#include <QString>
#include <QStringList>

// Inserts text as a new line right after the first line containing
// "/*<section>_start*/". Without such a line nothing happens.
void SqlSectionInsert(QStringList &lines, const QString &text, const QString &section);
// Deletes every line between the first "/*<section>_start*/" line and the next
// "/*<section>_end*/" line; the marker lines stay. Without an end marker every
// line after the start marker goes.
void SqlSectionClear(QStringList &lines, const QString &section);
// From the first line containing start on (case-insensitive), every non-blank
// line trimmed, until the first line containing stop (when stop is not empty).
QStringList ExtractSqlLines(const QStringList &lines, const QString &start, const QString &stop = {});
// "A;B;C" -> {"A","B","C"}; blanks around names are dropped, empty names skipped.
QStringList SplitFieldList(const QString &text);
// The number with "." as decimal separator, in quotes when quote is set.
QString FloatToSql(bool quote, double value);
// The value as an SQL literal: wrapped in delim, every delim inside doubled.
// This is the only way a typed value goes into SQL text.
QString SqlQuote(const QString &value, QChar delim = QLatin1Char('\''));
// The value with every delim doubled, without the surrounding delimiters, for
// text that already stands inside a literal (LIKE patterns and the like).
QString SqlEscape(const QString &value, QChar delim = QLatin1Char('\''));
// SqlQuote and SqlEscape for a literal that goes into a marked section of a
// query text: a "/*" inside the value is split into two concatenated literals
// ('a/'||'*b'), so that no line of the text can hold a section marker and a
// later SqlSectionClear/SqlSectionInsert always finds the real ones.
QString SqlQuoteInSection(const QString &value, QChar delim = QLatin1Char('\''));
QString SqlEscapeInSection(const QString &value, QChar delim = QLatin1Char('\''));
