#pragma once
// Update topics: the values of AKTUALIZACE.ID_CIS_AKT, one row per remote
// account and topic, holding the local and the remote time of the last update.

#include <QList>

enum class UpdateTopic : int {
    Catalogue = 1,
    PurchasePrices = 2,
    Statistics = 3,
    Invoices = 4,
    Discounts = 5,
    OrderedItems = 6,
    Categories = 7,
};
using UpdateTopics = QList<UpdateTopic>;

constexpr int TopicId(UpdateTopic topic)
{
    return static_cast<int>(topic);
}
