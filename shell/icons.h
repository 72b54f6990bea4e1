#pragma once
// The program's own icons, drawn with QPainter (no picture files): the small
// (16 px) and large (24 px) looks of every command, and the pictures of the
// splash window and the main window's background tile.
//
// The first two entries keep their places because the update window's list
// refers to them by index: 0 "update", 1 "order".

#include <QIcon>
#include <QPixmap>

enum class ShellIcon {
    Update = 0,
    Order = 1,
    Exit,
    Transfer,
    Users,
    UpdateAll,
    WindowClose,
    NewOrder,
    OrderOverview,
    Goods,
    Invoices,
    Statistics,
    OrderedItems,
    Online,
    Logout,
    UserSelect,
    SendOrders,
    Help,
    Cascade,
    TileHorizontal,
    TileVertical,
    Offline,
    Favourites,
    Calendar, // image 50 of the small list: dates
    Points,   // image 56: the points account
    None,
};

// The icon with its 16 and 24 pixel pictures.
QIcon ShellIconOf(ShellIcon icon);
// The small image list by index (0 update, 1 order, 50 dates, 56 points ...);
// a null icon for an index without a picture.
QIcon ImageList16(int index);

// The background tile "LOGO" of the main window (250 x 87).
QPixmap BackgroundTile();
// The splash picture (475 x 270) without the texts of its labels.
QPixmap SplashPicture();
// The application icon (About box, window icon).
QIcon ApplicationIcon();
