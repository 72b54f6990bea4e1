#pragma once
// The catalogue update's document received, read and written at once:
//
//   socket -> inflate -> expat -> items bound in small DOMs, photos decoded
//   (a reader thread)  ->  bounded queue (bytes)  ->  CatalogueWriter
//   (the calling thread, the engine's own, in the handler's transaction)
//
// The writer applies the lists in the order of its steps. A list streams
// through while the document delivers it; items of lists whose step has not
// come yet (the code lists' delete lists early in the document, the category
// assignments before their delete list) are held back until it comes. A
// list is complete when its container ends, or the section holding it, or
// the document: a missing container counts as empty. The writer waits for
// the document's end (well-formed to the last byte) before it returns, so
// that the caller commits only a whole document.
//
// Gauge2's maximum ("count first") is an estimate while the frame arrives:
// the items read so far scaled by the share of the compressed frame that
// they came from; it becomes exact when the reader reaches the end. The
// position counts applied items. Byte progress of the frame, the gauges and
// the listener's ProcessEvents all move on the calling thread; the reader
// thread never calls the listener.
//
// While it runs, the connection's socket belongs to the reader thread (and
// the connection reports to a relay): it comes back when Run returns.

#include "documents/cataloguereader.h"
#include "protocol/framestream.h"
#include "sync/catalogue.h"
#include "sync/listener.h"

#include <atomic>
#include <exception>

class CataloguePipeline
{
public:
    // Memory the queue between reader and writer may hold.
    static constexpr qint64 kQueueBytes = 48 << 20;

    explicit CataloguePipeline(SyncListener *listener, qint64 queueBytes = kQueueBytes);

    // The writer's progress callback: one item applied.
    void StepProgress();

    struct Result {
        // A failure of the writing phase (a database error, a value that does
        // not convert): the rest of the frame has been read and dropped, the
        // connection stands at the next frame. Null when everything was written.
        std::exception_ptr writeError;
        int items = 0; // items read from the document
    };

    // Reads the opened data frame to its end and applies it through writer.
    // A failure on the reading side (the connection, the archive, a document
    // that is not well-formed or whose root is not Aktualizace) throws, after
    // the reader thread has stopped; the caller rolls back.
    Result Run(FrameStream &frame, ServerConnection &connection, CatalogueWriter &writer);

private:
    void gauge(bool force);

    SyncListener *listener_;
    qint64 queueBytes_;
    int position_ = 0;
    int maximum_ = 0;
    std::atomic<int> parsed_{0};
    std::atomic<bool> readerDone_{false};
    std::atomic<qint64> frameRead_{0};
    qint64 frameBytes_ = 0;
    qint64 lastGaugeMs_ = 0;
};
