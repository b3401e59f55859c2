#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

// Collects the regions a widget is asked to paint; install it as the
// widget's event filter.
class PaintRegionRecorder : public QObject
{
public:
    QRegion region;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(object, event);
    }
};
