#pragma once

#include <QDialog>

#include "ui/notifications/NotificationView.h"

class QLabel;
class ThrobberWidget;

// A dialog that shows a notification's text and busy spinner (not its icon,
// actions or widgets). With showOnBusy it shows itself while the
// notification is busy and hides itself otherwise; it cannot be closed (by
// its window button or Escape) while the notification is busy.
class NotificationDialog : public QDialog, public NotificationView
{
    Q_OBJECT
    Q_INTERFACES(NotificationView)

public:
    NotificationDialog(Notification::Pointer notification, QWidget *parent = nullptr);
    ~NotificationDialog() override;

    Notification::Pointer currentNotification() const override { return m_notification; }
    void addNotification(Notification::Pointer notification) override;
    void dismissNotification() override;

    void setShowOnBusy(bool showOnBusy) { m_showOnBusy = showOnBusy; }
    bool showOnBusy() const { return m_showOnBusy; }

    // Runs a modal busy dialog with the text until the object emits the
    // signal (Qt's string form, as made by SIGNAL()) or the time-out (ms)
    // runs out; true when the signal came first.
    static bool showWaitingDialog(QWidget *parent, const QString &text, QObject *object,
                                  const char *signal, int timeout);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void notificationTextChanged(const QString &text);
    void notificationBusyChanged(bool busy);

private:
    void forgetNotification();
    bool busy() const;

    Notification::Pointer m_notification;
    ThrobberWidget *m_throbber;
    QLabel *m_label;
    bool m_showOnBusy = false;
};
