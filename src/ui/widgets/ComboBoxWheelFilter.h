#pragma once

#include <QObject>

// Keeps the wheel from the widget it watches and gives it to the widget's
// parent, so that a form scrolls over the widget without changing it.
class ComboBoxWheelFilter : public QObject
{
    Q_OBJECT

public:
    explicit ComboBoxWheelFilter(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
