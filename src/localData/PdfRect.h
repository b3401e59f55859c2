#pragma once

#include "localData/PdfPoint.h"

#include <QList>
#include <QRectF>

class QDebug;

// A rectangle on a page of a PDF. Its first corner is (x, y), its second
// (x + width, y + height); width and height may be negative. Highlight
// rectangles are kept in PDF orientation (see pdfNormalized).
class PdfRect
{
public:
    PdfRect() = default;
    PdfRect(quint16 pageNumber, const QPointF &topLeft, const QSizeF &size);
    // Not normalised: the second corner may lie left of or below the first.
    PdfRect(quint16 pageNumber, const QPointF &first, const QPointF &second);
    PdfRect(quint16 pageNumber, const QRectF &rect);

    bool isValid() const { return m_pageNumber != 0; }
    quint16 pageNumber() const { return m_pageNumber; }
    void setPageNumber(quint16 pageNumber) { m_pageNumber = pageNumber; }
    QRectF rect() const { return m_rect; }

    PdfPoint topLeftPoint() const;
    PdfPoint bottomRightPoint() const;
    double area() const;
    bool contains(const PdfPoint &point) const;

    bool operator<(const PdfRect &other) const;
    bool operator==(const PdfRect &other) const;
    bool operator!=(const PdfRect &other) const { return !(*this == other); }

    // The same area described from its upper-left corner in y-up
    // coordinates: positive width, negative height.
    static QRectF pdfNormalized(const QRectF &rect);
    // Invalid when the list is empty or spans more than one page.
    static PdfRect boundingRect(const QList<PdfRect> &rects);
    // One bounding rectangle per page that occurs, in no particular order.
    static QList<PdfRect> boundingRectPerPage(const QList<PdfRect> &rects);
    // Where an annotation without any position is put.
    static PdfRect defaultPdfRect();
    // The first corner of the rectangles in reading order; invalid for none.
    static PdfPoint topLeftPoint(const QList<PdfRect> &rects);

private:
    QRectF m_rect;
    quint16 m_pageNumber = 0;
};

QDebug operator<<(QDebug debug, const PdfRect &rect);

Q_DECLARE_METATYPE(PdfRect)
