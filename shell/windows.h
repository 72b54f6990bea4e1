#pragma once
// The windows of the other parts that the main window opens: the order
// editor, the user accounts window, the goods list, the update dates panel,
// the lookup dialog of the login panel and the favourites files.

#include <QString>
#include <QWidget>

class TMainForm;

// Opens (or brings forward) the user accounts window.
QWidget *ShowUsersWindow(TMainForm &main);
// Opens (or brings forward) the goods list ("Zboží"); its "Filtr aktivní"
// goes to the main window's status panel.
QWidget *ShowGoodsWindow(TMainForm &main);
// The favourites files of the logged-in user.
void ExportFavoritesOfUser(TMainForm &main);
void ImportFavoritesOfUser(TMainForm &main);
// Opens (or brings forward) the order editor; the main window remembers it.
QWidget *ShowOrderEditor(TMainForm &main);
// Opens (or brings forward) the order overview of the logged-in account.
QWidget *ShowObjPrehledWindow(TMainForm &main);
// The overview's edit command: shows the order editor (the open one, else a
// new one), makes it the program's editor and opens the order in it.
void OpenOrderInEditor(TMainForm &main, int orderId);
// Open (or bring forward) the overviews of the logged-in account: invoices,
// sales statistics and ordered items.
QWidget *ShowInvoicesWindow(TMainForm &main);
QWidget *ShowStatisticsWindow(TMainForm &main);
QWidget *ShowOrderedItemsWindow(TMainForm &main);
// The update dates panel for the logged-in account, at (5, 5) of the work
// area.
QWidget *CreateInfoPanel(TMainForm &main);
// The lookup dialog with the statement and the caption; true and the chosen
// row's text when it was closed with OK.
bool LookUp(TMainForm &main, const QString &sql, const QString &caption, QString &text);
