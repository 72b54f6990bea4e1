#include "shell/windows.h"

#include "shell/mainform.h"
#include "widgets/messages.h"

QWidget *ShowUsersWindow(TMainForm &main)
{
    ShowInfo(&main, QStringLiteral("Okno „Uživatelské účty“ zatím není k dispozici."));
    return nullptr;
}

QWidget *CreateInfoPanel(TMainForm &main)
{
    Q_UNUSED(main);
    return nullptr;
}

void RefreshInfoPanel(QWidget *panel) { Q_UNUSED(panel); }

bool LookUp(TMainForm &main, const QString &sql, const QString &caption, QString &text)
{
    Q_UNUSED(sql);
    Q_UNUSED(caption);
    Q_UNUSED(text);
    ShowInfo(&main, QStringLiteral("Výběr uživatele zatím není k dispozici."));
    return false;
}
