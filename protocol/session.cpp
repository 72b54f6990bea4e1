/*
 * Drives one server session. OpenSession connects, exchanges greeting, token and welcome, sends
 * the login and logs the reply's parameters. CloseSession sends the logout and disconnects. The
 * request methods send a message and read a reply, plus a data frame when the reply's ID is 0. The
 * account, token and login version are resolved at each OpenSession, from the setters or from the
 * settings file. Log and status output reach the listener only when one is set, and the connection
 * shares that listener.
 */
#include "protocol/session.h"

#include "core/identity.h"
#include "core/settings.h"
#include "protocol/encoding.h"
#include "protocol/errors.h"

QString ServerTokenSettingKey()
{
    return QStringLiteral("ServerToken");
}

QByteArray ConfiguredServerToken()
{
    return IniValue(QStringLiteral("SETUP"), ServerTokenSettingKey()).toString().toLatin1();
}

TransportLimits ConfiguredTransportLimits()
{
    TransportLimits limits;
    const auto mib = [](const char *key, qint64 def) {
        bool ok = false;
        const qint64 v = IniValue(QStringLiteral("SETUP"), QLatin1String(key)).toLongLong(&ok);
        // A value in MiB is shifted by 20 to give bytes, so 64 becomes 67108864. A missing,
        // non-numeric, zero or negative value keeps the default passed in.
        return ok && v > 0 ? v << 20 : def;
    };
    limits.maxFrameBytes = mib("MaxFrameMB", limits.maxFrameBytes);
    limits.maxEntryBytes = mib("MaxEntryMB", limits.maxEntryBytes);
    return limits;
}

ServerSession::ServerSession(SessionListener *listener) : listener_(listener), connection_(listener)
{
    // The limits are read once, here; a change in the settings file takes effect only in a new
    // session object.
    connection_.Limits() = ConfiguredTransportLimits();
}

void ServerSession::SetListener(SessionListener *listener)
{
    listener_ = listener;
    // The session and its connection keep the same listener, so log lines and byte progress go to
    // one place.
    connection_.SetListener(listener);
}

void ServerSession::SetAccount(const RemoteAccountData &account)
{
    // The account is copied into the lambda, so every later OpenSession reuses this snapshot.
    accountSource_ = [account] { return account; };
}

void ServerSession::log(const QString &text, LogColor color, bool bold)
{
    if (listener_)
        listener_->WriteLog(text, color, bold);
}

void ServerSession::status(const QString &text)
{
    if (listener_)
        listener_->SetStatus(text);
}

bool ServerSession::OpenSession()
{
    // The check comes before the status text, so an open session changes nothing on screen.
    if (connection_.Connected())
        return true;
    status(QStringLiteral("Přihlašování..."));
    if (!accountSource_)
        throw ProtocolError(QStringLiteral("Nejsou zadány údaje účtu pro spojení se serverem."));
    // An exception from the source leaves before the log is cleared or anything is sent.
    const RemoteAccountData account = accountSource_();
    if (listener_)
        listener_->ClearLog();

    // A token given by SetToken wins; an empty one falls back to the settings file.
    const QByteArray token = token_.isEmpty() ? ConfiguredServerToken() : token_;
    if (token.isEmpty())
        throw ProtocolError(QStringLiteral("Není nastaven identifikační řetězec pro server "
                                           "(soubor nastavení, sekce SETUP, klíč %1).")
                                .arg(ServerTokenSettingKey()));
    // The token must be exactly kServerTokenLength bytes, each printable ASCII from 0x20 to 0x7E.
    // A 15-byte token holding a tab is refused, as is any other length.
    bool ascii = token.size() == kServerTokenLength;
    for (char c : token)
        ascii = ascii && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    if (!ascii)
        throw ProtocolError(QStringLiteral("Identifikační řetězec pro server musí mít %1 znaků ASCII.")
                                .arg(kServerTokenLength));

    // Any negative value, including the initial -1, means LoginVersionNumber().
    const int version = loginVersion_ >= 0 ? loginVersion_ : LoginVersionNumber();
    // Each line is split at its first '=', so a login or digest that itself contains '=' stays
    // whole in VALUE.
    TIMessage login(100,
                    {QStringLiteral("login=") + account.login,
                     QStringLiteral("password=") + PasswordDigest(account.password),
                     QStringLiteral("version=") + QString::number(version)},
                    QStringLiteral("Login"));

    IXMLMessagePtr reply;
    try {
        // The order is fixed by the protocol: connect, read and log the greeting line, write the
        // raw token, receive the welcome message, then exchange the login.
        connection_.SetHost(account.server);
        connection_.SetPort(account.port);
        connection_.Connect();
        log(connection_.ReadLn(), LogColor::White);
        connection_.WriteRaw(token);
        TIMessage welcome;
        welcome.Receive(connection_);
        log(welcome.Message()->GetTEXT(), LogColor::White);
        reply = ExchangeMessage(login);
    } catch (const ReadTimeoutError &) {
        // Not a failure to connect: it propagates as it is, and the connection
        // stays open for the caller's CloseSession to log out.
        throw;
    } catch (const SocketError &e) {
        // Only socket-level failures inside the try reach this handler. A malformed reply passes
        // by as its own error, unless that error is itself a SocketError.
        log(QStringLiteral("CHYBA: ") + e.message(), LogColor::Red);
        connection_.Abort();
        throw ConnectFailed(e.message());
    }

    // Any nonzero ID, negative ones too, is a refusal, and the reply's TEXT becomes the error
    // text.
    if (reply->GetID() != 0) {
        connection_.Disconnect();
        throw ServerRefusal(reply->GetTEXT());
    }
    TXMLParamList params = reply->GetParam();
    const int n = params.Count();
    for (int i = 0; i < n; ++i) {
        const TXMLParam p = params.Items(i);
        const QString name = p.GetNAME();
        // Names are compared without regard to case, so "USER" matches too. Other names are
        // ignored, and repeated names are each logged in order.
        if (name.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0)
            log(QStringLiteral("Welcome ") + p.GetVALUE(), LogColor::White, true);
        else if (name.compare(QLatin1String("info"), Qt::CaseInsensitive) == 0)
            log(p.GetVALUE(), LogColor::Yellow);
        else if (name.compare(QLatin1String("informace"), Qt::CaseInsensitive) == 0)
            log(p.GetVALUE(), LogColor::Aqua);
    }
    return true;
}

void ServerSession::CloseSession()
{
    // With no connection nothing is sent or logged, not even "Exit".
    if (!connection_.Connected())
        return;
    status(QStringLiteral("Odhlašování..."));
    try {
        TIMessage logout(-1, QStringLiteral("Exit"));
        // The message is built inside the try too, so nothing from this step escapes as a
        // ProtocolError.
        logout.Send(connection_);
    } catch (const ProtocolError &) {
        // The connection broke; there is nobody left to say goodbye to.
    }
    // The connection is closed whether the logout went out or not, and no answer is read.
    connection_.Disconnect();
    log(QStringLiteral("Exit"), LogColor::White, true);
}

IXMLMessagePtr ServerSession::ExchangeMessage(TIMessage &request, const XmlDocumentPtr &document)
{
    request.Send(connection_);
    // The document goes out as a second frame right after the request, before any reply is read.
    if (document) {
        TISendXML data(document);
        data.Send(connection_);
    }
    TIMessage reply;
    reply.Receive(connection_);
    IXMLMessagePtr message = reply.Message();
    // GetID throws FrameError for a reply without a valid ID, so such a reply never reaches the
    // caller.
    log(message->GetTEXT(), message->GetID() != 0 ? LogColor::Orange : LogColor::White);
    return message;
}

TRetStdXMLRec ServerSession::requestData(TIMessage &request, const XmlDocumentPtr &document)
{
    TRetStdXMLRec result;
    result.message = ExchangeMessage(request, document);
    // MessageCount is 1 both for a refusal, which returns with a null document, and for data that
    // arrives.
    result.MessageCount = 1;
    if (result.message->GetID() != 0)
        return result;
    TIXML data;
    // TIXML keeps the default tag 0, so the listener shows this frame's progress. The whole frame
    // is read and parsed before the check below.
    result.document = data.Receive(connection_);
    if (data.IsMessage()) {
        // The document stays in the result beside the message. GetMessage throws FrameError when
        // its root is not Message.
        result.message = GetMessage(result.document);
        result.MessageCount = 2;
        log(result.message->GetTEXT(), LogColor::Red);
    }
    return result;
}

TRetStdXMLRec ServerSession::RequestDataStreamed(TIMessage &request,
                                                 const std::function<void(FrameStream &)> &readData)
{
    TRetStdXMLRec result;
    result.message = ExchangeMessage(request);
    result.MessageCount = 1;
    if (result.message->GetID() != 0)
        return result;
    // FrameStream does not go through TXMLData, which is where the tag is normally set. Setting 0
    // here makes the listener show this frame's progress.
    connection_.SetTag(0);
    FrameStream frame(connection_);
    frame.Open();
    // The entry name is known only after Open has read the local header.
    if (frame.IsMessage()) {
        // ReadAll is bounded by the entry limit, so a large entry named as a message still cannot
        // grow without end.
        XmlDocumentPtr document = XmlDocument::Parse(frame.ReadAll());
        document->SetFileName(frame.EntryName());
        result.document = document;
        result.message = GetMessage(document);
        result.MessageCount = 2;
        log(result.message->GetTEXT(), LogColor::Red);
        return result;
    }
    // readData must read the frame to its end. The result's document stays null and MessageCount
    // stays 1.
    readData(frame);
    return result;
}

TRetStdXMLRec ServerSession::RequestData(TIMessage &request)
{
    // An empty pointer means no second frame is sent.
    return requestData(request, {});
}

TRetStdXMLRec ServerSession::RequestDataWithDocument(TIMessage &request, const XmlDocumentPtr &document)
{
    return requestData(request, document);
}
