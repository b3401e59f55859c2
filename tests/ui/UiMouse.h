#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// A mouse event delivered as the window system would, with the buttons held:
// QTest's own mouse moves carry no buttons, so drags need this.
inline void sendUiMouse(QWidget *widget, QEvent::Type type, const QPoint &pos,
                        Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(widget, &event);
}
