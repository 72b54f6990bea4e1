/*
 * Unpacks a blue-green-red integer into a QColor; the low byte is red.
 */
#include "models/cellstyle.h"

QColor ColorFromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
