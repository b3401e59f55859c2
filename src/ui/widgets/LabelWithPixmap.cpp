/*
 * Holds one notification at a time and copies its text and icon into two labels when it is added.
 * Link clicks in the text are passed on as the notification's own signal, through a connection
 * that moves whenever the notification is replaced.
 */
#include "ui/widgets/LabelWithPixmap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "libCorvanta/MacStyle.h"
#include "shared/system/Platform.h"
#include "ui/widgets/LabelWithoutContextMenu.h"

LabelWithPixmap::LabelWithPixmap(QWidget *parent)
    : QWidget(parent)
    , m_textLabel(new LabelWithoutContextMenu(this))
    , m_pixmapLabel(new QLabel(this))
    , m_layout(new QHBoxLayout(this))
{
    m_textLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_textLabel->setWordWrap(true);
    m_layout->addWidget(m_pixmapLabel);
    m_layout->addWidget(m_textLabel);
}

void LabelWithPixmap::addNotification(Notification::Pointer notification)
{
    // Must run before the pointer changes, or clicks would still reach the former notification. It
    // also keeps a notification added twice from getting each click twice.
    if (m_notification)
        disconnect(m_textLabel, &QLabel::linkActivated, m_notification.data(),
                   &Notification::linkActivated);
    m_notification = notification;
    // A null notification empties both labels.
    if (!m_notification) {
        dismissNotification();
        return;
    }
    connect(m_textLabel, &QLabel::linkActivated, m_notification.data(),
            &Notification::linkActivated);
    m_textLabel->setText(m_notification->text());
    const QIcon icon = m_notification->icon();
    // The first listed size is used; an icon that lists none, such as a null icon, leaves the
    // picture empty.
    const QList<QSize> sizes = icon.availableSizes();
    m_pixmapLabel->setPixmap(sizes.isEmpty() ? QPixmap() : icon.pixmap(sizes.first()));
}

void LabelWithPixmap::dismissNotification()
{
    m_textLabel->clear();
    m_pixmapLabel->setPixmap(QPixmap());
}

void LabelWithPixmap::setDrawTopBorderOnMac(bool draw)
{
    m_drawTopBorderOnMac = draw;
    update();
}

void LabelWithPixmap::paintEvent(QPaintEvent *)
{
    if (Platform::stylingOperatingSystem() != Platform::Mac || !m_drawTopBorderOnMac)
        return;
    QPainter painter(this);
    Corvanta::MacStyle::drawSeparatorLine(&painter, rect(), Corvanta::MacStyle::TopEdge);
}

#include "moc_LabelWithPixmap.cpp"
