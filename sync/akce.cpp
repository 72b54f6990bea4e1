/*
 * Holds the program's request queue as a mutex-guarded vector of owned messages, with two helpers
 * that read a message's Param list. Every queue method holds the one lock for its whole body. The
 * engine brackets its work on the front entry with BeginHead and EndHead. While m_headBusy is set,
 * Delete and Clear leave that entry in place.
 */
#include "sync/akce.h"

QStringList MessageParamLines(TIMessage &message)
{
    QStringList out;
    const TXMLParamList params = message.Message()->GetParam();
    for (int i = 0; i < params.Count(); ++i) {
        const TXMLParam p = params.Items(i);
        // Each line is NAME, '=', VALUE with nothing escaped, so a value that itself holds '='
        // stays as it is, e.g. "POZN=a=b".
        out << QString(p.GetNAME() + QLatin1Char('=') + p.GetVALUE());
    }
    return out;
}

QString MessageParam(TIMessage &message, const QString &name, bool *found)
{
    const TXMLParamList params = message.Message()->GetParam();
    for (int i = 0; i < params.Count(); ++i) {
        const TXMLParam p = params.Items(i);
        // The first Param with this exact NAME wins; later ones with the same NAME are never
        // reached.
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
    // The TEXT is read before locking; the duplicate scan below then compares against each queued
    // caption under the lock.
    const QString text = message->Message()->GetTEXT();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &item : m_items) {
        if (item->Message()->GetTEXT() == text)
            return false;
    }
    m_items.push_back(std::move(message));
    return true;
}

bool TAkce::Add(int id, const QStringList &params, const QString &text)
{
    // Goes through the owning overload, so the same TEXT duplicate check applies and a refused
    // message is freed at once.
    return Add(std::make_unique<TIMessage>(id, params, text));
}

int TAkce::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_items.size());
}

TIMessage *TAkce::Items(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

bool TAkce::Delete(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return false;
    // Only index 0 can be the busy head, because BeginHead always marks the front entry.
    if (index == 0 && m_headBusy)
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

void TAkce::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With the head busy and, say, three entries, erasing starts at index 1 and leaves one entry.
    // With the head not busy, or the queue empty, erasing starts at 0.
    m_items.erase(m_items.begin() + (m_headBusy && !m_items.empty() ? 1 : 0), m_items.end());
}

QList<int> TAkce::Kinds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<int> out;
    for (const auto &item : m_items)
        out << item->Message()->GetID();
    return out;
}

QStringList TAkce::Captions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList out;
    for (const auto &item : m_items)
        out << item->Message()->GetTEXT();
    return out;
}

TIMessage *TAkce::BeginHead()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // On an empty queue the busy flag is left as it was.
    if (m_items.empty())
        return nullptr;
    m_headBusy = true;
    return m_items.front().get();
}

void TAkce::EndHead(bool remove)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removal needs the mark set by BeginHead, so an EndHead(true) without a BeginHead removes
    // nothing and only clears the flag.
    if (remove && m_headBusy && !m_items.empty())
        m_items.erase(m_items.begin());
    m_headBusy = false;
}

bool TAkce::HeadBusy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_headBusy;
}
