// Measures what the Firebird layer costs over raw OO API calls: a 17-parameter
// insert-or-update procedure called N times in one transaction, once through
// fb::StoredProc and once through hand-written IStatement calls.
//
//   fb_bench [--server] [--calls N] [--rounds R] [--dir DIR]
//
// --server goes through the server on localhost (credentials from
// ISC_USER/ISC_PASSWORD or the settings, as the program takes them); DIR must
// then be writable by the server. Every round uses fresh databases and runs
// the raw and the layer variant in alternating order; medians are printed.

#include "core/settings.h"
#include "fb/fb.h"
#include "fb/win1250.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <vector>

namespace {

const char *const kSchema[] = {
    "create table ZBOZI (ID integer not null primary key, KOD varchar(20), NAZEV varchar(80), EAN varchar(20), "
    "CENA numeric(15,2), CENA_MOC numeric(15,2), DPH smallint, MJ varchar(5), BALENI integer, "
    "SKLAD double precision, DATUM date, VYROBCE varchar(40), KATEGORIE integer, POZNAMKA varchar(200), "
    "AKTIVNI smallint, HMOTNOST numeric(9,3), ZEME varchar(3))",
    "create procedure ZBOZI_IU (ID integer, KOD varchar(20), NAZEV varchar(80), EAN varchar(20), "
    "CENA numeric(15,2), CENA_MOC numeric(15,2), DPH smallint, MJ varchar(5), BALENI integer, "
    "SKLAD double precision, DATUM date, VYROBCE varchar(40), KATEGORIE integer, POZNAMKA varchar(200), "
    "AKTIVNI smallint, HMOTNOST numeric(9,3), ZEME varchar(3)) as "
    "begin "
    "  update or insert into ZBOZI (ID, KOD, NAZEV, EAN, CENA, CENA_MOC, DPH, MJ, BALENI, SKLAD, DATUM, VYROBCE, "
    "    KATEGORIE, POZNAMKA, AKTIVNI, HMOTNOST, ZEME) "
    "  values (:ID, :KOD, :NAZEV, :EAN, :CENA, :CENA_MOC, :DPH, :MJ, :BALENI, :SKLAD, :DATUM, :VYROBCE, "
    "    :KATEGORIE, :POZNAMKA, :AKTIVNI, :HMOTNOST, :ZEME) matching (ID); "
    "end",
};

struct Row {
    int id;
    QString kod, nazev, ean;
    double cena, cenaMoc;
    int dph;
    QString mj;
    int baleni;
    double sklad;
    QDate datum;
    QString vyrobce;
    int kategorie;
    QString poznamka; // empty: NULL
    int aktivni;
    double hmotnost;
    QString zeme;
};

std::vector<Row> makeRows(int n)
{
    std::vector<Row> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        Row r;
        r.id = i + 1;
        r.kod = QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0'));
        r.nazev = QStringLiteral("Zboží č. %1 – žluťoučký kůň úpěl ďábelské ódy").arg(i);
        r.ean = QStringLiteral("859%1").arg(i, 10, 10, QLatin1Char('0'));
        r.cena = 10 + (i % 1000) * 0.37;
        r.cenaMoc = r.cena * 1.21;
        r.dph = i % 3 == 0 ? 12 : 21;
        r.mj = QStringLiteral("ks");
        r.baleni = 1 + i % 24;
        r.sklad = (i * 7) % 500 + 0.5;
        r.datum = QDate(2024, 1, 1).addDays(i % 700);
        r.vyrobce = QStringLiteral("Výrobce %1 s.r.o.").arg(i % 300);
        r.kategorie = i % 120;
        if (i % 4 == 0)
            r.poznamka = QStringLiteral("Poznámka k položce %1, dodání do 14 dnů.").arg(i);
        r.aktivni = i % 10 != 0;
        r.hmotnost = 0.125 * (i % 80);
        r.zeme = QStringLiteral("CZ");
        rows.push_back(std::move(r));
    }
    return rows;
}

double runLayer(const QString &name, const DatabaseCredentials &cred, const std::vector<Row> &rows, double *paramsOnlyMs)
{
    fb::Database db;
    db.attach(name, cred);
    fb::Transaction tr(db);
    fb::StoredProc sp(tr, QStringLiteral("ZBOZI_IU"));
    sp.prepare();
    fb::Param id = sp.param("ID"), kod = sp.param("KOD"), nazev = sp.param("NAZEV"), ean = sp.param("EAN"),
              cena = sp.param("CENA"), cenaMoc = sp.param("CENA_MOC"), dph = sp.param("DPH"), mj = sp.param("MJ"),
              baleni = sp.param("BALENI"), sklad = sp.param("SKLAD"), datum = sp.param("DATUM"),
              vyrobce = sp.param("VYROBCE"), kategorie = sp.param("KATEGORIE"), poznamka = sp.param("POZNAMKA"),
              aktivni = sp.param("AKTIVNI"), hmotnost = sp.param("HMOTNOST"), zeme = sp.param("ZEME");
    auto setAll = [&](const Row &r) {
        id.setInt(r.id);
        kod.setText(r.kod);
        nazev.setText(r.nazev);
        ean.setText(r.ean);
        cena.setDouble(r.cena);
        cenaMoc.setDouble(r.cenaMoc);
        dph.setInt(r.dph);
        mj.setText(r.mj);
        baleni.setInt(r.baleni);
        sklad.setDouble(r.sklad);
        datum.setDate(r.datum);
        vyrobce.setText(r.vyrobce);
        kategorie.setInt(r.kategorie);
        if (r.poznamka.isEmpty())
            poznamka.setNull();
        else
            poznamka.setText(r.poznamka);
        aktivni.setInt(r.aktivni);
        hmotnost.setDouble(r.hmotnost);
        zeme.setText(r.zeme);
    };
    // The layer's own work per call: everything but the server's part.
    QElapsedTimer timer;
    timer.start();
    for (const Row &r : rows)
        setAll(r);
    *paramsOnlyMs = double(timer.nsecsElapsed()) / 1e6;

    timer.start();
    fb::TransactionGuard guard(tr);
    for (const Row &r : rows) {
        setAll(r);
        sp.execute();
    }
    guard.commit();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The same through the OO API by hand: the least work that can be done.
// Texts are handed over already in WIN1250 (the layer converts them in the loop).
struct RawRow {
    QByteArray kod, nazev, ean, mj, vyrobce, poznamka, zeme;
};

void check(Firebird::CheckStatusWrapper &status, const char *what)
{
    if (status.getState() & Firebird::IStatus::STATE_ERRORS) {
        char buffer[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(buffer, sizeof buffer, &status);
        throw std::runtime_error(std::string(what) + ": " + buffer);
    }
}

double runRaw(const QString &name, const DatabaseCredentials &cred, const std::vector<Row> &rows)
{
    using namespace Firebird;
    std::vector<RawRow> raw;
    raw.reserve(rows.size());
    for (const Row &r : rows)
        raw.push_back({fb::ToWin1250(r.kod), fb::ToWin1250(r.nazev), fb::ToWin1250(r.ean), fb::ToWin1250(r.mj),
                       fb::ToWin1250(r.vyrobce), fb::ToWin1250(r.poznamka), fb::ToWin1250(r.zeme)});

    IMaster *master = fb_get_master_interface();
    IStatus *st = master->getStatus();
    CheckStatusWrapper status(st);
    IUtil *util = master->getUtilInterface();
    IXpbBuilder *dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, cred.user.toUtf8().constData());
    if (!cred.password.isEmpty())
        dpb->insertString(&status, isc_dpb_password, cred.password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "WIN1250");
    dpb->insertInt(&status, isc_dpb_sql_dialect, 1);
    IProvider *provider = master->getDispatcher();
    IAttachment *att = provider->attachDatabase(&status, name.toUtf8().constData(), dpb->getBufferLength(&status),
                                                dpb->getBuffer(&status));
    check(status, "attach");
    dpb->dispose();
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait,
                                 isc_tpb_write};
    const char *sql = "execute procedure ZBOZI_IU(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    ITransaction *tra = att->startTransaction(&status, sizeof tpb, tpb);
    check(status, "start");
    IStatement *stmt = att->prepare(&status, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
    check(status, "prepare");
    IMessageMetadata *meta = stmt->getInputMetadata(&status);
    std::vector<unsigned> off(17), nul(17);
    for (unsigned i = 0; i < 17; ++i) {
        off[i] = meta->getOffset(&status, i);
        nul[i] = meta->getNullOffset(&status, i);
    }
    const int scaleHmotnost = meta->getScale(&status, 15); // NUMERIC(9,3): scaled integer
    check(status, "metadata");
    std::vector<unsigned char> buffer(meta->getMessageLength(&status) + 8);
    unsigned char *buf = buffer.data();
    auto putText = [&](int i, const QByteArray &b) {
        *reinterpret_cast<unsigned short *>(buf + off[i]) = static_cast<unsigned short>(b.size());
        std::memcpy(buf + off[i] + 2, b.constData(), size_t(b.size()));
        *reinterpret_cast<short *>(buf + nul[i]) = 0;
    };
    auto put = [&](int i, auto value) {
        std::memcpy(buf + off[i], &value, sizeof value);
        *reinterpret_cast<short *>(buf + nul[i]) = 0;
    };
    qint64 factor = 1;
    for (int k = 0; k < -scaleHmotnost; ++k)
        factor *= 10;

    QElapsedTimer timer;
    timer.start();
    for (size_t n = 0; n < rows.size(); ++n) {
        const Row &r = rows[n];
        const RawRow &t = raw[n];
        put(0, qint32(r.id));
        putText(1, t.kod);
        putText(2, t.nazev);
        putText(3, t.ean);
        put(4, r.cena); // NUMERIC(15,2) is DOUBLE PRECISION in dialect 1
        put(5, r.cenaMoc);
        put(6, short(r.dph));
        putText(7, t.mj);
        put(8, qint32(r.baleni));
        put(9, r.sklad);
        ISC_TIMESTAMP ts{ISC_DATE(r.datum.toJulianDay() - 2400001), 0}; // DATE is a timestamp in dialect 1
        put(10, ts);
        putText(11, t.vyrobce);
        put(12, qint32(r.kategorie));
        if (t.poznamka.isEmpty())
            *reinterpret_cast<short *>(buf + nul[13]) = -1;
        else
            putText(13, t.poznamka);
        put(14, short(r.aktivni));
        put(15, qint32(std::llround(r.hmotnost * double(factor))));
        putText(16, t.zeme);
        stmt->execute(&status, tra, meta, buf, nullptr, nullptr);
        check(status, "execute");
    }
    tra->commit(&status);
    check(status, "commit");
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    meta->release();
    stmt->free(&status);
    att->detach(&status);
    provider->release();
    st->dispose();
    return ms;
}

QString freshDatabase(const QString &dir, bool server, const DatabaseCredentials &cred, const QString &tag)
{
    const QString path = dir + QStringLiteral("/bench-%1.fdb").arg(tag);
    QFile::remove(path);
    const QString name = server ? QStringLiteral("localhost:") + path : path;
    fb::Database db;
    db.create(name, cred);
    fb::Transaction tr(db);
    for (const char *sql : kSchema) {
        tr.executeImmediate(QString::fromUtf8(sql));
        tr.commit();
    }
    return name;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    bool server = false;
    int calls = 100000;
    int rounds = 3;
    QString dir;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--server"))
            server = true;
        else if (args[i] == QLatin1String("--calls") && i + 1 < args.size())
            calls = args[++i].toInt();
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dir = args[++i];
        else {
            out << "usage: fb_bench [--server] [--calls N] [--rounds R] [--dir DIR]\n";
            return 2;
        }
    }
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/orbelin-fb-bench-XXXXXX"));
    if (dir.isEmpty()) {
        dir = temp.path();
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                       QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    }
    DatabaseCredentials cred = GetDatabaseCredentials();
    if (!server)
        cred.password.clear();

    try {
        const std::vector<Row> rows = makeRows(calls);
        std::vector<double> raw, layer, params;
        double p = 0;
        for (int round = 0; round < rounds; ++round) {
            const QString a = freshDatabase(dir, server, cred, QStringLiteral("raw%1").arg(round));
            const QString b = freshDatabase(dir, server, cred, QStringLiteral("layer%1").arg(round));
            if (round % 2 == 0) {
                raw.push_back(runRaw(a, cred, rows));
                layer.push_back(runLayer(b, cred, rows, &p));
            } else {
                layer.push_back(runLayer(b, cred, rows, &p));
                raw.push_back(runRaw(a, cred, rows));
            }
            params.push_back(p);
            out << QStringLiteral("round %1: raw %2 ms, layer %3 ms\n")
                       .arg(round + 1)
                       .arg(raw.back(), 0, 'f', 0)
                       .arg(layer.back(), 0, 'f', 0);
            out.flush();
            QFile::remove(QString(a).remove(QStringLiteral("localhost:")));
            QFile::remove(QString(b).remove(QStringLiteral("localhost:")));
        }
        const double r = median(raw), l = median(layer);
        out << QStringLiteral("%1, %2 calls of a 17-parameter procedure in one transaction (median of %3)\n")
                   .arg(server ? QStringLiteral("server on localhost") : QStringLiteral("embedded"))
                   .arg(calls)
                   .arg(rounds)
            << QStringLiteral("raw OO API: %1 ms (%2 us per call)\n").arg(r, 0, 'f', 0).arg(r * 1000 / calls, 0, 'f', 1)
            << QStringLiteral("fb layer:   %1 ms (%2 us per call)\n").arg(l, 0, 'f', 0).arg(l * 1000 / calls, 0, 'f', 1)
            << QStringLiteral("ratio layer/raw: %1\n").arg(l / r, 0, 'f', 3)
            << QStringLiteral("layer parameter work alone (17 values set, texts converted, no call): %1 ms (%2 us "
                              "per call)\n")
                   .arg(median(params), 0, 'f', 1)
                   .arg(median(params) * 1000 / calls, 0, 'f', 2);
    } catch (const std::exception &e) {
        out << "fb_bench: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}
