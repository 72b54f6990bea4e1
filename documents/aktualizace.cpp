#include "documents/aktualizace.h"

std::optional<QByteArray> CardPhoto(const TXMLIKarta &card)
{
    if (card.IS_FOTO() != 1)
        return std::nullopt;
    return card.FOTO();
}
