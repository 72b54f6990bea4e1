#pragma once
// Who shows what a run of the update engine does: the update window TFAkt and
// the command-line sync. The engine has no widgets; it reports here.
//
// The engine runs on a thread of its own. Every call below comes from that
// thread: a window marshals them to its own thread (queued for the log and the
// gauges, blocking for the boxes and the order editor, so that the engine waits
// for the user's OK as the handlers do).

#include "protocol/listener.h"
#include "sync/session.h"

#include <QString>

class SyncListener : public SessionListener
{
public:
    // LabelAkce: the current step's caption; "Hotovo." when a run has ended.
    virtual void SetLabelAkce(const QString &text) { Q_UNUSED(text) }

    // Gauge2 ("Zpracování") and LabelPocet ("%d/%d"): the handler sets the
    // maximum of the items it is going to process, then counts one per item.
    // ResetProgress: Gauge1 and Gauge2 to 0, LabelPocet "0/0".
    virtual void ResetProgress() {}
    virtual void SetProgressMax(int maximum) { Q_UNUSED(maximum) }
    virtual void StepProgress(int position, int maximum)
    {
        Q_UNUSED(position)
        Q_UNUSED(maximum)
    }

    // The queue changed under the run: the action at index was removed (its
    // handler returned, or the whole queue was emptied one by one).
    virtual void ActionRemoved(int index) { Q_UNUSED(index) }
    // A run starts the action at the head of the queue.
    virtual void ActionStarted(const QString &caption) { Q_UNUSED(caption) }

    // An information box with an OK button; returns when it is confirmed.
    virtual void Information(const QString &text) { Q_UNUSED(text) }
    // An error box with an OK button (the catalogue's own report, a missing
    // order); returns when it is confirmed.
    virtual void ErrorBox(const QString &text) { Q_UNUSED(text) }

    // The dates of the update topics changed: the dates panel refreshes.
    virtual void UpdateDatesChanged() {}
    // RefreshCatalogueWindows: an open goods list and order editor reload.
    virtual void RefreshCatalogueWindows() {}
    // The account-update state moved (the user-data update).
    virtual void FirstRunStateChanged(FirstRunState state) { Q_UNUSED(state) }
    // A newer program was saved and its signature checks out: open it with the
    // system's "open" action (the engine has no GUI library to do it itself).
    virtual void OpenFile(const QString &path) { Q_UNUSED(path) }
};

// The order editor as the order handlers see it. The editor implements it;
// until it is open (or where there is none, the command-line sync) the engine
// gets nullptr and skips these steps. Calls come from the engine's thread: an
// implementation runs them on its own thread and returns when they are done.
class OrderEditorHooks
{
public:
    virtual ~OrderEditorHooks() = default;
    // The editor is open (it may have been closed since the run started).
    virtual bool IsOpen() = 0;
    // The user sent the order from the editor and started the run in the same step.
    virtual bool WaitingForReply() = 0;
    // CloseOpenObj: reload the order shown.
    virtual void CloseOpenObj() = 0;
    // Bring the editor to the front.
    virtual void BringToFront() = 0;
    // After a confirmation: ActionMoveEvidovane, then ActionSaveObj.
    virtual void MoveBackordersAndSave() = 0;
};
