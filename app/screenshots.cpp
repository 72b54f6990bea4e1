// Takes the screenshots of the program for people to look at (scripts/screenshots
// runs it under Xvfb, with the supplier simulator): the first run's user data
// update and the login panel after it, the update window during and after
// "Vše", the main window with the update dates panel, the user accounts
// window, the windows after "Kaskáda", and two of the program's real message
// boxes over the accounts window (a refused login, a Yes/No question).
//
//   orbelin-desk-screenshots DATABASE USER PASSWORD_FILE OUT_FOLDER
//
// DATABASE is new (its default account points at the simulator); every date,
// point and flag in it comes from the real runs. Other message boxes are
// printed, not shown, and questions answered with Yes.

#include "accounts/f_users.h"
#include "catalogue/f_zbozi.h"
#include "catalogue/f_zbozidetail.h"
#include "core/identity.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "models/querymodel.h"
#include "orders/f_objzbozi.h"
#include "shell/application.h"
#include "shell/f_akt.h"
#include "shell/icons.h"
#include "shell/mainform.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <utility>

namespace
{

class PrintedMessages : public MessageHandler
{
public:
    bool message(QWidget *, MessageKind, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n",
                     qPrintable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return true;
    }
    bool askText(QWidget *, const QString &, const QString &, QString &) override { return false; }
};

void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget *w, const QString &file)
{
    settle();
    const bool ok = w->grab().save(file);
    std::fprintf(stdout, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    return ok;
}

// Runs action with the program's real message boxes; the first box that opens
// is photographed with the main window under it and answered with the button
// given.
void saveMessageBox(QWidget *form, const QString &file, QMessageBox::StandardButton answer,
                    const std::function<void()> &action)
{
    ScopedMessageHandler real(nullptr);
    bool seen = false;
    QTimer::singleShot(800, form, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        const QRect r = form->frameGeometry();
        const bool ok =
            QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
        std::fprintf(stdout, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->reject();
    });
    action();
    if (!seen)
        std::fprintf(stderr, "no message box for %s\n", qPrintable(file));
}

// Runs the update window's queue and waits for its end. With a file, the
// window is photographed once while a handler is storing items.
bool runUpdate(TFAkt &akt, const QString &runningFile)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&akt, &TFAkt::RunFinished, &loop, [&](bool result) {
        ok = result;
        loop.quit();
    });
    QTimer watch;
    bool taken = runningFile.isEmpty();
    QObject::connect(&watch, &QTimer::timeout, &akt, [&] {
        if (taken || !akt.Busy() || akt.Gauge2->maximum() < 500 ||
            akt.Gauge2->value() < akt.Gauge2->maximum() / 4)
            return;
        taken = true;
        QWidget *top = akt.window();
        const bool saved = top->grab().save(runningFile);
        std::fprintf(stdout, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(runningFile));
    });
    watch.start(20);
    akt.ToolButtonRunClick();
    if (akt.Busy())
        loop.exec();
    if (!ok)
        std::fprintf(stderr, "the run failed: %s\n", qPrintable(akt.LastResult().error));
    if (!taken)
        std::fprintf(stderr, "no picture of the running update\n");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The desktop program's settings file (the server token) and help pages
    // beside it are the ones this program shows.
    SetProgramFileOverride(QCoreApplication::applicationDirPath() + QStringLiteral("/orbelin-desk"));
    SetUpApplication();
    const QStringList args = QApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: orbelin-desk-screenshots DATABASE USER PASSWORD_FILE OUT_FOLDER\n");
        return 2;
    }
    QFile pwFile(args[3]);
    if (!pwFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[3]));
        return 2;
    }
    const QString password = QString::fromUtf8(pwFile.readLine()).trimmed();
    const QString out = args[4];
    QDir().mkpath(out);

    PrintedMessages printed;
    ScopedMessageHandler scope(&printed);
    TMainForm form({args[1]});
    if (!form.IsConnected())
        return 1;

    // A second account of the same supplier, with nobody in it yet (for the
    // question when it is deleted).
    try {
        fb::Transaction tr(form.session().database());
        tr.executeImmediate(QStringLiteral(
            "insert into user_remote (login, heslo, remote_server, remote_port) "
            "select 'pobocka', 'x', remote_server, remote_port from user_remote where vychozi=1"));
        tr.commit();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sample account: %s\n", e.what());
    }

    form.resize(1180, 740);
    form.show();
    settle(500);

    // A new database: the first run queues the user data update and opens
    // the update window; the run fetches them from the simulator.
    TFAkt *akt = form.AktForm();
    if (!akt || form.session().FirstAktState != FirstRunState::FirstRun) {
        std::fprintf(stderr, "the database is not at its first run\n");
        return 1;
    }
    if (QMdiSubWindow *users = MdiSubWindowOf(form.UsersWindow()))
        users->close();
    if (!runUpdate(*akt, {}))
        return 1;
    save(&form, out + QStringLiteral("/login.png"));

    form.LabeledEditUser->setText(args[2]);
    form.LabeledEditHeslo->setText(password);
    form.ButtonLoginClick();
    if (!form.session().UserInfo.Logged) {
        std::fprintf(stderr, "login as %s failed\n", qPrintable(args[2]));
        return 1;
    }

    // "Vše": every kind of data from the simulator, photographed while the
    // catalogue is being stored and when the run has ended.
    form.ExecuteCommand(QStringLiteral("ActionAktAll"));
    akt = form.AktForm();
    if (!akt)
        return 1;
    save(&form, out + QStringLiteral("/update-window-queue.png"));
    if (!runUpdate(*akt, out + QStringLiteral("/update-window-running.png")))
        return 1;
    save(&form, out + QStringLiteral("/update-window-done.png"));

    if (QMdiSubWindow *sub = MdiSubWindowOf(akt)) {
        sub->showNormal();
        sub->setGeometry(300, 20, 640, 420);
    }
    save(&form, out + QStringLiteral("/main-window.png"));
    if (form.InfoPanel)
        save(form.InfoPanel->parentWidget() ? form.InfoPanel->parentWidget() : form.InfoPanel.data(),
             out + QStringLiteral("/update-dates-panel.png"));

    form.ExecuteCommand(QStringLiteral("Users"));
    settle(500);
    save(&form, out + QStringLiteral("/accounts-window.png"));
    if (QMdiSubWindow *users = form.MdiArea()->activeSubWindow())
        save(users, out + QStringLiteral("/accounts-window-only.png"));

    // A new local user with a login that is taken: the window says so in Czech.
    if (auto *users = qobject_cast<TFUsers *>(form.UsersWindow())) {
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        users->DBGridLocal->setFocus();
        settle();
        if (users->Actions->target() != users->IBDS_local)
            std::fprintf(stderr, "the local users' grid did not take the focus\n");
        users->Actions->DataSetInsert1->trigger();
        users->EditLocalLogin->setFocus();
        settle();
        QTest::keyClicks(users->EditLocalLogin, args[2]);
        settle();
        saveMessageBox(&form, out + QStringLiteral("/accounts-duplicate-login.png"), QMessageBox::Ok,
                       [&] { users->Actions->DataSetPost1->trigger(); });
        users->IBDS_local->cancel();

        // Deleting an account asks first (answered No).
        if (users->IBDS_remote->locate(QStringLiteral("LOGIN"), QStringLiteral("pobocka"))) {
            users->DBGridRemote->setFocus();
            settle();
            saveMessageBox(&form, out + QStringLiteral("/question-yes-no.png"), QMessageBox::No,
                           [&] { users->Actions->DataSetDelete1->trigger(); });
        }
    }

    // "Kaskáda": the windows step down from below the update dates panel,
    // which stays where it is.
    if (QMdiSubWindow *users = form.MdiArea()->activeSubWindow())
        users->showNormal();
    form.ExecuteCommand(QStringLiteral("WindowCascade1"));
    save(&form, out + QStringLiteral("/cascade.png"));

    // "Sortiment": the goods list with its category tree, then the three pages
    // of the goods detail for goods with a picture and a discount action.
    form.CloseAllMDIChildren();
    form.ShowInfoPanel(false);
    form.ExecuteCommand(QStringLiteral("OpenZbozi"));
    settle(500);
    if (auto *goods = qobject_cast<TFZbozi *>(form.ZboziWindow.data())) {
        if (QMdiSubWindow *sub = MdiSubWindowOf(goods))
            sub->showMaximized();
        goods->DBTreeViewKat->expandAll();
        settle();
        save(&form, out + QStringLiteral("/goods-list.png"));
        QVariant kod;
        try {
            fb::Transaction tr(form.session().database());
            fb::Statement q(
                tr,
                QStringLiteral("select first 1 z.kod_zbo from zbozi z where z.foto is not null order by "
                               "(select count(*) from r_za rz where rz.kod_zbo=z.kod_zbo) desc, z.kod_zbo"));
            q.execute();
            if (q.fetch())
                kod = q.value(0);
            q.close();
            tr.commit();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "goods with a picture: %s\n", e.what());
        }
        if (kod.isValid()) {
            goods->IBQ_zbozi->locate(QStringLiteral("KOD_ZBO"), kod);
            TFZboziDetail *detail = goods->FZboziDetail;
            const char *const pages[] = {"/goods-detail-info.png", "/goods-detail-photo.png",
                                         "/goods-detail-discounts.png"};
            for (int page = 0; page < 3; ++page) {
                detail->Prepare(kod, page);
                detail->show();
                settle();
                save(detail, out + QLatin1String(pages[page]));
            }
            detail->done(0);
        }
    }

    // "Nová objednávka": the order editor with a few goods in stock, then the
    // order kept (not sent) so that the editor closes without asking.
    form.CloseAllMDIChildren();
    form.ExecuteCommand(QStringLiteral("OpenObjZbo"));
    settle(500);
    if (auto *editor = qobject_cast<TFObjZbozi *>(form.ObjZboziWindow.data())) {
        if (QMdiSubWindow *sub = MdiSubWindowOf(editor))
            sub->showMaximized();
        QList<int> goods;
        try {
            fb::Transaction tr(form.session().database());
            fb::Statement q(tr,
                            QStringLiteral("select first 4 kod_zbo from zbozi where skladem=1 and aktiva=1 "
                                           "order by nazev"));
            q.execute();
            while (q.fetch())
                goods << q.value(0).toInt();
            q.close();
            tr.commit();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "goods in stock: %s\n", e.what());
        }
        int count = 1;
        for (int kod : goods)
            editor->AddItem(kod, count++);
        settle(500);
        save(&form, out + QStringLiteral("/order-editor.png"));
        editor->CloseOpenObj();
    }
    form.CloseAllMDIChildren();

    // The overviews, each on its own: orders, invoices, sales statistics and
    // the ordered items.
    const std::pair<const char *, const char *> overviews[] = {
        {"OpenObjPrehled", "/order-overview.png"},
        {"OpenFaktury", "/invoices.png"},
        {"OpenStats", "/statistics.png"},
        {"OpenEvidPol", "/ordered-items.png"},
    };
    for (const auto &[command, file] : overviews) {
        form.ExecuteCommand(QString::fromLatin1(command));
        settle(500);
        if (QMdiSubWindow *sub = form.MdiArea()->activeSubWindow())
            sub->showMaximized();
        settle();
        save(&form, out + QLatin1String(file));
        form.CloseAllMDIChildren();
    }

    // Leave without the closing question.
    form.CloseAllMDIChildren();
    form.ShowInfoPanel(false);
    form.session().detach();
    return 0;
}
