#pragma once
// The report engine: a template filled with the program's variables and the
// rows of its queries, laid out into pages (PreparedReport), ready to be
// painted, printed, exported, saved and loaded again.
//
// Variables are of two kinds. Values (ReportVariables::set) are shown in texts
// as {name} and bound to the ":name" parameters of the queries. Query texts
// (setSql) are texts the program builds itself, such as `podm`, the goods
// list's query; only they may stand in a query as {name}. A text a user typed
// never becomes a query text: it reaches SQL as a bound value or not at all.

#include "reports/reporttemplate.h"

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace store
{
class Transaction;
}

namespace reports
{

class ReportVariables
{
public:
    void clear();
    void set(const QString &name, const QVariant &value);
    void setSql(const QString &name, const QString &sqlText);
    const QVariantMap &values() const { return m_values; }
    const QMap<QString, QString> &sqlTexts() const { return m_sql; }

private:
    QVariantMap m_values;         // lower-case names
    QMap<QString, QString> m_sql; // lower-case names
};

// One cell of a laid-out row; x and width in points from the left margin.
struct ReportCell {
    QString text;
    double x = 0;
    double width = 0;
    int align = 0; // 0 left, 1 centre, 2 right
};

enum RowStyle : int {
    RowBold = 1,
    RowItalic = 2,
    RowLineAbove = 4,
    RowLineBelow = 8,
    RowShaded = 16,
};

enum class RowKind : int { Text, ColumnHeader, Detail, GroupHeader, Sums, Empty };

struct ReportRow {
    RowKind kind = RowKind::Text;
    int style = 0;
    double fontSize = 9;
    double height = 0;
    int table = -1; // the detail band the row belongs to (ReportTable index)
    QList<ReportCell> cells;
};

// The detail rows of one band as values, for the CSV export.
struct ReportTable {
    QStringList captions;
    QStringList formats;
    QList<QVariantList> rows;
};

struct ReportPage {
    QList<int> rows; // indices into PreparedReport::rows, top to bottom
    QList<ReportRow> header;
    QList<ReportRow> footer;
};

struct PreparedReport {
    QString title;
    QSizeF pageSize; // points
    double margin = 36;
    QList<ReportRow> rows;
    QList<ReportPage> pages;
    QList<ReportTable> tables;

    QSizeF bodySize() const { return pageSize - QSizeF(2 * margin, 2 * margin); }
};

// Runs the template's queries and lays the report out. The title is the
// program's (the template's title when empty). ReportError, or the database's
// error, when a query fails or a name is unknown.
PreparedReport PrepareReport(const ReportTemplate &tpl, const ReportVariables &vars, const QString &title,
                             store::Transaction &tr);

// Fills {name}, {name:format} and {name:format|text for NULL} from lookup
// ("{{" is a "{"). ReportError for a name lookup does not know.
QString ExpandText(const QString &text,
                   const std::function<std::optional<QVariant>(const QString &)> &lookup);

} // namespace reports
