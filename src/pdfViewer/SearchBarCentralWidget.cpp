#include "SearchBarCentralWidget.h"

#include <QPainter>
#include <QVariant>

SearchBarCentralWidget::SearchBarCentralWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setProperty("_CORVANTA_MAC_SCOPE_BAR", true);
}

void SearchBarCentralWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The bar lies over the page: without a background of its own the
    // page's text would run under its label.
    painter.fillRect(rect(), palette().window());
    painter.setPen(QColor(146, 146, 146));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

#include "moc_SearchBarCentralWidget.cpp"
