#include "shell/windows.h"

#include "shell/icons.h"
#include "shell/mainform.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#ifdef ORBELIN_HAVE_ACCOUNTS
#include "accounts/f_users.h"
#endif
#ifdef ORBELIN_HAVE_OVERVIEWS
#include "overviews/d_datumy.h"
#endif
#ifdef ORBELIN_HAVE_CATALOGUE
#include "catalogue/lookup_dlg.h"
#include "fb/error.h"
#endif

QWidget *ShowUsersWindow(TMainForm &main)
{
#ifdef ORBELIN_HAVE_ACCOUNTS
    return ShowMDIForm<TFUsers>(main.MdiArea(), QString(), true, [&main] { return new TFUsers(main.IBDB); });
#else
    ShowInfo(&main, QStringLiteral("Okno „Uživatelské účty“ zatím není k dispozici."));
    return nullptr;
#endif
}

QWidget *CreateInfoPanel(TMainForm &main)
{
#ifdef ORBELIN_HAVE_OVERVIEWS
    return TDDatumy::CreateIn(main.MdiArea(), main.IBDB, main.UserInfo.RU_ID, &ImageList16);
#else
    Q_UNUSED(main);
    return nullptr;
#endif
}

void RefreshInfoPanel(QWidget *panel)
{
#ifdef ORBELIN_HAVE_OVERVIEWS
    if (auto *datumy = qobject_cast<TDDatumy *>(panel))
        datumy->Refresh();
#else
    Q_UNUSED(panel);
#endif
}

bool LookUp(TMainForm &main, const QString &sql, const QString &caption, QString &text)
{
#ifdef ORBELIN_HAVE_CATALOGUE
    TLookUpDlg dlg(main.IBTrDef, &main);
    try {
        dlg.Prepare(sql, caption);
    } catch (const fb::Error &e) {
        main.IBTrDef.rollback();
        ShowError(&main, e.message());
        return false;
    }
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok)
        text = dlg.Text();
    main.IBTrDef.commit();
    return ok;
#else
    Q_UNUSED(sql);
    Q_UNUSED(caption);
    Q_UNUSED(text);
    ShowInfo(&main, QStringLiteral("Výběr uživatele zatím není k dispozici."));
    return false;
#endif
}
