#pragma once

#include <QRectF>

// One text item of a page (usually a line) as the segmenter sees it: the
// caller's index of the item and its rectangle in page coordinates (y up).
struct PageItem
{
    int index = -1;
    QRectF rect;

    // Index -1 and the zero rectangle: "no item".
    static PageItem invalid() { return PageItem(); }
    bool isValid() const { return index != -1; }
};
