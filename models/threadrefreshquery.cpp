#include "models/threadrefreshquery.h"

#include "core/error.h"
#include "models/querymodel.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

// How the work is split: the background thread only decides when to look and
// waits; every look at the datasets (one step) runs on the thread that owns
// them, posted there as a queued call. The background thread then waits for
// the step's outcome on its own condition variable, never on the event loop,
// so Stop() can always end it: it raises the stop mark, wakes the thread
// whatever it waits for, and joins it. A step still posted at that moment
// finds the stop mark and does nothing (or is discarded with the object).

namespace
{

// The state both threads touch, under one mutex.
struct Shared {
    std::mutex mutex;
    std::condition_variable cv;
    bool stop = false;
    bool woken = false;    // Wake() since the last step was posted
    bool stepDone = false; // the posted step has run
    bool stepIdle = true;  // its outcome: nothing was out of date
};

bool IsNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Keys compare as numbers when both are numbers (an INTEGER key and a
// parameter set as a qlonglong are the same key), else by their text.
bool SameKey(const QVariant &a, const QVariant &b)
{
    if (models::IsNumberValue(a) && models::IsNumberValue(b)) {
        const bool integral = a.metaType().id() != QMetaType::Double &&
                              a.metaType().id() != QMetaType::Float &&
                              b.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Float;
        return integral ? a.toLongLong() == b.toLongLong() : a.toDouble() == b.toDouble();
    }
    return a.toString() == b.toString();
}

} // namespace

struct ThreadRefreshQuery::Private {
    QList<QPointer<QueryModel>> details;
    QString paramName;
    QString masterField;
    QPointer<DatasetModel> master;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::thread thread;
    bool stopped = false; // GUI side: Stop() has run

    // One look at the datasets, on their thread: reopens the first detail
    // whose parameter is out of date; true when none was (idle).
    bool runStep(ThreadRefreshQuery *q);

    QVariant masterKey() const
    {
        if (!master || !master->isOpen() || master->currentRow() < 0 || !master->hasField(masterField))
            return {};
        const QVariant v = master->currentValue(masterField);
        return IsNull(v) ? QVariant() : v;
    }
};

ThreadRefreshQuery::ThreadRefreshQuery(const QList<QueryModel *> &details, const QString &paramName,
                                       const QString &masterField, DatasetModel *master, QObject *parent)
    : QObject(parent), d(new Private)
{
    for (QueryModel *m : details)
        d->details.append(m);
    d->paramName = paramName;
    d->masterField = masterField;
    d->master = master;

    const std::shared_ptr<Shared> shared = d->shared;
    d->thread = std::thread([this, shared] {
        // Named for the process's thread list; idle priority: the thread only
        // waits, and its wake-ups must never compete with the window.
        pthread_setname_np(pthread_self(), "orb-refresher");
        sched_param lowest{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(shared->mutex);
                if (shared->stop)
                    return;
                shared->woken = false;
                shared->stepDone = false;
            }
            // The object outlives this thread: Stop() joins it before the
            // object goes, so posting to it here is safe.
            QMetaObject::invokeMethod(
                this,
                [this, shared] {
                    bool idle = true;
                    if (!d->stopped)
                        idle = d->runStep(this);
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    shared->stepIdle = idle;
                    shared->stepDone = true;
                    shared->cv.notify_all();
                },
                Qt::QueuedConnection);
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->cv.wait(lock, [&] { return shared->stop || shared->stepDone; });
            if (shared->stop)
                return;
            if (shared->stepIdle)
                shared->cv.wait(lock, [&] { return shared->stop || shared->woken; });
        }
    });
}

ThreadRefreshQuery::~ThreadRefreshQuery()
{
    Stop();
    delete d;
}

void ThreadRefreshQuery::Wake()
{
    std::lock_guard<std::mutex> lock(d->shared->mutex);
    d->shared->woken = true;
    d->shared->cv.notify_all();
}

void ThreadRefreshQuery::Stop()
{
    if (d->stopped)
        return;
    d->stopped = true;
    {
        std::lock_guard<std::mutex> lock(d->shared->mutex);
        d->shared->stop = true;
        d->shared->cv.notify_all();
    }
    // Joined, not only finished: the thread is gone when Stop() returns.
    d->thread.join();
}

void ThreadRefreshQuery::RefreshNow()
{
    if (d->stopped || !d->master || !d->master->isOpen())
        return;
    const QVariant key = d->masterKey();
    for (const QPointer<QueryModel> &detail : d->details) {
        if (!detail)
            continue;
        detail->setParam(d->paramName, key);
        detail->reopen();
    }
}

bool ThreadRefreshQuery::Private::runStep(ThreadRefreshQuery *q)
{
    if (!master || !master->isOpen())
        return true;
    const QVariant key = masterKey();
    for (const QPointer<QueryModel> &detail : details) {
        if (!detail)
            continue;
        const QVariant param = detail->param(paramName);
        const bool keyNull = IsNull(key);
        const bool paramNull = IsNull(param);
        if (keyNull && paramNull)
            continue;
        if (keyNull != paramNull || !SameKey(key, param)) {
            detail->setParam(paramName, key);
            try {
                detail->reopen();
            } catch (const std::exception &e) {
                // The detail stays closed with the new key, so the next step
                // does not try again; its grid shows why it is empty.
                const QString text = ErrorMessage(e);
                qWarning().noquote() << "detail refresh:" << text;
                emit detail->fetchFailed(text);
                return false;
            }
            emit q->DetailRefreshed(detail);
            return false;
        }
    }
    return true;
}
