/*
 * Turns mouse and hover events into two remembered logical sections, and describes each section to
 * be painted in a style option that the delegate may paint from. The handlers record their state
 * and then pass the event to QHeaderView, except for double clicks, which end here. A height set
 * explicitly overrides the one in the size hint.
 */
#include "entryView/EntryHeaderView.h"

#include <QAbstractItemView>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QStyleOptionHeader>

#include "entryView/EntryViewDelegate.h"

EntryHeaderView::EntryHeaderView(QWidget *parent, EntryViewDelegate *delegate)
    : QHeaderView(Qt::Horizontal, parent)
    , m_delegate(delegate)
{
    setMinimumSectionSize(10);
    // Hover events feed the hovered section.
    setAttribute(Qt::WA_Hover);
}

void EntryHeaderView::setHeight(int height)
{
    m_height = height;
    updateGeometry();
    // The table view lays out its header from the header's size hint.
    if (auto *view = qobject_cast<QAbstractItemView *>(parentWidget()))
        QMetaObject::invokeMethod(view, "updateGeometries");
}

void EntryHeaderView::setFontSize(int pointSize)
{
    // Changing a copy of the current font keeps its family and weight; the size must be above
    // zero, or QFont ignores it.
    QFont sized = font();
    sized.setPointSize(pointSize);
    setFont(sized);
}

bool EntryHeaderView::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Leave:
    case QEvent::HoverLeave:
        m_hoverSection = -1;
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QPoint pos = static_cast<QHoverEvent *>(e)->pos();
        // Logical indexes stay with a column when it is moved. Beyond the last section the result
        // is -1, which matches nothing in paintSection().
        m_hoverSection = logicalIndexAt(orientation() == Qt::Horizontal ? pos.x() : pos.y());
        break;
    }
    default:
        break;
    }
    return QHeaderView::event(e);
}

QSize EntryHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Zero counts as a set height; the width stays the one QHeaderView computed.
    if (m_height >= 0)
        size.setHeight(m_height);
    return size;
}

void EntryHeaderView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressedSection = logicalIndexAt(qRound(e->localPos().x()));
        if (m_pressedSection >= 0) {
            // Repaints just the strip of the pressed section, so its sunken look shows.
            viewport()->update(sectionViewportPosition(m_pressedSection), 0,
                               sectionSize(m_pressedSection), viewport()->height());
        }
    }
    QHeaderView::mousePressEvent(e);
}

void EntryHeaderView::mouseReleaseEvent(QMouseEvent *e)
{
    // Reset before the base class runs, so slots it triggers for a click already see no pressed
    // section.
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(e);
}

// As the base class is not called, its double-click signals are not emitted either.
void EntryHeaderView::mouseDoubleClickEvent(QMouseEvent * /*e*/)
{
    // Double clicks neither resize a column to its contents nor sort.
}

void EntryHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.orientation = Qt::Horizontal;

    // The styles lay a section out by this flag: without it a sorted
    // section's title and arrow go where a vertical header puts them, which
    // in a row of this height is nowhere.
    option.state = QStyle::State_Horizontal;
    // The assignment above dropped the flags that initStyleOption() filled in, so the ones still
    // wanted are added back one by one.
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    if (window()->isActiveWindow())
        option.state |= QStyle::State_Active;
    if (sectionsClickable()) {
        if (logicalIndex == m_hoverSection)
            option.state |= QStyle::State_MouseOver;
        if (logicalIndex == m_pressedSection)
            option.state |= QStyle::State_Sunken;
    }
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder
                ? QStyleOptionHeader::SortDown
                : QStyleOptionHeader::SortUp;
    }

    // The position follows the order on screen: of three columns, logical column 2 moved to the
    // front has visual index 0 and is painted as Beginning.
    const int visual = visualIndex(logicalIndex);
    if (count() == 1)
        option.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        option.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1)
        option.position = QStyleOptionHeader::End;
    else
        option.position = QStyleOptionHeader::Middle;
    option.selectedPosition = QStyleOptionHeader::NotAdjacent;

    // The delegate returns true when it has painted the section. Otherwise QHeaderView paints it
    // from an option of its own, so nothing set above reaches that path.
    if (m_delegate && m_delegate->paintHeaderSection(painter, option, logicalIndex))
        return;
    QHeaderView::paintSection(painter, rect, logicalIndex);
}

#include "moc_EntryHeaderView.cpp"
