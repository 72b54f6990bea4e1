#pragma once
// The data set that the data kinds of one simulator serve, for tests that want
// to change it between requests (stock, prices, the present moment ...).

#include "tools/supplier-sim/data/simdata.h"
#include "tools/supplier-sim/handlers.h"

// Generated on first use from the configuration's "data" section. Hold
// context.Mutex() while using it: sessions run on their own threads.
SimDataSet &SimWorldData(SimContext &context);
