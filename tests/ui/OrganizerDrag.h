#pragma once

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include "ui/preferences/OrganizerDragWidget.h"

// Drags a bubble as the user does: a press on it starts its own QDrag; while
// that drag runs, the target gets the drag's enter and drop events at the
// point, carrying the drag's own MIME data, and then the drag ends. Returns
// whether the drop reached the target during the bubble's drag.
inline bool dragBubble(OrganizerDragWidget *bubble, QWidget *target, const QPoint &position)
{
    bool delivered = false;
    QPointer<QWidget> to(target);
    QTimer::singleShot(0, [&delivered, to, bubble, position] {
        auto *drag = bubble->findChild<QDrag *>();
        if (drag && to) {
            QDragEnterEvent enter(position, Qt::MoveAction, drag->mimeData(), Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(to, &enter);
            QDropEvent drop(position, Qt::MoveAction, drag->mimeData(), Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(to, &drop);
            delivered = enter.isAccepted() && drop.isAccepted();
        }
        QDrag::cancel();
    });
    QTest::mousePress(bubble, Qt::LeftButton, Qt::NoModifier, bubble->rect().center());
    QApplication::processEvents();
    return delivered;
}
