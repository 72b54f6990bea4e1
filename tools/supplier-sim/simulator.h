#pragma once
// The project's own supplier server, on loopback only. One thread accepts, one
// thread per connection runs the session:
//
//   greeting line, token check (15 characters), welcome message, login (100,
//   digest checked against the accounts), then requests until logout (-1 "Exit")
//   or the client closing. Request 101 and the data kinds are handlers
//   (handlers.h); the fault switches (SimFaults) break things on purpose.
//
// Every session keeps a transcript of what crossed the wire, in order:
//   "S: greeting <line>"                          server sent the greeting
//   "C: token <15 characters>"                    client sent the token
//   "S: message.xml 0 <TEXT> [name=value, ...]"   a message frame (entry, ID, TEXT, params)
//   "C: message.xml 100 Login [login=..., ...]"
//   "S: <entry> <Root>" / "C: <entry> <Root>"     a data document (entry name, root element)
//   "S: close" / "C: close"                       who ended the connection
//   "S: fault <what>"                             a fault switch acted

#include "tools/supplier-sim/handlers.h"
#include "tools/supplier-sim/simconfig.h"

#include <QStringList>
#include <atomic>
#include <memory>

class SupplierSimulator
{
public:
    explicit SupplierSimulator(SimConfig config);
    ~SupplierSimulator();
    SupplierSimulator(const SupplierSimulator &) = delete;
    SupplierSimulator &operator=(const SupplierSimulator &) = delete;

    // Listens on 127.0.0.1:port (0: any free port). Throws std::runtime_error.
    void Start(quint16 port = 0);
    quint16 Port() const;
    // Stops accepting, ends the running sessions and joins their threads.
    void Stop();

    // This instance's handlers: the registered ones, replaced or removed here
    // (before Start, or between sessions).
    void SetHandler(SimHandlerEntry entry);
    void RemoveHandler(int requestId);
    // Fault switches for the sessions that start from now on.
    void SetFaults(const SimFaults &faults);
    const SimConfig &Config() const;

    // Sessions in the order they started; each one's transcript.
    int SessionCount() const;
    QStringList Transcript(int session) const;
    QStringList LastTranscript() const;
    // Waits until that many sessions have ended; false on time-out.
    bool WaitForEndedSessions(int count, int timeoutMs) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
