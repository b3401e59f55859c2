#pragma once

#include <QMetaType>
#include <QPointF>
#include <QtGlobal>

class QDebug;

// A point on a page of a PDF, in the page's own units with y growing upwards.
// Pages count from 1; page 0 marks an invalid point.
class PdfPoint
{
public:
    PdfPoint() = default;
    PdfPoint(quint16 pageNumber, const QPointF &point);

    bool isValid() const { return m_pageNumber != 0; }
    quint16 pageNumber() const { return m_pageNumber; }
    void setPageNumber(quint16 pageNumber) { m_pageNumber = pageNumber; }
    QPointF point() const { return m_point; }

    // Reading order: earlier pages first, then higher on the page, then left.
    bool operator<(const PdfPoint &other) const;

private:
    QPointF m_point;
    quint16 m_pageNumber = 0;
};

uint qHash(const PdfPoint &point);
QDebug operator<<(QDebug debug, const PdfPoint &point);

Q_DECLARE_METATYPE(PdfPoint)
