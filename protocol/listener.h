#pragma once
// Who shows what a session does: the update window, the command-line tool. The
// protocol layer has no widgets; it reports through this interface.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The log colours that carry meaning.
enum class LogColor {
    White,     // #FFFFFF greeting, welcome, reply texts with ID 0, "Welcome " + user, "Exit"
    Yellow,    // #FFFF00 login reply parameter info
    Aqua,      // #00FFFF login reply parameter informace
    Orange,    // #FF8040 reply texts with ID not 0
    Red,       // #FF0000 "CHYBA: " + socket error, a message in place of a data document
    LightBlue, // #D0E0FB "Probíhá aktualizace: ..."
};
// 0xRRGGBB
quint32 LogColorRgb(LogColor color);
const char *LogColorName(LogColor color); // "white", "yellow" ...

// "[dd.mm.yy HH:MM:SS] text": one log line as the update window shows it.
QString LogLineText(const QDateTime &when, const QString &text);
// "%d/%d kB": bytes so far and expected, each divided by 1024, remainder dropped.
QString TransferKBText(qint64 done, qint64 total);

class SessionListener
{
public:
    virtual ~SessionListener() = default;

    // The log.
    virtual void ClearLog() {}
    virtual void WriteLog(const QString &text, LogColor color, bool bold)
    {
        Q_UNUSED(text)
        Q_UNUSED(color)
        Q_UNUSED(bold)
    }
    // The status label ("Přihlašování...", "Odhlašování...").
    virtual void SetStatus(const QString &text) { Q_UNUSED(text) }

    // Byte progress of one frame. tag is the connection's tag: 1 while a message
    // travels, 0 while a data document does. The update window shows progress
    // only while the tag is 0.
    virtual void TransferBegin(qint64 expectedBytes, int tag)
    {
        Q_UNUSED(expectedBytes)
        Q_UNUSED(tag)
    }
    virtual void TransferProgress(qint64 doneBytes, qint64 expectedBytes, int tag)
    {
        Q_UNUSED(doneBytes)
        Q_UNUSED(expectedBytes)
        Q_UNUSED(tag)
    }
    virtual void TransferEnd(int tag) { Q_UNUSED(tag) }
    // The socket's status text ("Připojování k ...", "Připojeno.", "Odpojeno.").
    virtual void SocketStatus(const QString &text) { Q_UNUSED(text) }

    // Called while a socket call waits (at least every 100 ms) and after each
    // progress step: a window lets pending events run here. It may throw to
    // abandon the wait; the exception propagates to the caller of the socket call.
    virtual void ProcessEvents() {}
};
