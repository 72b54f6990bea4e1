/*
 * Reads a goods card's photo only when IS_FOTO is 1, and can run that read early, keeping its
 * result or its exception for a later Get().
 */
#include "documents/aktualizace.h"

std::optional<QByteArray> CardPhoto(const TXMLIKarta &card)
{
    if (card.GetIS_FOTO() != 1)
        return std::nullopt;
    return card.GetFOTO();
}

DecodedCardPhoto DecodedCardPhoto::Decode(const TXMLIKarta &card)
{
    DecodedCardPhoto out;
    out.set_ = true;
    try {
        out.photo_ = CardPhoto(card);
    } catch (...) {
        out.error_ = std::current_exception();
    }
    return out;
}

std::optional<QByteArray> DecodedCardPhoto::Get() const
{
    if (error_)
        std::rethrow_exception(error_);
    return photo_;
}
