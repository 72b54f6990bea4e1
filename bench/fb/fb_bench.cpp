// Measures what the Firebird layer costs over raw OO API calls: a 17-parameter
// insert-or-update procedure called N times in one transaction, once through
// fb::StoredProc and once through hand-written IStatement calls.
//
//   fb_bench [--server] [--forced-writes] [--calls N] [--rounds R] [--dir DIR]
//
// The scratch databases are made without forced writes unless asked: the
// synchronous page writes are the same for both variants and only add noise.
// --server goes through the server on localhost (credentials from
// ISC_USER/ISC_PASSWORD or the settings, as the program takes them); DIR must
// then be writable by the server. Every round uses two fresh databases, one per
// variant, each on its own connection; the variants run side by side in
// alternating chunks of 2000 calls (the machine's load drifts alike for both),
// each in one transaction committed at the end. Medians are printed.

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
#include <ctime>
#include <firebird/Interface.h>
#include <ibase.h>
#include <vector>

namespace
{

// Two DDL statements that freshDatabase runs in order, committing after each, so the table exists
// before the procedure that writes to it is created. "update or insert ... matching (ID)" inserts
// a row when no row has that ID and updates it otherwise. Row ids run from 1 to N and every
// database is fresh, so in this benchmark each call inserts.
const char *const kSchema[] = {
    "create table ZBOZI (ID integer not null primary key, KOD varchar(20), NAZEV varchar(80), EAN "
    "varchar(20), "
    "CENA numeric(15,2), CENA_MOC numeric(15,2), DPH smallint, MJ varchar(5), BALENI integer, "
    "SKLAD double precision, DATUM date, VYROBCE varchar(40), KATEGORIE integer, POZNAMKA varchar(200), "
    "AKTIVNI smallint, HMOTNOST numeric(9,3), ZEME varchar(3))",
    "create procedure ZBOZI_IU (ID integer, KOD varchar(20), NAZEV varchar(80), EAN varchar(20), "
    "CENA numeric(15,2), CENA_MOC numeric(15,2), DPH smallint, MJ varchar(5), BALENI integer, "
    "SKLAD double precision, DATUM date, VYROBCE varchar(40), KATEGORIE integer, POZNAMKA varchar(200), "
    "AKTIVNI smallint, HMOTNOST numeric(9,3), ZEME varchar(3)) as "
    "begin "
    "  update or insert into ZBOZI (ID, KOD, NAZEV, EAN, CENA, CENA_MOC, DPH, MJ, BALENI, SKLAD, DATUM, "
    "VYROBCE, "
    "    KATEGORIE, POZNAMKA, AKTIVNI, HMOTNOST, ZEME) "
    "  values (:ID, :KOD, :NAZEV, :EAN, :CENA, :CENA_MOC, :DPH, :MJ, :BALENI, :SKLAD, :DATUM, :VYROBCE, "
    "    :KATEGORIE, :POZNAMKA, :AKTIVNI, :HMOTNOST, :ZEME) matching (ID); "
    "end",
};

// One call's 17 argument values in the procedure's parameter order. LayerRun reads them through
// setAll, and RawRun reads them by the same index n, next to its pre-converted texts.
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

// Builds n rows deterministically, so both variants and all rounds get identical data. For i = 5:
// id 6, kod "K0000005", cena 10 + 5 * 0.37 = 11.85, dph 21 (5 % 3 is 2), baleni 6, sklad 35.5,
// aktivni 1, hmotnost 0.625, no poznamka. Dates repeat every 700 rows.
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
        // Only every fourth row gets a note, so three rows in four pass POZNAMKA as NULL.
        if (i % 4 == 0)
            r.poznamka = QStringLiteral("Poznámka k položce %1, dodání do 14 dnů.").arg(i);
        // The comparison yields 1 except on every tenth row, so i = 0 gives aktivni 0.
        r.aktivni = i % 10 != 0;
        r.hmotnost = 0.125 * (i % 80);
        r.zeme = QStringLiteral("CZ");
        rows.push_back(std::move(r));
    }
    return rows;
}

// Nanoseconds to milliseconds as a double, e.g. 2500000 ns becomes 2.5 ms.
double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of this thread: with the embedded engine the engine's work runs in
// the calling thread, and other processes on the machine do not count.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds both go to milliseconds, e.g. 1 s + 250000000 ns gives 1250 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Totals for one variant in one round: each chunk's run and the final commit are added with +=.
struct Times {
    double wall = 0;
    double cpu = 0;
    Times &operator+=(const Times &o)
    {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
};

// Wall and CPU time of f().
template <typename F> Times measure(F &&f)
{
    QElapsedTimer timer;
    // The CPU clock is read before the wall timer starts and again after it stops, so both figures
    // cover exactly f().
    const double cpu0 = threadCpuMs();
    timer.start();
    f();
    return {msSince(timer), threadCpuMs() - cpu0};
}

// Through the layer: fb::StoredProc with fb::Param handles, texts converted
// from QString in the loop.
class LayerRun
{
public:
    // m_tr is built from m_db and m_sp from m_tr. This works only because the members are declared
    // in that order. The constructor attaches, prepares, looks up the parameter handles and starts
    // the transaction, so none of that falls inside a timed run.
    LayerRun(const QString &name, const DatabaseCredentials &cred, const std::vector<Row> &rows)
        : m_rows(rows), m_tr(m_db), m_sp(m_tr)
    {
        m_db.attach(name, cred);
        m_sp.setProcName(QStringLiteral("ZBOZI_IU"));
        m_sp.prepare();
        // The order of these names fixes the indexes that setAll uses. For example, m_p[13] must
        // be POZNAMKA.
        for (const char *n : {"ID", "KOD", "NAZEV", "EAN", "CENA", "CENA_MOC", "DPH", "MJ", "BALENI", "SKLAD",
                              "DATUM", "VYROBCE", "KATEGORIE", "POZNAMKA", "AKTIVNI", "HMOTNOST", "ZEME"})
            m_p.push_back(m_sp.param(n));
        // Starting the transaction here keeps its start out of the first timed chunk.
        m_tr.ensureStarted();
    }

    // Sets all 17 parameters from one row, converting each QString in the process.
    void setAll(const Row &r)
    {
        m_p[0].setInt(r.id);
        m_p[1].setText(r.kod);
        m_p[2].setText(r.nazev);
        m_p[3].setText(r.ean);
        m_p[4].setDouble(r.cena);
        m_p[5].setDouble(r.cenaMoc);
        m_p[6].setInt(r.dph);
        m_p[7].setText(r.mj);
        m_p[8].setInt(r.baleni);
        m_p[9].setDouble(r.sklad);
        m_p[10].setDate(r.datum);
        m_p[11].setText(r.vyrobce);
        m_p[12].setInt(r.kategorie);
        // An empty note is sent as NULL rather than as an empty text, matching RawRun's null flag
        // of -1.
        if (r.poznamka.isEmpty())
            m_p[13].setNull();
        else
            m_p[13].setText(r.poznamka);
        m_p[14].setInt(r.aktivni);
        m_p[15].setDouble(r.hmotnost);
        m_p[16].setText(r.zeme);
    }

    // The layer's own work: everything but the server's part.
    double paramsOnly()
    {
        // Runs setAll over every row with no execute, which isolates the layer's own cost. main
        // calls it before any chunk, and run sets every value again before each execute, so the
        // values it leaves behind are never sent.
        QElapsedTimer timer;
        timer.start();
        for (const Row &r : m_rows)
            setAll(r);
        return msSince(timer);
    }

    // Times the rows in the half-open range [begin, end), setting the parameters and executing the
    // procedure once per row.
    Times run(size_t begin, size_t end)
    {
        return measure([&] {
            for (size_t i = begin; i < end; ++i) {
                setAll(m_rows[i]);
                m_sp.execute();
            }
        });
    }

    // Commits the single transaction that all chunks ran in. main adds the commit's time to the
    // variant's total.
    Times commit()
    {
        return measure([&] { m_tr.commit(); });
    }

private:
    // Only a reference is held, so the rows must outlive the object. In main, rows is created
    // before both runs and destroyed after them.
    const std::vector<Row> &m_rows;
    fb::Database m_db;
    fb::Transaction m_tr;
    fb::StoredProc m_sp;
    std::vector<fb::Param> m_p;
};

// Turns an error state in the status into a std::runtime_error whose message starts with `what`,
// followed by the formatted status text. Warnings alone do not throw.
void check(Firebird::CheckStatusWrapper &status, const char *what)
{
    if (status.getState() & Firebird::IStatus::STATE_ERRORS) {
        char buffer[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(buffer, sizeof buffer, &status);
        throw std::runtime_error(std::string(what) + ": " + buffer);
    }
}

// The same through the OO API by hand: the least work that can be done. Texts
// are handed over already in WIN1250 (the layer converts them in the loop).
class RawRun
{
public:
    // m_status wraps m_st, and m_st is declared first, so it is already set when the wrapper is
    // built. Everything that does not belong in the timing is done here: converting the texts,
    // attaching, starting the transaction, preparing, and reading the offsets and scale.
    RawRun(const QString &name, const DatabaseCredentials &cred, const std::vector<Row> &rows)
        : m_rows(rows), m_st(Firebird::fb_get_master_interface()->getStatus()), m_status(m_st)
    {
        using namespace Firebird;
        // Texts are converted to WIN1250 once, before any timing, into m_raw, which has the same
        // indexes as rows.
        for (const Row &r : rows)
            m_raw.push_back({fb::ToWin1250(r.kod), fb::ToWin1250(r.nazev), fb::ToWin1250(r.ean),
                             fb::ToWin1250(r.mj), fb::ToWin1250(r.vyrobce), fb::ToWin1250(r.poznamka),
                             fb::ToWin1250(r.zeme)});
        IMaster *master = fb_get_master_interface();
        IUtil *util = master->getUtilInterface();
        IXpbBuilder *dpb = util->getXpbBuilder(&m_status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_status, isc_dpb_user_name, cred.user.toUtf8().constData());
        // main clears the password for the embedded engine, so no password item is added in that
        // case.
        if (!cred.password.isEmpty())
            dpb->insertString(&m_status, isc_dpb_password, cred.password.toUtf8().constData());
        // The connection charset is WIN1250 and the dialect is 1, so the bytes in m_raw pass
        // unchanged and NUMERIC(15,2) arrives as a double.
        dpb->insertString(&m_status, isc_dpb_lc_ctype, "WIN1250");
        dpb->insertInt(&m_status, isc_dpb_sql_dialect, 1);
        m_provider = master->getDispatcher();
        m_att = m_provider->attachDatabase(&m_status, name.toUtf8().constData(),
                                           dpb->getBufferLength(&m_status), dpb->getBuffer(&m_status));
        check(m_status, "attach");
        dpb->dispose();
        // Read committed, record version, no wait, read-write.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait, isc_tpb_write};
        m_tra = m_att->startTransaction(&m_status, sizeof tpb, tpb);
        check(m_status, "start");
        // The statement is prepared in dialect 1 with metadata prefetched, and all 17 arguments
        // are positional in the procedure's order.
        m_stmt =
            m_att->prepare(&m_status, m_tra, 0,
                           "execute procedure ZBOZI_IU(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", 1,
                           IStatement::PREPARE_PREFETCH_METADATA);
        check(m_status, "prepare");
        m_meta = m_stmt->getInputMetadata(&m_status);
        // m_off[i] is where parameter i's value sits in the message buffer, and m_nul[i] is where
        // its 2-byte null flag sits.
        for (unsigned i = 0; i < 17; ++i) {
            m_off[i] = m_meta->getOffset(&m_status, i);
            m_nul[i] = m_meta->getNullOffset(&m_status, i);
        }
        // Parameter 15 is HMOTNOST. Its scale is -3, so the loop runs three times and m_factor
        // becomes 1000.
        for (int k = 0; k < -m_meta->getScale(&m_status, 15); ++k) // NUMERIC(9,3): a scaled integer
            m_factor *= 10;
        m_buffer.resize(m_meta->getMessageLength(&m_status) + 8);
        check(m_status, "metadata");
    }

    // Releases the objects in the reverse order of acquisition. commit sets m_tra to null, so
    // rollback runs only when the object is destroyed without a commit, for instance after a
    // throw.
    ~RawRun()
    {
        if (m_meta)
            m_meta->release();
        if (m_stmt)
            m_stmt->free(&m_status);
        if (m_tra)
            m_tra->rollback(&m_status);
        if (m_att)
            m_att->detach(&m_status);
        if (m_provider)
            m_provider->release();
        m_st->dispose();
    }

    // One buffer is reused for every call. Each call rewrites all 17 values and null flags, so
    // nothing from the previous row is sent.
    Times run(size_t begin, size_t end)
    {
        unsigned char *buf = m_buffer.data();
        // Writes a VARCHAR as a 2-byte length followed by the bytes, then marks it not null. For
        // "ks", the length is 2 and the bytes are 'k' and 's'.
        auto putText = [&](int i, const QByteArray &b) {
            *reinterpret_cast<unsigned short *>(buf + m_off[i]) = static_cast<unsigned short>(b.size());
            std::memcpy(buf + m_off[i] + 2, b.constData(), size_t(b.size()));
            *reinterpret_cast<short *>(buf + m_nul[i]) = 0;
        };
        // Copies the raw bytes of `value`, so the C++ type decides the width. Use qint32 for
        // INTEGER, short for SMALLINT, double for DOUBLE PRECISION, and ISC_TIMESTAMP for DATE.
        auto put = [&](int i, auto value) {
            std::memcpy(buf + m_off[i], &value, sizeof value);
            *reinterpret_cast<short *>(buf + m_nul[i]) = 0;
        };
        return measure([&] {
            for (size_t n = begin; n < end; ++n) {
                const Row &r = m_rows[n];
                const RawText &t = m_raw[n];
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
                // Shifts QDate's Julian day number into the engine's day count, with time 0
                // meaning midnight. For 2024-01-01, the Julian day is 2460311, so the value is
                // 60310.
                const ISC_TIMESTAMP ts{ISC_DATE(r.datum.toJulianDay() - 2400001), 0}; // DATE is a timestamp
                put(10, ts);
                putText(11, t.vyrobce);
                put(12, qint32(r.kategorie));
                if (t.poznamka.isEmpty())
                    *reinterpret_cast<short *>(buf + m_nul[13]) = -1;
                else
                    putText(13, t.poznamka);
                put(14, short(r.aktivni));
                // The weight is sent as a scaled integer rounded to nearest. For 0.625 * 1000 the
                // value is 625.
                put(15, qint32(std::llround(r.hmotnost * double(m_factor))));
                putText(16, t.zeme);
                // No output metadata or buffer is passed, because the procedure returns nothing.
                m_stmt->execute(&m_status, m_tra, m_meta, buf, nullptr, nullptr);
                check(m_status, "execute");
            }
        });
    }

    // The pointer is cleared after a successful commit so the destructor does not roll the
    // transaction back.
    Times commit()
    {
        return measure([&] {
            m_tra->commit(&m_status);
            check(m_status, "commit");
            m_tra = nullptr;
        });
    }

private:
    struct RawText {
        QByteArray kod, nazev, ean, mj, vyrobce, poznamka, zeme;
    };
    const std::vector<Row> &m_rows;
    std::vector<RawText> m_raw;
    Firebird::IStatus *m_st;
    Firebird::CheckStatusWrapper m_status;
    Firebird::IProvider *m_provider = nullptr;
    Firebird::IAttachment *m_att = nullptr;
    Firebird::ITransaction *m_tra = nullptr;
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IMessageMetadata *m_meta = nullptr;
    // Zeroed until the constructor fills them from the input metadata. The 17 entries match the
    // procedure's 17 parameters.
    unsigned m_off[17] = {}, m_nul[17] = {};
    qint64 m_factor = 1;
    std::vector<unsigned char> m_buffer;
};

// Makes one empty database with the table and procedure and returns its connection name. For tag
// "raw0", the path is DIR/bench-raw0.fdb, prefixed with "localhost:" when going through the
// server.
QString freshDatabase(const QString &dir, bool server, const DatabaseCredentials &cred, const QString &tag,
                      bool forcedWrites)
{
    const QString path = dir + QStringLiteral("/bench-%1.fdb").arg(tag);
    // Removes any file left by an earlier run before creating the database again.
    QFile::remove(path);
    const QString name = server ? QStringLiteral("localhost:") + path : path;
    fb::Database db;
    fb::CreateOptions options;
    options.forcedWrites = forcedWrites;
    db.create(name, cred, options);
    fb::Transaction tr(db);
    // Commits after each DDL statement so the table exists before the procedure that refers to it
    // is compiled.
    for (const char *sql : kSchema) {
        tr.executeImmediate(QString::fromUtf8(sql));
        tr.commit();
    }
    return name;
}

// Takes a copy, sorts it, and returns the element at size / 2. With 3 rounds that is index 1, the
// middle one; with 4 rounds it is the upper of the two middle values.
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
    bool forcedWrites = false;
    int calls = 100000;
    int rounds = 3;
    QString dir;
    const QStringList args = app.arguments().mid(1);
    // Each value option consumes the next argument. Anything unknown, or an option missing its
    // value, prints the usage and exits with 2.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--server"))
            server = true;
        else if (args[i] == QLatin1String("--forced-writes"))
            forcedWrites = true;
        else if (args[i] == QLatin1String("--calls") && i + 1 < args.size())
            calls = args[++i].toInt();
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dir = args[++i];
        else {
            out << "usage: fb_bench [--server] [--forced-writes] [--calls N] [--rounds R] [--dir DIR]\n";
            return 2;
        }
    }
    // The temporary directory is created even when --dir is given, but it is used only without
    // --dir.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/orbelin-fb-bench-XXXXXX"));
    if (dir.isEmpty()) {
        dir = temp.path();
        // Opens the directory to all users so that a server process running as another user can
        // create the databases in it.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther |
                                       QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                       QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    }
    DatabaseCredentials cred = GetDatabaseCredentials();
    // The embedded engine gets no password, and RawRun then leaves it out of the DPB.
    if (!server)
        cred.password.clear();

    try {
        // Rows are generated once and shared by both variants in every round.
        const std::vector<Row> rows = makeRows(calls);
        std::vector<double> raw, layer, rawCpu, layerCpu, params;
        // The machine is shared and its load drifts: both variants run at the
        // same time in alternating chunks, so that drift hits both alike.
        const size_t chunk = 2000;
        for (int round = 0; round < rounds; ++round) {
            const QString a =
                freshDatabase(dir, server, cred, QStringLiteral("raw%1").arg(round), forcedWrites);
            const QString b =
                freshDatabase(dir, server, cred, QStringLiteral("layer%1").arg(round), forcedWrites);
            Times rawT, layerT;
            {
                // The block scope destroys both runs, and with them their connections, before the
                // database files are removed below.
                RawRun rawRun(a, cred, rows);
                LayerRun layerRun(b, cred, rows);
                // Measured before any timed chunk, with the database unused.
                params.push_back(layerRun.paramsOnly());
                for (size_t begin = 0, k = 0; begin < rows.size(); begin += chunk, ++k) {
                    const size_t end = std::min(rows.size(), begin + chunk);
                    // Chooses which variant goes first in each chunk and alternates every chunk.
                    // Round 0 starts raw-first, round 1 layer-first. With 100000 calls there are
                    // 50 chunks, and the last chunk can be shorter, e.g. 4000–4500 when calls is
                    // 4500.
                    if ((k + size_t(round)) % 2 == 0) {
                        rawT += rawRun.run(begin, end);
                        layerT += layerRun.run(begin, end);
                    } else {
                        layerT += layerRun.run(begin, end);
                        rawT += rawRun.run(begin, end);
                    }
                }
                // Each variant's commit is timed and counted in its total, since one transaction
                // covers all its calls.
                rawT += rawRun.commit();
                layerT += layerRun.commit();
            }
            raw.push_back(rawT.wall);
            layer.push_back(layerT.wall);
            rawCpu.push_back(rawT.cpu);
            layerCpu.push_back(layerT.cpu);
            out << QStringLiteral(
                       "round %1: raw %2 ms (CPU %5 ms), layer %3 ms (CPU %6 ms), ratio %4 (CPU %7)\n")
                       .arg(round + 1)
                       .arg(rawT.wall, 0, 'f', 0)
                       .arg(layerT.wall, 0, 'f', 0)
                       .arg(layerT.wall / rawT.wall, 0, 'f', 3)
                       .arg(rawT.cpu, 0, 'f', 0)
                       .arg(layerT.cpu, 0, 'f', 0)
                       .arg(layerT.cpu / rawT.cpu, 0, 'f', 3);
            // Flushing prints each round as soon as it finishes.
            out.flush();
            // Stripping the "localhost:" prefix turns the connection name back into the file path.
            QFile::remove(QString(a).remove(QStringLiteral("localhost:")));
            QFile::remove(QString(b).remove(QStringLiteral("localhost:")));
        }
        // Wall-time medians per variant. The ratio below is layer over raw, and the per-call
        // figure is ms * 1000 / calls, e.g. 5000 ms over 100000 calls gives 50 µs.
        const double r = median(raw), l = median(layer);
        out << QStringLiteral(
                   "%1%4, %2 calls of a 17-parameter procedure in one transaction (median of %3)\n")
                   .arg(server ? QStringLiteral("server on localhost") : QStringLiteral("embedded"))
                   .arg(calls)
                   .arg(rounds)
                   .arg(forcedWrites ? QStringLiteral(", forced writes") : QString())
            << QStringLiteral("raw OO API: %1 ms (%2 us per call)\n")
                   .arg(r, 0, 'f', 0)
                   .arg(r * 1000 / calls, 0, 'f', 1)
            << QStringLiteral("fb layer:   %1 ms (%2 us per call)\n")
                   .arg(l, 0, 'f', 0)
                   .arg(l * 1000 / calls, 0, 'f', 1)
            << QStringLiteral("ratio layer/raw: %1\n").arg(l / r, 0, 'f', 3)
            << QStringLiteral("CPU time of the calling thread: raw %1 ms, layer %2 ms, ratio %3%4\n")
                   .arg(median(rawCpu), 0, 'f', 0)
                   .arg(median(layerCpu), 0, 'f', 0)
                   .arg(median(layerCpu) / median(rawCpu), 0, 'f', 3)
                   .arg(server ? QStringLiteral(" (client side only: the server's work is not in it)")
                               : QStringLiteral(" (the embedded engine's work included)"))
            << QStringLiteral(
                   "layer parameter work alone (17 values set, texts converted, no call): %1 ms (%2 us "
                   "per call)\n")
                   .arg(median(params), 0, 'f', 1)
                   .arg(median(params) * 1000 / calls, 0, 'f', 2);
    } catch (const std::exception &e) {
        out << "fb_bench: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}
