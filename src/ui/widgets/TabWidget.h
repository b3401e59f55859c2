#pragma once

#include <QTabWidget>

// The application's plain tab widget.
class TabWidget : public QTabWidget
{
public:
    using QTabWidget::QTabWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
