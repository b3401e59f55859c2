/*
 * The guarded view pointer and persistent index let the zero-delay scroll run after its caller has
 * returned: a view destroyed meanwhile is skipped, and the helper is freed either way.
 */
#include "ui/lists/ScrollingHelper.h"

#include <QAbstractItemView>
#include <QTimer>

ScrollingHelper::ScrollingHelper(QAbstractItemView *view, const QModelIndex &index)
    : m_view(view)
    , m_index(index)
{
    QTimer::singleShot(0, this, &ScrollingHelper::scroll);
}

void ScrollingHelper::fire(QAbstractItemView *view, const QModelIndex &index)
{
    new ScrollingHelper(view, index);
}

void ScrollingHelper::scroll()
{
    if (m_view) {
        m_view->scrollTo(m_index, QAbstractItemView::PositionAtTop);
        m_view->setFocus(Qt::OtherFocusReason);
    }
    deleteLater();
}

#include "moc_ScrollingHelper.cpp"
