#pragma once
// The update handlers' own statements: the marks of goods changed and stock
// given by the last catalogue update, the dates of the update topics
// (AKTUALIZACE), and the tables an update replaces as a whole.
//
// A remote date goes into the text exactly as the server sent it, as a
// literal with every apostrophe doubled.

#include "store/updatetopics.h"

#include <QString>

namespace store
{

// Before the goods of an update are written: no goods carry ZMENENO.
QString clearChangedGoodsSql();
// The free stock of an update: clear the marks, give each listed goods its
// stock (:volno, :kod_zbo) and the mark, zero the stock of goods not listed.
QString clearStockMarksSql();
QString setStockSql();
// setStockSql() for `rows` goods at once, in one EXECUTE BLOCK: the same
// statement once a row, in order; parameters volno and kod_zbo of row 0, then
// of row 1, ... A client of the database server sends it in one round trip.
QString setStockBlockSql(int rows);
QString zeroUnlistedStockSql();

// The topic's local date now and its remote date, for the account.
QString topicDatesSql(UpdateTopic topic, int ruId, const QString &remoteDate);
// The topic's local date now, for the account.
QString topicLocalDateSql(UpdateTopic topic, int ruId);
// The topics' local date now and their remote date, for every account.
QString topicsDatesSql(const UpdateTopics &topics, const QString &remoteDate);
// The topic's local date now, for every account.
QString topicLocalDateAllAccountsSql(UpdateTopic topic);

// Replaced as a whole: the discount actions (their counted and given goods go
// with them), the simple discounts, the ordered items of every account.
QString clearDiscountActionsSql();
QString clearDiscountsSql();
QString clearOrderedItemsSql();

} // namespace store
