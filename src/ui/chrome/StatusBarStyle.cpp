/*
 * Wraps a newly created base style and filters out one primitive, the status bar item frame.
 */
#include "ui/chrome/StatusBarStyle.h"

#include <QStyleFactory>
#include <QWidget>

StatusBarStyle::StatusBarStyle(QWidget *statusBar)
    : Corvanta::ProxyStyle(QStyleFactory::create(
            Corvanta::ProxyStyle::baseForStyle(statusBar->style())->objectName()))
{
    // QWidget::setStyle() takes no ownership, so the status bar, as parent, deletes the style.
    setParent(statusBar);
}

void StatusBarStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const
{
    if (element == QStyle::PE_FrameStatusBarItem)
        return;
    Corvanta::ProxyStyle::drawPrimitive(element, option, painter, widget);
}

#include "moc_StatusBarStyle.cpp"
