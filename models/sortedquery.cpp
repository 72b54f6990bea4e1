/*
 * Checks whether a query text ends in a top-level ORDER BY over its result columns, and if so
 * rewrites that order as SQL over a derived table. Analyse uses TopLevelWords to list the words
 * outside strings, comments and parentheses. It finds the last ORDER BY, refuses clauses it cannot
 * rewrite, and maps each comma-separated item to a result column by number, name or qualified
 * column. The items it keeps drive source and orderBy. chain joins compare and equalTo into key
 * comparisons, one item after another, for before, atOrAfter and after.
 */
#include "models/sortedquery.h"

#include <QRegularExpression>

namespace models
{

namespace
{

// An identifier found at parenthesis depth zero: start and end bound it as a half-open range of
// the text, and upper is its upper-cased text, used for keyword matches.
struct Word {
    qsizetype start;
    qsizetype end;
    QString upper;
};

// The words of the text outside strings, comments and parentheses; false when
// the text is not well formed (an open string, comment or parenthesis).
bool TopLevelWords(const QString &sql, QVector<Word> &words, bool &hasSemicolonTail)
{
    // Counts open parentheses; words are recorded only at depth zero, so subqueries and function
    // arguments never supply ORDER BY or refused keywords.
    int depth = 0;
    hasSemicolonTail = false;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Both quote kinds are string literals in dialect 1; a doubled
            // quote stands for itself.
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    return false;
                if (sql[j] == c) {
                    // A doubled quote such as the one in 'it''s' skips both characters and stays
                    // inside the literal.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment ends at the newline; the newline itself is then skipped by the final
            // ++i on the next pass.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 2;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            // A closing parenthesis with no open one makes the text not well formed.
            if (--depth < 0)
                return false;
            ++i;
            continue;
        }
        if (c == QLatin1Char(';') && depth == 0) {
            // A top-level semicolon is accepted only when nothing but whitespace follows it;
            // hasSemicolonTail tells Analyse to cut it off the ORDER BY tail.
            if (!sql.mid(i + 1).trimmed().isEmpty())
                return false;
            hasSemicolonTail = true;
            break;
        }
        // Identifiers start with a letter or underscore and may contain digits, underscores and $;
        // other characters, including digits not inside a word, are skipped one at a time.
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i + 1;
            while (j < n &&
                   (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            if (depth == 0)
                words.append(Word{i, j, sql.mid(i, j - i).toUpper()});
            i = j;
            continue;
        }
        ++i;
    }
    return depth == 0;
}

} // namespace

std::optional<SortedQuery> SortedQuery::Analyse(const QString &sql, const QVector<fb::FieldInfo> &fields)
{
    QVector<Word> words;
    bool semicolon = false;
    // Without fields there is no result column to map to; the first top-level word must be SELECT.
    if (fields.isEmpty() || !TopLevelWords(sql, words, semicolon) || words.isEmpty() ||
        words.first().upper != QLatin1String("SELECT"))
        return std::nullopt;
    // FIRST or SKIP directly after SELECT limits the rows, which the rewritten order could not
    // keep.
    if (words.size() > 1 &&
        (words[1].upper == QLatin1String("FIRST") || words[1].upper == QLatin1String("SKIP")))
        return std::nullopt;
    qsizetype order = -1;
    // The search goes backwards from the second-last word, so the last top-level ORDER BY wins and
    // words[i + 1] stays in range.
    for (qsizetype i = words.size() - 2; i >= 0; --i)
        if (words[i].upper == QLatin1String("ORDER") && words[i + 1].upper == QLatin1String("BY")) {
            order = i;
            break;
        }
    if (order < 0)
        return std::nullopt;
    static const QStringList refused{
        QStringLiteral("ROWS"), QStringLiteral("OFFSET"), QStringLiteral("FETCH"), QStringLiteral("FOR"),
        QStringLiteral("WITH"), QStringLiteral("PLAN"),   QStringLiteral("UNION"), QStringLiteral("COLLATE")};
    // Any refused keyword after ORDER BY rejects the text; for example "order by 1 rows 10"
    // contains ROWS.
    for (qsizetype i = order + 2; i < words.size(); ++i)
        if (refused.contains(words[i].upper))
            return std::nullopt;

    SortedQuery q;
    // The text before ORDER, trimmed; source wraps it, and the alias check below searches it.
    q.m_base = sql.left(words[order].start).trimmed();
    q.m_columns = int(fields.size());
    QString tail = sql.mid(words[order + 1].end);
    // TopLevelWords allowed only whitespace after the top-level semicolon, so the last semicolon
    // in the tail is that one.
    if (semicolon)
        tail = tail.left(tail.lastIndexOf(QLatin1Char(';')));
    // The tail is split on raw commas, so a parenthesis, string or comment in it would not be seen
    // as one item.
    if (tail.contains(QLatin1Char('(')) || tail.contains(QLatin1Char('\'')) ||
        tail.contains(QLatin1Char('"')) || tail.contains(QLatin1String("--")) ||
        tail.contains(QLatin1String("/*")))
        return std::nullopt;

    // Matches one item: an optional qualifier and dot, a name or a number, an optional direction
    // and an optional NULLS FIRST/LAST. For example "z.NAZEV desc nulls last" captures z, NAZEV,
    // desc and last.
    static const QRegularExpression itemRe(
        QStringLiteral("^\\s*(?:([A-Za-z][A-Za-z0-9_$]*)\\s*\\.\\s*)?([A-Za-z][A-Za-z0-9_$]*|[0-9]+)"
                       "(?:\\s+(ASC|ASCENDING|DESC|DESCENDING))?(?:\\s+NULLS\\s+(FIRST|LAST))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Every piece must match, so an empty piece, as after a trailing comma, rejects the text.
    for (const QString &text : tail.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = itemRe.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const QString qualifier = m.captured(1).toUpper();
        const QString name = m.captured(2).toUpper();
        int column = -1;
        // A number is a 1-based position: "order by 2" gives column 1. A qualifier, zero, a number
        // past the field count, or one too large for int (toInt fails) rejects the text.
        if (name.at(0).isDigit()) {
            if (!qualifier.isEmpty())
                return std::nullopt;
            bool ok = false;
            const int number = name.toInt(&ok);
            if (!ok || number < 1 || number > fields.size())
                return std::nullopt;
            column = number - 1;
        } else {
            // Every field is checked, so a second match counts as ambiguous. Without a qualifier
            // the field's name must match; with one, its underlying column must match and the
            // field must have a relation.
            for (int c = 0; c < fields.size(); ++c) {
                const fb::FieldInfo &f = fields[c];
                bool fits = false;
                if (qualifier.isEmpty()) {
                    fits = f.name.compare(name, Qt::CaseInsensitive) == 0;
                } else if (f.column.compare(name, Qt::CaseInsensitive) == 0 && !f.relation.isEmpty()) {
                    // The qualifier must be the column's table or its alias there.
                    const QString relation = QRegularExpression::escape(f.relation);
                    // Looks in the base text for the relation followed by the qualifier, with or
                    // without AS, so "ZBOZI z" or "ZBOZI AS z" lets z.NAZEV match.
                    const QRegularExpression alias(QStringLiteral("\\b%1\\s+(AS\\s+)?%2\\b")
                                                       .arg(relation, QRegularExpression::escape(qualifier)),
                                                   QRegularExpression::CaseInsensitiveOption);
                    fits = f.relation.compare(qualifier, Qt::CaseInsensitive) == 0 ||
                           alias.match(q.m_base).hasMatch();
                }
                if (!fits)
                    continue;
                if (column >= 0)
                    return std::nullopt; // ambiguous
                column = c;
            }
            if (column < 0)
                return std::nullopt; // not a result column
        }
        Item item;
        item.column = column;
        // Both DESC and DESCENDING start with DESC.
        item.descending = m.captured(3).toUpper().startsWith(QLatin1String("DESC"));
        // Without NULLS, nulls come first ascending and last descending, as the server sorts them.
        item.nullsFirst = m.captured(4).isEmpty()
                              ? !item.descending
                              : m.captured(4).compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0;
        // A NOT NULL column gets no IS NULL terms in compare.
        item.nullable = fields[column].nullable;
        q.m_items.append(item);
    }
    if (q.m_items.isEmpty())
        return std::nullopt;
    return q;
}

QString SortedQuery::columnName(int column)
{
    // Column 0 gives C_1.
    return QStringLiteral("C_%1").arg(column + 1);
}

QString SortedQuery::keyParam(int item)
{
    // Item 0 gives ORB$K1.
    return QStringLiteral("ORB$K%1").arg(item + 1);
}

QString SortedQuery::source() const
{
    QStringList names;
    for (int c = 0; c < m_columns; ++c)
        names.append(columnName(c));
    // The column list renames the result columns, so the predicates refer to C_1 ... C_n whatever
    // the select list calls them.
    return QStringLiteral("(") + m_base + QStringLiteral("\n) T_ (") + names.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

QString SortedQuery::orderBy() const
{
    QStringList parts;
    // For an item on column 1 sorted descending, the part is "C_2 desc" when nulls come last and
    // "C_2 desc nulls first" when they come first.
    for (const Item &item : m_items)
        // NULLS only where it differs from the server's default, which lets an
        // index serve the order.
        parts.append(columnName(item.column) + (item.descending ? QStringLiteral(" desc") : QString()) +
                     (item.nullsFirst == item.descending
                          ? (item.nullsFirst ? QStringLiteral(" nulls first") : QStringLiteral(" nulls last"))
                          : QString()));
    return QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

QString SortedQuery::equalTo(int item, bool keyNull) const
{
    // A NULL key cannot be compared with =, so that item uses IS NULL and binds no parameter.
    const QString c = columnName(m_items[item].column);
    if (keyNull)
        return c + QStringLiteral(" is null");
    return c + QStringLiteral(" = :") + keyParam(item);
}

// One item against its key value. Comparisons with a NULL column are unknown,
// which WHERE and IIF take as false; NULLs are placed by the explicit terms.
QString SortedQuery::compare(int item, Cmp cmp, bool keyNull) const
{
    const Item &it = m_items[item];
    const QString c = columnName(it.column);
    // In sort order: does a NULL column come before the key / after it?
    const bool wantBefore = cmp == Cmp::Less || cmp == Cmp::LessOrEqual;
    const bool orEqual = cmp == Cmp::LessOrEqual || cmp == Cmp::GreaterOrEqual;
    if (keyNull) {
        // The key is NULL: the other NULLs are equal to it, the values lie on
        // the side the NULLs do not.
        const bool valuesOnWantedSide = wantBefore ? !it.nullsFirst : it.nullsFirst;
        QStringList terms;
        if (valuesOnWantedSide)
            terms.append(c + QStringLiteral(" is not null"));
        if (orEqual)
            terms.append(c + QStringLiteral(" is null"));
        if (terms.isEmpty())
            return QStringLiteral("1 = 0");
        if (terms.size() == 2)
            return QStringLiteral("1 = 1");
        return terms.first();
    }
    // Comparing values: before in sort order is "<" ascending, ">" descending.
    const bool less = wantBefore != it.descending;
    const QString op = less ? (orEqual ? QStringLiteral(" <= :") : QStringLiteral(" < :"))
                            : (orEqual ? QStringLiteral(" >= :") : QStringLiteral(" > :"));
    QString term = c + op + keyParam(item);
    // Rows with a NULL column belong on the wanted side when nulls sort there. They are added with
    // OR because the comparison alone is unknown for them. For example, ascending with nulls first
    // and Less gives "(C_1 < :ORB$K1 or C_1 is null)".
    const bool nullsOnWantedSide = wantBefore ? it.nullsFirst : !it.nullsFirst;
    if (nullsOnWantedSide && it.nullable)
        term = QStringLiteral("(") + term + QStringLiteral(" or ") + c + QStringLiteral(" is null)");
    return term;
}

// The rows on one side of the key: OR over the items i of (equal on the
// items before i) AND (on that side on item i); the last item may include
// equality.
QString SortedQuery::chain(const QVector<bool> &keyNull, bool strictAfter, bool includeEqual) const
{
    QStringList alternatives;
    QStringList equalSoFar;
    const int n = int(m_items.size());
    // With two items and strictAfter, the result is "((C_1 > :ORB$K1) or (C_1 = :ORB$K1 and C_2 >
    // :ORB$K2))", with each comparison shaped by compare. keyNull.value gives false for any item
    // past the vector's end.
    for (int i = 0; i < n; ++i) {
        Cmp cmp = strictAfter ? Cmp::Greater : Cmp::Less;
        if (includeEqual && i == n - 1)
            cmp = strictAfter ? Cmp::GreaterOrEqual : Cmp::LessOrEqual;
        QStringList terms = equalSoFar;
        terms.append(compare(i, cmp, keyNull.value(i)));
        alternatives.append(QStringLiteral("(") + terms.join(QStringLiteral(" and ")) + QStringLiteral(")"));
        equalSoFar.append(equalTo(i, keyNull.value(i)));
    }
    return QStringLiteral("(") + alternatives.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString SortedQuery::before(const QVector<bool> &keyNull) const
{
    // Strictly less on every alternative, so the key's own group is excluded.
    return chain(keyNull, false, false);
}

QString SortedQuery::equal(const QVector<bool> &keyNull) const
{
    QStringList terms;
    // Equality on every item, with IS NULL where the key is NULL.
    for (int i = 0; i < m_items.size(); ++i)
        terms.append(equalTo(i, keyNull.value(i)));
    return QStringLiteral("(") + terms.join(QStringLiteral(" and ")) + QStringLiteral(")");
}

QString SortedQuery::atOrAfter(const QVector<bool> &keyNull) const
{
    // Equality is allowed on the last item, so rows with exactly the key are included.
    return chain(keyNull, true, true);
}

QString SortedQuery::after(const QVector<bool> &keyNull) const
{
    // Strictly greater throughout, so the key's whole group is excluded.
    return chain(keyNull, true, false);
}

} // namespace models
