#include "ui/widgets/TabWidget.h"

void TabWidget::paintEvent(QPaintEvent *event)
{
    QTabWidget::paintEvent(event);
}
