#include "tools/supplier-sim/handlers.h"

#include <QMutex>

namespace
{
QMutex &registryMutex()
{
    static QMutex m;
    return m;
}
QMap<int, SimHandlerSpec> &registry()
{
    static QMap<int, SimHandlerSpec> handlers;
    return handlers;
}
} // namespace

void RegisterSimHandler(SimHandlerSpec spec)
{
    QMutexLocker lock(&registryMutex());
    registry().insert(spec.requestId, std::move(spec));
}

QMap<int, SimHandlerSpec> RegisteredSimHandlers()
{
    QMutexLocker lock(&registryMutex());
    return registry();
}
