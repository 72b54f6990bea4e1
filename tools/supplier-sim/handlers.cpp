/*
 * Keeps a process-wide map from request ID to handler entry under its own mutex; registering an ID
 * again replaces the earlier entry, and readers receive a copy.
 */
#include "tools/supplier-sim/handlers.h"

#include <QMutex>

namespace
{
QMutex &registryMutex()
{
    static QMutex m;
    return m;
}
QMap<int, SimHandlerEntry> &registry()
{
    static QMap<int, SimHandlerEntry> handlers;
    return handlers;
}
} // namespace

void RegisterSimHandler(SimHandlerEntry entry)
{
    QMutexLocker lock(&registryMutex());
    registry().insert(entry.requestId, std::move(entry));
}

QMap<int, SimHandlerEntry> RegisteredSimHandlers()
{
    QMutexLocker lock(&registryMutex());
    return registry();
}
