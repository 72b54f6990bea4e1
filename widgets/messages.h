#pragma once
// The program's message boxes and simple questions, routed through one
// replaceable handler so that windows never block a test.
//
// Windows call ShowInfo / ShowWarning / ShowError / AskYesNo / AskText. The
// default handler shows a QMessageBox (or QInputDialog) modally; a test installs
// its own handler (ScopedMessageHandler) that records what was said and gives
// the scripted answers.

#include <QString>
#include <exception>

class QWidget;

enum class MessageKind { Information, Warning, Error, Confirmation };

class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    // Shows a message; for Confirmation returns true for "Yes", otherwise the
    // return value is ignored.
    virtual bool message(QWidget *parent, MessageKind kind, const QString &caption, const QString &text) = 0;
    // Asks for a line of text; returns false when the user cancels. text holds
    // the pre-filled value on entry and the answer on return.
    virtual bool askText(QWidget *parent, const QString &caption, const QString &prompt, QString &text) = 0;
};

// The handler in force (never null: the interactive one unless replaced).
MessageHandler &CurrentMessageHandler();
// Replaces the handler; nullptr restores the interactive one. Returns the previous one.
MessageHandler *SetMessageHandler(MessageHandler *handler);

// Caption of the boxes: the application title (the product title, "ORBELIN
// QORV v. 1.0.0.0").
QString MessageBoxCaption();
void ShowInfo(QWidget *parent, const QString &text);
void ShowWarning(QWidget *parent, const QString &text);
void ShowError(QWidget *parent, const QString &text);
// Confirmation with Yes and No; true for Yes.
bool AskYesNo(QWidget *parent, const QString &text);
// The one way a window shows a failure: an error box with the exception's text
// for the user (AppError::message(), else what()); a UserRefusal is shown the
// same way. The detail stays out of the box.
void ShowException(QWidget *parent, const std::exception &e);
bool AskText(QWidget *parent, const QString &caption, const QString &prompt, QString &text);

// Installs a handler for the lifetime of the object and restores the previous one.
class ScopedMessageHandler
{
public:
    explicit ScopedMessageHandler(MessageHandler *handler) : previous_(SetMessageHandler(handler)) {}
    ~ScopedMessageHandler() { SetMessageHandler(previous_); }
    ScopedMessageHandler(const ScopedMessageHandler &) = delete;
    ScopedMessageHandler &operator=(const ScopedMessageHandler &) = delete;

private:
    MessageHandler *previous_;
};
