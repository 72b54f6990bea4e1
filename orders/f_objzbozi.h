#pragma once
// The order editor ("Objednávání"): the goods list with the order panel under
// it. One order at a time is built here and handed to the update window for
// sending and finishing; the update window calls back through
// OrderEditorHooks. At most one editor is open (the main window keeps it).
//
// The goods list is the goods list window's, except that a double click or
// Enter adds the goods to the order (Enter first through the quantity
// editor), and that moving through the goods moves the order's items to the
// same goods.

#include "catalogue/f_zbozi.h"
#include "orders/objpanel.h"
#include "sync/listener.h"

class QSplitter;

class TFObjZbozi : public TFZbozi, public OrderEditorHooks
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 321;

    // host: the main window's part; the goods-list functions are the window's own.
    TFObjZbozi(Session &session, TObjPanel::Host host, QWidget *parent = nullptr);
    ~TFObjZbozi() override;

    // The overview's edit: the order becomes the editor's.
    void OpenOrder(int id);
    void AddItem(int kodZbo, int pocet) { PanelObj->AddItem(kodZbo, pocet); }
    // ActionNajdiPolozku: the goods become current in the middle of the grid,
    // which gets the focus; false when the list does not show them.
    bool FindGoods(int kodZbo);

    // OrderEditorHooks (called on this window's thread).
    bool IsOpen() override { return true; }
    bool WaitingForReply() override { return PanelObj->WaitingForReply(); }
    void CloseOpenObj() override;
    void BringToFront() override;
    void MoveBackordersAndSave() override;

    TObjPanel *PanelObj = nullptr;
    QSplitter *SplitterObj = nullptr; // goods above (at least 200), order below (at least 100)

protected:
    void GoodsGridDoubleClick() override;
    bool GoodsGridKeyPress(QKeyEvent *event) override;
    void GoodsRowChanged(int row) override;
    void SaveState() override;
    void closeEvent(QCloseEvent *event) override;
    // The first showing offers the prepared import file.
    void showEvent(QShowEvent *event) override;

private:
    void RestorePlacement();
    int CurrentGoods() const;

    bool m_shown = false;
};
