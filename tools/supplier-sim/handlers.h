#pragma once
// The simulator's extension point: one handler per request kind (request ID).
//
// A data kind lives in its own file under tools/supplier-sim/data/ (the build
// picks up every data/*.cpp) and registers itself:
//
//   #include "tools/supplier-sim/handlers.h"
//   namespace {
//   SimReply catalogue(const SimRequest &request)
//   {
//       XmlDocumentPtr doc = ...;                    // build the document
//       return SimReply::Data(QStringLiteral("OK"), doc, QStringLiteral("aktualizace.xml"));
//   }
//   } // namespace
//   ORBELIN_SIM_HANDLER(catalogue, {10, SimTakes::MessageOnly, &catalogue});
//
// The session core does the rest: it reads the client's document first when the
// kind takes one, applies the fault switches, sends the reply message and, when
// its ID is 0 and a data document is given, the data frame. Handlers run on the
// connection's thread; sessions run in parallel, so shared state goes through
// SimContext::State() under SimContext::Mutex().

#include "protocol/message.h"
#include "protocol/xmldocument.h"
#include "tools/supplier-sim/simconfig.h"

#include <QList>
#include <QMap>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class SimContext
{
public:
    explicit SimContext(const SimConfig &config) : config_(config) {}
    const SimConfig &Config() const { return config_; }

    // Server-wide state shared by every session (orders, order numbers ...): one
    // object of type T per key, made on first use. Hold Mutex() while using it.
    template <class T> T &State(const std::string &key)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        std::shared_ptr<void> &slot = states_[key];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }
    std::recursive_mutex &Mutex() { return mutex_; }

private:
    const SimConfig &config_;
    std::recursive_mutex mutex_;
    std::map<std::string, std::shared_ptr<void>> states_;
};

struct SimRequest {
    IXMLMessagePtr message;    // the request message as received
    XmlDocumentPtr document;   // the client's document (kinds that take one), else null
    const SimAccount &account; // the logged-in account
    SimContext &context;
};

struct SimReply {
    int id = 0;                                // 0: success; anything else refuses the request
    QString text;                              // the reply's TEXT, the status line the client logs
    QList<std::pair<QString, QString>> params; // Param elements of the reply, in order
    XmlDocumentPtr data;                       // sent as a second frame when id is 0; null: the reply alone
    QString entryName;                         // entry name of data; empty: data->FileName(), else "file.xml"

    static SimReply Ok(const QString &text) { return {0, text, {}, {}, {}}; }
    static SimReply Refuse(int id, const QString &text) { return {id, text, {}, {}, {}}; }
    static SimReply Data(const QString &text, XmlDocumentPtr data, const QString &entryName = {})
    {
        return {0, text, {}, std::move(data), entryName};
    }
};

enum class SimTakes {
    MessageOnly,        // the request is one message frame
    MessageAndDocument, // the client sends a data document right after the message (orders)
};

using SimHandler = std::function<SimReply(const SimRequest &)>;

struct SimHandlerEntry {
    int requestId = 0;
    SimTakes takes = SimTakes::MessageOnly;
    SimHandler handle;
};

// The handlers registered by the simulator's own files (request 101) and by
// the data kinds. A handler throwing std::exception becomes the reply
// ID 500 with the exception's text.
void RegisterSimHandler(SimHandlerEntry entry);
QMap<int, SimHandlerEntry> RegisteredSimHandlers();

struct SimHandlerRegistrar {
    explicit SimHandlerRegistrar(SimHandlerEntry entry) { RegisterSimHandler(std::move(entry)); }
};
#define ORBELIN_SIM_HANDLER(name, ...)                                                                       \
    static const SimHandlerRegistrar simHandler_##name(SimHandlerEntry __VA_ARGS__)
