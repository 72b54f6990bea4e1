#pragma once
// The program's action queue: the requests that the main window's commands and
// the order editor put aside for the update window to send to the supplier's
// server (the kinds and their captions: sync/kinds.h).
//
// No widgets here: the queue is plain data that the GUI and the command-line
// sync both work off.

#include "protocol/transport.h"
#include "sync/kinds.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

// The parameters of a message as "NAME=VALUE" lines, in document order.
QStringList MessageParamLines(TIMessage &message);
// The VALUE of the first Param whose NAME is name (exact comparison); found
// tells whether there was one.
QString MessageParam(TIMessage &message, const QString &name, bool *found = nullptr);

// The queue: one for the whole program; it owns the request messages in it and
// frees each one when it is removed. A request's ID is its kind, its TEXT the
// caption the update window shows.
//
// Every operation locks the queue, so the window's thread may add and delete
// while the update engine runs on another thread. The engine marks the head of
// the queue while its handler works on it (BeginHead): until EndHead, that
// message stays alive and Delete(0) refuses to remove it.
class TAkce
{
public:
    TAkce() = default;
    TAkce(const TAkce &) = delete;
    TAkce &operator=(const TAkce &) = delete;

    // Appends the message unless one with the same TEXT (exact comparison) is
    // queued already; then the new one is discarded. Returns true when added.
    bool Add(std::unique_ptr<TIMessage> message);
    // A new request message: kind, "name=value" parameter lines and caption.
    bool Add(int id, const QStringList &params, const QString &text);

    int Count() const;
    // The message at index; nullptr out of range. The pointer stays valid until
    // the entry is removed: from another thread than the one that removes
    // entries, prefer Kinds() and Captions().
    TIMessage *Items(int index) const;
    // Frees the request at index and removes it. An index out of range, and
    // the head while the engine works on it, are refused: false.
    bool Delete(int index);
    // Removes every entry but a head the engine works on.
    void Clear();

    // The kinds and the captions in queue order (copies, for other threads).
    QList<int> Kinds() const;
    QStringList Captions() const;

    // The engine: marks the head as being handled and returns it (nullptr when
    // the queue is empty). EndHead unmarks it and, when remove is set, frees it
    // and takes it out of the queue.
    TIMessage *BeginHead();
    void EndHead(bool remove);
    // True while the engine handles the head.
    bool HeadBusy() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<TIMessage>> m_items;
    bool m_headBusy = false;
};
