/*
 * Gives a panel the look of a notification: the constructor puts the dark text colour in the
 * palette, which child widgets inherit, and paintEvent() draws the background over the widget's
 * full size.
 */
#include "ui/notifications/NotificationPanel.h"

#include <QPainter>

#include "ui/AppStyle.h"
#include "data/Notification.h"

NotificationPanel::NotificationPanel(QWidget *parent)
    : QWidget(parent)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, AppStyle::color(AppStyle::DarkTextColor));
    setPalette(palette);
}

void NotificationPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AppStyle::paintNotificationBackground(&painter, size(), AppStyle::BottomBorder,
                                          Notification::Yellow);
}

#include "moc_NotificationPanel.cpp"
