/*
 * Implements the shared helpers of HandlerContext on top of the session, the database and the
 * listener. The gauge keeps its own position and maximum so that StepProgress can report both.
 * Request and Document turn a refusing reply or a missing document into exceptions, so handlers
 * continue only with usable data.
 */
#include "sync/handlercontext.h"

#include "documents/documenterror.h"
#include "protocol/errors.h"
#include "store/transaction.h"
#include "store/updatedates.h"

HandlerContext::HandlerContext(ServerSession &session_, fb::Database &database_, SyncListener &listener_,
                               int ruId_, FirstRunState &firstAktState_, TAkce &akce_,
                               OrderEditorHooks *editor_)
    : session(session_), database(database_), listener(listener_), ruId(ruId_), firstAktState(firstAktState_),
      akce(akce_), editor(editor_)
{
}

bool HandlerContext::Connected() const
{
    return session.Connected();
}

void HandlerContext::Label(const QString &text)
{
    listener.SetLabelAkce(text);
}

void HandlerContext::SetProgressMax(int maximum)
{
    // Setting a new maximum restarts the count, so each list counts from 1.
    m_maximum = maximum;
    m_position = 0;
    listener.SetProgressMax(maximum);
}

void HandlerContext::StepProgress()
{
    ++m_position;
    listener.StepProgress(m_position, m_maximum);
    // Each step also lets the listener handle pending events, so the display keeps up during long
    // loops.
    listener.ProcessEvents();
}

void HandlerContext::ResetProgress()
{
    m_position = 0;
    m_maximum = 0;
    listener.ResetProgress();
}

QString HandlerContext::LastUpdateDate(UpdateTopic topic)
{
    // The read uses a short transaction of its own, separate from any transaction a handler holds.
    store::Transaction tr(database);
    return store::lastUpdateDate(tr, ruId, topic, true);
}

void HandlerContext::RaiseRefused(const IXMLMessagePtr &message)
{
    throw ServerRefusal(message->GetTEXT());
}

TRetStdXMLRec HandlerContext::Request(TIMessage &request)
{
    TRetStdXMLRec reply = session.RequestData(request);
    // Only replies with ID 0 come back from here; any other ID throws ServerRefusal with the
    // reply's text.
    if (reply.message->GetID() != 0)
        RaiseRefused(reply.message);
    return reply;
}

XmlDocumentPtr HandlerContext::Document(const TRetStdXMLRec &reply)
{
    if (!reply.document)
        throw DocumentError(QStringLiteral("Server neposlal datový dokument."));
    return reply.document;
}

void HandlerContext::DeleteAllActions()
{
    // The head is the action being handled: it goes first, as the rest do.
    if (akce.HeadBusy()) {
        // The head is ended as done first, because the loop below deletes only from the queue; the
        // head counts as the first removal.
        akce.EndHead(true);
        listener.ActionRemoved(0);
    }
    while (akce.Delete(0))
        listener.ActionRemoved(0);
}

void HandlerContext::DatesChanged()
{
    listener.UpdateDatesChanged();
}

void HandlerContext::Log(const QString &text, LogColor color, bool bold)
{
    listener.WriteLog(text, color, bold);
}
