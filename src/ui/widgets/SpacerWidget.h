#pragma once

#include <QSizePolicy>
#include <QWidget>

// An empty widget holding one spacer of a given width and horizontal policy:
// a fixed or stretching gap in a row of widgets.
class SpacerWidget : public QWidget
{
    Q_OBJECT

public:
    SpacerWidget(QSizePolicy::Policy policy, QWidget *parent = nullptr);
    SpacerWidget(int width, QSizePolicy::Policy policy, QWidget *parent = nullptr);

private:
    void init(QSizePolicy::Policy policy);

    int m_width = 0;
};
