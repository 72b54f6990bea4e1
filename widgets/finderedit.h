#pragma once
// The incremental search box beside a grid (the lookup dialog's "Rychlé
// hledání:", the goods list's " Hledej:").
//
// Every typed character or Backspace moves the grid's dataset to the first row
// whose search field's text starts with the box's text, ignoring case (no move
// when none does); optionally the found row becomes the grid's top row. Enter
// selects the box's text or moves the focus on (setEnterAction); Escape
// clears it. Page Up, Page Down, Up and Down without modifiers go to the grid
// and act there. A character typed in the grid (code at least
// setGridStartCode(), 32 by default, so a blank counts) moves the focus to the
// box and starts its text with that character.
//
//     auto *finder = new FinderEdit(this);
//     finder->attach(DBGrid1, QStringLiteral("NAZEV"));

#include <QLineEdit>
#include <QPointer>

class DataGrid;

class FinderEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum class EnterAction { SelectText, FocusNext };

    explicit FinderEdit(QWidget *parent = nullptr);

    // The grid whose dataset is searched; takes over the grid's key hook.
    void attach(DataGrid *grid, const QString &field);
    void setSearchField(const QString &field) { m_field = field; }
    const QString &searchField() const { return m_field; }
    void setEnterAction(EnterAction action) { m_enter = action; }
    void setScrollFoundToTop(bool on) { m_scrollToTop = on; }
    void setGridStartCode(int code) { m_startCode = code; }

    // Searches for text as if it had been typed; true when a row was found.
    bool search(const QString &text);

signals:
    void found(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<DataGrid> m_grid;
    QString m_field;
    EnterAction m_enter = EnterAction::SelectText;
    bool m_scrollToTop = false;
    int m_startCode = 32;
};
