#pragma once
// The windows of the other parts that the main window opens: the user accounts
// window, the update dates panel and the lookup dialog of the login panel.

#include <QString>
#include <QWidget>

class TMainForm;

// Opens (or brings forward) the user accounts window; nullptr when the
// program has none.
QWidget *ShowUsersWindow(TMainForm &main);
// The update dates panel for the logged-in account, at (5, 5) of the work
// area; nullptr when the program has none.
QWidget *CreateInfoPanel(TMainForm &main);
// Refreshes the panel after an update.
void RefreshInfoPanel(QWidget *panel);
// The lookup dialog with the statement and the caption; true and the chosen
// row's text when it was closed with OK.
bool LookUp(TMainForm &main, const QString &sql, const QString &caption, QString &text);
