// The data handlers that follow the shared frame: request, bind, one
// transaction of procedure calls and the topic's bookkeeping row, commit.
#include "sync/handlers.h"

#include "core/error.h"
#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "protocol/errors.h"
#include "store/transaction.h"
#include "store/updates.h"
#include "sync/catalogue.h"
#include "sync/cataloguepipeline.h"
#include "sync/handlercontext.h"
#include "sync/kinds.h"

#include <cstring>

namespace
{

void execSql(store::Transaction &tr, const QString &sql)
{
    fb::Statement st(tr.native(), sql);
    st.execute();
}

void setOptionalDate(fb::Param p, const std::optional<QDateTime> &value)
{
    if (value)
        p.setDateTime(*value);
    else
        p.setNull();
}

} // namespace

// Only the catalogue streams. The transaction opens inside the frame callback, and the pipeline
// writes while it reads. A failure while receiving or reading rolls back and ends the run. A
// failure while writing or committing rolls back, is shown in an error box, and lets the run
// continue.
void UpdateCatalogue(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Aktualizace sortimentu..."));
    // The dates as they are now, whatever the command put there when it queued.
    SetParameter(*request.Message(), QStringLiteral("datum"), ctx.LastUpdateDate(UpdateTopic::Catalogue));
    SetParameter(*request.Message(), QStringLiteral("datum_kat"),
                 ctx.LastUpdateDate(UpdateTopic::Categories));
    // The document is read as it arrives and written as it is read (the
    // catalogue pipeline): the transaction starts when the data frame does.
    store::Transaction tr(ctx.database);
    CataloguePipeline pipeline(&ctx.listener);
    // Each applied item reports through the pipeline, which moves the gauges on this thread.
    CatalogueWriter writer(tr.native(), [&pipeline] { pipeline.StepProgress(); });
    CataloguePipeline::Result result;
    // The rollback checks isActive, so it also works when no data frame ever started the
    // transaction, and it swallows errors from a lost connection.
    const auto rollback = [&tr] {
        try {
            if (tr.isActive())
                tr.rollback();
        } catch (const std::exception &) {
            // The connection is gone; the server rolls back what is left.
        }
    };
    try {
        bool read = false;
        // The callback runs only when the server sends a data frame; read records that it ran.
        const TRetStdXMLRec reply = ctx.session.RequestDataStreamed(request, [&](FrameStream &frame) {
            tr.start();
            result = pipeline.Run(frame, ctx.session.Connection(), writer);
            read = true;
        });
        // The reply's ID is checked after streaming; a refusal becomes a ServerRefusal through
        // RaiseRefused.
        if (reply.message->GetID() != 0)
            ctx.RaiseRefused(reply.message);
        // A message in place of the data does not bind: that error ends the run.
        if (!read)
            BindRoot<TXMLAktualizace>(HandlerContext::Document(reply));
    } catch (...) {
        // Receiving or reading the document failed: nothing written survives
        // and the error ends the run.
        rollback();
        // Rethrowing passes the original exception on to the engine, which records it as the
        // action's failure.
        throw;
    }

    // From the first procedure call to the refresh, an error is reported here
    // and the run goes on; the whole update is rolled back.
    try {
        // A write error the pipeline caught is rethrown here, so it takes the same path as a
        // failed commit.
        if (result.writeError)
            std::rethrow_exception(result.writeError);
        tr.commit();
        ctx.DatesChanged();
        ctx.listener.RefreshCatalogueWindows();
    } catch (const std::exception &e) {
        rollback();
        // The writer builds the error box text from the error message; the box ends this action,
        // but not the run.
        ctx.listener.ErrorBox(writer.ErrorReport(ErrorMessage(e)));
    }
}

void UpdateUserData(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Načtení uživatelských dat..."));
    const TRetStdXMLRec reply = ctx.Request(request);
    // The gauge has a single step, taken only after the write and the state changes succeed.
    ctx.SetProgressMax(1);
    const auto root = BindRoot<TXMLUserInfoTyp>(HandlerContext::Document(reply));

    store::Transaction tr(ctx.database);
    // The commit happens only through guard.commit() after the procedure has run; an exception
    // before it skips the commit and the date refresh.
    store::TransactionGuard guard(tr);
    fb::StoredProc sp(tr.native(), QStringLiteral("USER_REMOTE_U"));
    sp.param("ID").setInt(ctx.ruId);
    sp.param("NAZEV").setText(root.GetNAZEV());
    sp.param("MESTO").setText(root.GetMESTO());
    sp.param("ULICE").setText(root.GetULICE());
    sp.param("PSC").setText(root.GetPSC());
    sp.param("TEL1").setText(root.GetTEL1());
    sp.param("EMAIL").setText(root.GetEMAIL());
    sp.param("OP").setInt(root.GetOP());
    sp.param("VIP_IN").setInt(root.GetVIP_IN());
    sp.param("VIP_OUT").setInt(root.GetVIP_OUT());
    sp.param("VIP_CHANGE").setInt(root.GetVIP_CHANGE());
    sp.execute();
    guard.commit();
    ctx.DatesChanged();

    // At most one of these two changes applies, because LogInAgain does not match the second test.
    // FirstRun becomes LogInAgain with a notice; AccountNotUpdated becomes None silently.
    if (ctx.firstAktState == FirstRunState::FirstRun) {
        ctx.listener.Information(
            QStringLiteral("Aktualizaci uživatele proběhla úspěšně. Nyní se musíte znovu "
                           "přihlásit nebo spustit program."));
        ctx.firstAktState = FirstRunState::LogInAgain;
        ctx.listener.FirstRunStateChanged(ctx.firstAktState);
    }
    if (ctx.firstAktState == FirstRunState::AccountNotUpdated) {
        ctx.firstAktState = FirstRunState::None;
        ctx.listener.FirstRunStateChanged(ctx.firstAktState);
    }
    ctx.StepProgress();
}

void UpdatePriceList(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Aktualizace ceníku..."));
    // Its own exchange: every reply text in white, and the error without it.
    const QString failed = QStringLiteral("Došlo k chybě!");
    ServerConnection &connection = ctx.session.Connection();
    // The reply arrives in two parts, a message and then a data frame. A refusal in either part is
    // logged and thrown as a ProtocolError carrying only the fixed text.
    request.Send(connection);
    TIMessage answer;
    answer.Receive(connection);
    ctx.Log(answer.Message()->GetTEXT(), LogColor::White);
    if (answer.Message()->GetID() != 0)
        throw ProtocolError(failed);
    TIXML data;
    const XmlDocumentPtr document = data.Receive(connection);
    // The data frame may hold a message instead of a price list; its text is logged before the
    // failure.
    if (data.IsMessage()) {
        ctx.Log(GetMessage(document)->GetTEXT(), LogColor::White);
        throw ProtocolError(failed);
    }
    const auto root = BindRoot<TXMLCenikTyp>(document);
    ctx.SetProgressMax(root.Count());

    store::Transaction tr(ctx.database);
    store::TransactionGuard guard(tr);
    fb::StoredProc sp(tr.native(), QStringLiteral("CENIK_IU"));
    // The parameters are fetched once and set again for every item before each execute.
    fb::Param kod = sp.param("KOD_ZBO"), account = sp.param("USER_REMOTE_ID"), cena = sp.param("CENA");
    for (const TXMLCeny &item : root) {
        // The step comes before the execute, so the gauge counts items started, not items
        // finished.
        ctx.StepProgress();
        kod.setInt(item.GetKOD_ZBO());
        account.setInt(ctx.ruId);
        cena.setDouble(item.GetCENA());
        sp.execute();
    }
    // Records the local time of this update for the account's purchase prices, in the same
    // transaction as the prices.
    execSql(tr, store::topicLocalDateSql(UpdateTopic::PurchasePrices, ctx.ruId));
    guard.commit();
    ctx.DatesChanged();
    ctx.listener.RefreshCatalogueWindows();
}

void UpdateStatistics(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Aktualizace statistik..."));
    SetParameter(*request.Message(), QStringLiteral("datum"), ctx.LastUpdateDate(UpdateTopic::Statistics));
    const TRetStdXMLRec reply = ctx.Request(request);
    const auto root = BindRoot<TXMLStatistikyTyp>(HandlerContext::Document(reply));
    const TXMLObraty obraty = root.GetObraty();
    const TXMLSortimenty sortimenty = root.GetSortimenty();
    const TXMLSortimenty_zbo zbo = root.GetSortimenty_zbo();
    const TXMLSortimenty_vyr vyr = root.GetSortimenty_vyr();
    const TXMLSortimenty_cen cen = root.GetSortimenty_cen();
    // The gauge covers all five lists: for example, 3 + 2 + 0 + 1 + 4 items give a maximum of 10.
    ctx.SetProgressMax(obraty.Count() + sortimenty.Count() + zbo.Count() + vyr.Count() + cen.Count());

    store::Transaction tr(ctx.database);
    store::TransactionGuard guard(tr);
    // A single StoredProc is reused; setProcName switches it between lists, and every parameter is
    // set again after each switch.
    fb::StoredProc sp(tr.native());
    sp.setProcName(QStringLiteral("STAT_OBRAT_IU"));
    for (const TXMLObrat &i : obraty) {
        ctx.StepProgress();
        sp.param("USER_REMOTE_ID").setInt(ctx.ruId);
        sp.param("SUMA_DPH").setDouble(i.GetSUMA_DPH());
        sp.param("SUMA").setDouble(i.GetSUMA());
        sp.param("SUMA_DPH_EL").setDouble(i.GetSUMA_DPH_EL());
        sp.param("SUMA_ZAKL").setDouble(i.GetSUMA_ZAKL());
        sp.param("POC_DODAVEK").setInt(i.GetPOC_DODAVEK());
        sp.param("POC_FAK").setInt(i.GetPOC_FAKT());
        sp.param("MESIC").setInt(i.GetMESIC());
        sp.param("ROK").setInt(i.GetROK());
        sp.execute();
    }
    sp.setProcName(QStringLiteral("STAT_SORTIMENT_IU"));
    for (const TXMLSortiment &i : sortimenty) {
        ctx.StepProgress();
        sp.param("USER_REMOTE_ID").setInt(ctx.ruId);
        sp.param("CELK_POL").setInt(i.GetCELK_POL());
        sp.param("CELK_ZBO").setInt(i.GetCELK_ZBO());
        sp.param("MESIC").setInt(i.GetMESIC());
        sp.param("ROK").setInt(i.GetROK());
        sp.execute();
    }
    sp.setProcName(QStringLiteral("STAT_SORT_ZBO_IU"));
    for (const TXMLSortiment_zbo &i : zbo) {
        ctx.StepProgress();
        sp.param("USER_REMOTE_ID").setInt(ctx.ruId);
        sp.param("POC_KS").setInt(i.GetPOC_KS());
        sp.param("POCET_AJ").setDouble(i.GetPOCET_AJ());
        sp.param("CENA_DPH").setDouble(i.GetCENA_DPH());
        sp.param("MESIC").setInt(i.GetMESIC());
        sp.param("ROK").setInt(i.GetROK());
        sp.param("KOD_ZBO").setInt(i.GetKOD_ZBO());
        sp.execute();
    }
    sp.setProcName(QStringLiteral("STAT_SORT_VYR_IU"));
    for (const TXMLSortiment_vyr &i : vyr) {
        ctx.StepProgress();
        sp.param("USER_REMOTE_ID").setInt(ctx.ruId);
        sp.param("SUMA_DPH").setDouble(i.GetSUMA_DPH());
        sp.param("MESIC").setInt(i.GetMESIC());
        sp.param("ROK").setInt(i.GetROK());
        sp.param("KOD_VYR").setInt(i.GetKOD_VYR());
        sp.execute();
    }
    sp.setProcName(QStringLiteral("STAT_SORT_CEN_IU"));
    for (const TXMLSortiment_cen &i : cen) {
        ctx.StepProgress();
        sp.param("USER_REMOTE_ID").setInt(ctx.ruId);
        sp.param("SUMA_DPH").setDouble(i.GetSUMA_DPH());
        sp.param("MESIC").setInt(i.GetMESIC());
        sp.param("ROK").setInt(i.GetROK());
        sp.param("KOD_CEN").setText(i.GetKOD_CEN());
        sp.execute();
    }
    // The topic's dates take the document's DATUM in the same transaction, so they move only if
    // every row was written.
    execSql(tr, store::topicDatesSql(UpdateTopic::Statistics, ctx.ruId, root.GetDATUM()));
    guard.commit();
    ctx.DatesChanged();
}

void UpdateInvoices(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Aktualizace faktur..."));
    SetParameter(*request.Message(), QStringLiteral("datum"), ctx.LastUpdateDate(UpdateTopic::Invoices));
    const TRetStdXMLRec reply = ctx.Request(request);
    const auto root = BindRoot<TXMLFakturyTyp>(HandlerContext::Document(reply));
    const auto inserts = root.GetIFaktura();
    const auto deletes = root.GetDFaktura();
    // Both lists share one gauge: the inserts run first, then the deletes.
    ctx.SetProgressMax(inserts.Count() + deletes.Count());

    store::Transaction tr(ctx.database);
    store::TransactionGuard guard(tr);
    fb::StoredProc sp(tr.native(), QStringLiteral("FAKTURA_IU"));
    for (const TXMLIFaktura &i : inserts) {
        ctx.StepProgress();
        sp.param("ID_FAKTURA").setInt(i.GetID_FAKTURA());
        sp.param("SUMA_DPH").setDouble(i.GetSUMA_DPH());
        sp.param("SUMA_UHR").setDouble(i.GetSUMA_UHR());
        sp.param("DATUM_F").setDateTime(i.GetDATUM_F());
        // An absent payment date is written as NULL.
        setOptionalDate(sp.param("DATUM_ZAPL"), i.GetDATUM_ZAPL());
        sp.param("DATUM_SPL").setDateTime(i.GetDATUM_SPL());
        sp.param("DOBROPIS").setInt(i.GetDOBROPIS());
        sp.param("DOKLAD").setText(i.GetDOKLAD());
        sp.param("USER_REMOTE_ID").setInt(ctx.ruId);
        sp.execute();
    }
    // The deletes run after every insert, through the same procedure object.
    sp.setProcName(QStringLiteral("FAKTURA_D"));
    for (const TXMLDFaktura &i : deletes) {
        ctx.StepProgress();
        sp.param("ID_FAKTURA").setInt(i.GetID_FAKTURA());
        sp.param("USER_REMOTE_ID").setInt(ctx.ruId);
        sp.execute();
    }
    execSql(tr, store::topicDatesSql(UpdateTopic::Invoices, ctx.ruId, root.GetDATUM()));
    guard.commit();
    ctx.DatesChanged();
}

void UpdateNewDiscounts(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Aktualizace nových rabatů..."));
    const TRetStdXMLRec reply = ctx.Request(request);
    const auto root = BindRoot<TXMLRabatsTyp>(HandlerContext::Document(reply));
    const TXMLRABATs rabat = root.GetRABAT();
    const TXMLR_ZAs za = root.GetR_ZA();
    const TXMLR_COs co = root.GetR_CO();
    // The gauge covers the schemes together with their counted and given goods.
    ctx.SetProgressMax(rabat.Count() + za.Count() + co.Count());

    store::Transaction tr(ctx.database);
    store::TransactionGuard guard(tr);
    // The counted and given goods of the old schemes go with them.
    execSql(tr, store::clearDiscountActionsSql());
    // The schemes are inserted before the goods that refer to them by ID_RABAT.
    fb::StoredProc sp(tr.native(), QStringLiteral("R_RABAT_I"));
    for (const TXMLRABAT &i : rabat) {
        ctx.StepProgress();
        sp.param("ID").setInt(i.GetID());
        sp.param("POPIS").setText(i.GetPOPIS());
        sp.param("DATUM_OD").setDateTime(i.GetDATUM_OD());
        sp.param("DATUM_DO").setDateTime(i.GetDATUM_DO());
        sp.param("ZA_POCET").setInt(i.GetZA_POCET());
        sp.execute();
    }
    sp.setProcName(QStringLiteral("R_ZA_I"));
    for (const TXMLR_ZA &i : za) {
        ctx.StepProgress();
        sp.param("ID").setInt(i.GetID());
        sp.param("ID_RABAT").setInt(i.GetID_RAB());
        sp.param("KOD_ZBO").setInt(i.GetKOD_ZBO());
        sp.param("KOEF").setDouble(i.GetKOEF());
        sp.execute();
    }
    sp.setProcName(QStringLiteral("R_CO_I"));
    for (const TXMLR_CO &i : co) {
        ctx.StepProgress();
        sp.param("ID").setInt(i.GetID());
        sp.param("ID_RABAT").setInt(i.GetID_RAB());
        sp.param("KOD_ZBO").setInt(i.GetKOD_ZBO());
        sp.param("POCET").setInt(i.GetPOCET());
        sp.param("INFO").setText(i.GetINFO());
        sp.execute();
    }
    // The discount date is set for every account, not only the current one, as with
    // UpdateDiscounts below.
    execSql(tr, store::topicLocalDateAllAccountsSql(UpdateTopic::Discounts));
    guard.commit();
    ctx.DatesChanged();
}

void UpdateDiscounts(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Aktualizace rabatů..."));
    const TRetStdXMLRec reply = ctx.Request(request);
    const auto root = BindRoot<TXMLRabatyTyp>(HandlerContext::Document(reply));
    ctx.SetProgressMax(root.Count());

    store::Transaction tr(ctx.database);
    store::TransactionGuard guard(tr);
    // The existing discounts are cleared first, so the document's list replaces them inside one
    // transaction.
    execSql(tr, store::clearDiscountsSql());
    fb::StoredProc sp(tr.native(), QStringLiteral("RABATY_I"));
    for (const TXMLRabatyPolozka &i : root) {
        ctx.StepProgress();
        sp.param("ID").setInt(i.GetID());
        sp.param("KOD_ZBO").setInt(i.GetKOD_ZBO());
        sp.param("ZBO_RAB_NAZEV").setText(i.GetZBO_RAB_NAZEV());
        sp.param("POCET").setInt(i.GetPOCET());
        sp.param("RABAT").setInt(i.GetRABAT());
        sp.execute();
    }
    execSql(tr, store::topicLocalDateAllAccountsSql(UpdateTopic::Discounts));
    guard.commit();
    ctx.DatesChanged();
}

void UpdateOrderedItems(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Aktualizace objednaných položek..."));
    const TRetStdXMLRec reply = ctx.Request(request);
    const auto root = BindRoot<TXMLEvidPolTyp>(HandlerContext::Document(reply));
    ctx.SetProgressMax(root.Count());

    store::Transaction tr(ctx.database);
    store::TransactionGuard guard(tr);
    // Every account's items: the supplier's list replaces the whole table.
    execSql(tr, store::clearOrderedItemsSql());
    fb::StoredProc sp(tr.native(), QStringLiteral("EVID_POL_I"));
    for (const TXMLEvidPolozka &i : root) {
        ctx.StepProgress();
        // The ID column takes the item's ID_VYDEJ.
        sp.param("ID").setInt(i.GetID_VYDEJ());
        sp.param("EL_N").setInt(i.GetEL_N());
        sp.param("KOD_ZBO").setInt(i.GetKOD_ZBO());
        sp.param("SARZE").setText(i.GetSARZE());
        setOptionalDate(sp.param("EXPIRACE"), i.GetEXPIRACE());
        sp.param("RABAT").setInt(i.GetRABAT());
        sp.param("DLUH").setInt(i.GetDLUH());
        sp.param("POCET").setInt(i.GetPOCET());
        sp.param("USER_REMOTE_ID").setInt(ctx.ruId);
        // An absent order date is written as NULL, just like an absent expiry.
        setOptionalDate(sp.param("DATUM_OBJ"), i.GetDATUM());
        sp.execute();
    }
    // Records the local time of the ordered-items update for the current account.
    execSql(tr, store::topicLocalDateSql(UpdateTopic::OrderedItems, ctx.ruId));
    guard.commit();
    ctx.DatesChanged();
}

void SetUpdateDate(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Nastavení data aktualizace..."));
    // A plain message exchange: no document, no transaction and no gauge. A reply ID other than 0
    // throws a ServerRefusal.
    const IXMLMessagePtr reply = ctx.session.ExchangeMessage(request);
    if (reply->GetID() != 0)
        ctx.RaiseRefused(reply);
}

// Maps an action kind to its handler through the handler name stored in the kind's table entry. It
// returns nullptr for a kind without a handler and for a name not listed here; the engine then
// removes that action without doing any work.
SyncHandler FindSyncHandler(int kind)
{
    static const struct {
        const char *name;
        SyncHandler handler;
    } handlers[] = {
        {"UpdateCatalogue", &UpdateCatalogue},
        {"UpdateUserData", &UpdateUserData},
        {"UpdatePriceList", &UpdatePriceList},
        {"UpdateStatistics", &UpdateStatistics},
        {"UpdateInvoices", &UpdateInvoices},
        {"SendOrder", &SendOrder},
        {"ConfirmOrder", &ConfirmOrder},
        {"UpdateDiscounts", &UpdateDiscounts},
        {"UpdateNewDiscounts", &UpdateNewDiscounts},
        {"UpdateOrderedItems", &UpdateOrderedItems},
        {"UpdateProgram", &UpdateProgram},
        {"SetUpdateDate", &SetUpdateDate},
    };
    if (!AkceKindHasHandler(kind))
        return nullptr;
    const rmesg *k = FindActionKind(kind);
    // A linear search by name over the fixed table, compared with strcmp.
    for (const auto &h : handlers)
        if (std::strcmp(h.name, k->handler) == 0)
            return h.handler;
    return nullptr;
}
