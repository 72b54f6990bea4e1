#pragma once
// What every handler of the update engine works with: the open session, the
// engine's own database connection, the listener, the current account, the
// account-update state, the order editor and the queue; and the steps that the
// handlers share (label, gauges, the last update date of a topic, the refusal
// error).

#include "protocol/session.h"
#include "store/updatetopics.h"
#include "sync/akce.h"
#include "sync/listener.h"
#include "sync/session.h"

#include <QString>

namespace fb
{
class Database;
}

class HandlerContext
{
public:
    HandlerContext(ServerSession &session, fb::Database &database, SyncListener &listener, int ruId,
                   FirstRunState &firstAktState, TAkce &akce, OrderEditorHooks *editor);

    ServerSession &session;
    fb::Database &database;
    SyncListener &listener;
    const int ruId;
    FirstRunState &firstAktState;
    TAkce &akce;
    OrderEditorHooks *editor; // nullptr: no order editor

    // Step 1 of every handler: the connection is open.
    bool Connected() const;
    // LabelAkce.
    void Label(const QString &text);
    // Gauge2's maximum; the position goes back to 0.
    void SetProgressMax(int maximum);
    // StepProgress: one item processed.
    void StepProgress();
    int Progress() const { return m_position; }

    // The last remote update date of the topic for the current account ("null"
    // or the quoted exchange date-time), read in a transaction of its own.
    QString LastUpdateDate(UpdateTopic topic);

    // "Došlo k chybě!\r" followed by the message's TEXT, as a ServerRefusal.
    [[noreturn]] void RaiseRefused(const IXMLMessagePtr &message);
    // Step 4 of the shared frame: RequestData, a reply ID other than 0 raised
    // as above; the reply with its document otherwise.
    TRetStdXMLRec Request(TIMessage &request);
    // The document of a reply whose ID was 0: a message in its place (ID 0
    // too) leaves none, which is an error here.
    static XmlDocumentPtr Document(const TRetStdXMLRec &reply);

    // Gauge1, Gauge2 and LabelPocet back to 0 ("0/0").
    void ResetProgress();
    // DeleteAllActions: every queued action goes, the one being handled too,
    // one by one from the head (the listener hears each removal).
    void DeleteAllActions();
    // Step 7 of the shared frame: the dates panel refreshes.
    void DatesChanged();
    // Writes one line to the log.
    void Log(const QString &text, LogColor color, bool bold = false);

private:
    int m_position = 0;
    int m_maximum = 0;
};
