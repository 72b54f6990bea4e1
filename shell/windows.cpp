/*
 * Opens the main window's MDI children through ShowMDIForm, each with a factory lambda that builds
 * the window from the main window's session and logged-in user. Settings applied after the call,
 * such as LoggedRemoteId or OpenInEditor, are set again on every call whenever a window is
 * returned. Callbacks handed to child windows reach back into the main window, either by a guarded
 * pointer or by a raw one captured in the editor's host.
 */
#include "shell/windows.h"

#include "shell/f_akt.h"
#include "shell/icons.h"
#include "shell/mainform.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QPointer>

#include "accounts/f_users.h"
#include "catalogue/f_zbozi.h"
#include "catalogue/favourites.h"
#include "catalogue/lookup_dlg.h"
#include "orders/f_objprehled.h"
#include "orders/f_objzbozi.h"
#include "overviews/d_datumy.h"
#include "overviews/f_evidpol.h"
#include "overviews/f_fakt.h"
#include "overviews/f_stats.h"
#include "preview/f_preview.h"
#include "store/transaction.h"

QWidget *ShowUsersWindow(TMainForm &main)
{
    TFUsers *users = ShowMDIForm<TFUsers>(main.MdiArea(), QString(), true,
                                          [&main] { return new TFUsers(main.session().database()); });
    if (users) {
        const TLoginUserInfo &user = main.session().UserInfo;
        // A remote account id of 0 stands for nobody logged in.
        users->LoggedRemoteId = user.Logged ? user.RU_ID : 0;
    }
    return users;
}

QWidget *ShowInvoicesWindow(TMainForm &main)
{
    return ShowMDIForm<TFFakt>(main.MdiArea(), QString(), true, [&main] {
        const TLoginUserInfo &user = main.session().UserInfo;
        auto *invoices = new TFFakt(main.session().database(), user.RU_ID, user.LU_ID);
        // The invoices window's status messages show in the main window's status panel.
        QObject::connect(invoices, &TFFakt::StatusText, &main, &TMainForm::SetStatusText);
        return invoices;
    });
}

QWidget *ShowStatisticsWindow(TMainForm &main)
{
    return ShowMDIForm<TFStats>(main.MdiArea(), QString(), true, [&main] {
        return new TFStats(main.session().database(), main.session().UserInfo.RU_ID);
    });
}

QWidget *ShowOrderedItemsWindow(TMainForm &main)
{
    return ShowMDIForm<TFEvidPol>(main.MdiArea(), QString(), true, [&main] {
        return new TFEvidPol(main.session().database(), main.session().UserInfo.RU_ID);
    });
}

QWidget *ShowGoodsWindow(TMainForm &main)
{
    return ShowMDIForm<TFZbozi>(main.MdiArea(), QStringLiteral("Zboží"), true, [&main] {
        auto *goods = new TFZbozi(main.session());
        QObject::connect(goods, &TFZbozi::StatusText, &main, &TMainForm::SetStatusText);
        return goods;
    });
}

void ExportFavoritesOfUser(TMainForm &main)
{
    ExportFavourites(&main, main.session().database(), main.session().UserInfo);
}

void ImportFavoritesOfUser(TMainForm &main)
{
    ImportFavourites(&main, main.session().database(), main.session().UserInfo);
    // An open goods list showing the favourites shows the new ones.
    if (auto *goods = qobject_cast<TFZbozi *>(main.ZboziWindow.data()))
        goods->CloseOpen();
}

QWidget *ShowObjPrehledWindow(TMainForm &main)
{
    TFObjPrehled *w = ShowMDIForm<TFObjPrehled>(main.MdiArea(), QString(), true,
                                                [&main] { return new TFObjPrehled(main.session()); });
    if (w) {
        // The overview may call OpenInEditor after the main window is gone; the guarded pointer
        // then reads null and the call does nothing.
        QPointer<TMainForm> mainWindow(&main);
        w->OpenInEditor = [mainWindow](int orderId) {
            if (mainWindow)
                OpenOrderInEditor(*mainWindow, orderId);
        };
    }
    return w;
}

QWidget *ShowOrderEditor(TMainForm &main)
{
    TFObjZbozi *editor = ShowMDIForm<TFObjZbozi>(main.MdiArea(), QString(), true, [&main] {
        Session &session = main.session();
        TObjPanel::Host host;
        TMainForm *m = &main;
        // The editor's requests are routed back as named main-window commands ("Transfer",
        // "ActionEvidPol") or through the main window's run form, which may be absent.
        host.Transfer = [m] { m->ExecuteCommand(QStringLiteral("Transfer")); };
        host.StartRun = [m] {
            if (TFAkt *akt = m->AktForm())
                akt->ToolButtonRunClick();
        };
        host.OrderedItemsUpdate = [m] { m->ExecuteCommand(QStringLiteral("ActionEvidPol")); };
        host.PrintOrder = [m](int orderId) { PrintOrder(m->MdiArea(), m->session(), orderId); };
        return new TFObjZbozi(session, std::move(host));
    });
    // The main window's editor is set to whatever ShowMDIForm returned, null included.
    main.ObjZboziWindow = editor;
    return editor;
}

void OpenOrderInEditor(TMainForm &main, int orderId)
{
    // When no editor is returned, the cast yields null and no order is opened.
    if (auto *editor = qobject_cast<TFObjZbozi *>(ShowOrderEditor(main)))
        editor->OpenOrder(orderId);
}

QWidget *CreateInfoPanel(TMainForm &main)
{
    return TDDatumy::CreateIn(main.MdiArea(), main.session().database(), main.session().UserInfo.RU_ID,
                              &ImageList16);
}

bool LookUp(TMainForm &main, const QString &sql, const QString &caption, QString &text)
{
    // The transaction spans the whole dialog, so the lookup rows stay readable until the dialog
    // closes.
    store::Transaction tr(main.session().database());
    TLookUpDlg dlg(tr, &main);
    try {
        dlg.Prepare(sql, caption);
    } catch (const std::exception &e) {
        ShowException(&main, e);
        return false; // the dialog's transaction is rolled back with it
    }
    const bool ok = dlg.exec() == QDialog::Accepted;
    // The text is left unchanged unless the dialog was accepted.
    if (ok)
        text = dlg.Text();
    return ok;
}
