#pragma once

#include <QSizeGrip>

// A size grip that stays in its parent's bottom-right corner: moved anywhere
// else, it moves itself back.
class BottomRightSizeGrip : public QSizeGrip
{
    Q_OBJECT

public:
    explicit BottomRightSizeGrip(QWidget *parent);

protected:
    void moveEvent(QMoveEvent *event) override;
};
