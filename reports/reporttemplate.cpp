/*
 * Turns a report template's XML into a ReportTemplate and checks it while reading.
 * LoadReportTemplate checks that the file exists, opens and is at most 4 MiB, then hands its bytes
 * to ParseReportTemplate, which runs one TemplateReader over them. The reader walks the elements
 * in document order with one QXmlStreamReader, so a detail band can name only a query declared
 * above it. Every problem ends in fail, which throws a ReportError with the file name and the
 * reader's current line, so parsing stops at the first fault and no partial template is returned.
 */
#include "reports/reporttemplate.h"

#include "reports/expression.h"
#include "reports/format.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace reports
{
namespace
{

class TemplateReader
{
public:
    TemplateReader(const QByteArray &xml, const QString &fileName) : m_xml(xml), m_fileName(fileName) {}

    ReportTemplate read()
    {
        ReportTemplate t;
        t.fileName = m_fileName;
        // The root must be <report>; empty or non-XML input also fails here, because
        // readNextStartElement then finds no start element.
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("report"))
            fail(QStringLiteral("kořenový prvek musí být <report>"));
        t.title = attr(QStringLiteral("title"));
        const QString orientation = attr(QStringLiteral("orientation"));
        if (orientation == QLatin1String("landscape"))
            t.landscape = true;
        else if (!orientation.isEmpty() && orientation != QLatin1String("portrait"))
            fail(QStringLiteral("orientation je portrait nebo landscape"));
        // font-size is optional: without it the value is 9; with it, the value must parse and lie
        // within 4..72, so "3" or "abc" throws.
        t.fontSize = number(QStringLiteral("font-size"), 9, 4, 72);
        // Each call steps to the next child of <report> and returns false at its end tag; every
        // branch must consume its element up to the end tag so that the loop resumes at the next
        // sibling.
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("query")) {
                NamedQuery q;
                q.name = attr(QStringLiteral("name"));
                if (q.name.isEmpty())
                    fail(QStringLiteral("dotaz musí mít jméno (name)"));
                // Query names are unique ignoring case, so "Zbozi" after "zbozi" is rejected;
                // detail() matches names the same way.
                for (const NamedQuery &other : t.queries)
                    if (other.name.compare(q.name, Qt::CaseInsensitive) == 0)
                        fail(QStringLiteral("dotaz %1 je uveden dvakrát").arg(q.name));
                // Reads the text up to the end tag; surrounding whitespace is dropped, so
                // whitespace-only SQL counts as empty.
                q.sql = m_xml.readElementText().trimmed();
                if (q.sql.isEmpty())
                    fail(QStringLiteral("dotaz %1 je prázdný").arg(q.name));
                t.queries << q;
            } else if (name == QLatin1String("page-header")) {
                t.pageHeader = lines();
            } else if (name == QLatin1String("page-footer")) {
                t.pageFooter = lines();
            } else if (name == QLatin1String("band")) {
                Section s;
                s.lines = lines();
                t.body << s;
            } else if (name == QLatin1String("detail")) {
                Section s;
                s.isDetail = true;
                // detail receives only the queries read so far, which is why a query must come
                // before the detail that uses it.
                s.detail = detail(t);
                t.body << s;
            } else
                fail(QStringLiteral("neznámý prvek <%1>").arg(name.toString()));
        }
        // readNextStartElement also returns false on malformed XML, so the loop ending does not
        // mean success; this reports the stream's own error.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return t;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(QStringLiteral("Šablona sestavy %1 je chybná (řádek %2): %3.")
                              .arg(m_fileName)
                              .arg(m_xml.lineNumber())
                              .arg(what));
    }
    QString attr(const QString &name) const { return m_xml.attributes().value(name).toString(); }
    bool flag(const QString &name) const
    {
        const QString v = attr(name);
        return v == QLatin1String("1") || v == QLatin1String("yes") || v == QLatin1String("true");
    }
    double number(const QString &name, double fallback, double min, double max) const
    {
        const QString v = attr(name);
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A value out of range is refused, not clamped; for example size="80" fails against the
        // maximum of 72.
        if (!ok || d < min || d > max)
            fail(QStringLiteral("%1=\"%2\" není číslo od %3 do %4").arg(name, v).arg(min).arg(max));
        return d;
    }
    int align() const
    {
        const QString v = attr(QStringLiteral("align"));
        if (v.isEmpty() || v == QLatin1String("left"))
            return 0;
        if (v == QLatin1String("center"))
            return 1;
        if (v == QLatin1String("right"))
            return 2;
        // fail never returns, so no value is needed after it.
        fail(QStringLiteral("align je left, center nebo right"));
    }
    QList<TextLine> lines()
    {
        QList<TextLine> out;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("line"))
                fail(QStringLiteral("neznámý prvek <%1>").arg(m_xml.name().toString()));
            TextLine l;
            l.align = align();
            l.bold = flag(QStringLiteral("bold"));
            l.italic = flag(QStringLiteral("italic"));
            // Without size the value is 0, meaning the report's font size; an explicit value must
            // still be 4..72, so 0 cannot be written.
            l.size = number(QStringLiteral("size"), 0, 4, 72);
            // Line text is kept as written, unlike query SQL; a child element inside a line puts
            // the reader in error, and read() reports that after its loop.
            l.text = m_xml.readElementText();
            out << l;
        }
        return out;
    }
    Detail detail(const ReportTemplate &t)
    {
        Detail d;
        d.query = attr(QStringLiteral("query"));
        bool known = false;
        for (const NamedQuery &q : t.queries)
            known = known || q.name.compare(d.query, Qt::CaseInsensitive) == 0;
        if (!known)
            fail(QStringLiteral("pás detail čte dotaz „%1“, který šablona nemá").arg(d.query));
        d.empty = attr(QStringLiteral("empty"));
        d.total = attr(QStringLiteral("total"));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("column")) {
                Column c;
                c.caption = attr(QStringLiteral("caption"));
                c.value = attr(QStringLiteral("value"));
                c.format = attr(QStringLiteral("format"));
                // Without width the value is 1; an explicit width must be within 0.01..1000.
                c.width = number(QStringLiteral("width"), 1, 0.01, 1000);
                c.align = align();
                c.sum = flag(QStringLiteral("sum"));
                if (c.value.isEmpty())
                    fail(QStringLiteral("sloupec „%1“ nemá hodnotu (value)").arg(c.caption));
                // The expression is parsed only to validate it; its error is passed through fail
                // so the message gains the file name and line.
                try {
                    Expression::parse(c.value);
                } catch (const ReportError &e) {
                    fail(e.message());
                }
                if (!IsKnownFormat(c.format))
                    fail(QStringLiteral("neznámý formát „%1“").arg(c.format));
                d.columns << c;
                // A column uses only its attributes; any content is skipped so the loop continues
                // at the next sibling.
                m_xml.skipCurrentElement();
            } else if (m_xml.name() == QLatin1String("group")) {
                // A second <group> overwrites the first, so a detail keeps at most one group.
                d.hasGroup = true;
                d.group.field = attr(QStringLiteral("field"));
                // letters must be 0..100, and int() truncates a fraction, so 2.7 becomes 2.
                d.group.letters = int(number(QStringLiteral("letters"), 0, 0, 100));
                d.group.header = attr(QStringLiteral("header"));
                d.group.footer = attr(QStringLiteral("footer"));
                if (d.group.field.isEmpty())
                    fail(QStringLiteral("skupina nemá pole (field)"));
                m_xml.skipCurrentElement();
            } else
                fail(QStringLiteral("neznámý prvek <%1>").arg(m_xml.name().toString()));
        }
        if (d.columns.isEmpty())
            fail(QStringLiteral("pás detail nemá žádný sloupec"));
        return d;
    }

    QXmlStreamReader m_xml;
    QString m_fileName;
};

} // namespace

ReportTemplate ParseReportTemplate(const QByteArray &xml, const QString &fileName)
{
    return TemplateReader(xml, fileName).read();
}

ReportTemplate LoadReportTemplate(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw ReportError(QStringLiteral("Šablona sestavy %1 neexistuje.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Šablonu sestavy %1 nelze přečíst: %2").arg(path, file.errorString()));
    // The size is checked before reading; more than 4194304 bytes is refused.
    if (file.size() > 4 * 1024 * 1024)
        throw ReportError(QStringLiteral("Šablona sestavy %1 je příliš velká.").arg(path));
    return ParseReportTemplate(file.readAll(), path);
}

} // namespace reports
