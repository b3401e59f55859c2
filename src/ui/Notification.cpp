#include "Notification.h"

#include <QMutex>

namespace {
// The text and the flag are set from worker threads while the view reads them.
QMutex &notificationMutex()
{
    static QMutex mutex;
    return mutex;
}
} // namespace

Notification::Notification(const QIcon &icon, const QString &text, bool busy)
    : m_text(text)
    , m_closeActionText(tr("Close"))
    , m_icon(icon)
    , m_busy(busy)
{ }

Notification::~Notification() = default;

Notification::Pointer Notification::create(const QString &text, bool busy)
{
    return Pointer(new Notification(QIcon(), text, busy), &QObject::deleteLater);
}

QString Notification::text() const
{
    QMutexLocker locker(&notificationMutex());
    return m_text;
}

void Notification::setText(const QString &text)
{
    {
        QMutexLocker locker(&notificationMutex());
        m_text = text;
    }
    emit textChanged(text);
}

void Notification::linkActivated(const QString &) { }

bool Notification::isBusy() const
{
    QMutexLocker locker(&notificationMutex());
    return m_busy;
}

void Notification::setBusy(bool busy)
{
    {
        QMutexLocker locker(&notificationMutex());
        m_busy = busy;
    }
    emit isBusyChanged(busy);
}
