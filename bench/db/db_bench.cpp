// Times the statements the program runs in bulk against a database at the
// program's schema:
//   - ZBOZI_IU for N new cards, then for the same N cards again (updates),
//     in one transaction, as the catalogue update calls it (no photos);
//   - the three stock refresh statements with a stock state for half the goods;
//   - the goods list query opened and read to the end;
//   - LOGIN (one Argon2id check) K times.
//
//   db_bench [--server] [--cards N] [--logins K] [--dir DIR]
//
// --server goes through the server on localhost (credentials as the program
// takes them); DIR must then be writable by the server.

#include "core/settings.h"
#include "db/consolefeedback.h"
#include "db/localusers.h"
#include "db/upgrade.h"
#include "fb/fb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace
{

// Shared by report and by the upgrade feedback, so both kinds of output go to stdout in the order
// they happen.
QTextStream out(stdout);

// Pads the name to 36 and the milliseconds to 7 columns; a positive count adds the average, for
// example 2500 ms over 100000 cards prints 25.0 us each, while a count of 0 (the schema step)
// prints the total alone.
void report(const char *what, qint64 ms, int count)
{
    out << QString::fromLatin1(what).leftJustified(36) << QString::number(ms).rightJustified(7) << " ms";
    if (count > 0)
        out << "  (" << QString::number(double(ms) * 1000.0 / count, 'f', 1) << " us each, " << count << ")";
    out << '\n';
    out.flush();
}

// Card codes run 1..n and only the name depends on round, so calling it twice with the same n
// writes the same codes again. Cyclic fields vary per card: for i=1003, KOD_VYR is 4, VOLNO is 2
// and CENA is 13.
void writeCards(fb::Transaction &tr, int n, int round)
{
    // Prepared once and reused; every parameter is set again before each execute, including FOTO
    // as null.
    fb::StoredProc sp(tr, QStringLiteral("ZBOZI_IU"));
    for (int i = 1; i <= n; ++i) {
        sp.param("KOD_ZBO").setInt(i);
        sp.param("NAZEV").setText(QStringLiteral("Zboží číslo %1 varianta %2").arg(i).arg(round));
        sp.param("NAZEV_DOPL").setText(QStringLiteral("doplněk"));
        sp.param("KOD_VYR").setInt(1 + i % 50);
        sp.param("KOD_OBJTYP").setText(QStringLiteral("SK"));
        sp.param("KOD_DRU").setInt(1);
        sp.param("KOD_CEN").setText(QStringLiteral("A"));
        sp.param("KOD_CSK").setText(QStringLiteral("CS"));
        sp.param("BALENI1").setInt(6);
        sp.param("AKTIVA").setInt(1);
        sp.param("VOLNE").setInt(1);
        sp.param("VOLNO").setInt(i % 7);
        sp.param("CENA").setDouble(10.0 + i % 1000);
        sp.param("KOD_DPH").setInt(21);
        sp.param("IS_FOTO").setInt(0);
        sp.param("KOD_PRI").setText(QStringLiteral("P%1").arg(i));
        sp.param("FOTO").setNull();
        sp.execute();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool server = false;
    int cards = 100000;
    int logins = 5;
    QString dir;
    // Drops the program name; an option that takes a value but has none after it (a trailing
    // --cards) falls to the usage text and exit code 2.
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--server"))
            server = true;
        else if (args[i] == QLatin1String("--cards") && i + 1 < args.size())
            cards = args[++i].toInt();
        else if (args[i] == QLatin1String("--logins") && i + 1 < args.size())
            logins = args[++i].toInt();
        else if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dir = args[++i];
        else {
            QTextStream(stderr) << "usage: db_bench [--server] [--cards N] [--logins K] [--dir DIR]\n";
            return 2;
        }
    }
    // Created even when --dir is given, and removed with its contents when main returns.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/orbelin-db-bench-XXXXXX"));
    if (dir.isEmpty()) {
        dir = tmp.path();
        // Write and execute for others let a server process running as another user create the
        // database file here.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther |
                                       QFileDevice::ExeOther);
    }
    const QString file = dir + QStringLiteral("/bench.fdb");
    // A database left by an earlier run is removed so that create starts from nothing.
    QFile::remove(file);
    const QString name = server ? QStringLiteral("localhost:") + file : file;
    DatabaseCredentials credentials = GetDatabaseCredentials();

    try {
        QElapsedTimer t;
        fb::Database database;
        t.start();
        database.create(name, credentials);
        fb::Transaction tr(database);
        QString none;
        QTextStream in(&none), err(stderr);
        // Reads from an empty string and stops at the first question, so the upgrade never waits
        // for console input; anything but Upgraded ends with exit code 1.
        db::ConsoleUpgradeFeedback feedback(in, out, err, db::ConsoleUpgradeFeedback::Answer::StopAtOnce);
        if (db::UpgradeDatabase(database, tr, feedback).result != db::UpgradeResult::Upgraded)
            return 1;
        report("create + schema", t.elapsed(), 0);

        // The goods list query inner-joins cis_druh, so with this table empty it would return no
        // rows. The row is committed before the timer starts.
        tr.executeImmediate(QStringLiteral("insert into cis_druh (id) values (1)"));
        tr.commit();

        t.restart();
        // Clears the changed flag inside the timed transaction, so each round's time includes this
        // reset.
        tr.executeImmediate(QStringLiteral("UPDATE ZBOZI SET ZMENENO=0 WHERE ZMENENO=1"));
        writeCards(tr, cards, 1);
        tr.commit();
        report("ZBOZI_IU inserts", t.elapsed(), cards);

        t.restart();
        tr.executeImmediate(QStringLiteral("UPDATE ZBOZI SET ZMENENO=0 WHERE ZMENENO=1"));
        writeCards(tr, cards, 2);
        tr.commit();
        report("ZBOZI_IU updates", t.elapsed(), cards);

        t.restart();
        // Clears the stock flags, flags the odd codes 1, 3, 5... with VOLNO 3, then zeroes VOLNO
        // on every card left unflagged; with 100000 cards that is 50000 single-row updates.
        tr.executeImmediate(QStringLiteral("UPDATE ZBOZI SET ZMENENO_VOLNO=0 WHERE ZMENENO_VOLNO=1"));
        {
            fb::Statement st(
                tr, QStringLiteral("UPDATE ZBOZI SET VOLNO=:volno, ZMENENO_VOLNO=1 WHERE KOD_ZBO=:kod_zbo"));
            // Looked up once outside the loop and rebound for each execute.
            fb::Param volno = st.param("volno");
            fb::Param kod = st.param("kod_zbo");
            for (int i = 1; i <= cards; i += 2) {
                volno.setInt(3);
                kod.setInt(i);
                st.execute();
            }
        }
        tr.executeImmediate(QStringLiteral("UPDATE ZBOZI SET VOLNO=0 WHERE ZMENENO_VOLNO=0 and VOLNO!=0"));
        tr.commit();
        report("stock refresh (half the goods)", t.elapsed(), cards / 2);

        t.restart();
        // Every row is fetched and counted, so the time covers reading the whole result as well as
        // opening the query.
        int rows = 0;
        {
            fb::Statement q(
                tr, QStringLiteral(
                        "select AKTIVA, BALENI1, CENA, CENA_DPH, DRUH_ID, KOD_CEN, KOD_CSK, KOD_DPH, "
                        "KOD_OBJTYP, KOD_VYR, KOD_PRI, MA_RABAT,KOD_ZBO, NAZEV, SKLADEM, VOLNE, VOLNO, "
                        "ZMENENO, KOD_DPH_ACTUAL, CENA_DPH_OWN,\n"
                        "(select c.cena from  CENIK C where C.kod_zbo=z.kod_zbo and c.user_remote_id=1) "
                        "CENA_NAKUP, \n"
                        "(select co.na_objednavku from  CIS_OBJTYP CO where z.kod_objtyp=co.KOD_OBJTYP) "
                        "NA_OBJEDNAVKU\n"
                        "from ZBOZI Z\n"
                        "join cis_druh cd on z.druh_id=cd.id and z.aktiva=1 and z.volne>=:volne\n"
                        " order by nazev"));
            q.param("volne").setInt(1);
            q.execute();
            while (q.fetch())
                ++rows;
        }
        tr.commit();
        report("goods list query, all rows", t.elapsed(), rows);

        // The password is set and committed before the timer restarts, so only the LOGIN calls are
        // timed; any LOGED other than 1 ends with exit code 1.
        db::SetLocalUserPassword(tr, 1, QStringLiteral("bench-heslo"));
        tr.commit();
        t.restart();
        fb::StoredProc login(tr, QStringLiteral("LOGIN"));
        for (int i = 0; i < logins; ++i) {
            login.param("LOGIN").setText(QStringLiteral("admin"));
            login.param("HESLO").setText(QStringLiteral("bench-heslo"));
            login.execute();
            if (login.field("LOGED").toInt() != 1)
                return 1;
        }
        tr.commit();
        report("LOGIN (Argon2id check)", t.elapsed(), logins);
        // Detached before the file is removed at the end; the error path returns first, leaving
        // the file in DIR when --dir was given.
        database.detach();
    } catch (const fb::Error &e) {
        QTextStream(stderr) << e.message() << '\n';
        return 1;
    }
    QFile::remove(file);
    return 0;
}
