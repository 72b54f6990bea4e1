#pragma once
// Stands in for the update window until the exchange with the server exists:
// it lists the queued actions ("Fronta událostí") and lets the user delete one
// ("Smazat akci"), and says plainly that the communication is not available yet.

#include <QWidget>

class QTreeWidget;
class QAction;
class TAkce;

class TFAktPlaceholder : public QWidget
{
    Q_OBJECT
public:
    TFAktPlaceholder(TAkce &akce, QWidget *parent = nullptr);

    // Rebuilds the rows from the queue.
    void FormActivate();
    QTreeWidget *ListViewAkce() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void DeleteSelected();

    TAkce &m_akce;
    QTreeWidget *m_list;
    QAction *m_delete;
};
