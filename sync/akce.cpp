#include "sync/akce.h"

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
