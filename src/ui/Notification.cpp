#include "Notification.h"

#include <QMutex>

#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/LockOrder.h"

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
    LockOrder::MutexLocker locker(&notificationMutex());
    return m_text;
}

void Notification::setText(const QString &text)
{
    {
        LockOrder::MutexLocker locker(&notificationMutex());
        m_text = text;
    }
    // Set from workers; the views take the change through a queued call.
    HandOverOrder::post(this, [&] { emit textChanged(text); });
}

void Notification::linkActivated(const QString &) { }

bool Notification::isBusy() const
{
    LockOrder::MutexLocker locker(&notificationMutex());
    return m_busy;
}

void Notification::setBusy(bool busy)
{
    {
        LockOrder::MutexLocker locker(&notificationMutex());
        m_busy = busy;
    }
    HandOverOrder::post(this, [&] { emit isBusyChanged(busy); });
}

#include "moc_Notification.cpp"
