#pragma once
// The ordered items overview (`TFEvidPol`, caption "Nevydané položky"): the
// items the supplier still holds for the logged-in remote account (EVID_POL,
// replaced as a whole by the ordered-items update), by goods name. Items of
// goods missing from the local catalogue are not listed.
//
//     ShowMDIForm<TFEvidPol>(mdiArea, QString(), true, [&] { return new TFEvidPol(db, ruId); });
//
// Colours of a row: on backorder (DLUH = 1) a yellow background with blue text;
// a bonus quantity (RABAT = 1) teal text (a row that is both: yellow with teal
// text). The list is read again when the window is created, on "Refreš" and
// every time its child window becomes the active one, so that a finished
// update shows without a manual refresh. The column layout is kept per user.

#include <QWidget>

#include <memory>

namespace fb
{
class Database;
} // namespace fb
namespace store
{
class Transaction;
} // namespace store

class DataGrid;
class DataSetActions;
class QueryModel;
class QAction;
class QToolBar;

class TFEvidPol : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 334;

    TFEvidPol(fb::Database &db, int ruId, QWidget *parent = nullptr);
    ~TFEvidPol() override;

    std::unique_ptr<store::Transaction> IBTransaction;
    QueryModel *IBQEvidPol = nullptr;
    DataGrid *RxDBGridObjZbo = nullptr;
    DataSetActions *Actions = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *ActionRefresh = nullptr; // "Refreš"

    // Reopens the list keeping the current row (errors shown).
    void Refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_placed = false;
};
