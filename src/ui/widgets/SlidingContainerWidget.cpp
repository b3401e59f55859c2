#include "SlidingContainerWidget.h"

#include <QEvent>
#include <QTimeLine>
#include <QVBoxLayout>

#include "ui/widgets/SlidingLayoutItem.h"

SlidingContainerWidget::SlidingContainerWidget(QWidget *parent)
    : QWidget(parent)
    , m_timeLine(new QTimeLine(300, this))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(m_timeLine, &QTimeLine::valueChanged, this,
            &SlidingContainerWidget::slideValueChanged);
    connect(m_timeLine, &QTimeLine::finished, this, &SlidingContainerWidget::slideFinished);
}

void SlidingContainerWidget::setCentralWidget(QWidget *widget)
{
    if (m_layoutItem) {
        m_layout->removeItem(m_layoutItem);
        delete m_layoutItem;
        m_layoutItem = nullptr;
    }
    m_centralWidget = widget;
    if (!widget)
        return;
    m_layoutItem = new SlidingLayoutItem(widget);
    m_layoutItem->setValue(m_timeLine->currentValue());
    m_layout->addItem(m_layoutItem);
}

void SlidingContainerWidget::setSlideDuration(int ms)
{
    m_timeLine->setDuration(ms);
}

double SlidingContainerWidget::expansionProportion() const
{
    return m_timeLine->currentValue();
}

bool SlidingContainerWidget::isCollapsing() const
{
    return m_timeLine->state() == QTimeLine::Running
            && m_timeLine->direction() == QTimeLine::Backward;
}

bool SlidingContainerWidget::hasManagingLayout() const
{
    QWidget *parent = parentWidget();
    return parent && parent->layout() && isInLayout(parent->layout());
}

bool SlidingContainerWidget::isInLayout(QLayout *layout) const
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == this)
            return true;
        if (item->layout() && isInLayout(item->layout()))
            return true;
    }
    return false;
}

void SlidingContainerWidget::slideDown()
{
    setContentsVisible(true);
}

void SlidingContainerWidget::rollUp()
{
    setContentsVisible(false);
}

void SlidingContainerWidget::setContentsVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_timeLine->setDirection(visible ? QTimeLine::Forward : QTimeLine::Backward);
    // A running slide only turns round, so it goes back from where it stands.
    const double end = visible ? 1 : 0;
    if (m_timeLine->state() != QTimeLine::Running && m_timeLine->currentValue() != end) {
        m_timeLine->start();
        emit slideStarted();
    }
    if (visible)
        emit opened();
    else
        emit closed();
}

void SlidingContainerWidget::slideValueChanged()
{
    if (!m_layoutItem)
        return;
    m_layoutItem->setValue(m_timeLine->currentValue());
    m_layout->invalidate();
}

bool SlidingContainerWidget::event(QEvent *event)
{
    // Without a layout above to size it, the container follows its own hint.
    if (event->type() == QEvent::LayoutRequest && !hasManagingLayout())
        resize(width(), sizeHint().height());
    return QWidget::event(event);
}

#include "moc_SlidingContainerWidget.cpp"
