#include "sync/akce.h"

const rmesg rmAktCeniku = {7, "Akt. ceníku"};
const rmesg rmAktSortimentu = {10, "Akt. sortimentu"};
const rmesg rmAktVerze = {12, "Akt. verze programu"};
const rmesg rmAktRabatu = {16, "Akt. rabatů"};
const rmesg rmAktObjPolozek = {17, "Akt. obj. položek"};
const rmesg rmAktStatistik = {20, "Akt. statistik"};
const rmesg rmAktUzivatele = {24, "Akt. uživatele"};
const rmesg rmAktFaktur = {30, "Akt. faktur"};
const rmesg rmOdeslaniObjednavky = {50, "Odeslání objednávky č.%d"};
const rmesg rmPotvrzeniObjednavky = {51, "Potvrzení objednávky č.%d"};

QString RmesgText(const rmesg &m)
{
    return QString::fromUtf8(m.TEXT);
}

QString RmesgText(const rmesg &m, int orderId)
{
    return QString::fromUtf8(m.TEXT).replace(QStringLiteral("%d"), QString::number(orderId));
}

AkceIcon AkceKindIcon(int kind)
{
    switch (kind) {
    case akCenik:
    case akSortiment:
    case akVerze:
    case akRabaty:
    case akNoveRabaty:
    case akObjPolozky:
    case akStatistiky:
    case akUzivatel:
    case akFaktury:
        return AkceIcon::Update;
    case akOdeslaniObj:
    case akPotvrzeniObj:
        return AkceIcon::Order;
    default:
        return AkceIcon::None;
    }
}

bool AkceKindHasHandler(int kind)
{
    switch (kind) {
    case akSetDate1:
    case akSetDate2:
    case akSetDate3:
        return true;
    default:
        return AkceKindIcon(kind) != AkceIcon::None;
    }
}

QStringList MessageParamLines(TIMessage &message)
{
    QStringList out;
    const TXMLParamList params = message.Message()->GetParam();
    for (int i = 0; i < params.Count(); ++i) {
        const TXMLParam p = params.Items(i);
        out << QString(p.GetNAME() + QLatin1Char('=') + p.GetVALUE());
    }
    return out;
}

QString MessageParam(TIMessage &message, const QString &name, bool *found)
{
    const TXMLParamList params = message.Message()->GetParam();
    for (int i = 0; i < params.Count(); ++i) {
        const TXMLParam p = params.Items(i);
        if (p.GetNAME() == name) {
            if (found)
                *found = true;
            return p.GetVALUE();
        }
    }
    if (found)
        *found = false;
    return {};
}

bool TAkce::Add(std::unique_ptr<TIMessage> message)
{
    if (!message)
        return false;
    const QString text = message->Message()->GetTEXT();
    for (const auto &item : m_items) {
        if (item->Message()->GetTEXT() == text)
            return false;
    }
    m_items.push_back(std::move(message));
    return true;
}

bool TAkce::Add(int id, const QStringList &params, const QString &text)
{
    return Add(std::make_unique<TIMessage>(id, params, text));
}

TIMessage *TAkce::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

void TAkce::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
}

void TAkce::Clear()
{
    m_items.clear();
}

QList<int> TAkce::Kinds() const
{
    QList<int> out;
    for (const auto &item : m_items)
        out << item->Message()->GetID();
    return out;
}
