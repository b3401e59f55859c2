#pragma once

#include <QWidget>

#include "ui/notifications/NotificationView.h"

class QHBoxLayout;
class QLabel;
class LabelWithoutContextMenu;

// Shows one notification as an icon beside a word-wrapped text whose links
// go to the notification; on the Mac look a separator line tops it.
class LabelWithPixmap : public QWidget, public NotificationView
{
    Q_OBJECT
    Q_INTERFACES(NotificationView)

public:
    explicit LabelWithPixmap(QWidget *parent = nullptr);

    Notification::Pointer currentNotification() const override { return m_notification; }
    void addNotification(Notification::Pointer notification) override;
    // Empties the labels; the notification stays current.
    void dismissNotification() override;

    void setDrawTopBorderOnMac(bool draw);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LabelWithoutContextMenu *m_textLabel;
    QLabel *m_pixmapLabel;
    QHBoxLayout *m_layout;
    Notification::Pointer m_notification;
    bool m_drawTopBorderOnMac = true;
};
