#include "sync/cataloguepipeline.h"

#include "protocol/errors.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// How often the calling thread looks up from waiting: byte progress, gauges
// and the listener's ProcessEvents.
constexpr int kTickMs = 50;

// The reader thread's nice value. The writer (the engine's thread, and the
// database server in server mode) is the critical path: it waits for page
// writes and for the server's replies, and each time it wakes it must get a
// core at once. At the default priority the reader, which has plenty of slack
// (the queue holds 48 MB of batches), kept a core busy at those moments on a
// two-core machine: the first load of 100000 goods took 1.12x its apply-only
// floor in embedded mode and 1.22x in server mode; with the reader at nice 10
// about 1.0x (docs/sync-pipeline.md). Not 19: with other programs keeping the
// cores busy the reader must still get a share (nice 10 weighs about a tenth
// of a normal thread, nice 19 a seventieth). The window's thread gains too.
constexpr int kReaderNice = 10;

// The reader stops: the writer failed (the rest of the frame is dropped) or
// the whole run is abandoned.
struct Stopped {
};

struct Message {
    enum class Kind { Root, Batch, Complete, End, Failed } kind;
    QString datum;
    CatalogueBatchPtr batch;
    std::vector<CatalogueList> lists;
    std::exception_ptr error;
    qint64 bytes = 0;
};

class Queue
{
public:
    explicit Queue(qint64 limit) : limit_(limit) {}

    // Waits while the queue is over its bound (one message always fits).
    void Push(Message m)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        notFull_.wait(lock, [&] { return stop_ || items_.empty() || bytes_ + m.bytes <= limit_; });
        if (stop_)
            throw Stopped();
        bytes_ += m.bytes;
        items_.push_back(std::move(m));
        notEmpty_.notify_one();
    }
    // The reader's last word, also after a stop.
    void PushFinal(Message m)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(m));
        notEmpty_.notify_one();
    }
    bool Pop(Message &m, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!notEmpty_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !items_.empty(); }))
            return false;
        m = std::move(items_.front());
        items_.pop_front();
        bytes_ -= m.bytes;
        notFull_.notify_one();
        return true;
    }
    void Stop()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        // What is queued is dropped, except the reader's last word.
        std::deque<Message> last;
        for (Message &m : items_)
            if (m.kind == Message::Kind::End || m.kind == Message::Kind::Failed)
                last.push_back(std::move(m));
        items_.swap(last);
        bytes_ = 0;
        notFull_.notify_all();
    }
    bool Stopping() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable notEmpty_, notFull_;
    std::deque<Message> items_;
    qint64 bytes_ = 0;
    qint64 limit_;
    bool stop_ = false;
};

// What the connection reports while the reader thread reads: kept for the
// calling thread, which passes it on. ProcessEvents is where an abandoned run
// stops the reader.
class Relay : public SessionListener
{
public:
    std::atomic<qint64> done{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> abandon{false};

    void TransferProgress(qint64 doneBytes, qint64, int) override { done = doneBytes; }
    void TransferEnd(int) override { ended = true; }
    void ProcessEvents() override
    {
        if (abandon)
            throw Stopped();
    }
};

class QueueSink : public CatalogueReaderSink
{
public:
    QueueSink(Queue &queue, std::atomic<int> &parsed) : queue_(queue), parsed_(parsed) {}
    void Root(const QString &datum) override
    {
        Message m{Message::Kind::Root, datum, {}, {}, {}, 0};
        queue_.Push(std::move(m));
    }
    void Batch(CatalogueBatchPtr batch) override
    {
        parsed_ += batch->Count();
        const qint64 bytes = batch->bytes;
        queue_.Push(Message{Message::Kind::Batch, {}, std::move(batch), {}, {}, bytes});
    }
    void ListsComplete(const std::vector<CatalogueList> &lists) override
    {
        queue_.Push(Message{Message::Kind::Complete, {}, {}, lists, {}, 0});
    }

private:
    Queue &queue_;
    std::atomic<int> &parsed_;
};

void apply(CatalogueWriter &w, const CatalogueBatch &b)
{
    using L = CatalogueList;
    for (int i = 0; i < b.Count(); ++i) {
        switch (b.list) {
        case L::ICis_cenik:
            w.CisCenik(b.Item<TXMLICis_cenik>(i));
            break;
        case L::ICis_dz:
            w.CisDz(b.Item<TXMLICis_dz>(i));
            break;
        case L::ICis_druh:
            w.CisDruh(b.Item<TXMLICis_druh>(i));
            break;
        case L::ICis_objtyp:
            w.CisObjtyp(b.Item<TXMLICis_objtyp>(i));
            break;
        case L::IVyrobce:
            w.Vyrobce(b.Item<TXMLIVyrobce>(i));
            break;
        case L::IE_KATEGORIE:
            w.EKategorie(b.Item<TXMLIE_KATEGORIE>(i));
            break;
        case L::IE_KAT_STROM:
            w.EKatStrom(b.Item<TXMLIE_KAT_STROM>(i));
            break;
        case L::IKarta:
            w.Karta(b.Item<TXMLIKarta>(i), b.photos[size_t(i)]);
            break;
        case L::DKarta:
            w.DeleteKarta(b.Item<TXMLDKarta>(i));
            break;
        case L::DVyrobce:
            w.DeleteVyrobce(b.Item<TXMLDVyrobce>(i));
            break;
        case L::DCis_objtyp:
            w.DeleteCisObjtyp(b.Item<TXMLDCis_objtyp>(i));
            break;
        case L::DCis_druh:
            w.DeleteCisDruh(b.Item<TXMLDCis_druh>(i));
            break;
        case L::DCis_dz:
            w.DeleteCisDz(b.Item<TXMLDCis_dz>(i));
            break;
        case L::DCis_cenik:
            w.DeleteCisCenik(b.Item<TXMLDCis_cenik>(i));
            break;
        case L::DE_KATEGORIE:
            w.DeleteEKategorie(b.Item<TXMLDE_KATEGORIE>(i));
            break;
        case L::DE_KAT_STROM:
            w.DeleteEKatStrom(b.Item<TXMLDE_KAT_STROM>(i));
            break;
        case L::INahrada:
            w.Nahrada(b.Item<TXMLINahrada>(i));
            break;
        case L::DNahrada:
            w.DeleteNahrada(b.Item<TXMLDNahrada>(i));
            break;
        case L::DKategorie:
            w.DeleteKategorie(b.Item<TXMLDKategorie>(i));
            break;
        case L::IKategorie:
            w.Kategorie(b.Item<TXMLIKategorie>(i));
            break;
        case L::StavZbozi:
            w.Stav(b.Item<TXMLStavZbozi>(i));
            break;
        }
    }
}
} // namespace

CataloguePipeline::CataloguePipeline(SyncListener *listener, qint64 queueBytes)
    : listener_(listener), queueBytes_(queueBytes)
{
}

void CataloguePipeline::StepProgress()
{
    ++position_;
    gauge(false);
}

// Gauge2: the maximum estimated from the share of the frame read until the
// reader is done, then exact; never below the position.
void CataloguePipeline::gauge(bool force)
{
    if (!listener_)
        return;
    const int parsed = parsed_;
    int estimate = parsed;
    if (!readerDone_) {
        const qint64 read = frameRead_;
        if (read > 0 && read < frameBytes_)
            estimate = int(qMin<double>(double(parsed) * double(frameBytes_) / double(read), 1e9));
    }
    estimate = qMax(estimate, position_);
    // A new maximum when it moved by more than half a percent (or is final).
    if (force || estimate < maximum_ || estimate > maximum_ + maximum_ / 200) {
        if (estimate != maximum_) {
            maximum_ = estimate;
            listener_->SetProgressMax(maximum_);
        }
    }
    listener_->StepProgress(position_, maximum_);
}

CataloguePipeline::Result CataloguePipeline::Run(FrameStream &frame, ServerConnection &connection,
                                                 CatalogueWriter &writer)
{
    Result result;
    Queue queue(queueBytes_);
    Relay relay;
    relay.done = frame.FrameBytesRead();
    frameBytes_ = frame.FrameBytes();
    frameRead_ = frame.FrameBytesRead();
    SessionListener *const connectionListener = connection.Listener();
    const int tag = connection.Tag();
    QTcpSocket *const socket = connection.Socket();
    QThread *const home = QThread::currentThread();
    std::atomic<bool> discard{false};

    // The reader: from the socket to the queue.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        // Linux: nice is per thread; failing to lower it only costs speed.
        ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), kReaderNice);
        try {
            QueueSink sink(queue, parsed_);
            CatalogueReader::Read(
                [&](char *out, qint64 max) {
                    if (queue.Stopping())
                        throw Stopped();
                    return frame.Read(out, max);
                },
                sink);
            readerDone_ = true;
            queue.PushFinal(Message{Message::Kind::End, {}, {}, {}, {}, 0});
        } catch (const Stopped &) {
            try {
                if (discard && !relay.abandon)
                    frame.Discard();
            } catch (...) {
                queue.PushFinal(Message{Message::Kind::Failed, {}, {}, {}, std::current_exception(), 0});
            }
            queue.PushFinal(Message{Message::Kind::End, {}, {}, {}, {}, 0});
        } catch (...) {
            queue.PushFinal(Message{Message::Kind::Failed, {}, {}, {}, std::current_exception(), 0});
        }
        if (socket)
            socket->moveToThread(home);
    }));
    connection.SetListener(&relay);
    if (socket)
        socket->moveToThread(reader.get());
    reader->start();

    qint64 shownBytes = -1;
    bool abandoning = false;
    const auto lookUp = [&] {
        frameRead_ = relay.done.load();
        if (listener_ && relay.done != shownBytes) {
            shownBytes = relay.done;
            listener_->TransferProgress(shownBytes, frameBytes_, tag);
        }
        gauge(false);
        if (listener_) {
            try {
                listener_->ProcessEvents();
            } catch (...) {
                abandoning = true;
                throw;
            }
        }
    };

    std::exception_ptr readError;
    bool ended = false;
    bool complete[kCatalogueListCount] = {};
    std::deque<CatalogueBatchPtr> held[kCatalogueListCount];
    QString datum;
    QElapsedTimer sinceLook;
    sinceLook.start();

    // Takes the next message; false when the reader has ended (or failed).
    const auto next = [&](int current) {
        Message m;
        while (!queue.Pop(m, kTickMs))
            lookUp();
        if (sinceLook.elapsed() >= kTickMs) {
            sinceLook.restart();
            lookUp();
        }
        switch (m.kind) {
        case Message::Kind::Root:
            datum = m.datum;
            break;
        case Message::Kind::Batch:
            if (int(m.batch->list) == current)
                apply(writer, *m.batch);
            else
                held[int(m.batch->list)].push_back(std::move(m.batch));
            break;
        case Message::Kind::Complete:
            for (CatalogueList l : m.lists)
                complete[int(l)] = true;
            break;
        case Message::Kind::Failed:
            if (!readError)
                readError = m.error;
            [[fallthrough]];
        case Message::Kind::End:
            ended = true;
            for (bool &c : complete)
                c = true;
            break;
        }
        return !ended;
    };

    const auto finishReader = [&] {
        while (!ended)
            next(-1);
        reader->wait();
        connection.SetListener(connectionListener);
    };

    try {
        try {
            for (int list = 0; list < kCatalogueListCount && !readError; ++list) {
                const CatalogueList l = CatalogueList(list);
                if (l == CatalogueList::IKarta)
                    writer.ClearChanged();
                if (l == CatalogueList::StavZbozi)
                    writer.ClearStockMarks();
                for (;;) {
                    while (!held[list].empty()) {
                        const CatalogueBatchPtr b = std::move(held[list].front());
                        held[list].pop_front();
                        apply(writer, *b);
                    }
                    if (complete[list] || !next(list))
                        break;
                }
                if (readError)
                    break;
                // Whatever came for this list while the last message was read.
                while (!held[list].empty()) {
                    const CatalogueBatchPtr b = std::move(held[list].front());
                    held[list].pop_front();
                    apply(writer, *b);
                }
                if (l == CatalogueList::StavZbozi)
                    writer.ZeroUnlistedStock();
            }
            // The rest of the document must be well-formed too.
            while (!readError && next(-1)) {
            }
            if (!readError)
                writer.SetDates(datum);
        } catch (...) {
            if (abandoning)
                throw;
            // A failure of the writer: the reader drops the rest of the frame
            // (unless it has failed itself: its error is the one that counts).
            if (!readError) {
                result.writeError = std::current_exception();
                discard = true;
                queue.Stop();
            }
        }
        finishReader();
    } catch (...) {
        // Abandoned (the listener's ProcessEvents threw): the reader stops
        // without reading on.
        relay.abandon = true;
        queue.Stop();
        reader->wait();
        connection.SetListener(connectionListener);
        throw;
    }
    readerDone_ = true;
    frameRead_ = relay.done.load();
    gauge(true);
    if (listener_) {
        listener_->TransferProgress(relay.done, frameBytes_, tag);
        if (relay.ended)
            listener_->TransferEnd(tag);
    }
    if (readError)
        std::rethrow_exception(readError);
    result.items = parsed_;
    return result;
}
