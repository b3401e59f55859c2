/*
 * Renders the source widget into itself at the set opacity, and repaints when its event filter
 * sees an UpdateRequest reach the source.
 */
#include "ui/widgets/GhostWidget.h"

#include <QEvent>
#include <QPainter>

GhostWidget::GhostWidget(QWidget *parent)
    : QWidget(parent)
{ }

void GhostWidget::setSource(QWidget *source)
{
    // The pointer is null once the old source is deleted, so only a living widget is touched.
    if (m_source)
        m_source->removeEventFilter(this);
    m_source = source;
    if (m_source)
        m_source->installEventFilter(this);
    update();
}

void GhostWidget::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

bool GhostWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_source && event->type() == QEvent::UpdateRequest)
        update();
    return QWidget::eventFilter(watched, event);
}

void GhostWidget::paintEvent(QPaintEvent *)
{
    if (!m_source || qFuzzyIsNull(m_opacity))
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    // DrawWindowBackground is left out, so a source that does not fill its own background stays
    // see-through.
    m_source->render(&painter, QPoint(0, 0), QRegion(),
                     QWidget::DrawChildren | QWidget::IgnoreMask);
}

#include "moc_GhostWidget.cpp"
