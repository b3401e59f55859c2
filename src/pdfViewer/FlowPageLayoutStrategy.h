#pragma once

#include "pdfViewer/PageLayoutStrategy.h"

// Rows of a fixed number of pages from the top down, each row centred in the
// widest one; the spacing also follows the last row.
class FlowPageLayoutStrategy : public PageLayoutStrategy
{
public:
    void layoutPages(const QVector<QSizeF> &pageSizes, bool transpose, QVector<QPointF> *positions,
                     double *width, double *height) override;

    void setPagesPerRow(int pages) { m_pagesPerRow = qMax(1, pages); }
    int pagesPerRow() const { return m_pagesPerRow; }
    void setHorizontalSpacing(double spacing) { m_horizontalSpacing = spacing; }
    double horizontalSpacing() const { return m_horizontalSpacing; }
    void setVerticalSpacing(double spacing) { m_verticalSpacing = spacing; }
    double verticalSpacing() const { return m_verticalSpacing; }

    static constexpr double topMargin = 2.0;

private:
    int m_pagesPerRow = 1;
    double m_horizontalSpacing = 5.0;
    double m_verticalSpacing = 5.0;
};
