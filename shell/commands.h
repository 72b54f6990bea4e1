#pragma once
// The command model of the main window: one object per command with its
// caption, short hint (tool tip), long hint (status bar), icon, shortcut and
// enabling rule. The rules are evaluated whenever the application is idle and
// before a command is executed from code.

#include "shell/icons.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <functional>

// Which state enables a command.
enum class CommandRule {
    Main,        // ActionUpdate: logged in and FirstAktState = 0
    First,       // ActionUpdateFirst: logged in or FirstAktState <> 0
    Logout,      // LogoutUpdate: logged in or FirstAktState = 4
    Always,      // no rule
    ChildWindow, // the standard window commands: a child window is open
    Disabled,    // never enabled
};

// What the rules look at.
struct CommandState {
    bool logged = false;
    int firstAktState = 0;
    bool hasChildWindow = false;
};

bool ActionUpdate(const CommandState &s);      // Logged and FirstAktState = 0
bool ActionUpdateFirst(const CommandState &s); // Logged or FirstAktState <> 0
bool LogoutUpdate(const CommandState &s);      // Logged or FirstAktState = 4
bool RuleEnables(CommandRule rule, const CommandState &s);

// The constant description of one command.
struct TCommandDef {
    const char *name;      // "ActionAktAll"
    const char *caption;   // menu caption (UTF-8), "" when none is shown
    const char *shortHint; // "" when none
    const char *longHint;  // "" when none
    CommandRule rule;
    ShellIcon icon;
    const char *shortcut; // QKeySequence text, "" when none
};

// Every command of the main window, in the order of its command list.
const QList<TCommandDef> &MainCommandDefs();

class TCommand : public QAction
{
    Q_OBJECT
public:
    TCommand(const TCommandDef &def, QObject *parent);

    const QString &Name() const { return m_name; }
    CommandRule Rule() const { return m_rule; }
    const QString &ShortHint() const { return m_shortHint; }
    const QString &LongHint() const { return m_longHint; }
    // The hint as stored: the short text, a vertical bar and the long text.
    QString Hint() const;

    // An action for a tool bar with its own caption that follows this command's
    // enabled state and triggers it.
    QAction *ToolbarAction(const QString &caption);

private:
    QString m_name;
    CommandRule m_rule;
    QString m_shortHint;
    QString m_longHint;
};

// The command list: owns the commands, evaluates their rules and executes them
// by name.
class TCommandList : public QObject
{
    Q_OBJECT
public:
    explicit TCommandList(QObject *parent = nullptr);

    void SetStateProvider(std::function<CommandState()> provider) { m_state = std::move(provider); }

    TCommand *Command(const QString &name) const;
    const QList<TCommand *> &Commands() const { return m_commands; }

    // Evaluates every rule against the current state.
    void UpdateAll();
    // Re-evaluates the command's rule; when it is enabled, triggers it and
    // returns true; otherwise does nothing and returns false.
    bool Execute(const QString &name);

    // Evaluates the rules each time the event loop is about to wait (the
    // application is idle).
    void UpdateWhenIdle();

private:
    QList<TCommand *> m_commands;
    QHash<QString, TCommand *> m_byName;
    std::function<CommandState()> m_state;
};
