#pragma once
// What the main window's tests share: a program folder of their own with the
// settings file, a real database in the mode under test, and the message
// recorder that answers every box.

#include "core/identity.h"
#include "fb/database.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "shell/mainform.h"
#include "tests/shell/programfolder.h"
#include "tests/support/testsupport.h"
#include "tests/widgets/guitest.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSettings>
#include <QTextStream>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace shelltest
{

class ShellDb : public ::testing::TestWithParam<testsupport::DbMode>
{
protected:
    void SetUp() override
    {
        mode = GetParam();
        ORBELIN_REQUIRE_MODE(mode);
        root = testsupport::ScratchFile(QStringLiteral("shell"));
        QDir().mkpath(root + QStringLiteral("/bin/db"));
        QDir().mkpath(root + QStringLiteral("/appdata/ORBELINQORV/db"));
        QFile::setPermissions(root + QStringLiteral("/bin/db"), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(root + QStringLiteral("/appdata/ORBELINQORV/db"),
                              QFileDevice::Permissions(0x7777));
        folder.emplace(root);
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, root + QStringLiteral("/xdg"));
        const DatabaseCredentials c = testsupport::Credentials(mode);
        folder->setEnv("ISC_USER", c.user.toUtf8());
        folder->setEnv("ISC_PASSWORD", c.password.toUtf8());
        writeIni(mode == testsupport::DbMode::Embedded ? 1 : 0, QString());
    }
    void TearDown() override
    {
        form.reset();
        folder.reset();
    }
    void writeIni(int localFb, const QString &fbdbPath)
    {
        QFile ini(root + QStringLiteral("/bin/orbelin-desk.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&ini);
        out << "[SETUP]\nLocalFB=" << localFb << "\n";
        if (!fbdbPath.isEmpty())
            out << "FBDBPath=" << fbdbPath << "\n";
    }
    // The default database file of the program folder.
    QString programDb() const { return root + QStringLiteral("/bin/db/OFF.fbd"); }
    // Creates an empty database file at path (the schema comes with the first start).
    void createDb(const QString &path)
    {
        fb::CreateEmptyDatabase(testsupport::DbName(mode, path), testsupport::Credentials(mode));
    }
    // Starts the main window (not shown).
    TMainForm &start(const QStringList &args = {})
    {
        form.reset();
        form = std::make_unique<TMainForm>(args);
        return *form;
    }
    // Runs statements on the main window's connection and commits.
    void sql(const QStringList &statements)
    {
        fb::Transaction tr(form->session().database());
        for (const QString &s : statements)
            tr.executeImmediate(s);
        tr.commit();
    }
    int queryInt(const QString &text)
    {
        fb::Transaction tr(form->session().database());
        fb::Statement st(tr, text);
        st.execute();
        const int v = st.fetch() ? st.field(0).toInt() : -1;
        st.close();
        tr.commit();
        return v;
    }
    // A database with the schema, the default account updated once (FIRST_AKT 1)
    // and a local user "jan" with the password "tajne" of that account; the
    // main window is started on it and not shown.
    TMainForm &startReady()
    {
        createDb(programDb());
        start();
        EXPECT_TRUE(form->IsConnected());
        sql({QStringLiteral("update user_remote set first_akt=1, nazev='Obchod U Lípy' where id=1"),
             QStringLiteral("insert into user_local (id, login, heslo, remote_user_id, jmeno, procento, "
                            "min_expir, neevidovat) values (gen_id(gen_user_local_id, 1), 'jan', 'tajne', "
                            "1, 'Jan Novák', 5, 60, 1)")});
        return start();
    }
    void login(const QString &user, const QString &password)
    {
        form->LabeledEditUser->setText(user);
        form->LabeledEditHeslo->setText(password);
        form->ButtonLoginClick();
    }
    QStringList params(int index) const { return MessageParamLines(*form->session().Akce.Items(index)); }
    QStringList queuedTexts() const
    {
        QStringList out;
        for (int i = 0; i < form->session().Akce.Count(); ++i)
            out << form->session().Akce.Items(i)->Message()->GetTEXT();
        return out;
    }

    testsupport::DbMode mode = testsupport::DbMode::Embedded;
    QString root;
    std::optional<ProgramFolder> folder;
    guitest::RecordingMessages boxes;
    std::unique_ptr<TMainForm> form;
};

inline std::string ModeParamName(const ::testing::TestParamInfo<testsupport::DbMode> &info)
{
    return testsupport::ModeName(info.param);
}

} // namespace shelltest

#define SHELL_BOTH_MODES(Fixture)                                                                            \
    INSTANTIATE_TEST_SUITE_P(Modes, Fixture,                                                                 \
                             ::testing::Values(testsupport::DbMode::Embedded, testsupport::DbMode::Server),  \
                             shelltest::ModeParamName)
