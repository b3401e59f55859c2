/*
 * Shows one notification at a time in a bar that slides down and rolls up again. addNotification()
 * fills the widgets, moves the signal connections from the old notification to the new one and
 * slides the bar down; later text and busy changes then arrive through those connections. The
 * close button, an action button and the timer all end in dismissWithReason(), which closes the
 * notification and rolls the bar up. A notification that replaces another can make the bar flash,
 * driven by m_flashTimer and m_flashCount.
 */
#include "ui/notifications/NotificationBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

#include "shared/system/Platform.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"
#include "ui/widgets/CompactLabel.h"

NotificationBar::NotificationBar(QWidget *parent)
    : SlidingContainerWidget(parent)
    , m_iconLabel(new QLabel)
    , m_textLabel(new CompactLabel)
    , m_doNotShowAgainBox(new QCheckBox(tr("Do not show this message again")))
    , m_closeButton(new QPushButton(tr("Close")))
    , m_buttonLayout(new QHBoxLayout)
    , m_gridLayout(new QGridLayout)
    , m_flashTimer(new QTimer(this))
    , m_throbber(new ThrobberWidget(nullptr))
{
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        setAttribute(Qt::WA_StyledBackground);
        setProperty("_CORVANTA_MAC_NOTIFICATION_BAR", true);
    } else {
        // The flash shows through the palette roles filled behind the bar.
        ensurePolished();
        setAutoFillBackground(true);
    }

    // The layout is installed on the central widget first, so the parentless widgets added to it
    // further down become children of that widget and are deleted with it.
    auto *central = new QWidget(this);
    setCentralWidget(central);
    central->setLayout(m_gridLayout);
    m_gridLayout->setContentsMargins(9, 3, 9, 3);
    m_gridLayout->setHorizontalSpacing(3);

    m_iconLabel->setObjectName(QStringLiteral("notificationBarIconLabel"));
    m_iconLabel->setContentsMargins(0, 0, 5, 0);
    m_iconLabel->hide();
    m_throbber->setObjectName(QStringLiteral("notificationBarThrobber"));
    m_throbber->hide();

    m_textLabel->setObjectName(QStringLiteral("notificationBarTextLabel"));
    // A notification's text is rich text (it carries links, and what it
    // quotes is escaped), even when it holds no tag.
    m_textLabel->setTextFormat(Qt::RichText);
    m_textLabel->setTextStyleSheet(QStringLiteral("a { text-decoration:none; color: %1 }")
                                           .arg(AppStyle::color(AppStyle::LinkColor).name()));
    m_textLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Expanding alone would drop the label's height-for-width.
    QSizePolicy textPolicy = m_textLabel->sizePolicy();
    // With this flag the layout asks the label how tall it must be at its current width, so
    // wrapped text gets enough room.
    textPolicy.setHeightForWidth(true);
    m_textLabel->setSizePolicy(textPolicy);

    m_doNotShowAgainBox->setObjectName(QStringLiteral("notificationBarDoNotShowAgainButton"));
    m_doNotShowAgainBox->hide();
    m_closeButton->setObjectName(QStringLiteral("notificationBarCloseButton"));
    m_closeButton->setAttribute(Qt::WA_MacMiniSize);
    connect(m_closeButton, &QPushButton::clicked, this,
            &NotificationBar::dismissNotificationWithCloseButton);

    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(5);
    m_buttonLayout->addWidget(m_closeButton);

    // Row 0 holds icon, throbber, text and buttons in columns 0 to 3. Only the text column has a
    // stretch, so it takes the spare width; the check box spans the whole of row 1.
    m_gridLayout->addWidget(m_iconLabel, 0, 0);
    m_gridLayout->addWidget(m_throbber, 0, 1);
    m_gridLayout->addWidget(m_textLabel, 0, 2);
    m_gridLayout->setColumnStretch(2, 4);
    m_gridLayout->addLayout(m_buttonLayout, 0, 3);
    m_gridLayout->addWidget(m_doNotShowAgainBox, 1, 0, 1, -1);

    m_flashTimer->setInterval(500);
    connect(m_flashTimer, &QTimer::timeout, this, &NotificationBar::toggleFlash);
}

// The shown notification is released, not closed.
NotificationBar::~NotificationBar() = default;

// True only in the highlighted half of a flash, when the count is odd, and not for the whole run
// of the timer.
bool NotificationBar::isFlashing() const
{
    return m_flashingEnabled && m_flashCount % 2 == 1;
}

void NotificationBar::setDrawBorders(AppStyle::Borders borders)
{
    m_drawBorders = borders;
    update();
}

// The new notification must not be null. One that is still showing is replaced without being
// closed, so it gets no close reason from here.
void NotificationBar::addNotification(Notification::Pointer notification)
{
    updateWidgets(notification);
    // Read before m_notification is replaced: the bar flashes only when it takes over from a
    // notification still showing, not when it appears from the rolled-up state.
    const bool flash = m_notification && m_flashingEnabled;
    m_backgroundColor = notification->backgroundColor();
    if (m_notification) {
        // Must happen while m_notification still points to the old notification; otherwise its
        // later text and busy changes would overwrite those of the new one.
        disconnect(m_textLabel, &CompactLabel::linkActivated, m_notification.data(),
                   &Notification::linkActivated);
        disconnect(m_notification.data(), &Notification::textChanged, this,
                   &NotificationBar::notificationTextChanged);
        disconnect(m_notification.data(), &Notification::isBusyChanged, this,
                   &NotificationBar::notificationBusyChanged);
    }
    m_notification = notification;
    connect(m_textLabel, &CompactLabel::linkActivated, m_notification.data(),
            &Notification::linkActivated);
    connect(m_notification.data(), &Notification::textChanged, this,
            &NotificationBar::notificationTextChanged);
    connect(m_notification.data(), &Notification::isBusyChanged, this,
            &NotificationBar::notificationBusyChanged);
    slideDown();
    if (m_autoDismissDelay > 0) {
        // Each notification starts its own timer and none is cancelled, so the count tells
        // dismissByTimer() which one is the last. With a delay of 5000 ms and a second
        // notification after 2000 ms, the timer firing at 5000 lowers the count from 2 to 1 and
        // does nothing; the one at 7000 reaches 0 and dismisses.
        ++m_pendingDismissTimers;
        QTimer::singleShot(m_autoDismissDelay, this, &NotificationBar::dismissByTimer);
    }
    if (flash) {
        // Starting from 0 gives a full flash even if an earlier one was cut short.
        m_flashCount = 0;
        m_flashTimer->start();
    }
    update();
}

void NotificationBar::showBusy(bool busy)
{
    if (busy)
        m_throbber->throbber()->start();
    else
        m_throbber->throbber()->stop();
    m_throbber->setVisible(busy);
}

// Takes the notification as a parameter because addNotification() calls it before m_notification
// is replaced.
void NotificationBar::updateWidgets(const Notification::Pointer &notification)
{
    showBusy(notification->isBusy());
    const QIcon icon = notification->icon();
    if (icon.isNull()) {
        m_iconLabel->hide();
    } else {
        m_iconLabel->setPixmap(icon.pixmap(22, 22, QIcon::Normal, QIcon::Off));
        m_iconLabel->show();
    }
    m_textLabel->setText(notification->text());
    m_closeButton->setText(notification->closeActionText());
    m_doNotShowAgainBox->setVisible(notification->doNotShowAgainEnabled());
    for (QWidget *widget : notification->widgets())
        m_buttonLayout->addWidget(widget);

    const QList<QPair<int, QString>> actions = notification->actions();
    // Buttons are reused: the button at index i serves the action at index i, and new ones are
    // made only when there are too few. This matching order is what actionButtonClicked() relies
    // on.
    for (int i = 0; i < actions.size(); ++i) {
        QAbstractButton *button = nullptr;
        if (i < m_actionButtons.size()) {
            button = m_actionButtons.at(i);
        } else {
            button = new QPushButton(this);
            button->setAttribute(Qt::WA_MacMiniSize);
            m_buttonLayout->addWidget(button);
            m_actionButtons.append(button);
            connect(button, &QAbstractButton::clicked, this, &NotificationBar::actionButtonClicked);
        }
        button->setVisible(true);
        button->setText(actions.at(i).second);
    }
    // Again, so the close button ends up after the buttons.
    m_buttonLayout->removeWidget(m_closeButton);
    m_buttonLayout->addWidget(m_closeButton);
    // Surplus buttons are hidden and kept for later. After a notification with three actions, one
    // with a single action relabels button 0 and hides buttons 1 and 2.
    for (int i = actions.size(); i < m_actionButtons.size(); ++i)
        m_actionButtons.at(i)->hide();
}

void NotificationBar::actionButtonClicked()
{
    if (!m_notification)
        return;
    const int index = m_actionButtons.indexOf(qobject_cast<QAbstractButton *>(sender()));
    const QList<QPair<int, QString>> actions = m_notification->actions();
    // The actions are read afresh on each click, so the index is checked against the list as it is
    // now; -1 means the sender is not one of the action buttons.
    if (index < 0 || index >= actions.size())
        return;
    // The local pointer keeps the notification alive while trigger() runs, even if that leads back
    // into the bar and clears m_notification.
    const Notification::Pointer notification = m_notification;
    notification->trigger(actions.at(index).first);
    dismissNotification();
}

// Earlier timers only lower the count. If the user has already closed the notification, the last
// timer finds none and dismissWithReason() returns at once.
void NotificationBar::dismissByTimer()
{
    if (--m_pendingDismissTimers == 0)
        dismissNotification();
}

void NotificationBar::dismissNotification()
{
    dismissWithReason(Notification::Dismissed);
}

void NotificationBar::dismissNotificationWithCloseButton()
{
    dismissWithReason(Notification::CloseButtonClicked);
}

void NotificationBar::dismissWithReason(Notification::CloseReason reason)
{
    if (!m_notification)
        return;
    const Notification::Pointer notification = m_notification;
    // Cleared before close(), so a dismissal that close() sets off in turn stops at the null check
    // above and the notification is not closed twice. The local pointer keeps it alive until then.
    m_notification.reset();
    notification->close(reason);
    rollUp();
}

// Runs every 500 ms. Counts 1 and 3 show the highlight colours, 2 and 4 the normal ones, so a
// flash is two blinks that end after two seconds in the normal state.
void NotificationBar::toggleFlash()
{
    // Flashing may be switched off while the timer runs; the timer then stops at its next tick.
    if (!m_flashingEnabled) {
        m_flashTimer->stop();
        return;
    }
    ++m_flashCount;
    const bool odd = m_flashCount % 2 == 1;
    setBackgroundRole(odd ? QPalette::Highlight : QPalette::Window);
    setForegroundRole(odd ? QPalette::HighlightedText : QPalette::WindowText);
    setProperty("_CORVANTA_MAC_NOTIFICATION_BAR_FLASH", odd);
    update();
    if (m_flashCount == 4)
        m_flashTimer->stop();
}

void NotificationBar::notificationTextChanged(const QString &newText)
{
    m_textLabel->setText(newText);
}

void NotificationBar::notificationBusyChanged(bool isBusy)
{
    showBusy(isBusy);
}

void NotificationBar::paintEvent(QPaintEvent *event)
{
    // In the highlighted phase the notification's own background is left out, as it would cover
    // the highlight colour filled behind the bar.
    if (!isFlashing()) {
        QPainter painter(this);
        AppStyle::paintNotificationBackground(&painter, size(), m_drawBorders, m_backgroundColor);
    }
    SlidingContainerWidget::paintEvent(event);
}

#include "moc_NotificationBar.cpp"
