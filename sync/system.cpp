// The client installation itself: the supplier's maintenance scripts at the
// start of every run, and a newer program file.
#include "core/error.h"
#include "core/identity.h"
#include "core/signature.h"
#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "fb/scriptrunner.h"
#include "fb/transaction.h"
#include "protocol/errors.h"
#include "sync/handlercontext.h"
#include "sync/handlers.h"
#include "sync/kinds.h"
#include "sync/programfile.h"

#include <QDir>
#include <QRegularExpression>

void RunSystemOperations(HandlerContext &ctx)
{
    // Without a connection nothing is asked of the server and no script runs.
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Systémové operace..."));
    TIMessage request(akRemoteSql, QStringLiteral("RemoteSQL"));
    const TRetStdXMLRec reply = ctx.Request(request);
    const auto root = BindRoot<TXMLRemoteSql>(HandlerContext::Document(reply));
    ctx.SetProgressMax(root.Count());
    // "\r\n" is listed first, so a CRLF pair counts as one break and does not add an empty script
    // line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const TXMLItems &item : root) {
        ctx.Log(QStringLiteral("Probíhá aktualizace: ") + item.GetINFO() + QStringLiteral("..."),
                LogColor::LightBlue);
        // Lets the window show the log line before a possibly long script starts.
        ctx.listener.ProcessEvents();
        const int id = item.GetID();
        // Each item gets a new transaction and runner, which keeps each script's work apart from
        // the others'.
        fb::Transaction tr(ctx.database);
        fb::ScriptRunner runner(ctx.database, tr);
        runner.setScript(item.GetSQL().split(lineBreak));
        // An invalid script is only logged in red, and the loop goes on with the next item.
        if (!runner.isValid()) {
            ctx.Log(QStringLiteral("Script #%1 contains errors!").arg(id), LogColor::Red);
            continue;
        }
        fb::TransactionGuard guard(tr);
        runner.execute();
        // The script may end the transaction itself, so commit happens only while it is still
        // active.
        if (tr.isActive())
            guard.commit();
    }
}

void UpdateProgram(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Načtení poslední verze programu..."));
    const TRetStdXMLRec reply = ctx.session.RequestData(request);
    const int id = reply.message->GetID();
    // ID 1 with a single message means there is no newer version. The user is told and nothing is
    // saved.
    if (id == 1 && reply.MessageCount == 1) {
        ctx.listener.Information(QStringLiteral("Na serveru není novější verze programu!"));
        return;
    }
    // 0 goes on; 1 in place of the data, and any other value, is a refusal.
    if (id != 0)
        ctx.RaiseRefused(reply.message);
    ctx.SetProgressMax(1);
    const auto root = BindRoot<TXMLClientPrgTyp>(HandlerContext::Document(reply));

    // Saved in the app data folder under the bare server name. An unusable name or a failed write
    // throws AppError.
    const QString path = SaveProgramFile(GetAppDataFolder(), root.GetFILE_NAME(), root.GetPROGRAM());
    ctx.StepProgress();
    const QString quoted = QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
    ctx.listener.Information(
        QStringLiteral("Verze ") + root.GetVERZE() + QStringLiteral(" programu byla uložena jako ") + quoted +
        QStringLiteral(".") + QLatin1Char('\r') +
        QStringLiteral("Po potvrzení se spustí aktualizace. Předtím je však NUTNÉ ukončit běžící aplikaci a "
                       "poté v aktualizaci pokračovat.") +
        QLatin1Char('\r') +
        QStringLiteral("Pokud se aktualizace sama nespustí, můžete tak učinit kdykoliv sami."));
    // The saved file is opened only when its signature checks out against the configured publisher
    // key. Otherwise the reason is logged in red.
    const SignatureCheck check = VerifySignedProgram(path, ConfiguredPublisherKeyPath());
    if (check.ok)
        ctx.listener.OpenFile(path);
    else
        ctx.Log(check.reason, LogColor::Red);
}
