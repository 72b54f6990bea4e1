// Takes the screenshots of the program for people to look at (scripts/screenshots
// runs it under Xvfb): the main window after login, the user accounts window, the
// update dates panel, the windows after "Kaskáda", and two of the program's real
// message boxes over the accounts window (a refused login, a Yes/No question).
//
//   orbelin-desk-screenshots DATABASE USER PASSWORD_FILE OUT_FOLDER
//
// Other message boxes are printed, not shown, and questions answered with Yes.

#include "accounts/f_users.h"
#include "core/identity.h"
#include "fb/transaction.h"
#include "shell/icons.h"
#include "shell/application.h"
#include "shell/mainform.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/messages.h"
#include "models/querymodel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <functional>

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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

    // Some dates and points, so that the panel has something to tell.
    try {
        for (UpdateTopic topic : {UpdateTopic::Catalogue, UpdateTopic::Categories,
                                  UpdateTopic::PurchasePrices, UpdateTopic::Discounts,
                                  UpdateTopic::Statistics, UpdateTopic::Invoices, UpdateTopic::OrderedItems})
            form.GetLastUpdateDate(topic, true);
        fb::Transaction tr(form.session().database());
        tr.executeImmediate(QStringLiteral(
            "update aktualizace set datum_local='now' where id_cis_akt in (1,7,2) and id_ur=1"));
        tr.executeImmediate(QStringLiteral(
            "update aktualizace set datum_local='10.03.2009 08:15:00' where id_cis_akt=4 and id_ur=1"));
        tr.executeImmediate(
            QStringLiteral("update user_remote set vip_in=1250, vip_out=300, vip_change=0 where vychozi=1"));
        // A second account of the same supplier, with nobody in it yet.
        tr.executeImmediate(QStringLiteral(
            "insert into user_remote (login, heslo, remote_server, remote_port) "
            "select 'pobocka', 'x', remote_server, remote_port from user_remote where vychozi=1"));
        tr.commit();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sample data: %s\n", e.what());
    }

    form.resize(1180, 740);
    form.show();
    settle(500);
    save(&form, out + QStringLiteral("/login.png"));

    form.LabeledEditUser->setText(args[2]);
    form.LabeledEditHeslo->setText(password);
    form.ButtonLoginClick();
    if (!form.session().UserInfo.Logged) {
        std::fprintf(stderr, "login as %s failed\n", qPrintable(args[2]));
        return 1;
    }
    form.ExecuteCommand(QStringLiteral("ActionAktAll"));
    if (QMdiSubWindow *akt = form.MdiArea()->activeSubWindow())
        akt->setGeometry(300, 20, 420, 330);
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

    // Leave without the closing question.
    form.CloseAllMDIChildren();
    form.ShowInfoPanel(false);
    form.session().detach();
    return 0;
}
