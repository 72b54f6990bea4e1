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
#include <vector>

// The parameters of a message as "NAME=VALUE" lines, in document order.
QStringList MessageParamLines(TIMessage &message);
// The VALUE of the first Param whose NAME is name (exact comparison); found
// tells whether there was one.
QString MessageParam(TIMessage &message, const QString &name, bool *found = nullptr);

// The queue: one for the whole program; it owns the request messages in it and
// frees each one when it is removed. A request's ID is its kind, its TEXT the
// caption the update window shows.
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

    int Count() const { return static_cast<int>(m_items.size()); }
    TIMessage *Items(int index) const;
    // Frees the request at index and removes it; an index out of range is ignored.
    void Delete(int index);
    void Clear();

    // The kinds in queue order (for tests and the command-line tool).
    QList<int> Kinds() const;

private:
    std::vector<std::unique_ptr<TIMessage>> m_items;
};
