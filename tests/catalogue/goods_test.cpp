// The goods list and the goods detail driven as a user drives them, on a
// catalogue that the update engine fetched from the supplier simulator, with a
// few goods renamed for the quick-search examples: quick search, fast filter,
// tree, favourites and their combination with the own-price update, sorting,
// the detail's own values, hostile input through every narrowing.
#include "catalogue/f_filtrdlg.h"
#include "catalogue/f_zbozi.h"
#include "catalogue/f_zbozidetail.h"
#include "catalogue/favourites.h"
#include "core/sqltext.h"
#include "models/querymodel.h"
#include "store/catalogue.h"
#include "store/conditions.h"
#include "store/transaction.h"
#include "sync/session.h"
#include "tests/sync/enginetest.h"
#include "tests/widgets/guitest.h"
#include "widgets/datagrid.h"
#include "widgets/finderedit.h"
#include "widgets/gridsorter.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace
{

using Codes = QSet<int>;

// Each test starts from a database that the sync engine filled from the supplier simulator. The
// first seven listed goods are renamed, and a session is logged in as local and remote user 1. The
// goods window is open. tr is the engine test's transaction, which the helpers use to read what
// the window and exec wrote.
class GoodsList : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skipped mode or a failed engine setup ends here, so nothing below runs against a
        // database that was not prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The session connects with the program's credentials (the environment).
        savedUser = qgetenv("ISC_USER");
        savedPassword = qgetenv("ISC_PASSWORD");
        const auto c = testsupport::Credentials(GetParam());
        qputenv("ISC_USER", c.user.toUtf8());
        qputenv("ISC_PASSWORD", c.password.toUtf8());
        // The three update actions are queued and run once. A failed run stops the test with the
        // engine's error.
        queue({akSortiment, akCenik, akNoveRabaty});
        const SyncRunResult result = run();
        ASSERT_TRUE(result.ok()) << qPrintable(result.error);

        // The quick-search examples: goods of the fetched catalogue renamed.
        listedCodes =
            codesOf(QStringLiteral("select z.kod_zbo from zbozi z join cis_druh cd on z.druh_id=cd.id "
                                   "and z.aktiva=1 and z.volne>=1 order by z.kod_zbo"));
        // The goods the window lists at opening, in code order. The tests use indexes up to 15,
        // and at least 20 are required.
        ASSERT_GE(listedCodes.size(), 20);
        const char *const names[] = {"Calibra Dog Adult 15kg", "Purina Cat Chow 3kg", "Calibra Cat 2kg",
                                     "Granule Brit 15kg",      "PURINA One 15KG",     "Krmivo O'Brien 3kg",
                                     "calibra junior 3 kg"};
        // Renames listedCodes.at(0) to at(6) in order, so later tests know which code bears which
        // name. SqlQuote keeps the apostrophe of O'Brien inside the literal.
        for (size_t i = 0; i < std::size(names); ++i)
            exec({QStringLiteral("update zbozi set nazev=%1 where kod_zbo=%2")
                      .arg(SqlQuote(QString::fromUtf8(names[i])))
                      .arg(listedCodes.at(int(i)))});

        // RU_ID and LU_ID 1 match the user of the cenik and zbozi_fav rows read below. PROCENTO
        // 12.5 appears in every computed price check as the factor 1 + 12.5/100 = 1.125.
        session.attach(name);
        session.UserInfo.Logged = true;
        session.UserInfo.RU_ID = 1;
        session.UserInfo.LU_ID = 1;
        session.UserInfo.LU_JMENO = QStringLiteral("Jan");
        session.UserInfo.PROCENTO = 12.5;
        session.UserInfo.OP = 1;
        openWindow();
    }
    void TearDown() override
    {
        // The tester goes first because it watches the window's model, then the window, then the
        // session the window uses.
        tester.reset();
        window.reset();
        if (session.isConnected())
            session.detach();
        restoreEnv("ISC_USER", savedUser);
        restoreEnv("ISC_PASSWORD", savedPassword);
        EngineTest::TearDown();
    }

    void openWindow()
    {
        // The old tester is dropped before a new window replaces the model it watches. Fatal mode
        // stops the test at the first breach of the item model rules.
        tester.reset();
        window = std::make_unique<TFZbozi>(session);
        tester = std::make_unique<QAbstractItemModelTester>(
            window->IBQ_zbozi, QAbstractItemModelTester::FailureReportingMode::Fatal);
        window->resize(1200, 700);
        window->show();
    }

    // Commits any open work on tr before reading and again after, so these reads never leave a
    // transaction open. Returns the first column of each row as an int, in the query's order.
    QList<int> codesOf(const QString &sql)
    {
        if (tr->isActive())
            tr->commit();
        QList<int> out;
        fb::Statement q(*tr, sql);
        q.execute();
        while (q.fetch())
            out << q.field(0).toInt();
        q.close();
        tr->commit();
        return out;
    }
    Codes setOf(const QString &sql)
    {
        const QList<int> list = codesOf(sql);
        return Codes(list.begin(), list.end());
    }
    // The same pattern for a single value.
    QVariant value(const QString &sql)
    {
        if (tr->isActive())
            tr->commit();
        const QVariant v = scalar(sql);
        tr->commit();
        return v;
    }

    // The goods the window lists now, all rows read.
    Codes listed()
    {
        QueryModel *m = window->IBQ_zbozi;
        EXPECT_TRUE(m->isOpen());
        // All rows are fetched first, so the set covers the whole list, not only the rows loaded
        // so far.
        m->fetchAll();
        Codes out;
        for (int row = 0; row < m->rowCount(); ++row)
            out.insert(m->value(row, QStringLiteral("KOD_ZBO")).toInt());
        return out;
    }
    QStringList listedNames()
    {
        QueryModel *m = window->IBQ_zbozi;
        m->fetchAll();
        QStringList out;
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->value(row, QStringLiteral("NAZEV")).toString();
        return out;
    }
    // Makes the goods current and the grid's current cell that of field.
    void selectCell(int kod, const QString &field)
    {
        // Locating makes the goods the current row, and the grid index is that row in the field's
        // column. UpdateActions then brings the commands' enabled state in line with the new cell
        // before a test reads it.
        QueryModel *m = window->IBQ_zbozi;
        ASSERT_TRUE(m->locate(QStringLiteral("KOD_ZBO"), kod)) << kod;
        const QModelIndex index = m->index(m->currentRow(), m->fieldIndex(field));
        window->DBGrid1->setCurrentIndex(index);
        window->UpdateActions();
    }
    // The quick search through its command, as the user answers the prompt.
    void quickSearch(const QString &text)
    {
        // Triggering the checked command switches it off without a prompt, so it is switched off
        // first. The next trigger then prompts and takes its text from answers.
        if (window->QSearch->isChecked())
            window->QSearch->trigger(); // off
        boxes.answers = {text};
        window->QSearch->trigger();
    }
    // What the quick search should list, computed here from the names.
    Codes expectedQuickSearch(const QString &text)
    {
        // Mirrors the rule the quick search is expected to follow. "+" separates groups that must
        // all match, blanks separate words of which any one suffices, and case is ignored.
        // "calibra purina+15kg 3kg" gives the groups {calibra, purina} and {15kg, 3kg}. Empty
        // groups are dropped; with none left, every goods matches.
        QList<QStringList> groups;
        for (const QString &g : text.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
            const QStringList words = g.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!words.isEmpty())
                groups << words;
        }
        Codes out;
        if (tr->isActive())
            tr->commit();
        // Reads the same goods the window lists at opening.
        fb::Statement q(*tr, QStringLiteral("select z.kod_zbo, z.nazev from zbozi z join cis_druh cd on "
                                            "z.druh_id=cd.id and z.aktiva=1 and z.volne>=1"));
        q.execute();
        while (q.fetch()) {
            const QString nazev = q.field(1).toString();
            bool all = true;
            for (const QStringList &words : groups) {
                bool any = false;
                for (const QString &w : words)
                    any = any || nazev.contains(w, Qt::CaseInsensitive);
                all = all && any;
            }
            if (all)
                out.insert(q.field(0).toInt());
        }
        q.close();
        tr->commit();
        return out;
    }

    static void restoreEnv(const char *name, const QByteArray &value)
    {
        // A null value means the variable was unset before, so it is unset again rather than set
        // to an empty string.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray savedUser, savedPassword;
    Session session;
    guitest::RecordingMessages boxes;
    std::unique_ptr<TFZbozi> window;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Codes of the listed goods in code order, filled in SetUp.
    QList<int> listedCodes;
};

TEST_P(GoodsList, OpensWithTheActiveVisibleGoodsTheTreeAndThePrices)
{
    const Codes all(listedCodes.begin(), listedCodes.end());
    EXPECT_EQ(listed(), all);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zboží"));
    QueryModel *m = window->IBQ_zbozi;
    EXPECT_TRUE(m->sqlLines().last().contains(QLatin1String("order by nazev")));
    EXPECT_EQ(m->fieldLabel(m->fieldIndex(QStringLiteral("NAZEV"))), QStringLiteral("Položka"));
    EXPECT_EQ(window->DBGrid1->columns().at(0).width, 410);

    // The computed prices of a goods item with a purchase price.
    const int kod =
        codesOf(QStringLiteral("select first 1 c.kod_zbo from cenik c join zbozi z on "
                               "z.kod_zbo=c.kod_zbo and z.aktiva=1 and z.volne>=1 join cis_druh cd "
                               "on cd.id=z.druh_id where c.user_remote_id=1 order by c.kod_zbo"))
            .value(0);
    // kod is the first listed goods with a purchase price of user 1. If there is none, value(0)
    // gives 0 and locate fails here.
    ASSERT_TRUE(m->locate(QStringLiteral("KOD_ZBO"), kod));
    const double cena = m->currentValue(QStringLiteral("CENA")).toDouble();
    const double nakup = m->currentValue(QStringLiteral("CENA_NAKUP")).toDouble();
    const double dph = m->currentValue(QStringLiteral("KOD_DPH")).toDouble();
    const double dphActual = m->currentValue(QStringLiteral("KOD_DPH_ACTUAL")).toDouble();
    EXPECT_DOUBLE_EQ(
        nakup, value(QStringLiteral("select cena from cenik where user_remote_id=1 and kod_zbo=%1").arg(kod))
                   .toDouble());
    // CENA_NAKUP_DPH applies KOD_DPH to the purchase price. The selling prices apply the factor
    // 1.125 and then KOD_DPH_ACTUAL: CENA 100 with VAT 21 gives CENA_PRODEJ 112.5 and
    // CENA_PRODEJ_DPH 136.125.
    EXPECT_DOUBLE_EQ(m->currentValue(QStringLiteral("CENA_NAKUP_DPH")).toDouble(), nakup * (1 + dph / 100));
    EXPECT_DOUBLE_EQ(m->currentValue(QStringLiteral("CENA_PRODEJ")).toDouble(), cena * (1 + 12.5 / 100));
    EXPECT_DOUBLE_EQ(m->currentValue(QStringLiteral("CENA_PRODEJ_DPH")).toDouble(),
                     cena * (1 + 12.5 / 100) * (1 + dphActual / 100));

    // The tree: "Všechny kategorie" first, holding the categories of the catalogue.
    ASSERT_GE(window->DBTreeViewKat->topLevelItemCount(), 1);
    QTreeWidgetItem *all0 = window->DBTreeViewKat->topLevelItem(0);
    EXPECT_EQ(all0->text(0), QStringLiteral("Všechny kategorie"));
    EXPECT_EQ(all0->data(0, Qt::UserRole).toInt(), 0);
    EXPECT_GT(all0->childCount(), 0);
    int nodes = 0;
    for (QTreeWidgetItemIterator it(window->DBTreeViewKat); *it; ++it)
        ++nodes;
    // Every node under the root comes from the tree procedure; the +1 is the root "Všechny
    // kategorie" with key 0.
    EXPECT_EQ(nodes,
              value(QStringLiteral("select count(*) from P_GET_E_STROM_DEPTH(null,null,null)")).toInt() + 1);
    // Opening the window shows no message.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_P(GoodsList, QuickSearchGroupsWordsPlusSignsAndApostrophes)
{
    const QString example = QStringLiteral("calibra purina+15kg 3kg");
    quickSearch(example);
    EXPECT_TRUE(window->QSearch->isChecked());
    ASSERT_EQ(boxes.prompts.size(), 1);
    EXPECT_EQ(boxes.prompts.first(),
              QStringLiteral("Zadejte hledaný řetězec (i kontextově):\n\r [+]-a zároveň "
                             "[ ]-nebo\n\r /např.:calibra purina+15kg 3kg/"));
    // Traced over the renamed goods: at(0) "Calibra Dog Adult 15kg", at(1) "Purina Cat Chow 3kg"
    // and at(4) "PURINA One 15KG" match both groups. at(2) lacks 15kg and 3kg, at(3) and at(5)
    // lack calibra and purina, and at(6) has "3 kg" with a blank. The next check confirms that no
    // other catalogue name matches.
    const Codes expected = {listedCodes.at(0), listedCodes.at(1), listedCodes.at(4)};
    EXPECT_EQ(listed(), expected) << listedNames().join(u'|').toStdString();
    EXPECT_EQ(expectedQuickSearch(example), expected);

    // The listed rows go to the clipboard with the columns' titles.
    window->ActionClipboard->trigger();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Data byla zkopírována do schránky sytému."));
    const QStringList copied =
        QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A title line plus the three listed rows. Their order follows the sort by name, so the first
    // row may be either brand.
    ASSERT_EQ(copied.size(), 4);
    EXPECT_TRUE(copied.first().startsWith(QStringLiteral("Položka\tKatalog.cena")))
        << copied.first().toStdString();
    EXPECT_TRUE(copied.at(1).startsWith(QStringLiteral("Calibra Dog Adult 15kg\t")) ||
                copied.at(1).startsWith(QStringLiteral("PURINA")) ||
                copied.at(1).startsWith(QStringLiteral("Purina")))
        << copied.at(1).toStdString();

    // Two plus signs are one; blanks after the last plus add nothing.
    for (const QString &same :
         {QStringLiteral("calibra purina++15kg 3kg"), QStringLiteral("calibra  purina+15kg 3kg+   "),
          QStringLiteral("+calibra purina+ +15kg   3kg")}) {
        // Each variant reduces to the same two groups, because empty groups around plus signs and
        // extra blanks are skipped.
        quickSearch(same);
        EXPECT_EQ(listed(), expected) << same.toStdString();
    }

    // A word with an apostrophe finds the name holding it.
    quickSearch(QStringLiteral("o'brien"));
    // Only at(5) "Krmivo O'Brien 3kg" holds the word.
    EXPECT_EQ(listed(), Codes{listedCodes.at(5)});

    // The Czech collation: case and diacritics of the database's own names.
    quickSearch(QStringLiteral("ČOKOLÁDA"));
    // The expected set is computed with the lowercase word; the list must agree with it.
    EXPECT_EQ(listed(), expectedQuickSearch(QStringLiteral("čokoláda")));

    // Cancel keeps the list and switches the command off; the prompt offers the last text.
    const Codes before = listed();
    // The command is on from the last search, so this trigger switches it off. The next trigger
    // has no answer queued and counts as a cancelled prompt.
    window->QSearch->trigger(); // off
    boxes.answers.clear();
    window->QSearch->trigger();
    EXPECT_FALSE(window->QSearch->isChecked());
    // Seven prompts: the example, three variants, O'Brien, ČOKOLÁDA and the cancelled one.
    EXPECT_EQ(boxes.prompts.size(), 7);
    EXPECT_EQ(window->LastQSearch(), QStringLiteral("ČOKOLÁDA"));
    // The list was whole once the command went off, so the cancel leaves it whole.
    EXPECT_EQ(listed().size(), listedCodes.size()) << "switched off before: the whole list";
    Q_UNUSED(before);
    EXPECT_TRUE(boxes.textsOf(MessageKind::Error).isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_P(GoodsList, TreeQuickSearchFastFilterAndFavouritesCombineAndOwnPricesTouchExactlyTheListedGoods)
{
    // A goods item in a category, and a word of its name.
    const int g0 =
        codesOf(
            QStringLiteral("select first 1 z.kod_zbo from zbozi z join cis_druh cd on z.druh_id=cd.id and "
                           "z.aktiva=1 and z.volne>=1 where exists (select 1 from e_zbozi_kategorie ez where "
                           "ez.id_zbozi=z.kod_zbo) and z.kod_zbo>%1 order by z.kod_zbo")
                .arg(listedCodes.at(7)))
            .value(0);
    // g0 has a code above listedCodes.at(7), so it is not one of the renamed goods and keeps its
    // catalogue name.
    ASSERT_GT(g0, 0);
    // The lowest category id of g0, the tree node chosen below.
    const int node =
        value(QStringLiteral("select first 1 id_kat_strom from e_zbozi_kategorie where id_zbozi=%1 "
                             "order by id_kat_strom")
                  .arg(g0))
            .toInt();
    // The first word of g0's name in lower case, so g0 itself always passes the quick search.
    const QString word = value(QStringLiteral("select nazev from zbozi where kod_zbo=%1").arg(g0))
                             .toString()
                             .section(u' ', 0, 0)
                             .toLower();

    // Favourites: g0 and every third listed goods item, added through the command.
    QList<int> favourites{g0};
    // Adds at(0), at(3), at(6) and so on; g0 is kept once even if it is among them.
    for (int i = 0; i < listedCodes.size(); i += 3)
        if (listedCodes.at(i) != g0)
            favourites << listedCodes.at(i);
    for (int kod : favourites) {
        selectCell(kod, QStringLiteral("NAZEV"));
        // Adding a favourite must be possible from the whole list.
        ASSERT_TRUE(window->ActionAddFavor->isEnabled());
        window->ActionAddFavor->trigger();
    }
    window->ActionFavorites->trigger();
    EXPECT_TRUE(window->ActionFavorites->isChecked());
    EXPECT_EQ(listed(), Codes(favourites.begin(), favourites.end()));
    // With favourites listed, adding is disabled.
    EXPECT_FALSE(window->ActionAddFavor->isEnabled()) << "adding is for the whole list";

    // The tree node.
    QTreeWidgetItem *item = nullptr;
    // The tree item's UserRole holds the category id; the last match wins.
    for (QTreeWidgetItemIterator it(window->DBTreeViewKat); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == node)
            item = *it;
    ASSERT_NE(item, nullptr);
    window->DBTreeViewKat->setCurrentItem(item);

    quickSearch(word);

    // The fast filter is taken from the current cell. RBT on g0 gives the condition on ma_rabat
    // used in the expected query.
    selectCell(g0, QStringLiteral("RBT"));
    ASSERT_TRUE(window->RychlyFiltr->isEnabled());
    window->RychlyFiltr->trigger();
    EXPECT_TRUE(window->RychlyFiltr->isChecked());

    const int rabat = value(QStringLiteral("select ma_rabat from zbozi where kod_zbo=%1").arg(g0)).toInt();
    // All four narrowings at once: favourites of local user 1, the chosen category, the name
    // holding the word as the quick search builds it, and g0's ma_rabat value.
    const Codes expected =
        setOf(QStringLiteral(
                  "select z.kod_zbo from zbozi z join cis_druh cd on z.druh_id=cd.id where z.aktiva=1 and "
                  "z.volne>=1 and z.kod_zbo in (select kod_zbo from zbozi_fav where user_local_id=1) "
                  "and z.kod_zbo in (select id_zbozi from e_zbozi_kategorie where id_kat_strom=%1) "
                  "and upper(z.nazev) like upper(%2 collate pxw_csy) and z.ma_rabat=%3")
                  .arg(node)
                  .arg(SqlQuote(QLatin1Char('%') + word + QLatin1Char('%')))
                  .arg(rabat));
    EXPECT_TRUE(expected.contains(g0));
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(window->IBQ_zbozi->currentValue(QStringLiteral("KOD_ZBO")).toInt(), g0)
        << "the row stays current";

    // Own prices for exactly those goods; the others keep a mark.
    exec({QStringLiteral("update zbozi set cena_dph_own=-1")});
    // Every own price was set to -1 as a mark, so the rows changed by the update can be told
    // apart.
    boxes.yesNo = {true};
    window->ActionSetCenaVlastni->trigger();
    EXPECT_EQ(
        boxes.textsOf(MessageKind::Confirmation),
        QStringList{QStringLiteral("Opravdu chcete zkopírovat prodejní ceny do cen vlastních na zobrazený "
                                   "seznam položek?")});
    // Exactly the listed goods changed.
    EXPECT_EQ(setOf(QStringLiteral("select kod_zbo from zbozi where cena_dph_own<>-1")), expected);
    fb::Statement q(
        *tr, QStringLiteral("select cena, kod_dph_actual, cena_dph_own from zbozi where cena_dph_own<>-1"));
    q.execute();
    // Each new own price is CENA × 1.125 × (1 + KOD_DPH_ACTUAL/100). For example, CENA 200 and 21
    // give 272.25.
    while (q.fetch())
        EXPECT_NEAR(q.field(2).toDouble(),
                    q.field(0).toDouble() * (1 + 12.5 / 100) * (1 + q.field(1).toDouble() / 100), 1e-9);
    q.close();
    tr->commit();
    // The list shows the new prices.
    EXPECT_NEAR(window->IBQ_zbozi->currentValue(QStringLiteral("CENA_DPH_OWN")).toDouble(),
                value(QStringLiteral("select cena_dph_own from zbozi where kod_zbo=%1").arg(g0)).toDouble(),
                1e-9);

    // "No" changes nothing.
    exec({QStringLiteral("update zbozi set cena_dph_own=-1")});
    // Answering "No" leaves every mark in place.
    boxes.yesNo = {false};
    window->ActionSetCenaVlastni->trigger();
    EXPECT_EQ(value(QStringLiteral("select count(*) from zbozi where cena_dph_own<>-1")).toInt(), 0);

    // Removing a favourite while they are listed takes it off the list.
    window->RychlyFiltr->trigger();
    // Both the fast filter and the quick search were checked, so these triggers switch them off.
    // The root node then covers all categories, and only the favourites filter remains.
    window->QSearch->trigger();
    window->DBTreeViewKat->setCurrentItem(window->DBTreeViewKat->topLevelItem(0));
    EXPECT_EQ(listed(), Codes(favourites.begin(), favourites.end()));
    selectCell(g0, QStringLiteral("NAZEV"));
    // Removing g0 while favourites are listed drops it from the list and from zbozi_fav.
    window->ActionDelFavor->trigger();
    EXPECT_FALSE(listed().contains(g0));
    EXPECT_EQ(value(QStringLiteral("select count(*) from zbozi_fav where user_local_id=1")).toInt(),
              favourites.size() - 1);
    EXPECT_TRUE(boxes.textsOf(MessageKind::Error).isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_P(GoodsList, TitleClicksSortAlternatingAndTheSearchBoxFollowsTheSortedColumn)
{
    QueryModel *m = window->IBQ_zbozi;
    const int kod = listedCodes.at(3);
    ASSERT_TRUE(m->locate(QStringLiteral("KOD_ZBO"), kod));
    // Reads every row's CENA in list order after fetching all rows.
    auto prices = [&] {
        m->fetchAll();
        QList<double> out;
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->value(row, QStringLiteral("CENA")).toDouble();
        return out;
    };
    const int column = m->fieldIndex(QStringLiteral("CENA"));
    // The first click on a column sorts ascending and a second click on the same column sorts
    // descending. The model's last SQL line carries the ORDER BY.
    window->DBGrid1->horizontalHeader()->sectionClicked(column);
    QList<double> asc = prices();
    EXPECT_TRUE(std::is_sorted(asc.begin(), asc.end()));
    EXPECT_EQ(m->sqlLines().last(), QStringLiteral(" ORDER BY CENA"));
    window->DBGrid1->horizontalHeader()->sectionClicked(column);
    QList<double> desc = prices();
    EXPECT_TRUE(std::is_sorted(desc.rbegin(), desc.rend()));
    EXPECT_GT(desc.first(), desc.last());
    EXPECT_EQ(m->sqlLines().last(), QStringLiteral(" ORDER BY CENA DESC"));
    EXPECT_EQ(window->DBGrid1->horizontalHeader()->sortIndicatorSection(), column);
    EXPECT_EQ(window->DBGrid1->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(m->currentValue(QStringLiteral("KOD_ZBO")).toInt(), kod) << "the current goods stay current";
    // The search box stays on NAZEV when the price column is sorted.
    EXPECT_EQ(window->DBFinderEdit1->searchField(), QStringLiteral("NAZEV"));

    // Another column sorts ascending; "Na obj." by the kind of order; computed prices do not sort.
    window->DBGrid1->horizontalHeader()->sectionClicked(m->fieldIndex(QStringLiteral("S")));
    // S sorts by NA_OBJEDNAVKU. A click on the computed CENA_PRODEJ that follows leaves that order
    // as it was.
    EXPECT_EQ(m->sqlLines().last(), QStringLiteral(" ORDER BY NA_OBJEDNAVKU"));
    window->DBGrid1->horizontalHeader()->sectionClicked(m->fieldIndex(QStringLiteral("CENA_PRODEJ")));
    EXPECT_EQ(m->sqlLines().last(), QStringLiteral(" ORDER BY NA_OBJEDNAVKU"));

    // Sorted by the code, the search box searches the code.
    window->DBGrid1->horizontalHeader()->sectionClicked(m->fieldIndex(QStringLiteral("KOD_PRI")));
    // Sorting by the code also moves the search box to the code.
    EXPECT_EQ(m->sqlLines().last(), QStringLiteral(" ORDER BY KOD_PRI"));
    EXPECT_EQ(window->DBFinderEdit1->searchField(), QStringLiteral("KOD_PRI"));
    const QString code =
        value(QStringLiteral("select kod_pri from zbozi where kod_zbo=%1").arg(listedCodes.at(12)))
            .toString();
    // Typing the code into the search box makes the goods with that code current.
    window->DBFinderEdit1->setFocus();
    window->DBFinderEdit1->clear();
    QTest::keyClicks(window->DBFinderEdit1, code);
    EXPECT_EQ(m->currentValue(QStringLiteral("KOD_ZBO")).toInt(), listedCodes.at(12));
    window->DBGrid1->horizontalHeader()->sectionClicked(m->fieldIndex(QStringLiteral("NAZEV")));
    EXPECT_EQ(window->DBFinderEdit1->searchField(), QStringLiteral("NAZEV"));
}

TEST_P(GoodsList, FastFilterComparesPricesAsNumbersUnderCzechSettings)
{
    const QLocale previous;
    // Czech settings for this test; the previous locale is restored at its end.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const int a = listedCodes.at(10), b = listedCodes.at(11);
    // a and b share CENA 1234.5 and the cenik price 77.25. Every other goods of user 1 gets 77.5,
    // so each filter value picks exactly a and b.
    exec({QStringLiteral("update zbozi set cena=1234.5 where kod_zbo in (%1, %2)").arg(a).arg(b),
          QStringLiteral("update cenik set cena=77.25 where user_remote_id=1 and kod_zbo in (%1, %2)")
              .arg(a)
              .arg(b),
          QStringLiteral("update cenik set cena=77.5 where user_remote_id=1 and kod_zbo not in (%1, %2)")
              .arg(a)
              .arg(b)});
    // Reopens the list so it reads the updated prices.
    window->CloseOpen();

    selectCell(a, QStringLiteral("CENA"));
    const QString shown =
        window->IBQ_zbozi->displayText(window->IBQ_zbozi->currentRow(), QStringLiteral("CENA"));
    // The Czech display uses a decimal comma; only the part after the first digit is checked.
    EXPECT_TRUE(shown.contains(QLatin1String("234,50"))) << shown.toStdString();
    // The condition keeps the dot whatever the display shows.
    EXPECT_EQ(window->FastFilterCondition(), QStringLiteral("and z.CENA=1234.5"));
    window->RychlyFiltr->trigger();
    EXPECT_EQ(listed(), (Codes{a, b}));
    window->RychlyFiltr->trigger();
    EXPECT_EQ(listed().size(), listedCodes.size());

    // The purchase price: its sub-select stands in for the alias.
    const bool hasPrice =
        value(QStringLiteral("select count(*) from cenik where user_remote_id=1 and kod_zbo=%1").arg(a))
            .toInt() > 0;
    // The purchase price is compared through its sub-select. When a has no cenik row, the filter
    // lists the goods without a purchase price instead.
    selectCell(a, QStringLiteral("CENA_NAKUP"));
    window->RychlyFiltr->trigger();
    if (hasPrice)
        EXPECT_EQ(listed(),
                  setOf(QStringLiteral("select kod_zbo from cenik where user_remote_id=1 and cena=77.25 and "
                                       "kod_zbo in (%1, %2)")
                            .arg(a)
                            .arg(b)));
    else
        EXPECT_EQ(listed(),
                  setOf(QStringLiteral("select z.kod_zbo from zbozi z join cis_druh cd on z.druh_id=cd.id "
                                       "and z.aktiva=1 and z.volne>=1 where not exists (select 1 from cenik "
                                       "c where c.kod_zbo=z.kod_zbo and c.user_remote_id=1)")));
    window->RychlyFiltr->trigger();

    // Columns that take no fast filter: a computed price, the catalogue price with VAT.
    selectCell(a, QStringLiteral("CENA_PRODEJ"));
    // The computed selling price and the catalogue price with VAT offer no fast filter.
    EXPECT_FALSE(window->RychlyFiltr->isEnabled());
    selectCell(a, QStringLiteral("CENA_DPH"));
    EXPECT_FALSE(window->RychlyFiltr->isEnabled());
    // A text column compares its text; while on, the command stays enabled.
    selectCell(listedCodes.at(5), QStringLiteral("NAZEV"));
    // The text filter on at(5)'s unique name lists only that goods.
    window->RychlyFiltr->trigger();
    EXPECT_EQ(listed(), Codes{listedCodes.at(5)});
    selectCell(listedCodes.at(5), QStringLiteral("CENA_DPH"));
    // While the filter is on, the command stays enabled on any cell, so it can be switched off.
    EXPECT_TRUE(window->RychlyFiltr->isEnabled());
    QLocale::setDefault(previous);
    EXPECT_TRUE(boxes.textsOf(MessageKind::Error).isEmpty()) << boxes.texts().join(u'|').toStdString();
}

// Hostile text through the quick search and the fast filter: each lists what it
// says (names holding it, the goods item with exactly that name or code); no
// statement changes meaning, the list's sections stay whole, nothing else
// changes, no error.
TEST_P(GoodsList, HostileTextNeverChangesAStatementsMeaning)
{
    const QString sectionsBefore = window->IBQ_zbozi->sqlLines().filter(QStringLiteral("/*")).join(u'\n');
    const int goods = value(QStringLiteral("select count(*) from zbozi")).toInt();
    const QString longText = QString(5000, QLatin1Char('x'));
    const QStringList table = {
        QStringLiteral("'"),
        QStringLiteral("''"),
        QStringLiteral("O'Brien"),
        QStringLiteral("x' or '1'='1"),
        QStringLiteral("\""),
        QStringLiteral("\" or \"\"=\""),
        QStringLiteral("a\"b"),
        QStringLiteral("--"),
        QStringLiteral("x') or 1=1 --"),
        QStringLiteral("*/ or 1=1 /*"),
        QStringLiteral("/*qsearch_end*/"),
        QStringLiteral("/*tree_start*/ x"),
        QStringLiteral("x /*from_end*/ y"),
        QStringLiteral("/*fast_filtr_end*/"),
        QStringLiteral("from_end"),
        QStringLiteral("FROM_START"),
        QStringLiteral(";"),
        QStringLiteral("'; delete from zbozi; --"),
        QStringLiteral("\\"),
        longText,
    };
    for (const QString &text : table) {
        SCOPED_TRACE(text.left(40).toStdString());
        boxes.messages.clear();
        // Calls the quick search directly without a prompt; it must succeed and show nothing.
        EXPECT_TRUE(window->ApplyQuickSearch(text));
        EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.texts().join(u'|').toStdString();
        // Every name listed holds one of the blank-separated words (no "%"/"_" in the table).
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        for (const QString &nazev : listedNames()) {
            bool any = false;
            for (const QString &w : words)
                any = any || nazev.contains(w, Qt::CaseInsensitive);
            EXPECT_TRUE(any) << nazev.toStdString();
        }
        EXPECT_TRUE(window->IBQ_zbozi->isOpen());
        EXPECT_EQ(window->IBQ_zbozi->sqlLines().filter(QStringLiteral("/*")).join(u'\n'), sectionsBefore);
        // An empty text lifts the search before the next entry.
        window->ApplyQuickSearch(QString());
    }

    // The same texts as goods names and codes under the fast filter: exactly that
    // goods item is listed.
    const int target = listedCodes.at(15);
    for (const QString &text : table) {
        SCOPED_TRACE(text.left(40).toStdString());
        // The name is cut to 54 characters and the code to 20 to fit their columns, so the 5000-x
        // text becomes 54 and 20 x.
        const QString nazev = text.left(54);
        exec({QStringLiteral("update zbozi set nazev=%1, kod_pri=%2 where kod_zbo=%3")
                  .arg(SqlQuote(nazev), SqlQuote(text.left(20)))
                  .arg(target)});
        window->CloseOpen();
        for (const QString &field : {QStringLiteral("NAZEV"), QStringLiteral("KOD_PRI")}) {
            boxes.messages.clear();
            selectCell(target, field);
            EXPECT_TRUE(window->ApplyFastFilter(true));
            EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.texts().join(u'|').toStdString();
            // On failure, the message shows how many goods hold that value, which tells a shared
            // value apart from a wrong query.
            EXPECT_EQ(listed(), Codes{target})
                << value(QStringLiteral("select count(*) from zbozi where %1=%2")
                             .arg(field, SqlQuote(field == QLatin1String("NAZEV") ? nazev : text.left(20))))
                       .toInt();
            EXPECT_EQ(window->IBQ_zbozi->sqlLines().filter(QStringLiteral("/*")).join(u'\n'), sectionsBefore);
            window->ApplyFastFilter(false);
        }
    }
    // Some texts hold delete statements; the goods count must be unchanged.
    EXPECT_EQ(value(QStringLiteral("select count(*) from zbozi")).toInt(), goods);
}

TEST_P(GoodsList, DetailShowsOwnVatAtOnceAndDropsItOnCloseWithoutSaving)
{
    // A goods item without a picture and one with.
    const int kod = listedCodes.at(2);
    // at(2), "Calibra Cat 2kg", gets no photo, VAT 21 and no own price.
    exec({QStringLiteral("update zbozi set foto=null, kod_dph_actual=21, cena_dph_own=null where kod_zbo=%1")
              .arg(kod)});
    const int withPhoto =
        codesOf(QStringLiteral("select first 1 z.kod_zbo from zbozi z join cis_druh cd on "
                               "z.druh_id=cd.id and z.aktiva=1 and z.volne>=1 where z.foto is not "
                               "null order by z.kod_zbo"))
            .value(0);
    ASSERT_GT(withPhoto, 0);
    // Reopens the list so it reads these values.
    window->CloseOpen();
    ASSERT_TRUE(window->IBQ_zbozi->locate(QStringLiteral("KOD_ZBO"), kod));

    TFZboziDetail *d = window->FZboziDetail;
    ASSERT_NE(d, nullptr);
    d->Prepare(kod, TFZboziDetail::PageInfo);
    d->show();
    const double cena = value(QStringLiteral("select cena from zbozi where kod_zbo=%1").arg(kod)).toDouble();
    auto price = [](double v) { return GoodsPriceText(v); };
    // 1.125 is PROCENTO 12.5 and 1.21 is VAT 21. With CENA 100 the label shows 136.125 as
    // formatted by GoodsPriceText.
    EXPECT_EQ(d->LabelCenaProdejDph->text(), price(cena * 1.125 * 1.21));
    EXPECT_EQ(d->LabelKod->text(), QString::number(kod));
    EXPECT_EQ(d->windowTitle(),
              value(QStringLiteral("select nazev from zbozi where kod_zbo=%1").arg(kod)).toString());

    // VAT 10 gives 123.75 for CENA 100, shown without saving.
    d->EditDphActual->setValue(10);
    EXPECT_EQ(d->LabelCenaProdejDph->text(), price(cena * 1.125 * 1.10)) << "shown at once, before saving";
    d->ButtonCopyPrice->click();
    // The tolerance admits a copied price rounded to hundredths.
    EXPECT_NEAR(d->EditCenaOwn->value(), cena * 1.125 * 1.10, 0.006);
    // Closing without Ulož leaves VAT 21 and no own price in the database.
    d->ButtonClose->click();
    EXPECT_EQ(value(QStringLiteral("select kod_dph_actual from zbozi where kod_zbo=%1").arg(kod)).toInt(),
              21);
    EXPECT_TRUE(value(QStringLiteral("select cena_dph_own from zbozi where kod_zbo=%1").arg(kod)).isNull());

    // "Ulož" stores the two own values.
    d->Prepare(kod, TFZboziDetail::PageInfo);
    d->EditDphActual->setValue(15);
    d->EditCenaOwn->setValue(99.5);
    d->ButtonSave->click();
    d->ButtonClose->click();
    EXPECT_EQ(value(QStringLiteral("select kod_dph_actual from zbozi where kod_zbo=%1").arg(kod)).toInt(),
              15);
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select cena_dph_own from zbozi where kod_zbo=%1").arg(kod)).toDouble(), 99.5);

    // The photo page.
    d->Prepare(kod, TFZboziDetail::PageFoto);
    // The photo page is index 1; a goods without a photo shows a text in place of the image.
    EXPECT_EQ(d->PageControl->currentIndex(), 1);
    EXPECT_EQ(d->LabelFoto->text(), QStringLiteral("Obrázek není k dispozici"));
    // A goods with a photo shows the image and no text.
    d->Load(withPhoto);
    EXPECT_TRUE(d->LabelFoto->text().isEmpty());
    EXPECT_FALSE(d->LabelFoto->pixmap().isNull());

    // Without a purchase price the card still shows, with the purchase prices empty.
    exec({QStringLiteral("delete from cenik where kod_zbo=%1").arg(kod)});
    // With the cenik row deleted, the card still loads one row, with empty purchase prices and a
    // shown selling price.
    d->Load(kod);
    EXPECT_EQ(d->IBQ_zboziD->rowCount(), 1);
    EXPECT_TRUE(d->LabelCenaNakup->text().isEmpty());
    EXPECT_TRUE(d->LabelCenaNakupDph->text().isEmpty());
    EXPECT_FALSE(d->LabelCenaProdej->text().isEmpty());

    // Substitutes, and a discount action ending today counts as current.
    const int substituted =
        codesOf(QStringLiteral("select first 1 kod_zbo from zbozi_nahr order by kod_zbo")).value(0);
    // Runs only when the simulator delivered substitutes. The count covers the substitutes that
    // exist as goods.
    if (substituted > 0) {
        d->Load(substituted);
        d->IBQ_zbozi_nahr->fetchAll();
        EXPECT_EQ(d->IBQ_zbozi_nahr->rowCount(),
                  value(QStringLiteral(
                            "select count(*) from zbozi_nahr zn join zbozi z on z.kod_zbo=zn.kod_zbo_nahr "
                            "where zn.kod_zbo=%1")
                            .arg(substituted))
                      .toInt());
    }
    // codesOf reads only the first column, so action holds the kod_zbo of the row with the lowest
    // id_rabat.
    const QList<int> action =
        codesOf(QStringLiteral("select first 1 rz.kod_zbo, rz.id_rabat from r_za rz order by rz.id_rabat"));
    ASSERT_FALSE(action.isEmpty()) << "the simulator delivers discount actions";
    const int actionGoods = action.first();
    // The lowest action id of that goods.
    const int actionId =
        value(QStringLiteral("select first 1 id_rabat from r_za where kod_zbo=%1 order by id_rabat")
                  .arg(actionGoods))
            .toInt();
    // The action runs from ten days ago up to today. An end day of today still counts, so AKTUAL
    // must be 1.
    exec({QStringLiteral(
              "update r_rabat set datum_od=cast('today' as date) - 10, datum_do=cast('today' as date) "
              "where id=%1")
              .arg(actionId)});
    d->Prepare(actionGoods, TFZboziDetail::PageRabaty);
    EXPECT_EQ(d->PageControl->currentIndex(), 2);
    ASSERT_TRUE(d->IBQRabats->locate(QStringLiteral("ID"), actionId));
    EXPECT_EQ(d->IBQRabats->currentValue(QStringLiteral("AKTUAL")).toInt(), 1);
    EXPECT_GT(d->IBQRZ->rowCount(), 0) << "the goods that count for it";

    // Stepping moves the list with the detail.
    d->Load(kod);
    ASSERT_TRUE(window->IBQ_zbozi->locate(QStringLiteral("KOD_ZBO"), kod));
    // Step(1) moves the list's current row and the detail follows; Step(-1) goes back.
    d->Step(1);
    const QVariant next = window->IBQ_zbozi->currentValue(QStringLiteral("KOD_ZBO"));
    EXPECT_NE(next.toInt(), kod);
    EXPECT_EQ(d->KodZbo().toInt(), next.toInt());
    EXPECT_EQ(d->LabelKod->text(), next.toString());
    d->Step(-1);
    EXPECT_EQ(d->KodZbo().toInt(), kod);
    d->ButtonClose->click();
    EXPECT_TRUE(boxes.textsOf(MessageKind::Error).isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_P(GoodsList, DefinedFilterNarrowsTheListAndSaysSoInTheStatusBar)
{
    // The user's set "DEFAULT": goods in stock.
    {
        // Scoped so the transaction ends before the window reads the saved set.
        store::Transaction t(session.database());
        store::TCondSet skladem;
        for (const store::TCondSet &def : store::LoadFilterFields(t, 1))
            if (def.name == QLatin1String("Skladem"))
                skladem = def;
        ASSERT_EQ(skladem.name, QStringLiteral("Skladem"));
        store::TCondition c(skladem);
        c.SetOperator(QStringLiteral("ANO"));
        // A DEFAULT set of set 1 for local user 1 holding only "Skladem ANO".
        ASSERT_GT(store::SaveConditionsAs(t, 1, 1, store::DefaultSetName(), {c}), 0);
    }
    QStringList status;
    // Collects every status text the window emits.
    QObject::connect(window.get(), &TFZbozi::StatusText, [&status](const QString &t) { status << t; });
    const Codes inStock =
        setOf(QStringLiteral("select z.kod_zbo from zbozi z join cis_druh cd on z.druh_id=cd.id "
                             "and z.aktiva=1 and z.volne>=1 where z.skladem=1"));
    ASSERT_FALSE(inStock.isEmpty());
    ASSERT_LT(inStock.size(), listedCodes.size());

    // Filtr applies the DEFAULT set, so the list shrinks to the goods in stock.
    window->Filtr->trigger();
    EXPECT_TRUE(window->Filtr->isChecked());
    EXPECT_EQ(listed(), inStock);
    EXPECT_EQ(status, QStringList{QStringLiteral("Filtr aktivní")});

    // "Definice filtru" closed with OK applies the filter again.
    bool shown = false;
    // A zero timer fires once the modal dialog's event loop runs and accepts the dialog; shown
    // records that the dialog opened.
    QTimer::singleShot(0, [&shown] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = true;
            dlg->accept();
        }
    });
    window->DefiniceFiltru->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(listed(), inStock);
    EXPECT_EQ(status.last(), QStringLiteral("Filtr aktivní"));

    // Switching off restores the whole list and clears the status text.
    window->Filtr->trigger();
    EXPECT_FALSE(window->Filtr->isChecked());
    EXPECT_EQ(listed().size(), listedCodes.size());
    EXPECT_EQ(status.last(), QString());
    EXPECT_TRUE(boxes.textsOf(MessageKind::Error).isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_P(GoodsList, FavouritesExportedByOneUserAreImportedByAnother)
{
    // A second local user under the same remote user 1.
    exec({QStringLiteral(
        "insert into user_local (id, remote_user_id, login, jmeno, procento, min_expir, neevidovat) "
        "values (2, 1, 'petr', 'Petr', 0, 90, 0)")});
    const QList<int> mine = {listedCodes.at(3), listedCodes.at(1), listedCodes.at(8)};
    // User 1 gets three favourites. User 2 already has at(9) and at(3), so at(3) overlaps.
    for (int kod : mine)
        exec({QStringLiteral("execute procedure zbozi_fav_i 1, %1").arg(kod)});
    exec({QStringLiteral("execute procedure zbozi_fav_i 2, %1").arg(listedCodes.at(9)),
          QStringLiteral("execute procedure zbozi_fav_i 2, %1").arg(listedCodes.at(3))});

    const QString file = testsupport::ScratchFile(QStringLiteral("jan.fav"));
    QString proposed;
    int dialogs = 0;
    QString answer = file;
    // Stands in for the file dialog: it counts calls, keeps the proposed name and returns answer.
    // An empty answer acts as a cancel.
    SetFavouritesFileChooser([&](QWidget *, bool, const QString &p) {
        ++dialogs;
        proposed = p;
        return answer;
    });
    TLoginUserInfo jan = session.UserInfo;
    ASSERT_TRUE(ExportFavourites(nullptr, session.database(), jan));
    // The proposed file name comes from LU_JMENO.
    EXPECT_EQ(proposed, QStringLiteral("Jan.fav"));
    EXPECT_EQ(
        boxes.texts(),
        QStringList{QStringLiteral("Oblíbené položky byly úspěšně vyexportovány jako '%1'.").arg(file)});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected;
    // One code per line, each ending in CRLF, in the order of the select.
    for (int kod : codesOf(QStringLiteral("select kod_zbo from zbozi_fav where user_local_id=1")))
        expected += QByteArray::number(kod) + "\r\n";
    EXPECT_EQ(f.readAll(), expected);
    f.close();

    TLoginUserInfo petr = jan;
    petr.LU_ID = 2;
    petr.LU_JMENO = QStringLiteral("Petr");
    boxes.messages.clear();
    ASSERT_TRUE(ImportFavourites(nullptr, session.database(), petr));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Oblíbené položky byly úspěšně naimportovány ze '%1'.").arg(file)});
    // The union: at(3) stays once, so user 2 has four codes.
    EXPECT_EQ(setOf(QStringLiteral("select kod_zbo from zbozi_fav where user_local_id=2")),
              (Codes{listedCodes.at(3), listedCodes.at(1), listedCodes.at(8), listedCodes.at(9)}));
    // The exporting user's favourites are unchanged.
    EXPECT_EQ(setOf(QStringLiteral("select kod_zbo from zbozi_fav where user_local_id=1")),
              Codes(mine.begin(), mine.end()));

    // A file with a line that is no goods code imports nothing.
    const struct {
        const char *content;
        const char *line;
    } bad[] = {{"10001\r\nabc\r\n10002\r\n", "řádek 2 („abc“)"},
               {"10001\r\n\r\n10002\r\n", "řádek 2 („“)"},
               {"10001\r\n-5\r\n", "řádek 2 („-5“)"},
               {"99999999999\r\n", "řádek 1 („99999999999“)"},
               {"1; delete from zbozi_fav\r\n", "řádek 1 („1; delete from zbozi_fav“)"}};
    const QString badFile = testsupport::ScratchFile(QStringLiteral("bad.fav"));
    answer = badFile;
    // Each bad file holds one line that is not a goods code. Valid lines before it are not
    // imported either: the count stays 4, and one error names the line number and its content.
    for (const auto &b : bad) {
        SCOPED_TRACE(b.content);
        QFile out(badFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(b.content);
        out.close();
        boxes.messages.clear();
        EXPECT_FALSE(ImportFavourites(nullptr, session.database(), petr));
        ASSERT_EQ(boxes.messages.size(), 1);
        EXPECT_EQ(boxes.messages.first().kind, MessageKind::Error);
        EXPECT_TRUE(boxes.messages.first().text.contains(QString::fromUtf8(b.line)))
            << boxes.messages.first().text.toStdString();
        EXPECT_EQ(value(QStringLiteral("select count(*) from zbozi_fav where user_local_id=2")).toInt(), 4);
    }

    // Cancelled dialogs change and say nothing; a user without favourites opens no dialog.
    answer.clear();
    boxes.messages.clear();
    // With the dialog cancelled, export and import change nothing and show nothing.
    EXPECT_FALSE(ExportFavourites(nullptr, session.database(), jan));
    EXPECT_FALSE(ImportFavourites(nullptr, session.database(), petr));
    EXPECT_TRUE(boxes.messages.isEmpty());
    TLoginUserInfo nobody = jan;
    nobody.LU_ID = 77;
    dialogs = 0;
    // User 77 has no favourites, so export shows one message and opens no dialog.
    EXPECT_FALSE(ExportFavourites(nullptr, session.database(), nobody));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Přihlášený uživatel nemá žádné oblíbené položky.")});
    // Clears the stub, whose lambda captures locals of this test by reference.
    SetFavouritesFileChooser({});
}

} // namespace

// Runs every test of the fixture once per database mode.
ORBELIN_INSTANTIATE_BOTH_MODES(GoodsList);
