#pragma once

#include <QLabel>

// A label that looks like a tool tip: its palette, frame and opacity.
class ToolTipLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ToolTipLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
