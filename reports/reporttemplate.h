#pragma once
// Report templates: files in "Report/" beside the program that a shop may edit
// without rebuilding (docs/reports.md describes the format). A template names
// its queries, the page header and footer, the title lines and the detail
// bands with their columns, groups and sums.

#include "core/error.h"

#include <QList>
#include <QString>

namespace reports
{

// A template that cannot be read or used, a query that fails, a file that
// cannot be written: the message says which and why.
class ReportError : public AppError
{
public:
    using AppError::AppError;
};

// One line of text; {name} places are filled when the report is prepared.
struct TextLine {
    QString text;
    int align = 0; // 0 left, 1 centre, 2 right
    bool bold = false;
    bool italic = false;
    double size = 0; // points; 0: the report's font size
};

struct Column {
    QString caption;
    QString value;    // an expression (reports/expression.h)
    QString format;   // see FormatValue
    double width = 1; // share of the page's width
    int align = 0;
    bool sum = false;
};

struct Group {
    QString field;   // may hold {variable}
    int letters = 0; // group by the first letters of the text only
    QString header;  // e.g. "{group}"
    QString footer;  // label of the group's sums row
};

struct Detail {
    QString query;
    QList<Column> columns;
    bool hasGroup = false;
    Group group;
    QString empty; // the line shown when the query gives no row
    QString total; // label of the sums row at the end
};

struct Section {
    bool isDetail = false;
    QList<TextLine> lines;
    Detail detail;
};

struct NamedQuery {
    QString name;
    QString sql;
};

struct ReportTemplate {
    QString fileName;
    QString title;
    bool landscape = false;
    double fontSize = 9;
    QList<NamedQuery> queries;
    QList<TextLine> pageHeader;
    QList<TextLine> pageFooter;
    QList<Section> body;
};

// The template in the file; ReportError when it is missing, unreadable or malformed.
ReportTemplate LoadReportTemplate(const QString &path);
ReportTemplate ParseReportTemplate(const QByteArray &xml, const QString &fileName);

} // namespace reports
