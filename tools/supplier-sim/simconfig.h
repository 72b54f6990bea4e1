#pragma once
// What the supplier simulator serves: its token, greeting, accounts, the
// maintenance scripts of request 101, fault switches for tests, and the whole
// configuration file for the data kinds to read their own sections from.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

struct SimAccount {
    int id = 0;
    QString login;
    QString password;  // the password whose MD5 digest the client must send
    QString userName;  // login reply parameter "user" (omitted when empty)
    QString info;      // "info" (omitted when empty)
    QString informace; // "informace" (omitted when empty)
    // When set, the login reply carries exactly these parameters (names in any
    // letter case) instead of user, info and informace.
    std::optional<QList<std::pair<QString, QString>>> loginReply;
    QJsonObject json; // the account's entry of the configuration file
};

// A maintenance script sent in the RemoteSql reply to request 101.
struct SimScript {
    int id = 0;
    QString info;
    QString sql;
};

// A reply given in place of the normal one: ID and TEXT.
struct SimCannedMessage {
    int id = 0;
    QString text;
};

// Where a cut frame ends: before its first byte, halfway through its archive,
// or a few bytes before its end.
enum class SimCutAt { Start, Middle, End };

// Fault switches for tests. Request IDs name the request kind they apply to.
struct SimFaults {
    std::optional<QString> refuseLogin;        // the login is refused with this text
    QMap<int, SimCannedMessage> refuseRequest; // the request is answered with this (non-zero) reply
    QSet<int> closeOnRequest;                  // the connection is closed right after the request message
    QSet<int> closeMidFrame;                   // the data frame (else the reply) stops halfway, then close
    QMap<int, SimCannedMessage> messageInsteadOfData; // a message frame comes where the data document should
    QSet<int> hugeFrame;          // the data frame (else the reply) announces 0xFFFFFFF0 bytes
    QMap<int, SimCutAt> cutFrame; // the data frame (else the reply) is cut there, then the connection closes
    QSet<int> corruptArchive;     // a byte of the data frame's compressed entry is changed
    bool storedEntries = false;   // archives store their entry instead of deflating it
    QString dataEntryName;        // entry name of every data document, when set
    QString messageEntryName;     // entry name of every message frame, when set
};

struct SimConfig {
    QByteArray token; // the 15 characters the client must send after the greeting
    QString greeting = QStringLiteral("ORBELIN supplier simulator ready");
    QString welcome = QStringLiteral("Vítejte na serveru dodavatele.");
    QList<SimAccount> accounts;
    QList<SimScript> scripts;
    SimFaults faults;
    QString dataDir;  // folder of the sample data, for the data kinds
    QJsonObject json; // the whole configuration file
    int readTimeoutMs = 600000;
};

// Reads a JSON configuration file:
//   {"token": "...", "greeting": "...", "welcome": "...", "dataDir": "...",
//    "accounts": [{"id": 1, "login": "...", "password": "...", "user": "...",
//                  "info": "...", "informace": "...",
//                  "loginReply": [{"name": "USER", "value": "..."}]}],
//    "scripts": [{"id": 1, "info": "...", "sql": "..."}],
//    "faults": {"refuseLogin": "text", "refuse": [{"id": 10, "code": 1, "text": "..."}],
//               "closeOnRequest": [50], "closeMidFrame": [10], "hugeFrame": [10],
//               "cutFrame": [{"id": 10, "at": "start|middle|end"}], "corruptArchive": [10],
//               "messageInsteadOfData": [{"id": 10, "code": 0, "text": "..."}],
//               "storedEntries": true, "dataEntryName": "...", "messageEntryName": "..."},
//    ... sections of the data kinds ...}
// Throws std::runtime_error with the reason.
SimConfig LoadSimConfig(const QString &path);
void ApplySimConfigJson(SimConfig &config, const QJsonObject &json);

// One --fault switch of the command line:
//   refuse-login=TEXT  refuse=ID:CODE:TEXT  close-on-request=ID  close-mid-frame=ID
//   cut-frame=ID:start|middle|end  corrupt-archive=ID
//   message-instead-of-data=ID:CODE:TEXT  huge-frame=ID  stored-entries
//   data-entry-name=NAME  message-entry-name=NAME
// Returns an error text, empty when the switch was applied.
QString ApplySimFault(SimFaults &faults, const QString &entry);

// --account LOGIN:PASSWORD[:USER NAME]
QString ApplySimAccount(SimConfig &config, const QString &entry);
