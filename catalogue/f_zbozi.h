#pragma once
// The goods list window (`TFZbozi`, caption "Zboží"): the active goods of the
// local catalogue for the logged-in user with catalogue, purchase, selling and
// own prices. The list is one query whose marked sections the narrowing
// commands fill (category tree, quick search, fast filter, defined filter,
// favourites); every narrowing reopens the query keeping the current row.
//
// An MDI child that opens maximised; the shell opens it once:
//     ShowMDIForm<TFZbozi>(area, QStringLiteral("Zboží"), true, [&] { return new TFZbozi(session); });
//
// The order editor is this window extended by an order panel: it builds on
// the protected constructor (its own window class name for the stored
// layout), puts its controls into BottomLayout and below PanelGoods, and
// overrides the hooks whose behaviour it changes (double click, keys in the
// grid, the current goods changing, the stored placement).

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace store
{
class Transaction;
} // namespace store

class Session;
class QueryModel;
class DataGrid;
class DataSetActions;
class FinderEdit;
class GridSorter;
class TFZboziDetail;
class QAction;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QVBoxLayout;

// A price as the catalogue windows show it ("### ### ### ##0.00": two
// decimals, thousands parted by blanks); "" for NULL.
QString GoodsPriceText(const QVariant &value);

class TFZbozi : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 331;

    explicit TFZbozi(Session &session, QWidget *parent = nullptr);
    ~TFZbozi() override;

    // "Znovunačtení": reopens the goods query keeping the current goods (the
    // main window calls it after the catalogue and price list updates).
    Q_INVOKABLE void CloseOpen();

    // --- the narrowing commands without their questions (the commands call them;
    //     false and the error shown when the database refuses, the list as before)
    // Quick search with the text (empty: off).
    bool ApplyQuickSearch(const QString &text);
    // The category tree node (0: all categories).
    bool SelectCategory(int nodeId);
    // Fast filter on the grid's current cell (on) or off.
    bool ApplyFastFilter(bool on);
    bool ApplyFavourites(bool on);
    // The defined filter: the user's saved set "DEFAULT" (on) or none.
    bool ApplyDefinedFilter(bool on);
    // The filter's SQL lines into section "filtr" (on) or none; the status
    // text follows.
    bool ApplyFilterLines(bool on, const QStringList &lines);
    // Own selling prices from selling prices for the goods listed now.
    bool SetOwnPrices();
    // The condition the fast filter would put for the grid's current cell;
    // empty when the cell's column takes none.
    QString FastFilterCondition() const;
    // The last quick-search text.
    const QString &LastQSearch() const { return m_lastQSearch; }

    // Commands, named as the window designer names them.
    QAction *Detailzbozi = nullptr;
    QAction *Foto = nullptr;
    QAction *Rabat = nullptr;
    QAction *DefiniceFiltru = nullptr;
    QAction *Filtr = nullptr;
    QAction *RychlyFiltr = nullptr;
    QAction *QSearch = nullptr;
    QAction *ActionFavorites = nullptr;
    QAction *ActionAddFavor = nullptr;
    QAction *ActionDelFavor = nullptr;
    QAction *ActionTiskCenik = nullptr;
    QAction *ActionClipboard = nullptr;
    QAction *ActionSetCenaVlastni = nullptr;
    QAction *ColumnsSet = nullptr;
    QAction *ActionCloseOpen = nullptr;

    // Parts.
    std::unique_ptr<store::Transaction> IBT; // the goods query's transaction
    QueryModel *IBQ_zbozi = nullptr;
    DataGrid *DBGrid1 = nullptr;
    GridSorter *Sorter = nullptr;
    FinderEdit *DBFinderEdit1 = nullptr;
    QTreeWidget *DBTreeViewKat = nullptr;
    QToolBar *ToolBar = nullptr;
    DataSetActions *Actions = nullptr;
    QMenu *PopupMenu = nullptr;
    TFZboziDetail *FZboziDetail = nullptr;

    // Re-evaluates the commands' enabling rules (done on every row, column
    // and state change).
    void UpdateActions();

signals:
    // For the main window's status panel 1: "Filtr aktivní" while the defined
    // filter is on, "" when it goes off.
    void StatusText(const QString &text);

protected:
    // The order editor's variant: windowClass names the stored layout's
    // sections ("TFObjZbozi"); caption and help context are the subclass's.
    TFZbozi(Session &session, const QString &windowClass, QWidget *parent);

    // Hooks of the goods list that the order editor changes.
    // A double click on a goods row (here: the goods detail).
    virtual void GoodsGridDoubleClick();
    // A key typed in the goods grid that the search box did not take; true
    // consumes it (here: none).
    virtual bool GoodsGridKeyPress(QKeyEvent *event);
    // The current goods changed (row -1: none).
    virtual void GoodsRowChanged(int row);
    // The goods detail on page 0, 1 or 2 for the current goods.
    virtual void ShowDetail(int page);
    // The stored placement: tree width and grid layout (called on close).
    virtual void SaveState();

    void closeEvent(QCloseEvent *event) override;

    // Fills the section with text (empty: just empties it) and reopens; on a
    // database error the section gets its old text back, the list is
    // reopened as it was, the error is shown and false returned.
    bool ReplaceSection(const QString &section, const QString &text);
    QString WindowClass() const { return m_windowClass; }

    Session &m_session;
    QVBoxLayout *MainLayout = nullptr; // tool bar, then PanelGoods
    QWidget *PanelGoods = nullptr;     // tree, grid and bottom bar
    QSplitter *SplitterTree = nullptr; // tree | grid
    QWidget *PanelBottom = nullptr;    // " Hledej:" box, legend
    QHBoxLayout *BottomLayout = nullptr;
    QLabel *LabelHledej = nullptr;

private:
    void Create();
    void BuildModel();
    void BuildUi();
    void BuildActions();
    void LoadCategoryTree();
    void RestoreState();
    void QSearchExecute();
    void RychlyFiltrExecute();
    void FiltrExecute();
    void DefiniceFiltruExecute();
    void ActionFavoritesExecute();
    void ActionAddFavorExecute();
    void ActionDelFavorExecute();
    void ActionTiskCenikExecute();
    void ActionClipboardExecute();
    void ActionSetCenaVlastniExecute();
    void ColumnsSetExecute();
    // The fast filter's column now: the grid's current column's field.
    QString CurrentField() const;

    QString m_windowClass;
    QString m_lastQSearch;
    QVariant m_category; // the tree node selected (0 / null: all)
};
