/*
 * Defines the virtual destructor, so a view can be deleted through the interface.
 */
#include "ui/notifications/NotificationView.h"

NotificationView::~NotificationView() = default;
