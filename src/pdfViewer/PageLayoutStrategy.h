#pragma once

#include <QPointF>
#include <QSizeF>
#include <QVector>

// Places the pages of a document on one canvas: top-left corners, canvas
// width and height, all in points.
class PageLayoutStrategy
{
public:
    virtual ~PageLayoutStrategy();
    // Appends one position per page; transpose lays each page out turned by
    // a quarter (sizes swapped).
    virtual void layoutPages(const QVector<QSizeF> &pageSizes, bool transpose,
                             QVector<QPointF> *positions, double *width, double *height)
            = 0;
};
