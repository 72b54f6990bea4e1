#pragma once
// The order editor ("Objednávání"): the goods list with the order panel under
// it. One order at a time is built here and handed to the update window for
// sending and finishing; the update window calls back through
// OrderEditorHooks. At most one editor is open (the main window keeps it).

#include "orders/objpanel.h"
#include "sync/listener.h"

#include <QWidget>

class QSplitter;
class Session;

class TFObjZbozi : public QWidget, public OrderEditorHooks
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 321;

    // host: the main window's part (the goods-list functions are the window's own).
    TFObjZbozi(Session &session, TObjPanel::Host host, QWidget *parent = nullptr);
    ~TFObjZbozi() override;

    // The overview's edit: the order becomes the editor's.
    void OpenOrder(int id) { PanelObj->OpenOrder(id); }
    void AddItem(int kodZbo, int pocet) { PanelObj->AddItem(kodZbo, pocet); }
    // After the catalogue and price list updates: the goods list reloads.
    Q_INVOKABLE void CloseOpen();

    // OrderEditorHooks (called on this window's thread).
    bool IsOpen() override { return true; }
    bool WaitingForReply() override { return PanelObj->WaitingForReply(); }
    void CloseOpenObj() override;
    void BringToFront() override;
    void MoveBackordersAndSave() override;

    // The goods list above (its own controls) and the order panel below.
    QWidget *GoodsArea = nullptr;
    TObjPanel *PanelObj = nullptr;
    QSplitter *SplitterObj = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    // The first showing offers the prepared import file.
    void showEvent(QShowEvent *event) override;

private:
    void RestorePlacement();
    void SavePlacement() const;

    bool m_shown = false;
};
