#include "shell/windows.h"

#include "shell/icons.h"
#include "shell/mainform.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include "accounts/f_users.h"
#include "catalogue/lookup_dlg.h"
#include "fb/error.h"
#include "overviews/d_datumy.h"

QWidget *ShowUsersWindow(TMainForm &main)
{
    return ShowMDIForm<TFUsers>(main.MdiArea(), QString(), true, [&main] { return new TFUsers(main.IBDB); });
}

QWidget *CreateInfoPanel(TMainForm &main)
{
    return TDDatumy::CreateIn(main.MdiArea(), main.IBDB, main.UserInfo.RU_ID, &ImageList16);
}

bool LookUp(TMainForm &main, const QString &sql, const QString &caption, QString &text)
{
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
}
