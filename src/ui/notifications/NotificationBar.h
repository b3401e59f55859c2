#pragma once

#include <QList>
#include <QPointer>

#include "ui/AppStyle.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationView.h"
#include "ui/widgets/SlidingContainerWidget.h"

class CompactLabel;
class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class ThrobberWidget;

// A strip that slides open at the top of a pane to show one notification:
// its icon or a spinner, its text with links, its buttons and a close button.
// A new notification replaces the shown one at once, with a flash when
// flashing is on.
class NotificationBar : public SlidingContainerWidget, public NotificationView
{
    Q_OBJECT
    Q_INTERFACES(NotificationView)
    Q_PROPERTY(bool flashingEnabled READ isFlashingEnabled WRITE setFlashingEnabled)

public:
    explicit NotificationBar(QWidget *parent = nullptr);
    ~NotificationBar() override;

    Notification::Pointer currentNotification() const override { return m_notification; }
    // Applies to notifications added afterwards; 0 or less never dismisses.
    void setAutoDismissDelay(int ms) { m_autoDismissDelay = ms; }
    int autoDismissDelay() const { return m_autoDismissDelay; }
    void setFlashingEnabled(bool enabled) { m_flashingEnabled = enabled; }
    bool isFlashingEnabled() const { return m_flashingEnabled; }
    // In the highlighted phase of a flash.
    bool isFlashing() const;
    void setDrawBorders(AppStyle::Borders borders);

public slots:
    void addNotification(Notification::Pointer notification) override;
    void dismissNotification() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void actionButtonClicked();
    void dismissByTimer();
    void toggleFlash();
    void notificationTextChanged(const QString &newText);
    void notificationBusyChanged(bool isBusy);
    void dismissNotificationWithCloseButton();

private:
    void updateWidgets(const Notification::Pointer &notification);
    void dismissWithReason(Notification::CloseReason reason);
    void showBusy(bool busy);

    QLabel *m_iconLabel;
    CompactLabel *m_textLabel;
    QList<QAbstractButton *> m_actionButtons;
    QCheckBox *m_doNotShowAgainBox;
    QPushButton *m_closeButton;
    QHBoxLayout *m_buttonLayout;
    QGridLayout *m_gridLayout;
    QTimer *m_flashTimer;
    Notification::Pointer m_notification;
    ThrobberWidget *m_throbber;
    int m_pendingDismissTimers = 0;
    int m_autoDismissDelay = -1;
    int m_flashCount = 0;
    bool m_flashingEnabled = false;
    AppStyle::Borders m_drawBorders = AppStyle::BottomBorder;
    Notification::Color m_backgroundColor = Notification::Yellow;
};
