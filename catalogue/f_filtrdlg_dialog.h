#pragma once
// The filter dialog itself (`TFiltrDlg`, "Definice filtru"). Windows use the two
// calls of catalogue/f_filtrdlg.h; the class is here for the dialog's tests.
//
// Left: the filter fields of the set ("Přidej", "Přidej \"mezi\"", "Datum def.";
// a double click adds). Middle: the conditions grid ("Pole", "Operátor",
// "Hodnota", "->"), pick lists for the operator and connector columns, the
// value editor on the value cell's button (or a double click on it), the
// context menu "Delete" / "Duplicate". Right: the saved sets ("Načti", "Ulož",
// "Ulož nový", context menu "Zruš"). Bottom: "OK", "Vymaž vše", "Text do schránky".

#include "store/conditions.h"

#include <QDate>
#include <QDialog>
#include <memory>

namespace fb
{
class Database;
}
namespace store
{
class Transaction;
}

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

class TFiltrDlg : public QDialog
{
    Q_OBJECT
public:
    // Loads the field definitions of the set and lists their names (the first selected).
    TFiltrDlg(QWidget *owner, fb::Database &db, int luId, const QString &leadingOperator, int sada);
    ~TFiltrDlg() override;

    // Replaces the conditions with the user's set of that name (none when missing).
    void LoadSet(const QString &name);
    QStringList SqlLines() const { return Conditions.SqlLines(); }
    QStringList ConditionText() const { return Conditions.Text(); }

    store::TConditions Conditions;

    // Commands (what the controls do), for the definition selected in the left
    // list and the current grid row.
    void AddCondition();
    void AddBetween();
    void AddDateShortcut(store::DateShortcut shortcut, const QDate &today = QDate::currentDate());
    void EditValue(int row);
    void DeleteCondition(int row);
    void DuplicateCondition(int row);
    // A picked operator or connector text; a text outside the list is refused
    // with a message and the condition keeps its setting.
    void SetOperatorText(int row, const QString &text);
    void SetAndOrText(int row, const QString &text);
    void ClearAll();
    void CopyText();
    void LoadSelected();
    void SaveSelected();
    void SaveNew();
    void DeleteSelected();
    void StoreDefaultAndClose(); // "OK"

    // The saved sets as listed.
    QList<store::SavedFilter> SavedSets() const { return m_saved; }
    // Selects the saved set of that name in its list (false when not listed).
    bool SelectSaved(const QString &name);
    // Makes the definition of that name current in the left list.
    bool SelectField(const QString &name);

    QListWidget *ListBox1 = nullptr; // field names
    QTableWidget *StringGrid1 = nullptr;
    QPushButton *BtnAdd = nullptr;
    QPushButton *BtnAddBetween = nullptr;
    QToolButton *BtnDateDef = nullptr;
    QMenu *MenuDateDef = nullptr;
    QAction *ActionDelete = nullptr;
    QAction *ActionDuplicate = nullptr;
    QLabel *LabelSaves = nullptr;
    QListWidget *ListBoxSaves = nullptr;
    QPushButton *BtnLoad = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnSaveNew = nullptr;
    QAction *ActionDeleteSave = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnClear = nullptr;
    QPushButton *BtnClipboard = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    const store::TCondSet *selectedField() const;
    int currentRow() const;
    void addConditions(const QList<store::TCondition> &conditions);
    void showConditions(int current = -1);
    void refreshSaved(const QString &select);
    void updateCommands();
    bool editNumber(store::TCondition &c);
    bool editDate(store::TCondition &c);
    bool editString(store::TCondition &c);
    bool editLookup(store::TCondition &c);

    std::unique_ptr<store::Transaction> IBTr;
    int m_luId;
    QList<store::SavedFilter> m_saved;
};
