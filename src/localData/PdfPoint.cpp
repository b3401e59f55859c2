/*
 * Orders, hashes and prints page points; the page is compared before the coordinates.
 */
#include "PdfPoint.h"

#include <QDebug>

PdfPoint::PdfPoint(quint16 pageNumber, const QPointF &point)
    : m_point(point)
    , m_pageNumber(pageNumber)
{ }

bool PdfPoint::operator<(const PdfPoint &other) const
{
    // On one page, y 700 sorts before y 500, because y grows upwards.
    if (m_pageNumber != other.m_pageNumber)
        return m_pageNumber < other.m_pageNumber;
    // Written so that a NaN on either side also takes this branch.
    if (!(m_point.y() == other.m_point.y()))
        return m_point.y() > other.m_point.y();
    return m_point.x() < other.m_point.x();
}

uint qHash(const PdfPoint &point)
{
    // Fractions are cut off: (10.2, 20.9) and (10.8, 20.1) on page 3 both give 33. Going through
    // int lets negative coordinates wrap as unsigned numbers.
    return uint(int(point.point().x())) + point.pageNumber() + uint(int(point.point().y()));
}

QDebug operator<<(QDebug debug, const PdfPoint &point)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "PdfPoint(" << point.pageNumber() << ", (" << point.point().x() << ", "
                    << point.point().y() << "))";
    return debug;
}
