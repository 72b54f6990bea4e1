#include "documents/aktualizace.h"

std::optional<QByteArray> CardPhoto(const TXMLIKarta &card)
{
    if (card.GetIS_FOTO() != 1)
        return std::nullopt;
    return card.GetFOTO();
}
