#pragma once
// The grid column setup dialog ("Nastavení sloupců gridu"): a small tool
// window listing the grid's columns in order with a tick for the visible ones.
// SpeedButtonUp / SpeedButtonDown move the selected entry; "OK" gives each
// column the entry's visibility and position, "Cancel" changes nothing.
//
//     Tgridcolumn_setup dlg(grid, this);
//     if (dlg.exec() == QDialog::Accepted) grid->saveLayout(QStringLiteral("TFZbozi"));

#include <QDialog>

class DataGrid;
class QListWidget;
class QToolButton;
class QPushButton;

class Tgridcolumn_setup : public QDialog
{
    Q_OBJECT
public:
    explicit Tgridcolumn_setup(DataGrid *grid, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QToolButton *speedButtonUp() const { return SpeedButtonUp; }
    QToolButton *speedButtonDown() const { return SpeedButtonDown; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Moves the selected entry one place (not beyond the ends), keeping it selected.
    void moveSelected(int delta);
    // What OK does to the grid.
    void apply();

    void accept() override;

private:
    DataGrid *m_grid;
    QListWidget *m_list;
    QToolButton *SpeedButtonUp;
    QToolButton *SpeedButtonDown;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
