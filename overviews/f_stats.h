#pragma once
// The sales statistics window (`TFStats`, caption "Statistiky"): the customer's
// purchases from the supplier as monthly figures (turnover, assortment per
// month, per goods item, per producer and per price list) over a chosen period
// of months. It only reads the statistics tables of the logged-in account.
//
//     ShowMDIForm<TFStats>(mdiArea, QString(), true, [&] { return new TFStats(db, ruId); });
//
// The period ("Období", from month/year -> to month/year) opens as January to
// December of the current year and goes into every query as
// "AND ((MESIC+(ROK*100))>=F) AND ((MESIC+(ROK*100))<=T)" with F and T as
// year * 100 + month; unticked, no query is limited. A title click sorts the
// list by that column's position in the select list (and the position before
// it as second key); the same column again sorts descending.

#include <QHash>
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
class FinderEdit;
class QueryModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QToolBar;

class TFStats : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 332;

    // db: the session's connection (the window keeps its own transaction on it);
    // ruId: the logged-in remote account.
    TFStats(fb::Database &db, int ruId, QWidget *parent = nullptr);
    ~TFStats() override;

    std::unique_ptr<store::Transaction> IBTran;
    QueryModel *IBQObrat = nullptr;
    QueryModel *IBQObratSum = nullptr;
    QueryModel *IBQSort = nullptr;
    QueryModel *IBQSortSum = nullptr;
    QueryModel *IBQSortZbo = nullptr;
    QueryModel *IBQSortVyr = nullptr;
    QueryModel *IBQSortCen = nullptr;
    QueryModel *IBQVyr = nullptr;
    // The eight queries in the order the period is applied to them.
    QList<QueryModel *> Queries() const;

    QToolBar *ToolBar = nullptr;
    QCheckBox *CheckObdobi = nullptr;
    QComboBox *ComboMesicOd = nullptr;
    QSpinBox *SpinRokOd = nullptr;
    QComboBox *ComboMesicDo = nullptr;
    QSpinBox *SpinRokDo = nullptr;
    QAction *ActionClipboard = nullptr;

    QTabWidget *PageControl1 = nullptr; // "Přehled obratu", "Přehled sorimentu"
    QTabWidget *PageControl2 = nullptr; // "Obecně", "Zboží", "Výrobci", "Ceník"
    DataGrid *RxDBGridObrat = nullptr;
    DataGrid *RxDBGridSortiment = nullptr;
    DataGrid *RxDBGrid_S_ZBO = nullptr;
    DataGrid *RxDBGrid_S_Vyr = nullptr;
    DataGrid *RxDBGrid_S_Cenik = nullptr;
    QComboBox *RxDBLookupCombo1 = nullptr; // "<<Vše>>" and the producers of the period
    FinderEdit *EditHledejZbo = nullptr;
    FinderEdit *EditHledejVyr = nullptr;
    // The totals bars: the caption, then the values.
    QList<QLabel *> ObratSum;
    QList<QLabel *> SortSum;

    // The grid's sort state: k > 0 ascending by its k-th column, -k descending.
    int SortState(const DataGrid *grid) const;
    // What a click on the title of the grid's column (0-based) does.
    void TitleClick(DataGrid *grid, int column);
    // Applies the period controls to every query (also called on each change).
    void ApplyPeriod();
    // The clause the period controls give now (empty when unticked).
    QString PeriodClause() const;
    // Chooses the producer (0: "<<Vše>>") for the goods page.
    void ChooseProducer(int kodVyr);
    // Copies the grid as ActionClipboard does.
    void CopyGrid(DataGrid *grid);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void FormCreate(int ruId);
    DataGrid *makeGrid(const QString &name, QueryModel *model, const QStringList &fields, int sortState,
                       QWidget *parent);
    QueryModel *makeQuery(const QString &name, const QStringList &sql);
    void ShowTotals();
    void FillProducers();
    void ProducerChanged();
    void UpdateClipboardAction();
    void SetSortIndicator(DataGrid *grid);

    QMetaObject::Connection m_focusWatch;
    bool m_creating = true;
    bool m_fillingProducers = false;
    DataGrid *m_lastGrid = nullptr;
    QHash<const DataGrid *, int> m_sortState;
    QHash<const DataGrid *, QStringList> m_gridFields;
};
