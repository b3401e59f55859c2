/*
 * Places the pages in two passes over the same rows: the first measures each row and finds the
 * widest, the second centres the rows and stacks them. Positions are appended in page order and
 * the list is not cleared, so entry i belongs to page i only if the caller passes an empty list.
 */
#include "FlowPageLayoutStrategy.h"

#include <algorithm>

void FlowPageLayoutStrategy::layoutPages(const QVector<QSizeF> &pageSizes, bool transpose,
                                         QVector<QPointF> *positions, double *width, double *height)
{
    *width = 0;
    *height = 0;
    if (pageSizes.isEmpty())
        return;

    QVector<QSizeF> sizes = pageSizes;
    if (transpose) {
        for (QSizeF &size : sizes)
            size.transpose();
    }

    // The canvas is as wide as the widest row.
    QVector<double> rowWidths;
    // The step must be at least 1 for the loop to end, which setPagesPerRow ensures.
    for (int first = 0; first < sizes.size(); first += m_pagesPerRow) {
        const int last = std::min<int>(first + m_pagesPerRow, sizes.size());
        double rowWidth = 0;
        for (int i = first; i < last; ++i)
            rowWidth += sizes.at(i).width() + (i > first ? m_horizontalSpacing : 0);
        rowWidths.append(rowWidth);
        *width = std::max(*width, rowWidth);
    }

    double y = topMargin;
    for (int first = 0, row = 0; first < sizes.size(); first += m_pagesPerRow, ++row) {
        const int last = std::min<int>(first + m_pagesPerRow, sizes.size());
        // A row 105 wide under a widest row of 205 is shifted by 50.
        const double shift = (*width - rowWidths.at(row)) * 0.5;
        double x = 0;
        double rowHeight = 0;
        for (int i = first; i < last; ++i) {
            if (i > first)
                x += m_horizontalSpacing;
            positions->append(QPointF(x + shift, y));
            x += sizes.at(i).width();
            rowHeight = std::max(rowHeight, sizes.at(i).height());
        }
        // Two rows 100 high, spaced by 5, start at 2 and 107 and give a height of 212.
        y += rowHeight + m_verticalSpacing;
        *height = y;
    }
}
