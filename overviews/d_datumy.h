#pragma once
// The update dates and points panel (`TDDatumy`, caption "Informace"): a small
// passive panel in the top left corner of the main window's work area telling
// when each kind of data was last brought up to date for the logged-in remote
// account, and the points left on the customer's points account.
//
// The shell creates it at login and removes it at logout:
//     TDDatumy *panel = TDDatumy::CreateIn(mdiArea, IBDB, UserInfo.RU_ID, ImageList16);
// and calls panel->Refresh() after every update. The panel sits in a child
// window without a title bar at (5, 5), takes no focus and no input, and refuses
// to be closed (it goes when its child window is deleted).
//
// Refresh(): one row per topic of GET_DATUMY(ru_id) in the order returned, the
// date as "dd.mm.yyyy hh:mm" or "není" when never updated (icon 50), then the
// row "Zůstatek na bodovém účtě" with VIP_FREE, "0" when null (icon 56); the
// panel is (rows x 18 + 16) pixels high. A database error leaves the list
// empty but for the error's text and is not raised.

#include <QIcon>
#include <QWidget>
#include <functional>
#include <memory>

namespace fb
{
class Database;
} // namespace fb
namespace store
{
class Transaction;
} // namespace store

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTreeWidget;

class TDDatumy : public QWidget
{
    Q_OBJECT
public:
    using ImageList = std::function<QIcon(int index)>;
    static constexpr int DateIcon = 50;
    static constexpr int PointsIcon = 56;

    // db: the main window's connection (the panel keeps its own transaction);
    // ruId: the logged-in remote account; images: the 16-pixel image list.
    TDDatumy(fb::Database &db, int ruId, const ImageList &images = {}, QWidget *parent = nullptr);
    ~TDDatumy() override;

    // Makes the panel, puts it into a child window of area at (5, 5) and refreshes it.
    static TDDatumy *CreateIn(QMdiArea *area, fb::Database &db, int ruId, const ImageList &images = {});

    void Refresh();

    QTreeWidget *ListView1 = nullptr;
    QLabel *Title = nullptr;

    // What the list shows, row by row (first and second column), for tests.
    QList<QPair<QString, QString>> rows() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<store::Transaction> m_tr;
    int m_ruId;
    ImageList m_images;
};
