#include "SlidingLayoutItem.h"

#include <QLayout>
#include <QWidget>

SlidingLayoutItem::SlidingLayoutItem(QWidget *widget)
    : m_widget(widget)
{ }

QSize SlidingLayoutItem::scaled(const QSize &size) const
{
    return QSize(size.width(), int(size.height() * m_value));
}

QSize SlidingLayoutItem::naturalSize() const
{
    // A widget without a hint of its own (a plain one of fixed height) still
    // has the size its limits give it.
    return m_widget->sizeHint()
            .expandedTo(m_widget->minimumSize())
            .boundedTo(m_widget->maximumSize());
}

QSize SlidingLayoutItem::sizeHint() const
{
    return scaled(naturalSize());
}

QSize SlidingLayoutItem::minimumSize() const
{
    return scaled(m_widget->minimumSize());
}

QSize SlidingLayoutItem::maximumSize() const
{
    return scaled(m_widget->maximumSize());
}

Qt::Orientations SlidingLayoutItem::expandingDirections() const
{
    const QSizePolicy policy = m_widget->sizePolicy();
    Qt::Orientations directions;
    if (policy.horizontalPolicy() & QSizePolicy::ExpandFlag)
        directions |= Qt::Horizontal;
    if (policy.verticalPolicy() & QSizePolicy::ExpandFlag)
        directions |= Qt::Vertical;
    return directions;
}

bool SlidingLayoutItem::hasHeightForWidth() const
{
    if (m_widget->sizePolicy().hasHeightForWidth())
        return true;
    return m_widget->layout() && m_widget->layout()->hasHeightForWidth();
}

int SlidingLayoutItem::heightForWidth(int width) const
{
    return int(m_widget->heightForWidth(width) * m_value);
}

int SlidingLayoutItem::minimumHeightForWidth(int width) const
{
    return heightForWidth(width);
}

QRect SlidingLayoutItem::geometry() const
{
    return m_widget->geometry();
}

void SlidingLayoutItem::setGeometry(const QRect &rect)
{
    const int height = hasHeightForWidth() ? m_widget->heightForWidth(rect.width())
                                           : naturalSize().height();
    QRect widgetRect = rect;
    // Keeps its natural height: the part above the container's top is clipped.
    widgetRect.setTop(rect.bottom() - height + 1);
    m_widget->setGeometry(widgetRect);
}
