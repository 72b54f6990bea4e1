#pragma once
// A query's sort order as SQL over its own result columns, so that a row can
// be found by its sort key on the server instead of by reading every row
// before it.
//
// The query's text must end with a top-level ORDER BY whose items are result
// columns: a name in the select list (an alias or a column), a qualified
// column of the select list ("z.NAZEV", the alias checked against the FROM
// clause), or a column number; each optionally ASC/DESC and NULLS
// FIRST/LAST. Texts with FIRST/SKIP, ROWS, OFFSET/FETCH, FOR UPDATE, WITH LOCK,
// COLLATE in the ORDER BY, or any other kind of item are not taken (Analyse
// gives nothing; callers then read row by row).
//
// The pieces refer to the query as a derived table whose columns are named
// C_1 ... C_n in select order:
//     select ... from (<the query without its ORDER BY>) T_ (C_1, ..., C_n)
// Key values (one per sort item) are bound as :ORB$K1 ... :ORB$Kn. NULL keys
// change the text, hence the keyNull argument. Nulls sort as the server sorts
// them: first in ascending order, last in descending, unless the item says.

#include "fb/statement.h"

#include <QString>
#include <QVector>
#include <optional>

namespace models
{

class SortedQuery
{
public:
    struct Item {
        int column = 0; // 0-based result column
        bool descending = false;
        bool nullsFirst = true;
        bool nullable = true; // false: the column is NOT NULL (no terms for NULLs)
    };

    // nothing when the text or its ORDER BY is not one this can handle.
    static std::optional<SortedQuery> Analyse(const QString &sql, const QVector<fb::FieldInfo> &fields);

    const QVector<Item> &items() const { return m_items; }
    int columnCount() const { return m_columns; }

    // "(<query without ORDER BY>) T_ (C_1, ..., C_n)"
    QString source() const;
    // "C_<column + 1>"
    static QString columnName(int column);
    // " order by C_2 desc, C_1 ..." (the query's order over the derived columns)
    QString orderBy() const;
    // The parameter name of the key value of item i (without the colon).
    static QString keyParam(int item);

    // Predicates over the derived columns, for the key bound as :ORB$K<i>:
    // rows that sort before the key, rows with the same sort key, rows at or
    // after the key, rows after the key's group.
    QString before(const QVector<bool> &keyNull) const;
    QString equal(const QVector<bool> &keyNull) const;
    QString atOrAfter(const QVector<bool> &keyNull) const;
    QString after(const QVector<bool> &keyNull) const;

private:
    enum class Cmp { Less, Greater, LessOrEqual, GreaterOrEqual };
    QString compare(int item, Cmp cmp, bool keyNull) const;
    QString equalTo(int item, bool keyNull) const;
    QString chain(const QVector<bool> &keyNull, bool strictAfter, bool includeEqual) const;

    QString m_base;
    QVector<Item> m_items;
    int m_columns = 0;
};

} // namespace models
