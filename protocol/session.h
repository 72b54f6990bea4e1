#pragma once
// A session with the supplier's server:
//
//   server: greeting line (LF)            client: the 15 token characters
//   server: welcome message               client: login (100 "Login": login, password, version)
//   server: login reply                   ... request/reply exchanges ...
//   client: logout (-1 "Exit"), then closes without waiting for an answer.
//
// The session reports to a SessionListener: the log (text, colour, bold), the
// status label, byte progress and the socket's status.

#include "protocol/connection.h"
#include "protocol/framestream.h"
#include "protocol/message.h"
#include "protocol/transport.h"

#include <functional>

// The connection data of a remote account (USER_REMOTE_S_LH).
struct RemoteAccountData {
    QString login;                             // LOGIN
    QString password;                          // HESLO, the stored password; only its digest is sent
    QString server;                            // REMOTE_SERVER
    int port = ServerConnection::kDefaultPort; // REMOTE_PORT
};

// Result of a data request.
struct TRetStdXMLRec {
    XmlDocumentPtr document; // the data document after a successful reply; null otherwise
    IXMLMessagePtr message;  // the reply, or the message that came in place of the data
    qint16 MessageCount = 0; // 1: refused, or data delivered; 2: a message came in place of the data
};

// The settings key of the identification token: section "SETUP", key "ServerToken".
QString ServerTokenSettingKey();
// The token from the settings file; empty when it is not set.
QByteArray ConfiguredServerToken();
constexpr int kServerTokenLength = 15;
// The bounds of frames and archive entries: the defaults of TransportLimits,
// or the settings file's "SETUP" keys "MaxFrameMB" and "MaxEntryMB" (in MiB)
// when they hold positive numbers. A session starts with these.
TransportLimits ConfiguredTransportLimits();

class ServerSession
{
public:
    // Reads the account's connection data at every OpenSession (the update
    // window runs USER_REMOTE_S_LH and commits). It may throw; the error ends
    // OpenSession unchanged.
    using AccountSource = std::function<RemoteAccountData()>;

    explicit ServerSession(SessionListener *listener = nullptr);

    void SetListener(SessionListener *listener);
    void SetAccountSource(AccountSource source) { accountSource_ = std::move(source); }
    void SetAccount(const RemoteAccountData &account);
    // The 15-character identification token; when never set, OpenSession reads
    // it from the settings file (ConfiguredServerToken()).
    void SetToken(const QByteArray &token) { token_ = token; }
    // The login parameter "version"; LoginVersionNumber() unless set.
    void SetLoginVersion(int version) { loginVersion_ = version; }

    ServerConnection &Connection() { return connection_; }
    bool Connected() const { return connection_.Connected(); }

    // Opens the session; true when it is open. An open connection makes it a
    // no-op. Socket-level failures up to the login reply write "CHYBA: " + text
    // in red and throw ConnectFailed ("Nelze navázat spojení.\n\r" + text); a
    // refused login closes the connection and throws ServerRefusal; other
    // failures (broken frames, a read time-out: ReadTimeoutError) propagate
    // unchanged and leave the connection open, so CloseSession still logs out.
    bool OpenSession();
    // Sends the logout (-1 "Exit") when the connection is open, closes it and
    // writes "Exit". Never throws: it runs after failures too.
    void CloseSession();

    // Sends the request (and the document as a second frame when given),
    // receives one reply message, logs its TEXT (orange when ID is not 0).
    IXMLMessagePtr ExchangeMessage(TIMessage &request, const XmlDocumentPtr &document = {});
    TRetStdXMLRec RequestData(TIMessage &request);
    TRetStdXMLRec RequestDataWithDocument(TIMessage &request, const XmlDocumentPtr &document);
    // RequestData for a document too big to hold: after a reply with ID 0 the
    // data frame is opened and handed to readData, which reads it to its end
    // as it arrives. A message in place of the data is read whole and comes
    // back as RequestData gives it (MessageCount 2, logged in red, the
    // message's document as the result's document) without calling readData.
    // Otherwise the result's document stays null.
    TRetStdXMLRec RequestDataStreamed(TIMessage &request, const std::function<void(FrameStream &)> &readData);

private:
    TRetStdXMLRec requestData(TIMessage &request, const XmlDocumentPtr &document);
    void log(const QString &text, LogColor color, bool bold = false);
    void status(const QString &text);

    SessionListener *listener_;
    ServerConnection connection_;
    AccountSource accountSource_;
    QByteArray token_;
    int loginVersion_ = -1;
};
