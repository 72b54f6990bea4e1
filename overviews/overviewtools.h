#pragma once
// What the overview windows share: field formats, reopening with the error
// shown, the stored active page of a page set.

#include <QString>
#include <QStringList>

class QueryModel;
class QTabWidget;
class QWidget;

namespace overviews
{

// "Leden" ... "Prosinec" for months 1 to 12; empty for any other number.
const QStringList &MonthNames();
QString MonthName(int month);

// The fields show as "### ### ### ##0.00" (two decimals, blanks between thousands).
void SetMoneyFields(QueryModel &model, const QStringList &fields);
// The fields show as dates in the format ("dd.MM.yyyy", "dd.MM.yyyy hh:mm").
void SetDateFields(QueryModel &model, const QStringList &fields, const QString &format);

// Reopens keeping the current row; a database error is shown with its own text
// (the model is then closed) and false returned.
bool ReopenShowingError(QWidget *parent, QueryModel &model);

// The page set's active page, kept per user under "<windowClass>/<name>".
void RestoreActivePage(QTabWidget *pages, const QString &windowClass);
void SaveActivePage(const QTabWidget *pages, const QString &windowClass);

// The window's placement in the work area (its child window's geometry), kept
// per user under "<windowClass>/Placement"; nothing happens outside a work area.
void RestorePlacement(QWidget *window, const QString &windowClass);
void SavePlacement(QWidget *window, const QString &windowClass);

} // namespace overviews
