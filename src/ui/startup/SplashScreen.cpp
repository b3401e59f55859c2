#include "ui/startup/SplashScreen.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

#include "libCorvanta/WindowManagementUtils.h"
#include "shared/eventloop/StatusHandler.h"

SplashScreen::SplashScreen()
    : QSplashScreen(QPixmap())
{
    // Q_INIT_RESOURCE may not stand inside a namespace.
    Q_INIT_RESOURCE(splashImages);
    SplashScreenParams params;
    params.imagePath = QStringLiteral(":/images/splash/release-splash.png");
    params.textRect = QRect(QPoint(24, 274), QPoint(501, 302));
    params.statusTextColor = Qt::white;
    params.versionTextColor = QColor(229, 66, 90, 255);
    params.cropRect = QRect(QPoint(25, 25), QPoint(499, 302));
    setup(params);
}

void SplashScreen::setup(const SplashScreenParams &params)
{
    m_image = QImage(params.imagePath);
    m_imageRect = m_image.rect();
    m_statusTextColor = params.statusTextColor;
    m_versionTextColor = params.versionTextColor;
    m_textRect = params.textRect;

    QPixmap pixmap(params.imagePath);
    // The image's transparent border is its shadow; without a compositor it
    // would show as black, so only the card itself is shown.
    if (!WindowManagementUtils::isCompositingAvailable()) {
        const QRect crop = params.cropRect;
        m_imageRect = crop;
        pixmap = pixmap.copy(crop);
        m_textRect
                = QRect(QPoint(m_textRect.left() + 8 - crop.left(), m_textRect.top() - crop.top()),
                        QPoint(crop.right() - crop.left() - 7, m_textRect.bottom() - crop.top()));
    }

    connect(StatusHandler::instance(), &StatusHandler::statusChanged, this,
            &SplashScreen::setStatusText, Qt::QueuedConnection);
    setPixmap(pixmap);
}

void SplashScreen::setStatusText(const QString &message)
{
    if (message == m_statusText)
        return;
    m_statusText = message;
    // Both repaint the splash.
    if (message.isEmpty())
        clearMessage();
    else
        showMessage(message, Qt::AlignLeft, m_statusTextColor);
}

bool SplashScreen::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        paintSplash();
        return true;
    }
    return QSplashScreen::event(event);
}

void SplashScreen::paintSplash()
{
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, width(), height()), m_image, m_imageRect);
    painter.setPen(m_statusTextColor);
    painter.drawText(m_textRect, Qt::AlignLeft | Qt::AlignVCenter, m_statusText);
    painter.setPen(m_versionTextColor);
    painter.drawText(m_textRect, Qt::AlignRight | Qt::AlignVCenter,
                     tr("Dorazer %1").arg(QCoreApplication::applicationVersion()));
}

#include "moc_SplashScreen.cpp"
