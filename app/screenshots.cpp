// Takes the screenshots of the program for people to look at (scripts/screenshots
// runs it under Xvfb): the main window after login, the user accounts window and
// the update dates panel.
//
//   orbelin-desk-screenshots DATABASE USER PASSWORD_FILE OUT_FOLDER
//
// Message boxes are printed, not shown, and questions answered with Yes.

#include "core/identity.h"
#include "fb/transaction.h"
#include "shell/icons.h"
#include "shell/application.h"
#include "shell/mainform.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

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

    // Leave without the closing question.
    form.CloseAllMDIChildren();
    form.ShowInfoPanel(false);
    form.session().detach();
    return 0;
}
