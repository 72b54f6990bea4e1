/*
 * Routes messages through a replaceable handler. An interactive handler built on QMessageBox and
 * QInputDialog lives as a file-level object, and a pointer holds any replacement. Every Show and
 * Ask function fetches the handler in force at call time, so a handler installed at any moment
 * affects every later call.
 */
#include "widgets/messages.h"

#include "core/error.h"
#include "core/identity.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace
{

class InteractiveHandler : public MessageHandler
{
public:
    // Only Confirmation has a meaningful result; the other kinds return true once the box closes.
    // Yes is the default button of the question.
    bool message(QWidget *parent, MessageKind kind, const QString &caption, const QString &text) override
    {
        switch (kind) {
        case MessageKind::Information:
            QMessageBox::information(parent, caption, text);
            return true;
        case MessageKind::Warning:
            QMessageBox::warning(parent, caption, text);
            return true;
        case MessageKind::Error:
            QMessageBox::critical(parent, caption, text);
            return true;
        case MessageKind::Confirmation:
            return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::Yes) == QMessageBox::Yes;
        }
        // Reached only for a kind value outside the enumerators.
        return false;
    }
    bool askText(QWidget *parent, const QString &caption, const QString &prompt, QString &text) override
    {
        bool ok = false;
        // text serves as the initial value and is changed only when the user confirms, so
        // cancelling leaves the caller's text as it was.
        const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = answer;
        return ok;
    }
};

// current stays null until SetMessageHandler is called. The interactive object is static, so
// CurrentMessageHandler always has a handler to return by reference.
InteractiveHandler interactive;
MessageHandler *current = nullptr;

} // namespace

QString MessageBoxCaption()
{
    return GetProductTitle();
}

MessageHandler &CurrentMessageHandler()
{
    return current ? *current : interactive;
}

// Takes no ownership: the caller keeps the handler alive while it is installed, as
// ScopedMessageHandler does for its scope.
MessageHandler *SetMessageHandler(MessageHandler *handler)
{
    MessageHandler *previous = current;
    current = handler;
    return previous;
}

void ShowInfo(QWidget *parent, const QString &text)
{
    CurrentMessageHandler().message(parent, MessageKind::Information, MessageBoxCaption(), text);
}

void ShowWarning(QWidget *parent, const QString &text)
{
    CurrentMessageHandler().message(parent, MessageKind::Warning, MessageBoxCaption(), text);
}

void ShowError(QWidget *parent, const QString &text)
{
    CurrentMessageHandler().message(parent, MessageKind::Error, MessageBoxCaption(), text);
}

bool AskYesNo(QWidget *parent, const QString &text)
{
    return CurrentMessageHandler().message(parent, MessageKind::Confirmation, MessageBoxCaption(), text);
}

bool AskText(QWidget *parent, const QString &caption, const QString &prompt, QString &text)
{
    return CurrentMessageHandler().askText(parent, caption, prompt, text);
}

void ShowException(QWidget *parent, const std::exception &e)
{
    // ErrorMessage decides which text of the exception is shown.
    ShowError(parent, ErrorMessage(e));
}
