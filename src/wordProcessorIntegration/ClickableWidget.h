#pragma once

#include <QWidget>

// A plain widget that reports any mouse press instead of handling it.
class ClickableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ClickableWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void mousePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
