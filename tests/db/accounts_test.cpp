// Accounts and bookkeeping: LOGIN with the password hash, the default rows,
// the AKTUALIZACE rows and the procedures around them.

#include "core/exchangeformat.h"
#include "db/localusers.h"
#include "store/login.h"
#include "store/transaction.h"
#include "store/updates.h"
#include "tests/db/dbtestsupport.h"

namespace
{

class DbAccounts : public dbtest::SchemaTest
{
protected:
    // Mirrors the outputs of TLoginUserInfo. loged starts at -1, so a result that was never filled
    // differs from both 0 and 1.
    struct LoginResult {
        int loged = -1;
        int ruId = 0, luId = 0, op = 0, minExpir = 0, neevidovat = 0;
        QString luJmeno, ruJmeno;
        double procento = 0;
    };
    // Through the program's own login: the procedure LOGIN and the mapping of its outputs.
    LoginResult login(const QString &user, const QString &password)
    {
        TLoginUserInfo info;
        // Login runs in a transaction of its own made from database, separate from the fixture's
        // tr, so the tests commit tr before logging in.
        store::Transaction own(database);
        LoginResult r;
        // Gives 1 for a successful login and 0 otherwise. The other fields are copied whatever the
        // outcome, which lets the failing cases check that the ids stayed 0.
        r.loged = info.Login(own, user, password) ? 1 : 0;
        r.ruId = info.RU_ID;
        r.luId = info.LU_ID;
        r.luJmeno = info.LU_JMENO;
        r.ruJmeno = info.RU_JMENO;
        r.procento = info.PROCENTO;
        r.op = info.OP;
        r.minExpir = info.MIN_EXPIR;
        r.neevidovat = info.NEEVIDOVAT ? 1 : 0;
        return r;
    }
    QString storedHash(int id)
    {
        // Returns the heslo column as stored, which for user_local is a hash and not the text that
        // was written.
        return scalar(QStringLiteral("select heslo from user_local where id = %1").arg(id)).toString();
    }

    // An account with a local user, as the accounts window makes them.
    int addAccountWithUser(const QString &login, const QString &password)
    {
        // Ids come from the two generators, so repeated calls in one test make separate accounts.
        // The local user's remote_user_id links it to the remote row inserted first.
        const int ru = int(fb::NextGeneratorValue(*tr, QStringLiteral("GEN_USER_REMOTE_ID")));
        fb::Statement ins(
            *tr, QStringLiteral("insert into user_remote (heslo, id, login, online_url, remote_port, "
                                "remote_server) values (:h, :id, :l, '', 4000, 'srv')"));
        ins.param("h").setText(QStringLiteral("remote-secret"));
        ins.param("id").setInt(ru);
        ins.param("l").setText(QStringLiteral("acc-") + login);
        ins.execute();
        const int lu = int(fb::NextGeneratorValue(*tr, QStringLiteral("GEN_USER_LOCAL_ID")));
        fb::Statement ul(
            *tr, QStringLiteral("insert into user_local (id, login, heslo, remote_user_id, jmeno, "
                                "procento, min_expir, neevidovat) values (:id, :l, :h, :ru, 'Jméno Č', "
                                "12.5, 30, 1)"));
        ul.param("id").setInt(lu);
        ul.param("l").setText(login);
        // The plain password is written here, and the column ends up holding an argon2id hash of
        // it (see StoredHashIsSaltedAndNotThePassword).
        ul.param("h").setText(password);
        ul.param("ru").setInt(ru);
        ul.execute();
        // Committed so that login, which works outside tr, finds the new rows.
        tr->commit();
        return lu;
    }
};

TEST_P(DbAccounts, DefaultLocalUserHasNoPasswordUntilOneIsSet)
{
    // The seeded local user 1 starts with a NULL hash. Neither an empty password nor its login
    // name used as password lets it in.
    EXPECT_TRUE(scalar(QStringLiteral("select heslo from user_local where id = 1")).isNull());
    EXPECT_NE(login(QStringLiteral("admin"), QString()).loged, 1);
    EXPECT_NE(login(QStringLiteral("admin"), QStringLiteral("admin")).loged, 1);

    ASSERT_TRUE(db::SetLocalUserPassword(*tr, 1, QStringLiteral("První heslo")));
    tr->commit();
    // An id with no user gives false rather than an error.
    EXPECT_FALSE(db::SetLocalUserPassword(*tr, 999, QStringLiteral("x")));
    const LoginResult ok = login(QStringLiteral("admin"), QStringLiteral("První heslo"));
    EXPECT_EQ(ok.loged, 1);
    EXPECT_EQ(ok.luId, 1);
    // The seeded user 1 belongs to the seeded account 1, with op 1 and min_expir 90.
    EXPECT_EQ(ok.ruId, 1);
    EXPECT_EQ(ok.luJmeno, QStringLiteral("Správce"));
    EXPECT_EQ(ok.op, 1);
    EXPECT_EQ(ok.minExpir, 90);
}

TEST_P(DbAccounts, LoginRightWrongAndUnknown)
{
    const int lu = addAccountWithUser(QStringLiteral("jana"), QStringLiteral("tajné heslo"));
    // nazev and op are set on the account, so the checks below show that login reads them from
    // user_remote into RU_JMENO and OP.
    exec({QStringLiteral("update user_remote set nazev = 'Lékárna U Lva', op = 3 where login = 'acc-jana'")});

    const LoginResult ok = login(QStringLiteral("jana"), QStringLiteral("tajné heslo"));
    EXPECT_EQ(ok.loged, 1);
    EXPECT_EQ(ok.luId, lu);
    EXPECT_EQ(ok.luJmeno, QStringLiteral("Jméno Č"));
    EXPECT_EQ(ok.ruJmeno, QStringLiteral("Lékárna U Lva"));
    EXPECT_DOUBLE_EQ(ok.procento, 12.5);
    EXPECT_EQ(ok.op, 3);
    EXPECT_EQ(ok.minExpir, 30);
    EXPECT_EQ(ok.neevidovat, 1);
    // count returns the single value of its query, here the account id looked up by its login.
    EXPECT_EQ(ok.ruId, count(QStringLiteral("select id from user_remote where login = 'acc-jana'")));

    struct Case {
        QString user, password;
    } bad[] = {
        {QStringLiteral("jana"), QStringLiteral("tajne heslo")}, // one letter without its accent
        {QStringLiteral("jana"), QStringLiteral("tajné heslo ")},
        {QStringLiteral("jana"), QString()},
        {QStringLiteral("Jana"), QStringLiteral("tajné heslo")},
        {QStringLiteral("nikdo"), QStringLiteral("tajné heslo")},
        {QString(200, QLatin1Char('x')), QString(200, QLatin1Char('y'))},
    };
    // The cases differ from the right pair by one accent, a trailing space, a null password, the
    // letter case of the login, an unknown login, and 200-character inputs. Each must fail and
    // leave both ids at 0.
    for (const Case &c : bad) {
        const LoginResult r = login(c.user, c.password);
        EXPECT_NE(r.loged, 1) << c.user.toStdString() << " / " << c.password.toStdString();
        EXPECT_EQ(r.luId, 0);
        EXPECT_EQ(r.ruId, 0);
    }
}

TEST_P(DbAccounts, StoredHashIsSaltedAndNotThePassword)
{
    const int a = addAccountWithUser(QStringLiteral("a"), QStringLiteral("stejné"));
    const int b = addAccountWithUser(QStringLiteral("b"), QStringLiteral("stejné"));
    const QString ha = storedHash(a);
    const QString hb = storedHash(b);
    // Salting shows as two different hashes for the same password, and both are still accepted.
    EXPECT_FALSE(ha.contains(QStringLiteral("stejn")));
    EXPECT_TRUE(ha.startsWith(QStringLiteral("$argon2id$"))) << ha.toStdString();
    EXPECT_NE(ha, hb);
    EXPECT_EQ(login(QStringLiteral("a"), QStringLiteral("stejné")).loged, 1);
    EXPECT_EQ(login(QStringLiteral("b"), QStringLiteral("stejné")).loged, 1);
}

TEST_P(DbAccounts, PasswordChangesOnlyWhenANewOneIsWritten)
{
    const int id = addAccountWithUser(QStringLiteral("petr"), QStringLiteral("staré"));
    const QString before = storedHash(id);

    // The accounts window writes every column back: the hash it read, an
    // empty field or NULL keep the password.
    for (const QString &value : {before, QString(), QStringLiteral("")}) {
        fb::Statement upd(
            *tr,
            QStringLiteral("update user_local set login = :l, heslo = :h, jmeno = 'Petr' where id = :id"));
        upd.param("l").setText(QStringLiteral("petr"));
        // NULL is bound explicitly for the null QString, so the three values reach the database as
        // the hash read back, NULL and ''.
        if (value.isNull())
            upd.param("h").setNull();
        else
            upd.param("h").setText(value);
        upd.param("id").setInt(id);
        upd.execute();
        tr->commit();
        // Each of the three writes leaves the hash exactly as before, so the old password still
        // works.
        EXPECT_EQ(storedHash(id), before);
    }
    EXPECT_EQ(login(QStringLiteral("petr"), QStringLiteral("staré")).loged, 1);

    fb::Statement upd(*tr, QStringLiteral("update user_local set heslo = :h where id = :id"));
    // A new plain value replaces the hash, and afterwards only the new password works.
    upd.param("h").setText(QStringLiteral("nové"));
    upd.param("id").setInt(id);
    upd.execute();
    tr->commit();
    EXPECT_NE(storedHash(id), before);
    EXPECT_NE(login(QStringLiteral("petr"), QStringLiteral("staré")).loged, 1);
    EXPECT_EQ(login(QStringLiteral("petr"), QStringLiteral("nové")).loged, 1);
}

TEST_P(DbAccounts, LoginRenewsAHashMadeWithWeakerParameters)
{
    const int id = addAccountWithUser(QStringLiteral("stary"), QStringLiteral("x"));
    // "staré heslo" hashed with 8 MiB and one pass, as an older program might have.
    const QString weak = QStringLiteral(
        "$argon2id$v=19$m=8192,t=1,p=1$A/KoNjxeT07ZlVM6pufNTQ$XL+RjWnI/HwcitsIWjLpHqH8F8paQO7J5PMmSiiwNOk");
    // The BU trigger is switched off for this one write so the weak hash lands in the column as
    // given, which the ASSERT_EQ below checks. It is switched on again before any login.
    exec({QStringLiteral("alter trigger USER_LOCAL_BU inactive")});
    fb::Statement put(*tr, QStringLiteral("update user_local set heslo = :h where id = :id"));
    put.param("h").setText(weak);
    put.param("id").setInt(id);
    put.execute();
    tr->commit();
    exec({QStringLiteral("alter trigger USER_LOCAL_BU active")});
    ASSERT_EQ(storedHash(id), weak);

    EXPECT_NE(login(QStringLiteral("stary"), QStringLiteral("špatné")).loged, 1);
    // A wrong password must not rewrite the stored hash.
    EXPECT_EQ(storedHash(id), weak); // only a proven password renews it
    EXPECT_EQ(login(QStringLiteral("stary"), QStringLiteral("staré heslo")).loged, 1);
    const QString renewed = storedHash(id);
    // After a correct login the hash carries the parameters m=65536, t=2, p=1.
    EXPECT_TRUE(renewed.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")))
        << renewed.toStdString();
    EXPECT_EQ(login(QStringLiteral("stary"), QStringLiteral("staré heslo")).loged, 1);
    EXPECT_EQ(storedHash(id), renewed); // up to date: left alone
}

TEST_P(DbAccounts, DuplicateLocalLoginIsRefused)
{
    addAccountWithUser(QStringLiteral("eva"), QStringLiteral("x"));
    // The second local user with the login 'eva' makes the insert fail with fb::Error.
    EXPECT_THROW(exec({QStringLiteral("insert into user_local (login, remote_user_id) values ('eva', 1)")}),
                 fb::Error);
    // The rollback drops the failed work so that tr can be used again.
    tr->rollback();
}

TEST_P(DbAccounts, DefaultAccountAndUserOneRefuseDeletion)
{
    for (const QString &sql : {QStringLiteral("delete from user_remote where vychozi = 1"),
                               QStringLiteral("delete from user_local where id = 1")}) {
        try {
            // Reaching the next line means the delete went through, which fails the test.
            exec({sql});
            ADD_FAILURE() << "deleted: " << sql.toStdString();
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Nelze smazat výchozího uživatele!")))
                << e.message().toStdString();
            // Each refused delete is rolled back so that tr is usable for the next statement.
            tr->rollback();
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_remote where vychozi = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_local where id = 1")), 1);

    // Any other account and user can go; the account takes its users and rows.
    const int lu = addAccountWithUser(QStringLiteral("karel"), QStringLiteral("x"));
    // count reads the account id of the new user.
    const int ru = count(QStringLiteral("select remote_user_id from user_local where id = %1").arg(lu));
    // Deleting that account removes its local users and its aktualizace rows along with it.
    exec({QStringLiteral("delete from user_remote where id = %1").arg(ru)});
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_local where id = %1").arg(lu)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from aktualizace where id_ur = %1").arg(ru)), 0);
}

TEST_P(DbAccounts, NewAccountGetsDefaultsAndBookkeepingRows)
{
    // Exactly the six columns the accounts window inserts.
    exec({QStringLiteral("insert into user_remote (heslo, id, login, online_url, remote_port, remote_server) "
                         "values ('h', 50, 'nový', 'http://portal/', 4000, 'server')"),
          QStringLiteral(
              "insert into user_local (id, login, heslo, remote_user_id, jmeno, procento, min_expir, "
              "neevidovat) values (50, 'nova', null, 50, 'Nová', null, null, null)")});
    // The inserts left these columns unset or null, and the database fills first_akt 0, op 1,
    // vychozi 0, min_expir 90 and procento 0. It also adds seven aktualizace rows for the new
    // account.
    EXPECT_EQ(count(QStringLiteral("select first_akt from user_remote where id = 50")), 0);
    EXPECT_EQ(count(QStringLiteral("select op from user_remote where id = 50")), 1);
    EXPECT_EQ(count(QStringLiteral("select vychozi from user_remote where id = 50")), 0);
    EXPECT_EQ(count(QStringLiteral("select min_expir from user_local where id = 50")), 90);
    EXPECT_EQ(scalar(QStringLiteral("select procento from user_local where id = 50")).toDouble(), 0.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from aktualizace where id_ur = 50")), 7);

    // GET_AKTUALIZACE_ID: null for a topic never updated; the writers' statements
    // find their row; a row that went missing is made again.
    auto remoteDate = [&](int ur, int topic) {
        // The lambda commits after each call because GET_AKTUALIZACE_ID can insert a missing row,
        // as the checks below show.
        fb::StoredProc sp(*tr, QStringLiteral("GET_AKTUALIZACE_ID"));
        sp.param("ID_UR").setInt(ur);
        sp.param("ID_CIS_AKT").setInt(topic);
        sp.execute();
        const QVariant v = sp.value("DATUM_REMOTE");
        tr->commit();
        return v;
    };
    EXPECT_TRUE(remoteDate(50, 3).isNull());
    // topicDatesSql for Statistics and account 50 dates topic 3 of that account only, so account
    // 1's topic 3 stays null.
    exec({store::topicDatesSql(UpdateTopic::Statistics, 50, QStringLiteral("16.12.2026 09:15:00"))});
    EXPECT_EQ(remoteDate(50, 3).toDateTime(), WallClock(QDate(2026, 12, 16), QTime(9, 15)));
    EXPECT_TRUE(remoteDate(1, 3).isNull());
    // Without an account, topicsDatesSql dates the topics for both accounts: topic 7 of account 1
    // and topic 1 of account 50. A date without a time reads back as midnight.
    exec({store::topicsDatesSql({UpdateTopic::Catalogue, UpdateTopic::Categories},
                                QStringLiteral("01.02.2026"))});
    EXPECT_EQ(remoteDate(1, 7).toDateTime(), WallClock(QDate(2026, 2, 1), QTime(0, 0)));
    EXPECT_EQ(remoteDate(50, 1).toDateTime(), WallClock(QDate(2026, 2, 1), QTime(0, 0)));

    exec({QStringLiteral("delete from aktualizace where id_ur = 50 and id_cis_akt = 4")});
    // After its row is deleted, the call returns null and leaves a new row behind, so the count is
    // 1 again.
    EXPECT_TRUE(remoteDate(50, 4).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from aktualizace where id_ur = 50 and id_cis_akt = 4")),
              1);
    // An account that does not exist gets no row, and no error.
    EXPECT_TRUE(remoteDate(999, 4).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from aktualizace where id_ur = 999")), 0);

    // GET_DATUMY: one row per topic, the local date of the last update.
    fb::StoredProc dates(*tr, QStringLiteral("GET_DATUMY"));
    dates.param("RU_ID").setInt(50);
    dates.open();
    QStringList texts;
    int withDate = 0;
    // withDate counts the rows whose DATUM is not null.
    while (dates.fetch()) {
        texts << dates.field("TEXT").toString();
        withDate += dates.field("DATUM").isNull() ? 0 : 1;
    }
    tr->commit();
    EXPECT_EQ(texts.size(), 7);
    EXPECT_EQ(texts.first(), QStringLiteral("Sortiment"));
    EXPECT_EQ(withDate, 3); // topics 3, 1 and 7
}

TEST_P(DbAccounts, UserDataUpdateAndConnectionData)
{
    fb::StoredProc u(*tr, QStringLiteral("USER_REMOTE_U"));
    const QStringList inputs = {
        QStringLiteral("ID"),      QStringLiteral("OP"),        QStringLiteral("NAZEV"),
        QStringLiteral("MESTO"),   QStringLiteral("ULICE"),     QStringLiteral("PSC"),
        QStringLiteral("TEL1"),    QStringLiteral("EMAIL"),     QStringLiteral("VIP_IN"),
        QStringLiteral("VIP_OUT"), QStringLiteral("VIP_CHANGE")};
    // prepare() comes first so that inputNames() can report the procedure's inputs in their own
    // order.
    u.prepare();
    EXPECT_EQ(u.inputNames(), inputs);
    u.param("ID").setInt(1);
    u.param("OP").setInt(2);
    u.param("NAZEV").setText(QStringLiteral("Drogerie Šťastná"));
    u.param("MESTO").setText(QStringLiteral("Brno"));
    u.param("VIP_IN").setInt(100);
    u.param("VIP_OUT").setInt(30);
    u.param("VIP_CHANGE").setInt(5);
    u.execute();
    tr->commit();
    // After the call, first_akt on the account reads 1.
    EXPECT_EQ(count(QStringLiteral("select first_akt from user_remote where id = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("select op from user_remote where id = 1")), 2);
    // The expected 75 equals VIP_IN − VIP_OUT + VIP_CHANGE for 100, 30 and 5.
    EXPECT_EQ(count(QStringLiteral("select vip_free from user_remote where id = 1")), 75);
    EXPECT_EQ(scalar(QStringLiteral("select nazev from user_remote where id = 1")).toString(),
              QStringLiteral("Drogerie Šťastná"));

    exec({QStringLiteral(
        "update user_remote set login = 'zak', heslo = 'Heslo ř', remote_server = 'h.example', "
        "remote_port = 4001, online_url = 'https://portal/' where id = 1")});
    // Returns one account's connection data. The remote password comes back as written, unlike the
    // hashed user_local one.
    fb::StoredProc lh(*tr, QStringLiteral("USER_REMOTE_S_LH"));
    lh.param("ID").setInt(1);
    lh.execute();
    EXPECT_EQ(lh.field("LOGIN").toString(), QStringLiteral("zak"));
    EXPECT_EQ(lh.field("HESLO").toString(), QStringLiteral("Heslo ř")); // the protocol needs it readable
    EXPECT_EQ(lh.field("REMOTE_SERVER").toString(), QStringLiteral("h.example"));
    EXPECT_EQ(lh.field("REMOTE_PORT").toInt(), 4001);
    EXPECT_EQ(lh.field("ONLINE_URL").toString(), QStringLiteral("https://portal/"));
    tr->commit();
}

// The TEST_Ps of DbAccounts run only through the instantiation this macro makes.
ORBELIN_INSTANTIATE_BOTH_MODES(DbAccounts);

} // namespace
