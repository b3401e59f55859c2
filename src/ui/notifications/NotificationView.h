#pragma once

#include <QObject>

#include "data/Notification.h"

// What shows a Notification: the notification bar, the notification dialog
// and the label with a pixmap. A view shows one notification at a time; a
// new one replaces the one shown without closing it. Implementers derive
// from their widget class first and declare Q_INTERFACES(NotificationView),
// so qobject_cast finds the interface.
class NotificationView
{
public:
    virtual ~NotificationView();

    // The notification shown, or null.
    virtual Notification::Pointer currentNotification() const = 0;
    virtual void addNotification(Notification::Pointer notification) = 0;
    virtual void dismissNotification() = 0;
};

Q_DECLARE_INTERFACE(NotificationView, "NotificationView")
