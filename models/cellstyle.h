#pragma once
// What a grid cell looks like, as a dataset's style hook describes it.

#include <QColor>
#include <QFont>
#include <optional>

// What a cell looks like; the hook changes what it wants, the rest stays default.
struct CellStyle {
    QColor background; // invalid: the grid's default
    QColor foreground;
    bool bold = false;
    bool italic = false;
    std::optional<QFont> font; // a whole font, when bold/italic are not enough
};

// A colour written as hexadecimal blue-green-red (0x0000FF is red), as the
// window definitions give their colours.
QColor ColorFromBgr(int bgr);
