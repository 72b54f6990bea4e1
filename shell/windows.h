#pragma once
// The windows of the other parts that the main window opens: the user accounts
// window, the update dates panel and the lookup dialog of the login panel.

#include <QString>
#include <QWidget>

class TMainForm;

// Opens (or brings forward) the user accounts window.
QWidget *ShowUsersWindow(TMainForm &main);
// The update dates panel for the logged-in account, at (5, 5) of the work
// area.
QWidget *CreateInfoPanel(TMainForm &main);
// The lookup dialog with the statement and the caption; true and the chosen
// row's text when it was closed with OK.
bool LookUp(TMainForm &main, const QString &sql, const QString &caption, QString &text);
