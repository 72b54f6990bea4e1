/*
 * Runs the supplier simulator: an accept thread listens on localhost and starts one thread per
 * connection, and each thread drives a SimSession through the greeting, the token check, the login
 * and a request loop. A session works on copies of the handler map and fault switches taken when
 * it is accepted, so SetHandler, RemoveHandler and SetFaults affect only later connections. Each
 * line a session sends or receives is appended under the shared mutex to that session's record,
 * which Transcript and WaitForEndedSessions read. Stop raises an atomic flag that the accept loop
 * polls and that StopCheck turns into a SocketError in blocked sessions, then joins every thread.
 */
#include "tools/supplier-sim/simulator.h"

#include "protocol/archive.h"
#include "protocol/connection.h"
#include "protocol/encoding.h"
#include "protocol/errors.h"
#include "protocol/transport.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMutex>
#include <QTcpServer>
#include <QThread>
#include <QWaitCondition>
#include <QtEndian>
#include <future>
#include <stdexcept>

namespace
{
// There is one record per accepted connection, shared by the session thread and the readers; lines
// and ended are touched only under Private::mutex.
struct SessionRecord {
    QStringList lines;
    bool ended = false;
};

// Each accepted socket descriptor goes straight to onIncoming instead of being queued as a
// QTcpSocket, and the call happens on the thread that owns the server.
class Acceptor : public QTcpServer
{
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr handle) override { onIncoming(handle); }
};

// Lets a blocked session notice that the simulator stops.
class StopCheck : public SessionListener
{
public:
    explicit StopCheck(const std::atomic<bool> &stop) : stop_(stop) {}
    // A session blocked on the connection ends through the same SocketError path as a dropped
    // client, which Run records as "C: close".
    void ProcessEvents() override
    {
        if (stop_)
            throw SocketError(QStringLiteral("the simulator stops"));
    }

private:
    const std::atomic<bool> &stop_;
};

// Builds a transcript line: entry "m.xml", ID 0, text "OK" and one parameter user=A give "m.xml 0
// OK [user=A]"; the bracket part is left out when there are no parameters.
QString describeMessage(const QString &entry, const IXMLMessagePtr &m)
{
    QString line = entry + QLatin1Char(' ') + QString::number(m->GetID()) + QLatin1Char(' ') + m->GetTEXT();
    const TXMLParamList params = m->GetParam();
    QStringList items;
    for (int i = 0; i < params.Count(); ++i)
        items << params.Items(i).GetNAME() + QLatin1Char('=') + params.Items(i).GetVALUE();
    if (!items.isEmpty())
        line += QLatin1String(" [") + items.join(QLatin1String(", ")) + QLatin1Char(']');
    return line;
}

QString describeDocument(const QString &entry, const XmlDocumentPtr &doc)
{
    return entry + QLatin1String(" <") + QString::fromUtf8(doc->Root().name()) + QLatin1Char('>');
}

// The archive with one byte of its first entry's compressed data changed, so
// that inflating it or checking its CRC fails.
QByteArray CorruptArchive(QByteArray archive)
{
    // An archive shorter than a ZIP local file header (30 bytes) is returned unchanged.
    if (archive.size() < 30)
        return archive;
    const auto le16 = [&archive](int at) {
        return int(quint8(archive[at])) | int(quint8(archive[at + 1])) << 8;
    };
    // The data starts after the 30-byte local header, the file name (length at offset 26) and the
    // extra field (length at 28); the compressed size is the 32-bit value at 18.
    const qsizetype data = 30 + le16(26) + le16(28);
    const qsizetype size = qsizetype(quint32(le16(18)) | quint32(le16(20)) << 16);
    // The changed byte lies halfway into the compressed data, at least one byte in, and never past
    // the last byte: a header of 30, a name of 8, no extra field and a size of 100 give 30+8+50 =
    // 88.
    const qsizetype at = qMin(data + qMax<qsizetype>(size / 2, 1), archive.size() - 1);
    archive[at] = char(archive[at] ^ 0x5A);
    return archive;
}

// Ends the session from within (the fault switches and refusals that close).
struct SessionClosed {
};

// Holds the protocol state of one connection: it is unauthenticated until a successful login sets
// account_. A deliberate close throws SessionClosed after the socket is disconnected, a broken
// connection throws SocketError, and Run catches both.
class SimSession
{
public:
    SimSession(const SimConfig &config, SimContext &context, QMap<int, SimHandlerEntry> handlers,
               SimFaults faults, std::function<void(const QString &)> record, const std::atomic<bool> &stop)
        : config_(config), context_(context), handlers_(std::move(handlers)), faults_(std::move(faults)),
          record_(std::move(record)), stopCheck_(stop), conn_(&stopCheck_)
    {
        conn_.SetReadTimeout(config_.readTimeoutMs);
    }

    // The token is read as exactly 15 raw bytes right after the greeting line; a wrong one gets
    // reply 1 and a close before any message is read. Each caught exception kind is recorded
    // differently, and the socket is aborted after every one of them and after a normal return.
    void Run(qintptr descriptor)
    {
        try {
            conn_.Adopt(descriptor);
            conn_.WriteRaw((config_.greeting + QLatin1String("\r\n")).toUtf8());
            record_(QStringLiteral("S: greeting ") + config_.greeting);
            const QByteArray token = conn_.ReadBytes(kTokenLength);
            record_(QStringLiteral("C: token ") + QString::fromLatin1(token));
            if (token != config_.token)
                closeWith(1, QStringLiteral("Neplatný identifikační řetězec klienta."));
            sendMessage(0, config_.welcome);
            loop();
        } catch (const SessionClosed &) {
        } catch (const SocketError &) {
            record_(QStringLiteral("C: close"));
        } catch (const std::exception &e) {
            record_(QStringLiteral("S: error ") + QString::fromUtf8(e.what()));
        }
        conn_.Abort();
    }

private:
    static constexpr int kTokenLength = 15;

    // Each pass reads one frame. A document where a message belongs gets reply 3 and a close,
    // while ID -1 ends the session without a reply. Before login only ID 100 is accepted; a second
    // 100 later is answered with 4 and the loop goes on.
    void loop()
    {
        for (;;) {
            TIMessage rx;
            rx.Receive(conn_);
            if (!rx.IsMessage()) {
                record_(QStringLiteral("C: ") + describeDocument(rx.ReceivedEntryName(), rx.Document()));
                closeWith(
                    3, QStringLiteral("Očekávána zpráva, přišel dokument %1.").arg(rx.ReceivedEntryName()));
            }
            const IXMLMessagePtr m = rx.Message();
            record_(QStringLiteral("C: ") + describeMessage(rx.ReceivedEntryName(), m));
            const int id = m->GetID();
            if (id == -1) {
                conn_.Disconnect();
                record_(QStringLiteral("S: close"));
                return;
            }
            if (!account_) {
                if (id != 100)
                    closeWith(3, QStringLiteral("Nejprve je třeba se přihlásit."));
                login(*m);
                continue;
            }
            if (id == 100) {
                sendMessage(4, QStringLiteral("Uživatel je již přihlášen."));
                continue;
            }
            request(id, m);
        }
    }

    // The password parameter is compared with PasswordDigest of the configured password, and the
    // first account matching both login and digest wins. refuse-login is checked before any
    // account, so it refuses valid credentials too.
    void login(const IXMLMessage &m)
    {
        QString login, password;
        const TXMLParamList params = m.GetParam();
        for (int i = 0; i < params.Count(); ++i) {
            const TXMLParam p = params.Items(i);
            if (p.GetNAME() == QLatin1String("login"))
                login = p.GetVALUE();
            else if (p.GetNAME() == QLatin1String("password"))
                password = p.GetVALUE();
        }
        if (faults_.refuseLogin) {
            record_(QStringLiteral("S: fault refuse-login"));
            closeWith(2, *faults_.refuseLogin);
        }
        for (const SimAccount &a : config_.accounts) {
            if (a.login == login && PasswordDigest(a.password) == password) {
                // account_ points into config_.accounts, so it stays valid only while that list is
                // left unchanged.
                account_ = &a;
                break;
            }
        }
        if (!account_)
            closeWith(2, QStringLiteral("Neplatné přihlašovací jméno nebo heslo."));
        // The reply carries the account's loginReply verbatim when set; otherwise user, info and
        // informace in that order, each only when non-empty.
        QList<std::pair<QString, QString>> out;
        if (account_->loginReply)
            out = *account_->loginReply;
        else if (!account_->userName.isEmpty())
            out.append({QStringLiteral("user"), account_->userName});
        if (!account_->loginReply && !account_->info.isEmpty())
            out.append({QStringLiteral("info"), account_->info});
        if (!account_->loginReply && !account_->informace.isEmpty())
            out.append({QStringLiteral("informace"), account_->informace});
        sendMessage(0, QStringLiteral("Přihlášení proběhlo úspěšně."), out);
    }

    // close-on-request acts before the client's document is read. For a MessageAndDocument kind
    // the document is read before any refusal, so the stream stays in step. A configured refusal
    // takes precedence over the handler, which is then never called; an unknown ID gets 2, and a
    // handler that throws gets 500.
    void request(int id, const IXMLMessagePtr &m)
    {
        if (faults_.closeOnRequest.contains(id)) {
            record_(QStringLiteral("S: fault close-on-request"));
            conn_.Abort();
            record_(QStringLiteral("S: close"));
            throw SessionClosed();
        }
        const auto it = handlers_.constFind(id);
        XmlDocumentPtr clientDoc;
        if (it != handlers_.constEnd() && it->takes == SimTakes::MessageAndDocument) {
            TIXML rx;
            clientDoc = rx.Receive(conn_);
            record_(QStringLiteral("C: ") + describeDocument(rx.ReceivedEntryName(), clientDoc));
        }
        SimReply reply;
        if (faults_.refuseRequest.contains(id)) {
            record_(QStringLiteral("S: fault refuse"));
            reply =
                SimReply::Refuse(faults_.refuseRequest.value(id).id, faults_.refuseRequest.value(id).text);
        } else if (it == handlers_.constEnd() || !it->handle) {
            reply = SimReply::Refuse(2, QStringLiteral("Neznámý požadavek %1.").arg(id));
        } else {
            try {
                reply = it->handle(SimRequest{m, clientDoc, *account_, context_});
            } catch (const std::exception &e) {
                reply = SimReply::Refuse(500, QString::fromUtf8(e.what()));
            }
        }
        // Only a successful reply with a document has a second frame, and the frame switches act
        // on that frame when it exists and otherwise on the reply message.
        const bool hasData = reply.id == 0 && reply.data;
        // Only the huge length is written for the reply, and the session then keeps reading
        // requests.
        if (!hasData && faults_.hugeFrame.contains(id)) {
            huge();
            return;
        }
        // cutFrame throws, so when both switches name this ID only closeMidFrame acts.
        if (!hasData && faults_.closeMidFrame.contains(id))
            cutFrame(messageDocument(reply.id, reply.text, reply.params), messageEntry(), SimCutAt::Middle);
        if (!hasData && faults_.cutFrame.contains(id))
            cutFrame(messageDocument(reply.id, reply.text, reply.params), messageEntry(),
                     faults_.cutFrame.value(id));
        sendMessage(reply.id, reply.text, reply.params);
        if (!hasData)
            return;
        // The normal reply has already gone out, so the client gets two messages and no data.
        if (faults_.messageInsteadOfData.contains(id)) {
            record_(QStringLiteral("S: fault message-instead-of-data"));
            const SimCannedMessage c = faults_.messageInsteadOfData.value(id);
            sendMessage(c.id, c.text);
            return;
        }
        if (faults_.hugeFrame.contains(id)) {
            huge();
            return;
        }
        // The entry name comes from the data-entry-name switch, then the handler's entryName, then
        // the document's FileName, then "file.xml".
        QString entry = faults_.dataEntryName;
        if (entry.isEmpty())
            entry = reply.entryName;
        if (entry.isEmpty())
            entry = reply.data->FileName();
        if (entry.isEmpty())
            entry = QStringLiteral("file.xml");
        if (faults_.closeMidFrame.contains(id))
            cutFrame(reply.data, entry, SimCutAt::Middle);
        if (faults_.cutFrame.contains(id))
            cutFrame(reply.data, entry, faults_.cutFrame.value(id));
        // The frame is written directly instead of through sendFrame so that the archive can be
        // altered, and it still carries tag 0 like a normal data frame.
        if (faults_.corruptArchive.contains(id)) {
            record_(QStringLiteral("S: fault corrupt-archive"));
            conn_.SetTag(0);
            conn_.WriteFrame(CorruptArchive(archiveOf(reply.data, entry)));
            record_(QStringLiteral("S: ") + describeDocument(entry, reply.data));
            return;
        }
        sendFrame(reply.data, entry, 0);
        record_(QStringLiteral("S: ") + describeDocument(entry, reply.data));
    }

    QString messageEntry() const
    {
        return faults_.messageEntryName.isEmpty() ? TIMessage::MessageEntryName() : faults_.messageEntryName;
    }

    // Parameters are appended in the given order, and the message's owning document is what gets
    // zipped.
    static XmlDocumentPtr messageDocument(int id, const QString &text,
                                          const QList<std::pair<QString, QString>> &params)
    {
        const IXMLMessagePtr m = NewMessage();
        m->SetID(id);
        m->SetTEXT(text);
        TXMLParamList list = m->GetParam();
        for (const auto &p : params) {
            TXMLParam x = list.Add();
            x.SetNAME(p.first);
            x.SetVALUE(p.second);
        }
        return m->OwnerDocument();
    }

    // Every frame is a ZIP archive with a single entry; stored-entries switches it from deflate to
    // store.
    QByteArray archiveOf(const XmlDocumentPtr &doc, const QString &entry) const
    {
        return ZipSingleEntry(entry, doc->ToBytes(),
                              faults_.storedEntries ? ZipMethod::Store : ZipMethod::Deflate);
    }

    // The tag is set on the connection before the frame is written: messages use 1 and data frames
    // 0.
    void sendFrame(const XmlDocumentPtr &doc, const QString &entry, int tag)
    {
        conn_.SetTag(tag);
        conn_.WriteFrame(archiveOf(doc, entry));
    }

    void sendMessage(int id, const QString &text, const QList<std::pair<QString, QString>> &params = {})
    {
        const XmlDocumentPtr doc = messageDocument(id, text, params);
        sendFrame(doc, messageEntry(), 1);
        record_(QStringLiteral("S: ") + describeMessage(messageEntry(), GetMessage(doc)));
    }

    // Callers never continue past this call, because it unwinds to Run through SessionClosed after
    // the reply and the disconnect.
    [[noreturn]] void closeWith(int id, const QString &text)
    {
        sendMessage(id, text);
        conn_.Disconnect();
        record_(QStringLiteral("S: close"));
        throw SessionClosed();
    }

    // The frame cut where asked (nothing of it; its length and half of its
    // archive; all but its last bytes), then the connection closes.
    [[noreturn]] void cutFrame(const XmlDocumentPtr &doc, const QString &entry, SimCutAt at)
    {
        // The frame is a 4-byte big-endian length followed by the archive. For a 200-byte archive
        // the frame has 204 bytes: middle keeps 4+100 = 104 and end keeps 200, while start writes
        // nothing.
        const QByteArray archive = archiveOf(doc, entry);
        QByteArray frame(4, Qt::Uninitialized);
        qToBigEndian<quint32>(static_cast<quint32>(archive.size()), frame.data());
        frame += archive;
        static const char *const names[] = {"start", "middle", "end"};
        record_(QStringLiteral("S: fault cut-frame ") + QLatin1String(names[int(at)]));
        const qsizetype keep = at == SimCutAt::Start    ? 0
                               : at == SimCutAt::Middle ? 4 + archive.size() / 2
                                                        : frame.size() - qMin<qsizetype>(4, archive.size());
        if (keep > 0)
            conn_.WriteRaw(frame.left(keep));
        conn_.Disconnect();
        record_(QStringLiteral("S: close"));
        throw SessionClosed();
    }

    // A length field no sane frame has; nothing follows.
    void huge()
    {
        record_(QStringLiteral("S: fault huge-frame"));
        // Only the 4-byte length is written, with no body, and the connection stays open.
        conn_.WriteRaw(QByteArray("\xFF\xFF\xFF\xF0", 4));
    }

    const SimConfig &config_;
    SimContext &context_;
    QMap<int, SimHandlerEntry> handlers_;
    SimFaults faults_;
    std::function<void(const QString &)> record_;
    StopCheck stopCheck_;
    ServerConnection conn_;
    // This is null until login and is never reset.
    const SimAccount *account_ = nullptr;
};
} // namespace

// These members are shared by the accept thread, the session threads and the caller's thread.
// mutex guards handlers, config.faults, sessions and threads; stop is atomic and is read without
// it.
struct SupplierSimulator::Private {
    explicit Private(SimConfig c) : config(std::move(c)), context(config) {}

    SimConfig config;
    SimContext context;
    mutable QMutex mutex;
    mutable QWaitCondition sessionEnded;
    QMap<int, SimHandlerEntry> handlers;
    QList<std::shared_ptr<SessionRecord>> sessions;
    QList<QThread *> threads;
    QThread *acceptThread = nullptr;
    std::atomic<bool> stop{false};
    quint16 port = 0;

    // This runs on the accept thread. Handlers and faults are copied under the lock, and the
    // record is added before the thread exists, so SessionCount counts a connection from the
    // moment it is accepted.
    void startSession(qintptr handle)
    {
        auto record = std::make_shared<SessionRecord>();
        QMap<int, SimHandlerEntry> h;
        SimFaults f;
        {
            QMutexLocker lock(&mutex);
            sessions.append(record);
            h = handlers;
            f = config.faults;
        }
        // The thread captures this, so Private must outlive it; the destructor's Stop joins it
        // first.
        QThread *t = QThread::create([this, handle, record, h, f] {
            SimSession session(
                config, context, h, f,
                [this, record](const QString &line) {
                    QMutexLocker lock(&mutex);
                    record->lines << line;
                },
                stop);
            session.Run(handle);
            QMutexLocker lock(&mutex);
            // ended is set and the waiters are woken under the mutex, so WaitForEndedSessions
            // cannot miss the change between its count and its wait.
            record->ended = true;
            sessionEnded.wakeAll();
        });
        // Finished threads are taken out under the lock, walking backwards so that takeAt leaves
        // unvisited indices intact, and are joined and deleted outside it.
        QList<QThread *> finished;
        {
            QMutexLocker lock(&mutex);
            // Threads of sessions that have ended are released as new ones come.
            for (qsizetype i = threads.size() - 1; i >= 0; --i)
                if (threads.at(i)->isFinished())
                    finished.append(threads.takeAt(i));
            threads.append(t);
        }
        for (QThread *old : finished) {
            old->wait();
            delete old;
        }
        // The thread starts only after it is listed, so Stop always finds and joins it.
        t->start();
    }
};

// The handlers are a snapshot of the registry at construction; later RegisterSimHandler calls do
// not reach this simulator.
SupplierSimulator::SupplierSimulator(SimConfig config) : d(std::make_unique<Private>(std::move(config)))
{
    d->handlers = RegisteredSimHandlers();
}

SupplierSimulator::~SupplierSimulator()
{
    Stop();
}

void SupplierSimulator::Start(quint16 port)
{
    if (d->acceptThread)
        throw std::runtime_error("the simulator is already running");
    // Sessions read exactly 15 token bytes, so any other length could never match.
    if (d->config.token.size() != 15)
        throw std::runtime_error("the simulator needs an identification token of 15 characters");
    d->stop = false;
    // Start blocks on this future until listen has succeeded or failed, so Port() holds the real
    // port when Start returns.
    auto listening = std::make_shared<std::promise<QString>>();
    std::future<QString> result = listening->get_future();
    Private *p = d.get();
    d->acceptThread = QThread::create([p, port, listening] {
        Acceptor server;
        server.onIncoming = [p](qintptr handle) { p->startSession(handle); };
        if (!server.listen(QHostAddress::LocalHost, port)) {
            listening->set_value(server.errorString());
            return;
        }
        // With port 0 the system picks a free port, and serverPort reports it; it is written
        // before set_value, which makes it visible to Start.
        p->port = server.serverPort();
        listening->set_value(QString());
        // The 100 ms poll means that Stop is noticed within about that time.
        while (!p->stop)
            server.waitForNewConnection(100);
    });
    d->acceptThread->start();
    const QString error = result.get();
    if (!error.isEmpty()) {
        d->acceptThread->wait();
        delete d->acceptThread;
        d->acceptThread = nullptr;
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                 error.toStdString());
    }
}

quint16 SupplierSimulator::Port() const
{
    return d->port;
}

// Stop does nothing when the simulator is not running. The accept thread is joined first so that
// no new session thread can appear, and then each listed thread is joined outside the lock.
// Transcripts stay readable afterwards.
void SupplierSimulator::Stop()
{
    if (!d->acceptThread)
        return;
    d->stop = true;
    d->acceptThread->wait();
    delete d->acceptThread;
    d->acceptThread = nullptr;
    QList<QThread *> threads;
    {
        QMutexLocker lock(&d->mutex);
        threads.swap(d->threads);
    }
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
}

// This affects only connections accepted afterwards, since each session copies the handlers when
// it starts.
void SupplierSimulator::SetHandler(SimHandlerEntry entry)
{
    QMutexLocker lock(&d->mutex);
    d->handlers.insert(entry.requestId, std::move(entry));
}

void SupplierSimulator::RemoveHandler(int requestId)
{
    QMutexLocker lock(&d->mutex);
    d->handlers.remove(requestId);
}

// Like SetHandler, this reaches only sessions accepted after the call.
void SupplierSimulator::SetFaults(const SimFaults &faults)
{
    QMutexLocker lock(&d->mutex);
    d->config.faults = faults;
}

const SimConfig &SupplierSimulator::Config() const
{
    return d->config;
}

int SupplierSimulator::SessionCount() const
{
    QMutexLocker lock(&d->mutex);
    return static_cast<int>(d->sessions.size());
}

// Sessions are numbered in the order they were accepted; an index out of range gives an empty
// list, and the lines are a copy of what was recorded so far.
QStringList SupplierSimulator::Transcript(int session) const
{
    QMutexLocker lock(&d->mutex);
    if (session < 0 || session >= d->sessions.size())
        return {};
    return d->sessions.at(session)->lines;
}

// With no sessions this asks for index -1 and so gets an empty list.
QStringList SupplierSimulator::LastTranscript() const
{
    return Transcript(SessionCount() - 1);
}

// count is a total of ended sessions since construction, not of new ones. The sessions are
// recounted after each wakeup, and false is returned once the deadline passes.
bool SupplierSimulator::WaitForEndedSessions(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&d->mutex);
    for (;;) {
        int ended = 0;
        for (const auto &s : d->sessions)
            ended += s->ended ? 1 : 0;
        if (ended >= count)
            return true;
        if (!d->sessionEnded.wait(&d->mutex, deadline))
            return false;
    }
}
