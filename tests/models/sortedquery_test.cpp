// Which queries the model can locate in by their sort key, and how their
// ORDER BY items map to result columns.
#include "models/sortedquery.h"

#include <gtest/gtest.h>

namespace
{

// Describes one result column: its name in the result, the table column it comes from and that
// table. An expression has an empty column and table.
fb::FieldInfo Column(const char *name, const char *column, const char *relation)
{
    fb::FieldInfo f;
    f.name = QString::fromLatin1(name);
    f.column = QString::fromLatin1(column);
    f.relation = QString::fromLatin1(relation);
    return f;
}

struct Case {
    const char *sql;
    // "column:a|d:f|l" per item (0-based column, ascending/descending, nulls
    // first/last); nullptr: refused.
    const char *items;
    // When set, this is the query text before its ORDER BY, which source() must wrap.
    const char *base = nullptr;
};

// Renders the items in the notation of Case::items. For example, "1:d:l 0:a:f" is column 1
// descending with NULLs last, then column 0 ascending with NULLs first.
QString Describe(const models::SortedQuery &q)
{
    QStringList parts;
    for (const models::SortedQuery::Item &item : q.items())
        parts.append(QStringLiteral("%1:%2:%3")
                         .arg(item.column)
                         .arg(item.descending ? QLatin1Char('d') : QLatin1Char('a'))
                         .arg(item.nullsFirst ? QLatin1Char('f') : QLatin1Char('l')));
    return parts.join(QLatin1Char(' '));
}

TEST(SortedQueryTest, MapsOrderItemsToResultColumnsOrRefuses)
{
    // ZBOZI z: ID, NAZEV (the column of z), CENA as an alias of an expression.
    const QVector<fb::FieldInfo> zbozi{Column("ID", "ID", "ZBOZI"), Column("NAZEV", "NAZEV", "ZBOZI"),
                                       Column("CENA", "", "")};
    // Items map by name, alias, table alias or position, so "order by 2" is column 1. Ascending
    // items sort NULLs first and descending ones last unless NULLS says otherwise. An ORDER BY
    // inside a string, a comment or a subquery is not taken as the query's own.
    const Case cases[] = {
        {"select ID, NAZEV, CENA * 2 CENA from ZBOZI order by NAZEV", "1:a:f",
         "select ID, NAZEV, CENA * 2 CENA from ZBOZI"},
        {"select ID, NAZEV, CENA from ZBOZI\n order by 2 desc, id", "1:d:l 0:a:f"},
        {"select ID, NAZEV, CENA from ZBOZI order by CENA desc nulls first, NAZEV nulls last;",
         "2:d:f 1:a:l"},
        {"select z.ID, z.NAZEV, z.CENA from ZBOZI z order by z.NAZEV", "1:a:f"},
        {"select z.ID, z.NAZEV, z.CENA from ZBOZI as z order by z.NAZEV descending", "1:d:l"},
        {"select ID, NAZEV, CENA from ZBOZI where NAZEV <> 'x order by ID' /* order by ID */ order by ID",
         "0:a:f", "select ID, NAZEV, CENA from ZBOZI where NAZEV <> 'x order by ID' /* order by ID */"},
        {"select ID, NAZEV, CENA from ZBOZI where ID in (select ID from X order by ID) order by NAZEV",
         "1:a:f"},
        // Refused: the row set or its order is more than result columns.
        {"select ID, NAZEV, CENA from ZBOZI", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI where NAZEV = 'order by ID'", nullptr},
        {"select first 10 ID, NAZEV, CENA from ZBOZI order by ID", nullptr},
        {"select skip 10 ID, NAZEV, CENA from ZBOZI order by ID", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI order by ID rows 5", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI order by ID offset 5 rows", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI order by ID for update", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI order by upper(NAZEV)", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI order by NAZEV collate PXW_CSY", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI order by KOD_VYR", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI order by 4", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI order by 'NAZEV'", nullptr},
        {"select ID, NAZEV, CENA from ZBOZI z join VYROBCE v on v.ID = z.ID order by v.NAZEV", nullptr},
        {"with x as (select ID from ZBOZI) select ID, NAZEV, CENA from x order by ID", nullptr},
        {"select ID, NAZEV, CENA from A union select ID, NAZEV, CENA from B order by 1", "0:a:f"},
        {"select ID, NAZEV, CENA from ZBOZI order by ID; delete from ZBOZI", nullptr},
    };
    for (const Case &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // Analyse returns no value for a refused query.
        const std::optional<models::SortedQuery> q = models::SortedQuery::Analyse(sql, zbozi);
        if (!c.items) {
            EXPECT_FALSE(q.has_value()) << c.sql;
            continue;
        }
        ASSERT_TRUE(q.has_value()) << c.sql;
        EXPECT_EQ(Describe(*q), QString::fromLatin1(c.items)) << c.sql;
        if (c.base) {
            // source() wraps the query without its ORDER BY as a derived table T_ with columns C_1
            // to C_3, one per result column.
            EXPECT_EQ(q->source(), QStringLiteral("(") + QString::fromUtf8(c.base) +
                                       QStringLiteral("\n) T_ (C_1, C_2, C_3)"))
                << c.sql;
        }
    }

    // A name twice in the select list is ambiguous.
    const QVector<fb::FieldInfo> twice{Column("ID", "ID", "A"), Column("ID", "ID", "B")};
    // ID matches both select items, so no single column can be chosen and Analyse refuses.
    EXPECT_FALSE(
        models::SortedQuery::Analyse(QStringLiteral("select a.ID, b.ID from A a, B b order by ID"), twice));
}

} // namespace
