/*
 * Does the geometry of page rectangles: corners, area, order, equality and bounding boxes. Sizes
 * may be negative, so the code either works from the two stored corners or normalises first.
 * Bounding boxes are united as plain QRectF values and turned to PDF orientation at the end.
 */
#include "PdfRect.h"

#include <QDebug>
#include <QHash>

PdfRect::PdfRect(quint16 pageNumber, const QPointF &topLeft, const QSizeF &size)
    : m_rect(topLeft, size)
    , m_pageNumber(pageNumber)
{ }

PdfRect::PdfRect(quint16 pageNumber, const QPointF &first, const QPointF &second)
    : m_rect(first.x(), first.y(), second.x() - first.x(), second.y() - first.y())
    , m_pageNumber(pageNumber)
{ }

PdfRect::PdfRect(quint16 pageNumber, const QRectF &rect)
    : m_rect(rect)
    , m_pageNumber(pageNumber)
{ }

PdfPoint PdfRect::topLeftPoint() const
{
    return PdfPoint(m_pageNumber, QPointF(m_rect.x(), m_rect.y()));
}

PdfPoint PdfRect::bottomRightPoint() const
{
    return PdfPoint(m_pageNumber,
                    QPointF(m_rect.x() + m_rect.width(), m_rect.y() + m_rect.height()));
}

double PdfRect::area() const
{
    // Highlight rectangles have a negative height, which would otherwise make the area negative.
    return qAbs(m_rect.width()) * qAbs(m_rect.height());
}

bool PdfRect::contains(const PdfPoint &point) const
{
    // QRectF copes with negative sizes and counts the edges as inside, but a rectangle without
    // width or height contains nothing.
    return point.pageNumber() == m_pageNumber && m_rect.contains(point.point());
}

bool PdfRect::operator<(const PdfRect &other) const
{
    // Sizes play no part, so two rectangles with the same first corner sort as equivalent even
    // when operator== tells them apart.
    return topLeftPoint() < other.topLeftPoint();
}

bool PdfRect::operator==(const PdfRect &other) const
{
    // The tolerance is relative, so 0 matches only 0. The stored corners count, not the area: (10,
    // 20, 30, 40) and (10, 60, 30, -40) cover the same area but are unequal.
    return m_pageNumber == other.m_pageNumber && qFuzzyCompare(m_rect.x(), other.m_rect.x())
            && qFuzzyCompare(m_rect.y(), other.m_rect.y())
            && qFuzzyCompare(m_rect.width(), other.m_rect.width())
            && qFuzzyCompare(m_rect.height(), other.m_rect.height());
}

QRectF PdfRect::pdfNormalized(const QRectF &rect)
{
    // Qt's normalised top is the smallest y, so the upper edge is top plus height: (10, 20, 30,
    // 40) becomes (10, 60, 30, -40). Applying it again changes nothing.
    const QRectF normalized = rect.normalized();
    return QRectF(normalized.left(), normalized.top() + normalized.height(), normalized.width(),
                  -normalized.height());
}

PdfRect PdfRect::boundingRect(const QList<PdfRect> &rects)
{
    if (rects.isEmpty())
        return PdfRect();
    const quint16 page = rects.first().pageNumber();
    // Starts null; uniting a null rectangle with another gives the other, so the origin is not
    // drawn into the result.
    QRectF united;
    for (const PdfRect &rect : rects) {
        if (rect.pageNumber() != page)
            return PdfRect();
        united |= rect.rect();
    }
    return PdfRect(page, pdfNormalized(united));
}

QList<PdfRect> PdfRect::boundingRectPerPage(const QList<PdfRect> &rects)
{
    // After grouping, no list is empty or mixes pages, so boundingRect() does not take its early
    // returns here. The hash also leaves the order of the result open.
    QHash<quint16, QList<PdfRect>> byPage;
    for (const PdfRect &rect : rects)
        byPage[rect.pageNumber()].append(rect);
    QList<PdfRect> result;
    for (auto it = byPage.cbegin(); it != byPage.cend(); ++it)
        result.append(boundingRect(it.value()));
    return result;
}

PdfRect PdfRect::defaultPdfRect()
{
    // The negative size puts the second corner at (0.1, 0.1), close to the origin of page 1.
    return PdfRect(1, QRectF(10, 10, -9.9, -9.9));
}

PdfPoint PdfRect::topLeftPoint(const QList<PdfRect> &rects)
{
    PdfPoint result;
    for (const PdfRect &rect : rects) {
        // The starting point has page 0 and would sort before every corner on a real page, so the
        // first rectangle's corner replaces it before anything is compared.
        if (result.point().x() == 0 && result.point().y() == 0)
            result = rect.topLeftPoint();
        // With a positive height the second corner is the higher one: (10, 20, 30, 40) gives (40,
        // 60). In PDF orientation the first corner wins.
        if (rect.bottomRightPoint() < result)
            result = rect.bottomRightPoint();
        if (rect.topLeftPoint() < result)
            result = rect.topLeftPoint();
    }
    return result;
}

QDebug operator<<(QDebug debug, const PdfRect &rect)
{
    QDebugStateSaver saver(debug);
    const QRectF r = rect.rect();
    debug.nospace() << "PdfRect(" << rect.pageNumber() << ", (x1: " << r.x() << ", y1:" << r.y()
                    << ", x2:" << r.x() + r.width() << ", y2:" << r.y() + r.height() << "))";
    return debug;
}
