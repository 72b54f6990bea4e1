#pragma once
// What GUI tests share: a message handler that records every box and answers
// questions from a script, so that no window ever blocks a test.

#include "widgets/messages.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace guitest
{

struct Message {
    MessageKind kind;
    QString text;
};

class RecordingMessages : public MessageHandler
{
public:
    RecordingMessages() : scope_(this) {}

    bool message(QWidget *, MessageKind kind, const QString &, const QString &text) override
    {
        messages.append({kind, text});
        if (kind != MessageKind::Confirmation)
            return true;
        return yesNo.isEmpty() ? defaultYes : yesNo.takeFirst();
    }
    bool askText(QWidget *, const QString &, const QString &prompt, QString &text) override
    {
        prompts.append(prompt);
        if (answers.isEmpty())
            return false;
        text = answers.takeFirst();
        return true;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : messages)
            out.append(m.text);
        return out;
    }
    QStringList textsOf(MessageKind kind) const
    {
        QStringList out;
        for (const Message &m : messages)
            if (m.kind == kind)
                out.append(m.text);
        return out;
    }

    QList<Message> messages;
    QList<bool> yesNo;      // answers to confirmations, in order
    bool defaultYes = true; // when yesNo is used up
    QStringList answers;    // answers to AskText; none = cancel
    QStringList prompts;

private:
    ScopedMessageHandler scope_;
};

} // namespace guitest
