// The condition model without a database: the SQL of one condition per type
// code, the list's parentheses and lines, the operator setters, pruning, the
// text for people and the date shortcuts.
#include "store/conditions.h"

#include "core/error.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

using store::TCondition;
using store::TCondSet;

namespace
{

// Every test condition starts from this set: the type code under test, field "x" unless another is
// given, and the name "Pole " plus the field, so the expected SQL below refers to x.
TCondSet def(const QString &ftyp, const QString &field = QStringLiteral("x"), int id = 1)
{
    TCondSet s;
    s.id = id;
    s.name = QStringLiteral("Pole ") + field;
    s.field = field;
    s.ftyp = ftyp;
    return s;
}

// A condition on field F (type N) with value 1 and the connector.
TCondition num(const char *field, const char *andOr)
{
    TCondition c(def(QStringLiteral("N"), QString::fromLatin1(field)));
    // With the value 1, Sql gives "(F= 1)", which is the piece the list tests below splice
    // together.
    c.SetValue(1);
    c.SetAndOr(QString::fromLatin1(andOr));
    return c;
}

TEST(FilterConditions, SqlOfOneConditionPerTypeCode)
{
    // One row of the table: type code, value, operator and the exact Sql text expected. An empty
    // expected text means the condition yields no SQL at all.
    struct Case {
        const char *ftyp;
        QVariant value;
        const char *op;
        QString sql;
    };
    // Worked examples from the table: D takes a QDate or a text and writes 'dd.MM.yyyy'. LS
    // doubles a single quote, so A'B becomes 'A''B'. L and X double an embedded double quote. S
    // wraps both sides in Upper with the collation. "Na začátku" appends % and "Kdekoliv" puts %
    // on both sides. NULL ignores any value. B writes =1 for ANO and =0 for NE without a value.
    const QList<Case> cases = {
        {"D", QDate(2026, 3, 1), ">=", QStringLiteral("(x>= '01.03.2026')")},
        {"D", QStringLiteral("01.03.2026"), "=", QStringLiteral("(x= '01.03.2026')")},
        {"LI", 42, "=", QStringLiteral("(x= 42)")},
        {"LI", QStringLiteral("42"), "!=", QStringLiteral("(x!= 42)")},
        {"LS", QStringLiteral("A'B"), "=", QStringLiteral("(x= 'A''B')")},
        {"L", QStringLiteral("A\"B"), "=", QStringLiteral("(x= \"A\"\"B\")")},
        {"N", 12.5, "<", QStringLiteral("(x< 12.5)")},
        {"N", -3, "<=", QStringLiteral("(x<= -3)")},
        {"N1", 7, ">", QStringLiteral("(x> 7)")},
        {"S", QStringLiteral("O'B"), "=", QStringLiteral("(Upper(x) = Upper('O''B') collate pxw_csy)")},
        {"S", QStringLiteral("ab"), "!=", QStringLiteral("(Upper(x) != Upper('ab') collate pxw_csy)")},
        {"S", QStringLiteral("ab"), "Na začátku",
         QStringLiteral("(Upper(x) LIKE Upper('ab%') collate pxw_csy)")},
        {"S", QStringLiteral("ab"), "Kdekoliv",
         QStringLiteral("(Upper(x) LIKE Upper('%ab%') collate pxw_csy)")},
        {"S", QVariant(), "NULL", QStringLiteral("(x IS NULL)")},
        {"S", QStringLiteral("ab"), "NULL", QStringLiteral("(x IS NULL)")},
        {"N", QVariant(), "NULL", QStringLiteral("(x IS NULL)")},
        {"B", QVariant(), "ANO", QStringLiteral("(x=1)")},
        {"B", QVariant(), "NE", QStringLiteral("(x=0)")},
        {"X", QStringLiteral("a\"b"), "=", QStringLiteral("(x= \"a\"\"b\")")},
        // No value, no NULL operator, not logical: nothing.
        {"S", QVariant(), "=", QString()},
        {"N", QVariant(), "<", QString()},
        // A comment opener inside a literal is split, so no marker can appear.
        {"LS", QStringLiteral("a/*filtr_end*/"), "=", QStringLiteral("(x= 'a/'||'*filtr_end*/')")},
        {"S", QStringLiteral("/*'"), "Kdekoliv",
         QStringLiteral("(Upper(x) LIKE Upper('%/'||'*''%') collate pxw_csy)")},
    };
    for (const Case &k : cases) {
        // A fresh condition for each case. The operator is set before the value, as the dialog
        // does.
        TCondition c(def(QString::fromLatin1(k.ftyp)));
        c.SetOperator(QString::fromUtf8(k.op));
        // An invalid QVariant means the value is never set, which is how the rows that expect no
        // SQL reach the path without a value.
        if (k.value.isValid())
            c.SetValue(k.value);
        // The streamed type code, operator and value name the failing row, because the loop gives
        // no other way to tell the cases apart.
        EXPECT_EQ(c.Sql(), k.sql) << k.ftyp << " " << k.op << " " << k.value.toString().toStdString();
    }
}

TEST(FilterConditions, SubqueryWrapsTheCondition)
{
    // The subquery's %s is replaced by the condition's whole parenthesised SQL, as the second
    // expectation shows.
    TCondSet s = def(QStringLiteral("LI"), QStringLiteral("ks.id_kategorie"));
    s.subquery = QStringLiteral("exists (select 1 from t where %s)");
    TCondition c(s);
    EXPECT_EQ(c.Sql(), QString()) << "no value: no text, not an empty subquery";
    c.SetValue(5);
    EXPECT_EQ(c.Sql(), QStringLiteral("exists (select 1 from t where (ks.id_kategorie= 5))"));
}

TEST(FilterConditions, ValuesThatDoNotSuitTheTypeAreNotTaken)
{
    // Numbers, dates and integer keys never reach the SQL as typed text.
    const QStringList bad = {QStringLiteral("1); drop table zbozi; --"),
                             QStringLiteral("1 or 1=1"),
                             QStringLiteral("'"),
                             QStringLiteral("nan"),
                             QStringLiteral("inf"),
                             QStringLiteral("1e999"),
                             QStringLiteral(""),
                             QStringLiteral("31.02.2026"),
                             QStringLiteral("12,5,3")};
    // Each refused text is tried on each numeric, date and key type. A refusal must return false,
    // leave HasValue false and keep Sql empty. The list includes the empty text, an impossible
    // date, 31.02.2026, and a text with two commas.
    for (const char *ftyp : {"N", "N1", "D", "LI"}) {
        for (const QString &text : bad) {
            TCondition c(def(QString::fromLatin1(ftyp)));
            EXPECT_FALSE(c.SetValue(text)) << ftyp << " " << text.toStdString();
            EXPECT_FALSE(c.HasValue());
            EXPECT_EQ(c.Sql(), QString());
        }
    }
    TCondition key(def(QStringLiteral("LI")));
    // 2.5 is refused for LI because the value is not a whole number.
    EXPECT_FALSE(key.SetValue(2.5)) << "an integer key";
    TCondition logic(def(QStringLiteral("B")));
    // B conditions refuse any value, even 1, since their operator alone decides the SQL.
    EXPECT_FALSE(logic.SetValue(1)) << "yes/no conditions have no value";
    TCondition text(def(QStringLiteral("S")));
    text.SetValue(QString(1000, QLatin1Char('\'')));
    // ValueStr is measured rather than Sql, so the cut applies to the stored text: 1000 quotes are
    // cut to kMaxValueLength.
    EXPECT_EQ(text.ValueStr().size(), store::kMaxValueLength) << "cut to the saved column";
}

TEST(FilterConditions, NumbersUseTheDecimalPointUnderACzechLocale)
{
    // The previous Qt default locale is kept here so that it can be restored at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    // The current C numeric locale name is copied into a std::string first, because the pointer
    // returned by setlocale may be overwritten by the next call.
    const std::string cLocale = std::setlocale(LC_NUMERIC, nullptr);
    // cs_CZ.UTF-8 may not be installed. czechC only records whether it took effect and is printed
    // on failure, so the test runs either way.
    const bool czechC = std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8") != nullptr;
    // The Czech comma text, a double and a text with a point must all end as 12.5 with a point,
    // both in Sql and in ValueStr.
    for (const QVariant &typed :
         {QVariant(QStringLiteral("12,5")), QVariant(12.5), QVariant(QStringLiteral("12.5"))}) {
        TCondition c(def(QStringLiteral("N"), QStringLiteral("z.cena")));
        ASSERT_TRUE(c.SetValue(typed)) << typed.toString().toStdString();
        EXPECT_EQ(c.Sql(), QStringLiteral("(z.cena= 12.5)")) << "C library locale cs: " << czechC;
        EXPECT_EQ(c.ValueStr(), QStringLiteral("12.5"));
    }
    // Both locales are restored so that later tests see the originals.
    std::setlocale(LC_NUMERIC, cLocale.c_str());
    QLocale::setDefault(before);
}

TEST(FilterConditions, OperatorAndConnectorSettersRefuseTextsOutsideTheirLists)
{
    TCondition c(def(QStringLiteral("LI")));
    // "!=" is in the LI list and becomes the setting that the refused call must leave in place.
    c.SetOperator(QStringLiteral("!="));
    try {
        c.SetOperator(QStringLiteral("<")); // not a lookup operator
        FAIL() << "no refusal";
    } catch (const UserRefusal &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nepřípustná hodnota operátoru!"));
    }
    EXPECT_EQ(c.Operator(), QStringLiteral("!=")) << "the previous setting stays";
    c.SetAndOr(QStringLiteral("OR"));
    try {
        c.SetAndOr(QStringLiteral("XOR"));
        FAIL() << "no refusal";
    } catch (const UserRefusal &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nepřípustná hodnota logického operátoru!"));
    }
    EXPECT_EQ(c.AndOr(), QStringLiteral("OR"));
    // The string operators are listed in this order. The dialog's operator pick list is compared
    // against this same call.
    EXPECT_EQ(store::OperatorTexts(store::TOpTyp::opString),
              (QStringList{QStringLiteral("="), QStringLiteral("!="), QStringLiteral("Na začátku"),
                           QStringLiteral("Kdekoliv"), QStringLiteral("NULL")}));
    TCondition b(def(QStringLiteral("B")));
    // A B condition starts with "ANO", and "=" is outside its list.
    EXPECT_EQ(b.Operator(), QStringLiteral("ANO"));
    EXPECT_THROW(b.SetOperator(QStringLiteral("=")), UserRefusal);
}

TEST(FilterConditions, ListParenthesesFollowTheConnectors)
{
    using L = QList<TCondition>;
    // The connector stored on a condition joins it to the next one. A run of OR connectors is
    // grouped in parentheses up to and including the first condition after the run. For example, A
    // OR, B AND, C AND gives ((A= 1) OR (B= 1)) AND (C= 1).
    const auto lines = [](const L &l) { return store::ConditionSqlLines(l, QStringLiteral("AND")); };
    EXPECT_EQ(lines({num("A", "OR"), num("B", "AND"), num("C", "AND")}),
              QStringList{QStringLiteral("AND ((A= 1) OR (B= 1)) AND (C= 1)")});
    EXPECT_EQ(lines({num("A", "AND"), num("B", "OR"), num("C", "OR"), num("D", "AND")}),
              QStringList{QStringLiteral("AND (A= 1) AND ((B= 1) OR (C= 1) OR (D= 1))")});
    EXPECT_EQ(lines({num("A", "OR"), num("B", "OR")}), QStringList{QStringLiteral("AND ((A= 1) OR (B= 1))")});
    // A single OR with nothing after it still gets its own group: ((A= 1)).
    EXPECT_EQ(lines({num("A", "OR")}), QStringList{QStringLiteral("AND ((A= 1))")});
    EXPECT_EQ(lines({num("A", "OR"), num("B", "AND"), num("C", "OR"), num("D", "AND")}),
              QStringList{QStringLiteral("AND ((A= 1) OR (B= 1)) AND ((C= 1) OR (D= 1))")});

    // Conditions without SQL are skipped, also for the parentheses: a run of
    // OR that ends before a condition without value is still closed.
    TCondition empty(def(QStringLiteral("S"), QStringLiteral("E")));
    empty.SetAndOr(QStringLiteral("OR"));
    EXPECT_EQ(lines({num("A", "AND"), num("B", "OR"), empty}),
              QStringList{QStringLiteral("AND (A= 1) AND ((B= 1))")});
    // The condition without a value is skipped, so A's OR joins it straight to B.
    EXPECT_EQ(lines({num("A", "OR"), empty, num("B", "AND")}),
              QStringList{QStringLiteral("AND ((A= 1) OR (B= 1))")});
    // The first line starts with whatever prefix is passed, here WHERE.
    EXPECT_EQ(store::ConditionSqlLines({num("A", "AND")}, QStringLiteral("WHERE")),
              QStringList{QStringLiteral("WHERE (A= 1)")});
}

TEST(FilterConditions, ConditionsWithoutValueGiveNoLines)
{
    QList<TCondition> l;
    for (const char *ftyp : {"N", "D", "LI", "LS", "S", "N1"})
        l.append(TCondition(def(QString::fromLatin1(ftyp))));
    // An OR on a condition without a value must not leave stray parentheses behind.
    l[1].SetAndOr(QStringLiteral("OR"));
    EXPECT_TRUE(store::ConditionSqlLines(l, QStringLiteral("AND")).isEmpty());
    // None of these conditions has a value or a NULL operator, so pruning removes all of them.
    store::PruneConditions(l);
    EXPECT_TRUE(l.isEmpty());
}

TEST(FilterConditions, ThirtyConditionsMakeSeveralLinesNoneGrownPast249)
{
    QList<TCondition> l;
    for (int i = 0; i < 30; ++i) {
        TCondition c(def(QStringLiteral("S"), QStringLiteral("z.nazev_%1").arg(i)));
        c.SetOperator(QStringLiteral("Kdekoliv"));
        c.SetValue(QStringLiteral("hodnota číslo %1").arg(i));
        // Every condition with i % 3 == 1 gets OR, so it is grouped with the next one in pairs.
        c.SetAndOr(i % 3 == 1 ? QStringLiteral("OR") : QStringLiteral("AND"));
        l.append(c);
    }
    // One very long condition: a line of its own, never joined by another.
    TCondition longOne(def(QStringLiteral("S"), QStringLiteral("z.nazev")));
    // 240 characters make this one condition nearly fill a line by itself.
    longOne.SetValue(QString(240, QLatin1Char('x')));
    l.insert(10, longOne);

    const QStringList lines = store::ConditionSqlLines(l, QStringLiteral("AND"));
    // More than three lines shows the list was actually split.
    ASSERT_GT(lines.size(), 3);
    QString joined;
    for (int i = 0; i < lines.size(); ++i) {
        // The 4-character prefix is stripped from the first line so that the 249 limit is measured
        // on condition text alone.
        const QString body = i == 0 ? lines.at(i).mid(4) : lines.at(i); // without "AND "
        const int pieces = int(body.count(QStringLiteral("(Upper(")));
        // Only lines holding more than one condition are held to 249. A single long condition may
        // stand alone beyond it.
        if (pieces > 1) {
            EXPECT_LE(body.size(), 249) << "line " << i << " grown past 249 by a further condition";
        }
        joined += lines.at(i);
    }
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("AND ")));
    // Balance is required only across the joined lines, so the test lets a group open on one line
    // and close on another.
    EXPECT_EQ(joined.count(QLatin1Char('(')), joined.count(QLatin1Char(')')));
    // 31 is the 30 generated conditions plus the long one.
    EXPECT_EQ(joined.count(QStringLiteral("(Upper(")), 31) << "every condition once";
}

TEST(FilterConditions, TextForPeopleAndPruning)
{
    TCondition a(def(QStringLiteral("S"), QStringLiteral("z.nazev")));
    a.Name = QStringLiteral("Název");
    a.SetValue(QStringLiteral("pes"));
    // ValueName is the text people see; the SQL value is set separately.
    a.ValueName = QStringLiteral("pes");
    a.SetAndOr(QStringLiteral("OR"));
    TCondition noValue(def(QStringLiteral("N")));
    noValue.Name = QStringLiteral("Cena");
    TCondition isNull(def(QStringLiteral("N")));
    isNull.SetOperator(QStringLiteral("NULL"));
    TCondition logic(def(QStringLiteral("B")));
    logic.Name = QStringLiteral("Skladem");
    logic.SetOperator(QStringLiteral("NE"));
    QList<TCondition> l = {a, noValue, isNull, logic};
    // Only a, its connector line "  OR" and logic appear. noValue and isNull give no text, and the
    // last entry has no connector line. "NE " ends in a space because the B condition has an empty
    // value.
    EXPECT_EQ(store::ConditionText(l), (QStringList{QStringLiteral("Název = pes"), QStringLiteral("  OR"),
                                                    QStringLiteral("Skladem NE ")}));
    // Pruning keeps isNull even without a value, because its NULL operator still gives SQL. It
    // drops only noValue and keeps the order.
    store::PruneConditions(l);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l.at(0), a);
    EXPECT_EQ(l.at(1), isNull);
    EXPECT_EQ(l.at(2), logic);
    EXPECT_TRUE(store::ConditionText({}).isEmpty());
}

TEST(FilterConditions, ParametrisedFieldTakesTheChosenItem)
{
    TCondSet s = def(QStringLiteral("N1"), QStringLiteral("(select sum(s.poc_ks) from s where s.rok=%s)"));
    s.nameFrmt = QStringLiteral("Koupeno kusů v roce %s");
    // The %s in Field and in nameFrmt is replaced: the key 2025 goes in bare as a number, and the
    // caption "2025" goes into the name.
    const TCondition c = TCondition::Parametrised(s, 2025, QStringLiteral("2025"));
    EXPECT_EQ(c.Name, QStringLiteral("Koupeno kusů v roce 2025"));
    EXPECT_EQ(c.Field, QStringLiteral("(select sum(s.poc_ks) from s where s.rok=2025)"));
    // A key that is not a number is written as a quoted literal, so its text stays inside the
    // quotes.
    const TCondition t = TCondition::Parametrised(s, QStringLiteral("1) or (1=1"), QStringLiteral("x"));
    EXPECT_EQ(t.Field, QStringLiteral("(select sum(s.poc_ks) from s where s.rok='1) or (1=1')"))
        << "a key that is no number goes in as a literal";
}

TEST(FilterConditions, DateShortcuts)
{
    const TCondSet d = def(QStringLiteral("D"), QStringLiteral("f.datum_f"));
    struct Case {
        store::DateShortcut shortcut;
        QDate today;
        QStringList sql;
    };
    // eq builds the one-condition result, and range builds the >= and <= pair on f.datum_f.
    const auto eq = [](const char *day) {
        return QStringLiteral("(f.datum_f= '%1')").arg(QLatin1String(day));
    };
    const auto range = [](const char *from, const char *to) {
        return QStringList{QStringLiteral("(f.datum_f>= '%1')").arg(QLatin1String(from)),
                           QStringLiteral("(f.datum_f<= '%1')").arg(QLatin1String(to))};
    };
    using S = store::DateShortcut;
    // Worked dates: the day before 1 Mar 2024 is 29 Feb (a leap year), and before 1 Jan 2025 it is
    // 31 Dec 2024. LastWeek runs from today minus seven days to today, e.g. 25 Feb to 3 Mar 2024.
    // LastMonth from 31 Mar 2024 gives all of February, and from January it crosses into the
    // previous year.
    const QList<Case> cases = {
        {S::Today, QDate(2024, 3, 1), {eq("01.03.2024")}},
        {S::Yesterday, QDate(2024, 3, 1), {eq("29.02.2024")}},
        {S::Yesterday, QDate(2025, 1, 1), {eq("31.12.2024")}},
        {S::LastWeek, QDate(2024, 3, 3), range("25.02.2024", "03.03.2024")},
        {S::ThisMonth, QDate(2024, 2, 10), range("01.02.2024", "29.02.2024")},
        {S::ThisMonth, QDate(2025, 12, 31), range("01.12.2025", "31.12.2025")},
        {S::LastMonth, QDate(2024, 3, 31), range("01.02.2024", "29.02.2024")},
        {S::LastMonth, QDate(2025, 1, 15), range("01.12.2024", "31.12.2024")},
        {S::ThisYear, QDate(2025, 6, 30), range("01.01.2025", "31.12.2025")},
        {S::LastYear, QDate(2025, 1, 1), range("01.01.2024", "31.12.2024")},
    };
    for (const Case &k : cases) {
        QStringList sql;
        // "today" is passed in, so the results do not depend on the clock. Each condition must
        // show its own value text and join with AND.
        for (const TCondition &c : store::DateShortcutConditions(d, k.shortcut, k.today)) {
            sql << c.Sql();
            EXPECT_EQ(c.ValueName, c.ValueStr());
            EXPECT_EQ(c.AndOr(), QStringLiteral("AND"));
        }
        EXPECT_EQ(sql, k.sql) << store::DateShortcutCaption(k.shortcut).toStdString() << " "
                              << k.today.toString(Qt::ISODate).toStdString();
    }
    // "Between" gives two conditions without values, >= then <=, for the user to fill in.
    const QList<TCondition> between = store::BetweenConditions(d);
    ASSERT_EQ(between.size(), 2);
    EXPECT_EQ(between.at(0).Operator(), QStringLiteral(">="));
    EXPECT_EQ(between.at(1).Operator(), QStringLiteral("<="));
    EXPECT_FALSE(between.at(0).HasValue());
}

} // namespace
