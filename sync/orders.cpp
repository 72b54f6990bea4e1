// Sending an order to the supplier and confirming it.
#include "store/orders.h"
#include "documents/objednavka.h"
#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/transaction.h"
#include "sync/handlercontext.h"
#include "sync/handlers.h"

#include <optional>

namespace
{

// refused compares the reply's status with these; only when such a status arrives as the sole
// message does it treat the order as gone at the supplier.
constexpr int kSendRefused = 350;
constexpr int kConfirmRefused = 351;

// The order's key: the value of the request's first parameter, whatever its name.
int orderKey(TIMessage &request)
{
    // Only the first parameter is read. A missing parameter or a non-numeric value gives key 0,
    // which readOrder then looks up like any other key.
    const TXMLParamList params = request.Message()->GetParam();
    return params.Count() > 0 ? params.Items(0).GetVALUE().trimmed().toInt() : 0;
}

struct OrderRow {
    qint32 elN = 0;
    QString pozn;
    bool neevidovat = false;
};

// Reads the order in tr; none when there is no such order (then the error box
// has been shown and tr committed: the action counts as done).
std::optional<OrderRow> readOrder(HandlerContext &ctx, store::Transaction &tr, int key)
{
    fb::Statement q(tr.native(), store::orderReadSql(key));
    q.execute();
    if (!q.fetch()) {
        q.close();
        // Committing before the error box means the engine waits for the user's OK with no
        // transaction open.
        tr.commit();
        ctx.listener.ErrorBox(QStringLiteral("Objednávka č.%1 neexistuje!").arg(key));
        return std::nullopt;
    }
    // NEEVIDOVAT counts as set only when it equals 1; any other value leaves it false.
    OrderRow row{q.field("EL_N").toInt(), q.field("POZN").toString(), q.field("NEEVIDOVAT").toInt() == 1};
    q.close();
    return row;
}

// A refused send or confirmation. The refusal that came as the reply to the
// request itself (one message) with the given status means the supplier no
// longer knows the order: the queue is emptied, the order is marked, the
// editor reloads. Then the refusal ends the run.
[[noreturn]] void refused(HandlerContext &ctx, store::Transaction &reads, const TRetStdXMLRec &reply,
                          int deletedStatus, int key)
{
    // The read transaction is ended first, so the marking below runs in a transaction of its own.
    if (reads.isActive())
        reads.commit();
    // For a send, a reply with status 350 and one message empties the queue and marks the order. A
    // reply of 350 with more messages, or any other status, only raises.
    if (reply.message->GetID() == deletedStatus && reply.MessageCount == 1) {
        // The whole queue is dropped, not just this action.
        ctx.DeleteAllActions();
        store::Transaction tr(ctx.database);
        store::TransactionGuard guard(tr);
        fb::Statement st(tr.native(), store::orderDeletedAtSupplierSql(key));
        st.execute();
        // Committed before the raise, so the mark survives the error that ends the run.
        guard.commit();
        if (ctx.editor && ctx.editor->IsOpen())
            ctx.editor->CloseOpenObj();
    }
    ctx.RaiseRefused(reply.message);
}

// An integer of a reply where 0 means none.
void setZeroAsNull(fb::Param p, qint32 value)
{
    if (value == 0)
        p.setNull();
    else
        p.setInt(value);
}

} // namespace

void SendOrder(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Odeslání objednávky..."));
    const int key = orderKey(request);
    store::Transaction tr(ctx.database);
    store::TransactionGuard reading(tr);
    const std::optional<OrderRow> order = readOrder(ctx, tr, key);
    if (!order)
        return;

    // The document starts from the order row's EL_N and POZN; the lines and cancellations below
    // are appended to it.
    OrderDocument doc = NewOrderDocument(order->elN, order->pozn);
    {
        fb::Statement q(tr.native(), store::orderLinesToSendSql(key));
        q.execute();
        struct Line {
            qint32 kod, pocet;
            qint16 evidovat;
        };
        QList<Line> lines;
        // The rows are collected first, so the gauge maximum is known before the items are
        // appended one step at a time.
        while (q.fetch())
            lines.append(
                {q.field("KOD_ZBO").toInt(), q.field("POCET").toInt(), qint16(q.field("EVIDOVAT").toInt())});
        ctx.SetProgressMax(int(lines.size()));
        for (const Line &l : lines) {
            ctx.StepProgress();
            TXMLIPolozka item = doc.order.GetIPolozka().Append();
            item.SetKOD_ZBO(l.kod);
            item.SetPOCET(l.pocet);
            // An order marked NEEVIDOVAT sends 0 for every line's EVIDOVAT; otherwise each line
            // keeps its own flag.
            item.SetEVIDOVAT(order->neevidovat ? qint16(0) : l.evidovat);
        }
    }
    {
        // The cancellation SQL comes as a list joined by newlines into one statement. Each row's
        // ID becomes a DPolozka with ID_VYDEJ, and the gauge restarts for their count.
        fb::Statement q(tr.native(), store::orderCancellationsSql(key).join(QLatin1Char('\n')));
        q.execute();
        QList<qint32> ids;
        while (q.fetch())
            ids << q.field("ID").toInt();
        ctx.SetProgressMax(int(ids.size()));
        for (qint32 id : ids) {
            ctx.StepProgress();
            doc.order.GetDPolozka().Append().SetID_VYDEJ(id);
        }
    }

    // The read transaction stays open during the exchange; any non-zero reply status counts as a
    // refusal.
    const TRetStdXMLRec reply = ctx.session.RequestDataWithDocument(request, doc.document);
    if (reply.message->GetID() != 0)
        refused(ctx, tr, reply, kSendRefused, key);
    const auto root = BindRoot<TXMLOrderReplyTyp>(HandlerContext::Document(reply));
    ctx.ResetProgress();
    ctx.SetProgressMax(root.Count());

    // Reading ends here. The same transaction object then carries the writes under a new guard.
    if (tr.isActive())
        tr.commit();
    store::TransactionGuard writing(tr);
    // Stores the supplier's EL_N, clears EL_N_DLUH and leaves the order unfinished with DOKONCENO
    // 0.
    fb::StoredProc sp(tr.native(), QStringLiteral("OBJEDNAVKA_U"));
    sp.param("ID").setInt(key);
    sp.param("EL_N").setInt(root.GetEL_N());
    sp.param("EL_N_DLUH").setNull();
    sp.param("DOKONCENO").setInt(0);
    sp.execute();
    // commitRetaining commits the header update but keeps the transaction running, so the delete
    // and the inserts below continue in it.
    writing.commitRetaining();
    {
        fb::Statement st(tr.native(), store::orderPostDeleteSql(key));
        st.execute();
    }
    // The same stored-procedure object is reused under a new name, and every parameter is set
    // again for each reply item.
    sp.setProcName(QStringLiteral("OBJ_ZBO_REPLY_I"));
    for (const TXMLPolozka &i : root) {
        ctx.StepProgress();
        sp.param("OBJ_ID").setInt(key);
        sp.param("ID").setInt(i.GetID_VYDEJ());
        sp.param("POCET").setInt(i.GetPOCET());
        sp.param("DLUH").setInt(i.GetDLUH());
        sp.param("RABAT").setInt(i.GetRABAT());
        sp.param("KOD_ZBO").setInt(i.GetKOD_ZBO());
        sp.param("SARZE").setText(i.GetSARZE());
        // The expiry is a date: a time of day that came with it is dropped.
        const std::optional<QDateTime> expirace = i.GetEXPIRACE();
        if (expirace)
            sp.param("EXPIRACE").setDate(expirace->date());
        else
            sp.param("EXPIRACE").setNull();
        sp.execute();
    }
    writing.commit();
    // The editor reloads and comes to the front only when the user sent this order from it and is
    // waiting for the reply.
    if (ctx.editor && ctx.editor->IsOpen() && ctx.editor->WaitingForReply()) {
        ctx.editor->CloseOpenObj();
        ctx.editor->BringToFront();
    }
}

void ConfirmOrder(HandlerContext &ctx, TIMessage &request)
{
    if (!ctx.Connected())
        return;
    ctx.Label(QStringLiteral("Potvrzení objednávky..."));
    const int key = orderKey(request);
    store::Transaction tr(ctx.database);
    store::TransactionGuard reading(tr);
    const std::optional<OrderRow> order = readOrder(ctx, tr, key);
    if (!order)
        return;

    // Unlike a send, the document carries only the order header and the reply is a single record,
    // so the gauge maximum is 1.
    OrderInfoDocument doc = NewOrderInfoDocument(order->elN, order->pozn);
    const TRetStdXMLRec reply = ctx.session.RequestDataWithDocument(request, doc.document);
    if (reply.message->GetID() != 0)
        refused(ctx, tr, reply, kConfirmRefused, key);
    const auto root = BindRoot<TXMLOrderInfo>(HandlerContext::Document(reply));
    ctx.ResetProgress();
    ctx.SetProgressMax(1);

    if (tr.isActive())
        tr.commit();
    store::TransactionGuard writing(tr);
    fb::StoredProc sp(tr.native(), QStringLiteral("OBJEDNAVKA_U"));
    sp.param("ID").setInt(key);
    // A zero from the supplier is stored as NULL, and DOKONCENO 1 marks the order finished.
    setZeroAsNull(sp.param("EL_N"), root.GetEL_N());
    setZeroAsNull(sp.param("EL_N_DLUH"), root.GetEL_N_DLUH());
    sp.param("DOKONCENO").setInt(1);
    sp.execute();
    ctx.StepProgress();
    writing.commitRetaining();
    writing.commit();
    // Unlike SendOrder, this runs whenever the editor is open, whether or not it is waiting for a
    // reply.
    if (ctx.editor && ctx.editor->IsOpen())
        ctx.editor->MoveBackordersAndSave();
}
