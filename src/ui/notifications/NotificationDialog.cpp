/*
 * Mirrors one notification at a time into a label and a spinner. addNotification() applies the
 * current text and busy state, then connects the notification's change signals so that later
 * changes follow. Busy state also governs closing: while it lasts, closeEvent() and
 * keyPressEvent() swallow the user's attempts, yet accept() and reject() called from code still
 * end the dialog, which showWaitingDialog() relies on.
 */
#include "ui/notifications/NotificationDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <utility>

#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"

NotificationDialog::NotificationDialog(Notification::Pointer notification, QWidget *parent)
    : QDialog(parent)
    , m_throbber(new ThrobberWidget(this))
    , m_label(new QLabel(this))
{
    setWindowTitle(QCoreApplication::applicationName());
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
    m_throbber->setFixedSize(20, 20);
    layout->addWidget(m_throbber);
    // m_showOnBusy is still false here, so adding a busy notification in the constructor does not
    // show the dialog.
    addNotification(std::move(notification));
}

NotificationDialog::~NotificationDialog() = default;

void NotificationDialog::addNotification(Notification::Pointer notification)
{
    // A notification replaced or forgotten must not go on writing into the
    // dialog.
    forgetNotification();
    m_notification = notification;
    if (!m_notification)
        return;
    m_label->setText(m_notification->text());
    adjustSize();
    // The signal connected below tells only of later changes, so the present state is applied by
    // hand.
    notificationBusyChanged(m_notification->isBusy());
    connect(m_notification.data(), &Notification::textChanged, this,
            &NotificationDialog::notificationTextChanged);
    connect(m_notification.data(), &Notification::isBusyChanged, this,
            &NotificationDialog::notificationBusyChanged);
}

void NotificationDialog::dismissNotification()
{
    // Must come before reset(), as disconnecting needs the old pointer.
    forgetNotification();
    m_notification.reset();
    m_label->clear();
    m_throbber->throbber()->stop();
    m_throbber->hide();
    if (m_showOnBusy)
        hide();
}

void NotificationDialog::forgetNotification()
{
    // Cuts just the links to this dialog; other receivers of the notification keep theirs.
    if (m_notification)
        m_notification->disconnect(this);
}

bool NotificationDialog::showWaitingDialog(QWidget *parent, const QString &text, QObject *object,
                                           const char *signal, int timeout)
{
    const Notification::Pointer notification = Notification::create(text, true);
    NotificationDialog dialog(notification, parent);
    connect(object, signal, &dialog, SLOT(accept()));
    // With the dialog as context, the timer does nothing once the dialog is gone, so an early
    // signal leaves no late call.
    QTimer::singleShot(timeout, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted;
}

bool NotificationDialog::busy() const
{
    return m_notification && m_notification->isBusy();
}

void NotificationDialog::closeEvent(QCloseEvent *event)
{
    if (busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void NotificationDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape rejects a dialog, which hides it without a close event: the
    // work it shows goes on, so the dialog stays as the close button leaves it.
    if (busy() && (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void NotificationDialog::notificationTextChanged(const QString &text)
{
    m_label->setText(text);
    adjustSize();
}

void NotificationDialog::notificationBusyChanged(bool busy)
{
    m_throbber->throbber()->setActive(busy);
    m_throbber->setVisible(busy);
    if (m_showOnBusy)
        setVisible(busy);
}

#include "moc_NotificationDialog.cpp"
