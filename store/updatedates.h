#pragma once
// The dates of the last updates per remote account and topic (AKTUALIZACE),
// as the requests carry them and the update dates panel shows them.

#include "store/updatetopics.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace store
{
class Transaction;

// The topic's last remote update date of the account (GET_AKTUALIZACE_ID):
// "dd.mm.yyyy hh:nn:ss" (the date alone at midnight), quoted with "'" when
// asked, or "null" (never quoted) when the topic was never updated.
QString lastUpdateDate(Transaction &tr, int ruId, UpdateTopic topic, bool quoted);
// The same date as a WallClock value; invalid when the topic was never updated.
QDateTime lastUpdateDateTime(Transaction &tr, int ruId, UpdateTopic topic);

// One line of the update dates panel (GET_DATUMY): the topic's text and its
// local date (invalid when never updated).
struct UpdateDateRow {
    QString text;
    QDateTime datum;
};
struct UpdateDatesPanel {
    QList<UpdateDateRow> rows;
    QVariant vipFree; // USER_REMOTE.VIP_FREE, null when the account has none
};
UpdateDatesPanel readUpdateDatesPanel(Transaction &tr, int ruId);

} // namespace store
