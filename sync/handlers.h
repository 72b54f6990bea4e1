#pragma once
// The handlers of the update engine, one per kind of the kinds table (the
// table names each kind's handler). A handler takes the queued request and
// works through the context; an error it throws ends the run, and the action
// stays queued. Each writes in one transaction of its own on the engine's
// connection, rolled back when it fails.

#include "protocol/transport.h"

class HandlerContext;

using SyncHandler = void (*)(HandlerContext &ctx, TIMessage &request);

// The handler the kinds table gives for the kind; nullptr for a kind without one.
SyncHandler FindSyncHandler(int kind);

void UpdateCatalogue(HandlerContext &ctx, TIMessage &request);    // 10
void UpdateUserData(HandlerContext &ctx, TIMessage &request);     // 24
void UpdatePriceList(HandlerContext &ctx, TIMessage &request);    // 7
void UpdateStatistics(HandlerContext &ctx, TIMessage &request);   // 20
void UpdateInvoices(HandlerContext &ctx, TIMessage &request);     // 30
void SendOrder(HandlerContext &ctx, TIMessage &request);          // 50
void ConfirmOrder(HandlerContext &ctx, TIMessage &request);       // 51
void UpdateDiscounts(HandlerContext &ctx, TIMessage &request);    // 15
void UpdateNewDiscounts(HandlerContext &ctx, TIMessage &request); // 16
void UpdateOrderedItems(HandlerContext &ctx, TIMessage &request); // 17
void UpdateProgram(HandlerContext &ctx, TIMessage &request);      // 12
void SetUpdateDate(HandlerContext &ctx, TIMessage &request);      // 11, 21, 31

// The system operations: not a queued action; they run at the start of every
// run, right after the login. An error ends the run before any queued action.
void RunSystemOperations(HandlerContext &ctx);
