/*
 * Shared helpers for the overview windows: a fixed table of Czech month names with a 1-based
 * lookup, display formatters installed per field on a QueryModel, a reopen wrapper that turns an
 * exception into an error box, and per-user storage of a tab widget's active page and of an MDI
 * child window's geometry. The settings keys join the window class with the tab widget's
 * objectName or "Placement", so two page sets in one window need distinct object names to keep
 * separate pages.
 */
#include "overviews/overviewtools.h"

#include "core/settings.h"
#include "models/querymodel.h"
#include "reports/format.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QDateTime>
#include <QTabWidget>

namespace overviews
{

const QStringList &MonthNames()
{
    static const QStringList names = {
        QStringLiteral("Leden"),    QStringLiteral("Únor"),     QStringLiteral("Březen"),
        QStringLiteral("Duben"),    QStringLiteral("Květen"),   QStringLiteral("Červen"),
        QStringLiteral("Červenec"), QStringLiteral("Srpen"),    QStringLiteral("Září"),
        QStringLiteral("Říjen"),    QStringLiteral("Listopad"), QStringLiteral("Prosinec")};
    return names;
}

QString MonthName(int month)
{
    // Month 1 maps to index 0; 0, 13 or a negative number give an empty string instead of an
    // out-of-range access.
    return month >= 1 && month <= 12 ? MonthNames().at(month - 1) : QString();
}

void SetMoneyFields(QueryModel &model, const QStringList &fields)
{
    for (const QString &f : fields)
        model.setFieldFormat(f, [](const QVariant &v) {
            // A null or invalid value shows as blank rather than as 0.00.
            return v.isNull() || !v.isValid() ? QString() : reports::MoneyText(v.toDouble());
        });
}

void SetDateFields(QueryModel &model, const QStringList &fields, const QString &format)
{
    for (const QString &f : fields)
        model.setFieldFormat(f, [format](const QVariant &v) {
            return v.isNull() || !v.isValid() ? QString() : v.toDateTime().toString(format);
        });
}

bool ReopenShowingError(QWidget *parent, QueryModel &model)
{
    try {
        model.reopen();
        return true;
    } catch (const std::exception &e) {
        ShowException(parent, e);
        return false;
    }
}

void RestoreActivePage(QTabWidget *pages, const QString &windowClass)
{
    // The current index is the default, so with nothing stored the page set stays on the page it
    // already shows.
    const int page = UserSettings()
                         ->value(windowClass + QLatin1Char('/') + pages->objectName(), pages->currentIndex())
                         .toInt();
    // A stored index outside 0 to count-1, such as 4 for a set of four pages, is ignored.
    if (page >= 0 && page < pages->count())
        pages->setCurrentIndex(page);
}

void SaveActivePage(const QTabWidget *pages, const QString &windowClass)
{
    UserSettings()->setValue(windowClass + QLatin1Char('/') + pages->objectName(), pages->currentIndex());
}

void RestorePlacement(QWidget *window, const QString &windowClass)
{
    if (QMdiSubWindow *sub = MdiSubWindowOf(window)) {
        const QRect saved = UserSettings()->value(windowClass + QStringLiteral("/Placement")).toRect();
        // A value never stored converts to an invalid QRect, which leaves the child window's
        // default geometry.
        if (saved.isValid())
            sub->setGeometry(saved);
    }
}

void SavePlacement(QWidget *window, const QString &windowClass)
{
    if (QMdiSubWindow *sub = MdiSubWindowOf(window))
        UserSettings()->setValue(windowClass + QStringLiteral("/Placement"), sub->geometry());
}

} // namespace overviews
