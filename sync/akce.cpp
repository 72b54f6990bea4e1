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

QString RmesgText(const rmesg &m) { return QString::fromUtf8(m.TEXT); }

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

TAkceRequest::TAkceRequest(int id, const QString &text, const QStringList &params)
    : m_id(id), m_text(text), m_params(params)
{
}

QString TAkceRequest::ParamName(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

QString TAkceRequest::ParamValue(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

QString TAkceRequest::Param(const QString &name, bool *found) const
{
    for (const QString &line : m_params) {
        if (ParamName(line) == name) {
            if (found)
                *found = true;
            return ParamValue(line);
        }
    }
    if (found)
        *found = false;
    return {};
}

void TAkceRequest::SetParam(const QString &name, const QString &value)
{
    for (QString &line : m_params) {
        if (ParamName(line) == name) {
            line = name + QLatin1Char('=') + value;
            return;
        }
    }
    m_params << QString(name + QLatin1Char('=') + value);
}

bool TAkce::Add(std::unique_ptr<TAkceRequest> request)
{
    if (!request)
        return false;
    for (const auto &item : m_items) {
        if (item->TEXT() == request->TEXT())
            return false;
    }
    m_items.push_back(std::move(request));
    return true;
}

bool TAkce::Add(int id, const QString &text, const QStringList &params)
{
    return Add(std::make_unique<TAkceRequest>(id, text, params));
}

TAkceRequest *TAkce::Items(int index) const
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

void TAkce::Clear() { m_items.clear(); }

QList<int> TAkce::Kinds() const
{
    QList<int> out;
    for (const auto &item : m_items)
        out << item->ID();
    return out;
}
