/*
 * Defines the main window's commands as a static table and builds one TCommand, a QAction, for
 * each entry. Each command carries a rule, and RuleEnables turns a rule and a CommandState into
 * enabled or disabled. TCommandList owns the commands, finds them by name, and re-evaluates every
 * rule from a state callback. This happens on demand, before each Execute, or, once UpdateWhenIdle
 * has connected it, each time the event loop is about to wait.
 */
#include "shell/commands.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

bool ActionUpdate(const CommandState &s)
{
    // Main commands need a logged-in user and firstAktState 0; any other state disables them even
    // when the user is logged in.
    return s.logged && s.firstAktState == 0;
}
bool ActionUpdateFirst(const CommandState &s)
{
    // First commands are off only while logged out with firstAktState 0; any other state enables
    // them.
    return s.logged || s.firstAktState != 0;
}
bool LogoutUpdate(const CommandState &s)
{
    // Logout is enabled when logged in, and also when logged out with firstAktState exactly 4.
    return s.logged || s.firstAktState == 4;
}

bool RuleEnables(CommandRule rule, const CommandState &s)
{
    switch (rule) {
    case CommandRule::Main:
        return ActionUpdate(s);
    case CommandRule::First:
        return ActionUpdateFirst(s);
    case CommandRule::Logout:
        return LogoutUpdate(s);
    case CommandRule::Always:
        return true;
    case CommandRule::ChildWindow:
        return s.hasChildWindow;
    case CommandRule::Disabled:
        return false;
    }
    // Reached only for a value outside the enumerators; such a rule disables its command.
    return false;
}

const QList<TCommandDef> &MainCommandDefs()
{
    using R = CommandRule;
    using I = ShellIcon;
    // Built once, on first use, and shared; TCommandList creates one command per entry in table
    // order. HelpContents1 has the Disabled rule, so both UpdateAll and Execute keep it off.
    static const QList<TCommandDef> defs = {
        {"ActionA", "Základní", "Základní aktualizace",
         "Zákl. akt. (sortiment+číselníky)+Rabaty+Evid. položky+Faktury", R::Main, I::Update, ""},
        {"ActionBase", "Sortiment", "Základní aktualizace", "Základní aktualizace (sortiment+číselníky)",
         R::Main, I::Update, ""},
        {"ActionCenikAkt", "Nákupní ceny", "Aktualizace nákupních cen",
         "Aktualizace sortimentu + Vaše nákupní ceny", R::Main, I::Update, ""},
        {"ActionAktStats", "Statistiky", "Aktualizace statistik", "Aktualizace statistik", R::Main, I::Update,
         ""},
        {"ActionFaktury", "Faktury", "Aktualizace faktur", "Aktualizace faktur", R::Main, I::Update, ""},
        {"ActionRabaty", "Rabaty", "Aktualizace aktuálních rabatů", "", R::Main, I::Update, ""},
        {"ActionEvidPol", "Objednané položky", "Aktualizace objednaných položek", "", R::Main, I::Update, ""},
        {"ActionAUI", "Uživatel", "Aktualizace uživatele", "Aktualizace uživatele", R::First, I::Update, ""},
        {"ActionAktAll", "Vše", "Aktualizovat vše", "Aktualizovat vše", R::Main, I::UpdateAll, ""},
        {"ActionAktPrg", "Aktualizace verze programu", "", "", R::Main, I::Update, ""},
        {"Transfer", "Komunikace", "Komunikace", "Přenos dat mezi klientem a servrem z fronty událostí",
         R::First, I::Transfer, ""},
        {"Users", "Uživatelské účty", "Uživatelské účty", "Uživatelské účty", R::First, I::Users, ""},
        {"OpenZbozi", "Sortiment", "Přehled sortimentu", "Otevření seznamu zboží", R::Main, I::Goods, ""},
        {"OpenObjZbo", "Nová objednávka", "Nová objednávka", "Vytvoření nové objednávky", R::Main,
         I::NewOrder, ""},
        {"OpenObjPrehled", "Přehled objednávek", "Přehled objednávek", "Otevření přehledu objednávek",
         R::Main, I::OrderOverview, ""},
        {"OpenStats", "Statistiky prodejů", "Statistiky prodejů", "Otevření přehledu statistik prodejů",
         R::Main, I::Statistics, ""},
        {"OpenFaktury", "Faktury", "Přehled faktur", "Otevření přehledu faktur", R::Main, I::Invoices, ""},
        {"OpenEvidPol", "Objednané položky", "Přehled objednaných položek", "Přehled objednaných položek",
         R::Main, I::OrderedItems, ""},
        {"ActionSendAllObj", "Odeslání všech objednávek", "Odeslání všech objednávek",
         "Odeslání všech objednávek od všech uživatelů", R::Main, I::SendOrders, ""},
        {"ActionOffAkt", "Offline aktualizace", "", "", R::Main, I::Offline, ""},
        {"ActionRunOnlineServices", "Online služby", "Připojení k online službám",
         "Připojení k online službám", R::Main, I::Online, ""},
        {"ActionExpFavorites", "Export oblíbených položek", "", "", R::Main, I::Favourites, ""},
        {"ActionImpFavorites", "Import oblíbených položek", "", "", R::Main, I::Favourites, ""},
        {"Logout", "Odhlášení", "", "", R::Logout, I::Logout, ""},
        {"ActionUserSel", "", "Výběr uživatele", "", R::Always, I::UserSelect, ""},
        {"actExit", "E&xit", "", "", R::Always, I::Exit, ""},
        {"WindowClose1", "&Zavřít", "Zavřít aktivní okno", "Zavřít aktivní okno", R::ChildWindow,
         I::WindowClose, "Ctrl+F4"},
        {"WindowCascade1", "&Kaskáda", "Kaskáda", "", R::ChildWindow, I::Cascade, ""},
        {"WindowTileHorizontal1", "Dlaždice &horizontálně", "Dlaždice horizontálně", "", R::ChildWindow,
         I::TileHorizontal, ""},
        {"WindowTileVertical1", "&Dlaždice vertikálně", "Dlaždice vertikálně", "", R::ChildWindow,
         I::TileVertical, ""},
        {"HelpContents1", "&Obsah", "", "", R::Disabled, I::Help, ""},
        {"HelpAbout", "O &aplikaci...", "", "", R::Always, I::None, ""},
    };
    return defs;
}

TCommand::TCommand(const TCommandDef &def, QObject *parent)
    : QAction(parent), m_name(QString::fromUtf8(def.name)), m_rule(def.rule),
      m_shortHint(QString::fromUtf8(def.shortHint)), m_longHint(QString::fromUtf8(def.longHint))
{
    setObjectName(m_name);
    // The text is set before the tool tip below, because the tool tip falls back to this caption
    // without its '&'; for example "E&xit" gives the tool tip "Exit".
    setText(QString::fromUtf8(def.caption));
    setIcon(ShellIconOf(def.icon));
    // The tool tip shows the short hint; the status bar the long one (the short
    // one when there is no long text, as a hint without a bar reads).
    if (!m_shortHint.isEmpty())
        setToolTip(m_shortHint);
    else
        setToolTip(QString(text()).remove(QLatin1Char('&')));
    setStatusTip(m_longHint.isEmpty() ? m_shortHint : m_longHint);
    // A null or empty shortcut leaves the action without one.
    if (def.shortcut && *def.shortcut)
        setShortcut(QKeySequence(QString::fromUtf8(def.shortcut)));
}

QString TCommand::Hint() const
{
    if (m_longHint.isEmpty())
        return m_shortHint;
    // A short hint "A" with a long hint "B" gives "A|B"; with no long hint the result is just "A".
    return m_shortHint + QLatin1Char('|') + m_longHint;
}

QAction *TCommand::ToolbarAction(const QString &caption)
{
    // The proxy is a child of the command and is deleted with it; it can show a toolbar caption
    // that differs from the command's own text.
    auto *proxy = new QAction(icon(), caption, this);
    proxy->setObjectName(m_name + QStringLiteral("_toolbar"));
    proxy->setToolTip(toolTip());
    proxy->setStatusTip(statusTip());
    proxy->setEnabled(isEnabled());
    // Only the enabled state is mirrored; a later change to the command's text, icon or tips does
    // not reach the proxy.
    connect(this, &QAction::changed, proxy, [this, proxy] { proxy->setEnabled(isEnabled()); });
    // Triggering the proxy runs the command only while the command is enabled, so a proxy whose
    // state lags cannot run a disabled command.
    connect(proxy, &QAction::triggered, this, [this] {
        if (isEnabled())
            trigger();
    });
    return proxy;
}

TCommandList::TCommandList(QObject *parent) : QObject(parent)
{
    for (const TCommandDef &def : MainCommandDefs()) {
        // Each command is a child of the list, so it lives as long as the list does.
        auto *c = new TCommand(def, this);
        m_commands << c;
        m_byName.insert(c->Name(), c);
    }
}

TCommand *TCommandList::Command(const QString &name) const
{
    // Returns nullptr for an unknown name; the match is case-sensitive.
    return m_byName.value(name, nullptr);
}

void TCommandList::UpdateAll()
{
    // Without a state callback, a default-constructed CommandState is used.
    const CommandState s = m_state ? m_state() : CommandState{};
    for (TCommand *c : m_commands) {
        const bool on = RuleEnables(c->Rule(), s);
        // Commands are set only when their state differs, which keeps the loop cheap when it runs
        // before every wait of the event loop.
        if (c->isEnabled() != on)
            c->setEnabled(on);
    }
}

bool TCommandList::Execute(const QString &name)
{
    TCommand *c = Command(name);
    if (!c)
        return false;
    const CommandState s = m_state ? m_state() : CommandState{};
    // The rule is re-evaluated just before running, so a command whose state changed since the
    // last UpdateAll is refused; false means the name is unknown or the command is disabled.
    c->setEnabled(RuleEnables(c->Rule(), s));
    if (!c->isEnabled())
        return false;
    c->trigger();
    return true;
}

void TCommandList::UpdateWhenIdle()
{
    // With no event dispatcher for this thread yet, nothing is connected; each call adds another
    // connection, so call it once after the loop's dispatcher exists.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TCommandList::UpdateAll);
}
