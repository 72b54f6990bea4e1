/*
 * Fills a report template with the program's variables and the rows of its queries, then lays the
 * result out into rows and pages. PrepareReport builds a one-shot Preparer whose run first
 * executes every named query, then turns each body section into either plain text rows or a detail
 * band, and finally paginates. A detail band is a column header, optional group headers and sums,
 * and a total or an empty-band note. Every {name} placeholder goes through ExpandText, with
 * Preparer::lookup deciding what a name means. Every failure leaves as a ReportError prefixed with
 * the template's file name.
 */
#include "reports/reportengine.h"

#include "reports/expression.h"
#include "reports/format.h"
#include "store/reports.h"

#include <QHash>
#include <optional>

namespace reports
{

void ReportVariables::clear()
{
    m_values.clear();
    m_sql.clear();
}

void ReportVariables::set(const QString &name, const QVariant &value)
{
    // Keys are lower-cased because every lookup lowers the name first, so {Name} and {name} find
    // the same value; setting a name again replaces its value.
    m_values.insert(name.toLower(), value);
}

void ReportVariables::setSql(const QString &name, const QString &sqlText)
{
    // Lower-cased like the values; these texts are copied verbatim into query SQL by
    // Preparer::runQuery, whereas values only reach SQL as bound parameters.
    m_sql.insert(name.toLower(), sqlText);
}

// Copies text character by character, replacing each placeholder with the looked-up value.
// Everything after the first "|" is the null text and may itself contain ":". The part before it
// splits at its first ":" into name and format. For example, "{price:money|n/a}" gives name
// "price", format "money" and null text "n/a".
QString ExpandText(const QString &text, const std::function<std::optional<QVariant>(const QString &)> &lookup)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A doubled brace emits one "{" and skips both, so "{{x}" becomes "{x}"; a lone "}"
        // outside a placeholder is copied as is.
        if (c == QLatin1Char('{') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('{')) {
            out += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('{')) {
            out += c;
            continue;
        }
        // The placeholder ends at the first "}" after the opening brace, so a placeholder can
        // never contain "}" itself.
        const qsizetype end = text.indexOf(QLatin1Char('}'), i);
        if (end < 0)
            throw ReportError(QStringLiteral("V textu „%1“ chybí „}“.").arg(text));
        const QString place = text.mid(i + 1, end - i - 1);
        QString name = place, format, nullText;
        const qsizetype bar = name.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            nullText = name.mid(bar + 1);
            name = name.left(bar);
        }
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            format = name.mid(colon + 1).trimmed();
            name = name.left(colon);
        }
        name = name.trimmed();
        // The format is checked before the name, so an unknown format fails even when the name is
        // unknown too; the format is empty when no ":" was given.
        if (!IsKnownFormat(format))
            throw ReportError(QStringLiteral("V textu „%1“ je neznámý formát „%2“.").arg(text, format));
        const std::optional<QVariant> value = lookup(name);
        if (!value)
            throw ReportError(QStringLiteral("V textu „%1“ je neznámé jméno „%2“.").arg(text, name));
        // A null or invalid variant, or an invalid date-time, prints the null text, which is empty
        // when the placeholder has no "|".
        const bool isNull = value->isNull() || !value->isValid() ||
                            (value->typeId() == QMetaType::QDateTime && !value->toDateTime().isValid());
        out += isNull ? nullText : FormatValue(*value, format);
        // Jumps to the closing brace; the loop's increment then steps past it.
        i = end;
    }
    return out;
}

namespace
{

// A4 in points, used as width by height for portrait and swapped for landscape.
const double kA4Width = 595.28;
const double kA4Height = 841.89;

double lineHeight(double fontSize)
{
    // Shared by textRow, makeRow and linesHeight so that reserved page space matches drawn rows; a
    // 9 pt font gives 14.4 pt.
    return fontSize * 1.6;
}

// Holds the state of one preparation; run moves the result out, so each instance is used exactly
// once.
class Preparer
{
public:
    Preparer(const ReportTemplate &tpl, const ReportVariables &vars, const QString &title,
             store::Transaction &tr)
        : m_tpl(tpl), m_vars(vars), m_tr(tr)
    {
        m_out.title = title.isEmpty() ? tpl.title : title;
        m_out.pageSize = tpl.landscape ? QSizeF(kA4Height, kA4Width) : QSizeF(kA4Width, kA4Height);
    }

    // All queries run before any section, so a text line may read the first row of a query whose
    // band comes later. Pagination comes last because {pages} needs the final page count.
    PreparedReport run()
    {
        // Names are lower-cased, and a later query with the same name replaces an earlier one in
        // the hash.
        for (const NamedQuery &q : m_tpl.queries)
            m_data.insert(q.name.toLower(), runQuery(q));
        for (const Section &s : m_tpl.body) {
            if (s.isDetail)
                detail(s.detail);
            else
                for (const TextLine &l : s.lines)
                    m_out.rows << textRow(l, expand(l.text));
        }
        paginate();
        return std::move(m_out);
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(QStringLiteral("Sestavu %1 nelze připravit: %2").arg(m_tpl.fileName, what));
    }

    // Builds the final SQL by splicing program-supplied query texts in place of {name}; the
    // spliced text is not scanned again, since the index jumps past the closing brace. All values
    // go to runReportQuery for binding, and a database error is rethrown as ReportError with its
    // detail kept.
    store::ReportRows runQuery(const NamedQuery &q)
    {
        // {name} in a query is a query text of the program, nothing else.
        QString sql;
        for (qsizetype i = 0; i < q.sql.size(); ++i) {
            if (q.sql.at(i) != QLatin1Char('{')) {
                sql += q.sql.at(i);
                continue;
            }
            const qsizetype end = q.sql.indexOf(QLatin1Char('}'), i);
            if (end < 0)
                fail(QStringLiteral("v dotazu %1 chybí „}“.").arg(q.name));
            // Unlike ExpandText, there is no "{{" escape here: every "{" starts a name.
            const QString name = q.sql.mid(i + 1, end - i - 1).trimmed().toLower();
            const auto text = m_vars.sqlTexts().constFind(name);
            if (text == m_vars.sqlTexts().constEnd())
                fail(QStringLiteral("dotaz %1 vkládá {%2}, ale program takový text dotazu nepředává "
                                    "(hodnoty se do dotazu dávají jako parametr :%2).")
                         .arg(q.name, name));
            sql += *text;
            i = end;
        }
        try {
            return store::runReportQuery(m_tr, sql, m_vars.values());
        } catch (const AppError &e) {
            throw ReportError(
                QStringLiteral("Dotaz %1 sestavy %2 selhal: %3").arg(q.name, m_tpl.fileName, e.message()),
                e.detail());
        }
    }

    // Resolves names in a fixed order: title, then count (rows of the most recent band, 0 before
    // any band), then page and pages (only for page headers and footers). Next come program
    // values, then "query.column", which yields the value from that query's first row. Built-in
    // names therefore shadow variables with the same name.
    std::optional<QVariant> lookup(const QString &name, bool pageNumbers = false, int page = 0) const
    {
        const QString lower = name.toLower();
        if (lower == QLatin1String("title"))
            return QVariant(m_out.title);
        if (lower == QLatin1String("count"))
            return QVariant(m_lastCount);
        if (pageNumbers && lower == QLatin1String("page"))
            return QVariant(page + 1);
        if (pageNumbers && lower == QLatin1String("pages"))
            return QVariant(int(m_out.pages.size()));
        const auto v = m_vars.values().constFind(lower);
        if (v != m_vars.values().constEnd())
            return *v;
        const qsizetype dot = lower.indexOf(QLatin1Char('.'));
        // A dot at position 0 is not a query reference; "items.price" reads column "price" of
        // query "items", or a null value when the query returned no rows.
        if (dot > 0) {
            const auto data = m_data.constFind(lower.left(dot));
            if (data != m_data.constEnd()) {
                const int col = data->column(lower.mid(dot + 1));
                if (col < 0)
                    return std::nullopt;
                return data->rows.isEmpty() ? QVariant() : data->rows.first().at(col);
            }
        }
        return std::nullopt;
    }
    QString expand(const QString &text, bool pageNumbers = false, int page = 0) const
    {
        try {
            // Page numbers are 1-based: page index 0 shows as {page} 1.
            return ExpandText(text, [&](const QString &n) { return lookup(n, pageNumbers, page); });
        } catch (const ReportError &e) {
            fail(e.message());
        }
    }

    ReportRow textRow(const TextLine &l, const QString &text) const
    {
        ReportRow r;
        r.kind = RowKind::Text;
        // A line size of 0 or less falls back to the template's font size.
        r.fontSize = l.size > 0 ? l.size : m_tpl.fontSize;
        r.height = lineHeight(r.fontSize);
        r.style = (l.bold ? RowBold : 0) | (l.italic ? RowItalic : 0);
        // One cell from x 0 across the whole body width, aligned by the line's setting.
        r.cells << ReportCell{text, 0, m_out.bodySize().width(), l.align};
        return r;
    }

    // Lays out one detail band. Column widths are shares of the body width: shares 1, 2 and 1 on a
    // 523.28 pt body give widths 130.82, 261.64 and 130.82 at x 0, 130.82 and 392.46.
    void detail(const Detail &d)
    {
        const store::ReportRows &data = m_data[d.query.toLower()];
        const double width = m_out.bodySize().width();
        double shares = 0;
        for (const Column &c : d.columns)
            shares += c.width;
        QList<double> xs, ws;
        double x = 0;
        for (const Column &c : d.columns) {
            xs << x;
            ws << width * c.width / shares;
            x += ws.last();
        }
        const auto makeRow = [&](RowKind kind, int style, const QStringList &texts) {
            ReportRow r;
            r.kind = kind;
            r.style = style;
            r.fontSize = m_tpl.fontSize;
            r.height = lineHeight(r.fontSize);
            // The index this band's ReportTable will get when it is appended at the end of detail,
            // so every row of the band points at its own table.
            r.table = int(m_out.tables.size());
            for (int i = 0; i < texts.size(); ++i)
                r.cells << ReportCell{texts.at(i), xs.at(i), ws.at(i), d.columns.at(i).align};
            return r;
        };

        // Each column's expression with its names tied to a query column or a variable.
        struct Bound {
            Expression expr;
            QList<int> columns;     // -1: a variable
            QList<QVariant> values; // the variables' values
        };
        QList<Bound> bound;
        for (const Column &c : d.columns) {
            // Each name in a column expression is resolved once, before the rows: to the query's
            // column index when it has one, otherwise to a fixed value from lookup. Here {count}
            // still means the previous band's row count. The lists run parallel to names(), whose
            // position k evaluate passes back.
            Bound b{Expression::parse(c.value), {}, {}};
            for (const QString &n : b.expr.names()) {
                const int col = data.column(n);
                b.columns << col;
                std::optional<QVariant> v;
                if (col < 0) {
                    v = lookup(n);
                    if (!v)
                        fail(QStringLiteral("sloupec „%1“ čte „%2“, což není pole dotazu %3 ani proměnná.")
                                 .arg(c.caption, n, d.query));
                }
                b.values << (v ? *v : QVariant());
            }
            bound << b;
        }
        int groupColumn = -1;
        if (d.hasGroup) {
            // The group field is itself expanded, so a variable can choose which query column the
            // band groups by; the result must name a column of this band's query.
            const QString field = expand(d.group.field).trimmed();
            groupColumn = data.column(field);
            if (groupColumn < 0)
                fail(QStringLiteral("skupina čte pole „%1“, které dotaz %2 nemá.").arg(field, d.query));
        }

        // The table keeps evaluated values rather than formatted texts, together with each
        // column's format, for the CSV export.
        ReportTable table;
        QStringList captions;
        for (const Column &c : d.columns) {
            captions << c.caption;
            table.formats << c.format;
        }
        table.captions = captions;
        // The column header is emitted even when the query returns no rows, and it is what
        // pagination repeats on later pages.
        ReportRow header = makeRow(RowKind::ColumnHeader, RowBold | RowLineBelow, captions);
        m_out.rows << header;

        const int n = int(d.columns.size());
        QList<double> groupSums(n, 0), totalSums(n, 0);
        bool anySum = false;
        for (const Column &c : d.columns)
            anySum = anySum || c.sum;
        // Formats sums only in summed columns. A label widens cell 0 over the leading unsummed
        // columns: with columns code, name and qty (summed), span is 2, cell 0 gets width
        // xs[1]+ws[1] and cell 1 is cleared. When column 0 is summed, span is 0 and the label
        // replaces that sum's text.
        const auto sumsRow = [&](const QString &label, const QList<double> &sums) {
            QStringList texts;
            for (int i = 0; i < n; ++i)
                texts << (d.columns.at(i).sum ? FormatValue(sums.at(i), d.columns.at(i).format) : QString());
            ReportRow r = makeRow(RowKind::Sums, RowBold | RowLineAbove, texts);
            if (!label.isEmpty()) {
                // The label takes the cells up to the first sum.
                int span = 0;
                while (span < n && !d.columns.at(span).sum)
                    ++span;
                r.cells[0].text = label;
                r.cells[0].width = span > 0 ? xs.at(span - 1) + ws.at(span - 1) : ws.at(0);
                for (int i = 1; i < span; ++i)
                    r.cells[i].text.clear();
            }
            return r;
        };

        QString groupKey;
        bool inGroup = false;
        QVariantList values(n);
        // Grouping by first letters groups texts; a number or a date column
        // (a list sorted by price) is not grouped.
        if (groupColumn >= 0 && d.group.letters > 0)
            for (const QVariantList &row : data.rows)
                if (!row.at(groupColumn).isNull()) {
                    // The first non-null value of the group column decides: if it is not a string,
                    // first-letter grouping is switched off for the whole band, with no group
                    // headers or group sums.
                    if (row.at(groupColumn).typeId() != QMetaType::QString)
                        groupColumn = -1;
                    break;
                }
        for (const QVariantList &row : data.rows) {
            if (groupColumn >= 0) {
                // Keys compare only with the previous row, so rows must arrive sorted by the group
                // field; with 1 letter, "apple" and "Avocado" share key "A".
                QString key = FormatValue(row.at(groupColumn), QString());
                if (d.group.letters > 0)
                    key = key.left(d.group.letters).toUpper();
                if (!inGroup || key != groupKey) {
                    // A group's sums row is emitted only when the band has summed columns or a
                    // group footer text.
                    if (inGroup && (anySum || !d.group.footer.isEmpty()))
                        m_out.rows << sumsRow(expandGroup(d.group.footer, groupKey), groupSums);
                    // Group sums restart for each group, while totalSums keep running across the
                    // whole band.
                    groupSums.fill(0);
                    groupKey = key;
                    inGroup = true;
                    if (!d.group.header.isEmpty()) {
                        ReportRow g = makeRow(RowKind::GroupHeader, RowBold | RowShaded,
                                              {expandGroup(d.group.header, key)});
                        // The group header's single cell spans the full body width instead of the
                        // first column.
                        g.cells[0].width = width;
                        m_out.rows << g;
                    }
                }
            }
            QStringList texts;
            for (int i = 0; i < n; ++i) {
                const Bound &b = bound.at(i);
                values[i] = b.expr.evaluate(
                    [&](int k) { return b.columns.at(k) >= 0 ? row.at(b.columns.at(k)) : b.values.at(k); });
                texts << FormatValue(values.at(i), d.columns.at(i).format);
                if (d.columns.at(i).sum && !values.at(i).isNull()) {
                    // Sums add what the rows show.
                    const double v = d.columns.at(i).format == QLatin1String("money")
                                         ? MoneyValue(values.at(i).toDouble())
                                         : values.at(i).toDouble();
                    groupSums[i] += v;
                    totalSums[i] += v;
                }
            }
            table.rows << values;
            m_out.rows << makeRow(RowKind::Detail, 0, texts);
        }
        if (inGroup && (anySum || !d.group.footer.isEmpty()))
            m_out.rows << sumsRow(expandGroup(d.group.footer, groupKey), groupSums);
        // Set after the rows, so the band's empty and total texts and later sections see this
        // band's count; group footers, expanded earlier, still see the previous one.
        m_lastCount = int(data.rows.size());
        // An empty band gets an italic note across the width and no totals row.
        if (data.rows.isEmpty()) {
            ReportRow e = makeRow(RowKind::Empty, RowItalic, {expand(d.empty)});
            e.cells[0].width = width;
            m_out.rows << e;
        } else if (anySum || !d.total.isEmpty())
            m_out.rows << sumsRow(expand(d.total), totalSums);
        m_out.tables << table;
    }

    // Adds the name "group" (any case) for the current group's key; other names go through the
    // normal lookup without page numbers.
    QString expandGroup(const QString &text, const QString &key) const
    {
        try {
            return ExpandText(text, [&](const QString &n) -> std::optional<QVariant> {
                if (n.compare(QLatin1String("group"), Qt::CaseInsensitive) == 0)
                    return QVariant(key);
                return lookup(n);
            });
        } catch (const ReportError &e) {
            fail(e.message());
        }
    }

    // Uses the same size fallback as textRow so that the space reserved for page headers and
    // footers matches their rows.
    double linesHeight(const QList<TextLine> &lines) const
    {
        double h = 0;
        for (const TextLine &l : lines)
            h += lineHeight(l.size > 0 ? l.size : m_tpl.fontSize);
        return h;
    }

    void paginate()
    {
        const double headerGap = m_tpl.pageHeader.isEmpty() ? 0 : m_tpl.fontSize;
        const double footerGap = m_tpl.pageFooter.isEmpty() ? 0 : m_tpl.fontSize;
        // With a 9 pt template font, a portrait body is 769.89 pt high; one 9 pt header line
        // (14.4) plus its 9 pt gap leaves 746.49 for rows.
        const double available = m_out.bodySize().height() - linesHeight(m_tpl.pageHeader) - headerGap -
                                 linesHeight(m_tpl.pageFooter) - footerGap;
        // The column header of the band a row belongs to (repeated on every
        // page the band goes on to).
        QList<int> headerOf(m_out.rows.size(), -1);
        // Tracks the band a row is in: a column header starts a band and a text row ends it, so
        // text rows map to no header.
        int header = -1;
        for (int i = 0; i < m_out.rows.size(); ++i) {
            const ReportRow &r = m_out.rows.at(i);
            if (r.kind == RowKind::ColumnHeader)
                header = i;
            else if (r.kind == RowKind::Text)
                header = -1;
            headerOf[i] = r.kind == RowKind::ColumnHeader ? -1 : header;
        }
        // The first page is created up front, so even a report with no rows has one page.
        m_out.pages.append(ReportPage());
        double y = 0;
        for (int i = 0; i < m_out.rows.size(); ++i) {
            const ReportRow &r = m_out.rows.at(i);
            double need = r.height;
            // A column header or a group header never ends a page alone.
            if ((r.kind == RowKind::ColumnHeader || r.kind == RowKind::GroupHeader) &&
                i + 1 < m_out.rows.size())
                need += m_out.rows.at(i + 1).height;
            // A page is only closed when it already holds rows, so a row taller than the page is
            // placed alone rather than producing an empty page.
            if (y + need > available && !m_out.pages.last().rows.isEmpty()) {
                m_out.pages.append(ReportPage());
                y = 0;
                // The band's column header is repeated by index at the top of the new page, so one
                // row may be listed on several pages.
                if (headerOf.at(i) >= 0) {
                    m_out.pages.last().rows << headerOf.at(i);
                    y += m_out.rows.at(headerOf.at(i)).height;
                }
            }
            m_out.pages.last().rows << i;
            y += r.height;
        }
        // Headers and footers are expanded only after every page exists, so {pages} is the final
        // count.
        for (int p = 0; p < m_out.pages.size(); ++p) {
            for (const TextLine &l : m_tpl.pageHeader)
                m_out.pages[p].header << textRow(l, expand(l.text, true, p));
            for (const TextLine &l : m_tpl.pageFooter)
                m_out.pages[p].footer << textRow(l, expand(l.text, true, p));
        }
    }

    const ReportTemplate &m_tpl;
    const ReportVariables &m_vars;
    store::Transaction &m_tr;
    PreparedReport m_out;
    // Query results keyed by lower-cased query name.
    QHash<QString, store::ReportRows> m_data;
    // Row count of the last finished detail band, read as {count}.
    int m_lastCount = 0;
};

} // namespace

PreparedReport PrepareReport(const ReportTemplate &tpl, const ReportVariables &vars, const QString &title,
                             store::Transaction &tr)
{
    // The Preparer is a temporary, so the references it holds to tpl, vars and tr only need to
    // live for this call.
    return Preparer(tpl, vars, title, tr).run();
}

} // namespace reports
