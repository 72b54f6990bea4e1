#pragma once
// The lookup dialog (`TLookUpDlg`): a small modal picker over a query of the
// caller's with the columns `kod` (the key, any type) and `popis` (the text).
// Typing in the search box "Rychlé hledání:" moves to the first row whose POPIS
// starts with the text, ignoring case.
//
//     TLookUpDlg dlg(tr, this);                  // the caller's own transaction
//     dlg.Prepare(sql, caption);                 // an AppError when the query fails
//     dlg.Position(currentKey);                  // optional
//     dlg.exec();
//     QVariant key = dlg.Key(); QString text = dlg.Text();  // however it was closed
//
// Keys: in the search box Enter selects its text, Escape clears it, and Page
// Up / Page Down / Up / Down without modifiers go to the grid and act there; a
// character typed in the grid (a blank too) moves to the search box and starts
// its text. A double click on a row is "OK".

#include <QDialog>
#include <QVariant>

namespace store
{
class Transaction;
} // namespace store

class QueryModel;
class DataGrid;
class FinderEdit;
class QLabel;
class QPushButton;

class TLookUpDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TLookUpDlg(store::Transaction &tr, QWidget *parent = nullptr);
    ~TLookUpDlg() override;

    void Prepare(const QString &sql, const QString &caption);
    void Position(const QVariant &value);
    // The current row's kod (null without rows or without such a column) and popis.
    QVariant Key() const;
    QString Text() const;

    QueryModel *IBQ = nullptr;
    DataGrid *DBGrid1 = nullptr;
    FinderEdit *DBFinderEdit1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *BitBtnOK = nullptr;
};
