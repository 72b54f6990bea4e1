/*
 * Draws every program icon and picture in code with QPainter, so no image files are needed.
 * drawerOf picks a drawing routine for a ShellIcon, and the shared helpers (pen, document, person,
 * cart, windowFrame, plusBadge) draw the parts that several icons reuse. render runs one routine
 * on a transparent square pixmap scaled from the 24-unit grid, and ShellIconOf collects three
 * sizes into one QIcon. ImageList16 maps list indexes onto the enum. The splash picture, the
 * background tile and the application icon are painted directly, the last two reusing cart.
 */
#include "shell/icons.h"

#include "core/identity.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>

namespace
{

// Every icon is drawn on a 24 x 24 grid and scaled to the pixmap's size.
using Drawer = std::function<void(QPainter &)>;

constexpr double kPi = 3.14159265358979323846;
// A small shared palette used by the icons and reused by the splash and application icon.
const QColor kBlue(0x1f, 0x5f, 0xb0);
const QColor kGreen(0x2e, 0x8b, 0x3a);
const QColor kRed(0xc0, 0x30, 0x28);
const QColor kOrange(0xe0, 0x8a, 0x1c);
const QColor kDark(0x33, 0x33, 0x33);
const QColor kPaper(0xfb, 0xfb, 0xf4);

// Sets a solid pen with round caps and joins. The width is in grid units, so it scales with the
// painter: the default 1.6 becomes about 1.07 px on a 16 px pixmap.
void pen(QPainter &p, const QColor &c, qreal w = 1.6)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Two open arcs on the 16-unit circle centred at (12, 12), each with a filled arrowhead at its
// end, forming a refresh sign in colour c.
void circleArrows(QPainter &p, const QColor &c)
{
    pen(p, c, 2.4);
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in 1/16 degree. Each arc spans 150 degrees, from 30 and from 210, which
    // leaves two 30-degree gaps where the arrowheads sit.
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
    p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The heads are filled with the pen off, so no outline thickens them. They sit near the 30-
    // and 210-degree ends of the arcs.
    p.drawPolygon(QPolygonF({QPointF(16.5, 1.5), QPointF(22.5, 6.5), QPointF(15.5, 9)}));
    p.drawPolygon(QPolygonF({QPointF(7.5, 22.5), QPointF(1.5, 17.5), QPointF(8.5, 15)}));
}

// A sheet with a dark outline and paper fill, ruled with horizontal lines in colour line, inset 3
// units from each side.
void document(QPainter &p, const QRectF &r, const QColor &line)
{
    pen(p, kDark, 1.2);
    p.setBrush(kPaper);
    p.drawRect(r);
    pen(p, line, 1.4);
    // The lines start 4 units below the top and repeat every 3.5 units while they stay 2 units
    // clear of the bottom. For QRectF(3, 2, 14, 19) the bottom is 21, so lines fall at y = 6, 9.5,
    // 13 and 16.5; 20 is rejected.
    for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3.5)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

// A filled head and shoulders. at is the top centre of the head, and s scales the figure: the head
// is 7s wide, and the body spans 14s and ends 17s below at.
void person(QPainter &p, const QPointF &at, const QColor &c, qreal s = 1.0)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The head circle is centred horizontally on at.x() and its top lies on at.y().
    p.drawEllipse(QRectF(at.x() - 3.5 * s, at.y(), 7 * s, 7 * s));
    QPainterPath body;
    body.moveTo(at.x() - 7 * s, at.y() + 17 * s);
    // One cubic curve with both control points 8s below the top gives a rounded shoulder line.
    // closeSubpath then joins its two ends along the bottom edge at at.y() + 17s.
    body.cubicTo(at.x() - 7 * s, at.y() + 8 * s, at.x() + 7 * s, at.y() + 8 * s, at.x() + 7 * s,
                 at.y() + 17 * s);
    body.closeSubpath();
    p.drawPath(body);
}

// A shopping cart outline with two filled wheels. It is also drawn large on the splash picture and
// inside the application icon.
void cart(QPainter &p, const QColor &c)
{
    pen(p, c, 2);
    p.setBrush(Qt::NoBrush);
    // One polyline forms the handle, the basket bottom, the far side and the basket rim, ending
    // back at the near side.
    p.drawPolyline(QPolygonF(
        {QPointF(1, 4), QPointF(5, 4), QPointF(8, 16), QPointF(20, 16), QPointF(22, 7), QPointF(6, 7)}));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(7, 18, 4, 4));
    p.drawEllipse(QRectF(16, 18, 4, 4));
}

// A small window: a white body with a dark outline and a 3.5-unit title strip in kBlue along the
// top edge of r.
void windowFrame(QPainter &p, const QRectF &r)
{
    pen(p, kDark, 1.2);
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The strip is drawn after the outline with the pen off, so it covers the frame's top line.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 3.5));
}

// A filled 11-unit circle in the lower right corner with a white plus centred at (18.5, 18.5),
// laid over whatever was drawn before.
void plusBadge(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(13, 13, 11, 11));
    pen(p, Qt::white, 2);
    p.drawLine(QPointF(18.5, 15.5), QPointF(18.5, 21.5));
    p.drawLine(QPointF(15.5, 18.5), QPointF(21.5, 18.5));
}

// Returns a drawing routine for each enum value except None. The lambdas capture nothing, so a
// Drawer can be stored and run at any size.
Drawer drawerOf(ShellIcon icon)
{
    switch (icon) {
    case ShellIcon::Update:
        return [](QPainter &p) { circleArrows(p, kGreen); };
    case ShellIcon::Order:
        return [](QPainter &p) { cart(p, kBlue); };
    case ShellIcon::Exit:
        return [](QPainter &p) {
            pen(p, kDark, 1.4);
            p.setBrush(QColor(0xc8, 0x9b, 0x5c));
            p.drawRect(QRectF(3, 2, 12, 20));
            p.setPen(Qt::NoPen);
            // The door is drawn first, so the arrow painted after it overlaps the door's right
            // edge.
            p.setBrush(kRed);
            p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(18, 9), QPointF(18, 5), QPointF(23, 12),
                                     QPointF(18, 19), QPointF(18, 15), QPointF(12, 15)}));
        };
    case ShellIcon::Transfer:
        return [](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            // Two opposite arrows: the upper one points right, and the lower one, in the other
            // colour, points left.
            p.drawPolygon(QPolygonF({QPointF(2, 7), QPointF(15, 7), QPointF(15, 3), QPointF(22, 9),
                                     QPointF(15, 15), QPointF(15, 11), QPointF(2, 11)}));
            p.setBrush(kGreen);
            p.drawPolygon(QPolygonF({QPointF(22, 15), QPointF(9, 15), QPointF(9, 11), QPointF(2, 17),
                                     QPointF(9, 23), QPointF(9, 19), QPointF(22, 19)}));
        };
    case ShellIcon::Users:
        return [](QPainter &p) {
            // The smaller back figure is painted first, so the larger front one drawn at (9, 5)
            // overlaps it.
            person(p, QPointF(15.5, 3), QColor(0x7a, 0x9c, 0xd0), 0.9);
            person(p, QPointF(9, 5), kBlue, 1.05);
        };
    case ShellIcon::UpdateAll:
        return [](QPainter &p) {
            circleArrows(p, kGreen);
            p.setPen(Qt::NoPen);
            p.setBrush(kOrange);
            // The orange dot fills the middle of the circle arrows, which is what sets this icon
            // apart from Update.
            p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        };
    case ShellIcon::WindowClose:
        return [](QPainter &p) {
            windowFrame(p, QRectF(2, 3, 20, 18));
            pen(p, kRed, 2.4);
            p.drawLine(QPointF(8, 10), QPointF(16, 18));
            p.drawLine(QPointF(16, 10), QPointF(8, 18));
        };
    case ShellIcon::NewOrder:
        return [](QPainter &p) {
            document(p, QRectF(3, 2, 14, 19), kBlue);
            plusBadge(p, kGreen);
        };
    case ShellIcon::OrderOverview:
        return [](QPainter &p) {
            // The back sheet is drawn first and the front sheet, shifted 4 left and 4 down, covers
            // most of it.
            document(p, QRectF(7, 1, 14, 17), kBlue);
            document(p, QRectF(3, 5, 14, 17), kBlue);
        };
    case ShellIcon::Goods:
        return [](QPainter &p) {
            pen(p, QColor(0x7a, 0x4e, 0x1e), 1.2);
            p.setBrush(QColor(0xd9, 0xa4, 0x5f));
            // Three polygons make a box: the top face, then the left and right side faces, each
            // with its own fill and all sharing the centre point (12, 12).
            p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(22, 7), QPointF(12, 12), QPointF(2, 7)}));
            p.setBrush(QColor(0xc0, 0x85, 0x3e));
            p.drawPolygon(QPolygonF({QPointF(2, 7), QPointF(12, 12), QPointF(12, 23), QPointF(2, 18)}));
            p.setBrush(QColor(0xa8, 0x6f, 0x2c));
            p.drawPolygon(QPolygonF({QPointF(22, 7), QPointF(12, 12), QPointF(12, 23), QPointF(22, 18)}));
        };
    case ShellIcon::Invoices:
        return [](QPainter &p) {
            document(p, QRectF(4, 1, 16, 22), kDark);
            p.setPen(QPen(kGreen));
            QFont f;
            // The font size is in grid units and scales with the painter, so the text keeps its
            // place at 16, 24 and 32 px.
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(4, 11, 16, 12), Qt::AlignCenter, QStringLiteral("Kč"));
        };
    case ShellIcon::Statistics:
        return [](QPainter &p) {
            pen(p, kDark, 1.2);
            p.drawLine(QPointF(2, 22), QPointF(22, 22));
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawRect(QRectF(3, 13, 4, 9));
            p.setBrush(kGreen);
            p.drawRect(QRectF(10, 6, 4, 16));
            p.setBrush(kOrange);
            p.drawRect(QRectF(17, 10, 4, 12));
        };
    case ShellIcon::OrderedItems:
        return [](QPainter &p) {
            document(p, QRectF(3, 2, 16, 20), kDark);
            pen(p, kGreen, 2.2);
            // The check mark reaches past the sheet's right edge at x = 19, up to x = 23.
            p.drawPolyline(QPolygonF({QPointF(11, 15), QPointF(15, 20), QPointF(23, 9)}));
        };
    case ShellIcon::Online:
        return [](QPainter &p) {
            pen(p, kBlue, 1.4);
            p.setBrush(QColor(0xd6, 0xe6, 0xfa));
            p.drawEllipse(QRectF(2, 2, 20, 20));
            p.setBrush(Qt::NoBrush);
            // The narrow ellipse and the three horizontal lines form the meridian and parallels of
            // a globe over the filled circle.
            p.drawEllipse(QRectF(7.5, 2, 9, 20));
            p.drawLine(QPointF(2, 12), QPointF(22, 12));
            p.drawLine(QPointF(4, 7), QPointF(20, 7));
            p.drawLine(QPointF(4, 17), QPointF(20, 17));
        };
    case ShellIcon::Logout:
        return [](QPainter &p) {
            person(p, QPointF(8, 4), kBlue, 1.0);
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawPolygon(QPolygonF({QPointF(14, 10), QPointF(18, 10), QPointF(18, 6), QPointF(23, 12),
                                     QPointF(18, 18), QPointF(18, 14), QPointF(14, 14)}));
        };
    case ShellIcon::UserSelect:
        return [](QPainter &p) {
            person(p, QPointF(8, 3), kBlue, 0.95);
            pen(p, kDark, 1.6);
            p.drawLine(QPointF(15, 9), QPointF(22, 9));
            p.drawLine(QPointF(15, 14), QPointF(22, 14));
            p.drawLine(QPointF(15, 19), QPointF(22, 19));
        };
    case ShellIcon::SendOrders:
        return [](QPainter &p) {
            document(p, QRectF(2, 3, 13, 18), kBlue);
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawPolygon(QPolygonF({QPointF(11, 10), QPointF(17, 10), QPointF(17, 6), QPointF(23, 13),
                                     QPointF(17, 20), QPointF(17, 16), QPointF(11, 16)}));
        };
    case ShellIcon::Help:
        return [](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(2, 2, 20, 20));
            p.setPen(QPen(Qt::white));
            QFont f;
            f.setPixelSize(16);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
        };
    case ShellIcon::Cascade:
        return [](QPainter &p) {
            windowFrame(p, QRectF(2, 2, 13, 11));
            windowFrame(p, QRectF(6, 6, 13, 11));
            windowFrame(p, QRectF(10, 10, 12, 11));
        };
    case ShellIcon::TileHorizontal:
        return [](QPainter &p) {
            windowFrame(p, QRectF(2, 2, 20, 9));
            windowFrame(p, QRectF(2, 13, 20, 9));
        };
    case ShellIcon::TileVertical:
        return [](QPainter &p) {
            windowFrame(p, QRectF(2, 2, 9, 20));
            windowFrame(p, QRectF(13, 2, 9, 20));
        };
    case ShellIcon::Offline:
        return [](QPainter &p) {
            pen(p, kDark, 1.2);
            p.setBrush(QColor(0xb8, 0xc4, 0xd4));
            // A cylinder: the bottom ellipse, the body rectangle and the top ellipse are drawn
            // with outlines first.
            p.drawEllipse(QRectF(4, 2, 16, 6));
            p.drawRect(QRectF(4, 5, 16, 14));
            p.drawEllipse(QRectF(4, 16, 16, 6));
            p.setPen(Qt::NoPen);
            // The body is filled again without a pen, 0.6 units inside each side. This hides the
            // rectangle's top and bottom edges and the bottom ellipse's upper arc inside the body.
            p.drawRect(QRectF(4.6, 5, 14.8, 14));
            pen(p, kDark, 1.2);
            // The side lines that the refill covered are drawn again.
            p.drawLine(QPointF(4, 5), QPointF(4, 19));
            p.drawLine(QPointF(20, 5), QPointF(20, 19));
            p.setBrush(QColor(0xd0, 0xda, 0xe6));
            // The top ellipse is painted last in a lighter fill, so it lies over the body as the
            // lid.
            p.drawEllipse(QRectF(4, 2, 16, 6));
        };
    case ShellIcon::Favourites:
        return [](QPainter &p) {
            QPolygonF star;
            // Ten points alternate between radius 10.5 (even i) and 4.5 (odd i), 36 degrees apart,
            // starting straight up. For i = 0 the point is (12, 2); for i = 1 the angle is -54
            // degrees, giving about (14.65, 8.86).
            for (int i = 0; i < 10; ++i) {
                const qreal r = (i % 2) ? 4.5 : 10.5;
                const qreal a = -kPi / 2 + i * kPi / 5;
                star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            }
            pen(p, QColor(0xa0, 0x70, 0x00), 1.0);
            p.setBrush(QColor(0xf5, 0xc5, 0x18));
            p.drawPolygon(star);
        };
    case ShellIcon::Calendar:
        return [](QPainter &p) {
            pen(p, kDark, 1.2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 4, 18, 17));
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawRect(QRectF(3, 4, 18, 5));
            p.setBrush(kDark);
            // Two rows of four day squares, 2.5 units each, at x = 5, 9, 13, 17 and y = 11, 15.5.
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 4; ++c)
                    p.drawRect(QRectF(5 + c * 4, 11 + r * 4.5, 2.5, 2.5));
        };
    case ShellIcon::Points:
        return [](QPainter &p) {
            p.setPen(QPen(QColor(0xa0, 0x70, 0x00), 1.2));
            p.setBrush(QColor(0xf5, 0xc5, 0x18));
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.setPen(QPen(QColor(0x80, 0x58, 0x00)));
            QFont f;
            f.setPixelSize(12);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, QStringLiteral("B"));
        };
    // None has no picture. Its empty Drawer makes ShellIconOf return a null icon.
    case ShellIcon::None:
        break;
    }
    // An enum value outside the listed cases also ends here and gets an empty Drawer.
    return {};
}

// Paints one icon on a square pixmap. The transparent fill keeps the corners see-through, and
// antialiasing smooths the scaled shapes.
QPixmap render(const Drawer &draw, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 24-unit grid onto the pixmap: at size 16 the factor is 16/24 ≈ 0.667, so
    // the point (24, 24) lands on (16, 16).
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pm;
}

} // namespace

// Builds the icon from one Drawer rendered at 16, 24 and 32 px, so Qt can pick the closest size
// for menus and tool bars.
QIcon ShellIconOf(ShellIcon icon)
{
    const Drawer draw = drawerOf(icon);
    // A missing drawer (None) yields a null QIcon rather than an empty set of pixmaps.
    if (!draw)
        return {};
    QIcon out;
    out.addPixmap(render(draw, 16));
    out.addPixmap(render(draw, 24));
    out.addPixmap(render(draw, 32));
    return out;
}

// Indexes 0 to 22 are the enum values themselves, from Update to Favourites. Indexes 50 and 56 are
// mapped to Calendar and Points, and any other index gives a null icon.
QIcon ImageList16(int index)
{
    if (index == 50)
        return ShellIconOf(ShellIcon::Calendar);
    if (index == 56)
        return ShellIconOf(ShellIcon::Points);
    // Calendar's value, 23, is the bound, so Calendar and Points are reachable only through 50 and
    // 56. For example, 23 gives null and 22 gives Favourites.
    if (index < 0 || index >= static_cast<int>(ShellIcon::Calendar))
        return {};
    return ShellIconOf(static_cast<ShellIcon>(index));
}

// A 250 x 87 tile with the product name and, below it, the company name, centred.
// TMdiClient::SetTile repeats it over the work area.
QPixmap BackgroundTile()
{
    QPixmap pm(250, 87);
    pm.fill(QColor(0xe9, 0xee, 0xf3));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f;
    f.setPixelSize(22);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(QColor(0xdb, 0xe1, 0xe9));
    // The name is centred in the band y = 18..48, in a 22 px bold font with 2 px added between
    // letters.
    p.drawText(QRect(0, 18, 250, 30), Qt::AlignCenter, GetProductName());
    QFont small;
    small.setPixelSize(11);
    p.setFont(small);
    // The company line uses the smaller font but keeps the pen set for the name, so both texts
    // share one colour.
    p.drawText(QRect(0, 48, 250, 18), Qt::AlignCenter, GetCompanyName());
    return pm;
}

// A 475 x 270 picture: a vertical gradient, a faint one-pixel border, an enlarged cart on the
// left, and the product name and version on the right.
QPixmap SplashPicture()
{
    QPixmap pm(475, 270);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, 270);
    g.setColorAt(0, QColor(0x1f, 0x4f, 0x94));
    g.setColorAt(1, QColor(0x0c, 0x26, 0x4d));
    p.fillRect(pm.rect(), g);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff, 60), 1));
    // Shrinking the rectangle by one pixel keeps the right and bottom edges of the 1 px frame
    // inside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    // The cart of the order icon, large.
    p.save();
    // The cart's 24-unit grid becomes 76.8 px, so it fills x 34..about 111 and y 60..about 137,
    // left of the text that starts at x = 130. save and restore keep this transform away from the
    // text.
    p.translate(34, 60);
    p.scale(3.2, 3.2);
    cart(p, QColor(0xf0, 0xb4, 0x3c));
    p.restore();
    QFont title;
    title.setPixelSize(38);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The title is left-aligned in a 330 x 50 box starting at x = 130 and centred vertically in
    // it.
    p.drawText(QRect(130, 55, 330, 50), Qt::AlignLeft | Qt::AlignVCenter, GetProductName());
    QFont sub;
    sub.setPixelSize(15);
    p.setFont(sub);
    p.setPen(QColor(0xc8, 0xd8, 0xf0));
    // The line below the title joins a fixed prefix with the file version from core/identity.
    p.drawText(QRect(132, 105, 330, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("DESK  v. ") + GetFileVersion());
    return pm;
}

// The same picture is painted at seven sizes from 16 to 256 px: a rounded square with the cart
// inside it.
QIcon ApplicationIcon()
{
    QIcon out;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // The square is inset half a unit with a 4-unit corner radius, so its antialiased edge
        // stays inside the pixmap.
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 4, 4);
        p.translate(1.5, 1.5);
        // After the shift by 1.5 and the 0.88 scale, the cart's grid spans about 1.5..22.6, inside
        // the rounded square.
        p.scale(0.88, 0.88);
        cart(p, QColor(0xf0, 0xb4, 0x3c));
        out.addPixmap(pm);
    }
    return out;
}
