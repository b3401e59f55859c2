/*
 * Holds the state of one message and signals changes to its text and busy flag. Those two are
 * written under a mutex and announced through HandOverOrder::post once it is released; the other
 * members are read and written without it. Widgets are tracked by guarded pointers, and an
 * activated link goes to the notification's own handler or else the shared default.
 */
#include "data/Notification.h"

#include <QDebug>
#include <QMetaType>
#include <QMutex>

#include <utility>

#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/LockOrder.h"
#include "data/GenericLinkHandler.h"

namespace {
// The text and the flag are set from worker threads while the view reads them.
QMutex &notificationMutex()
{
    // One mutex serves all notifications, so it should be held only for the short copy of a
    // member.
    static QMutex mutex;
    return mutex;
}
} // namespace

Notification::Notification(const QIcon &icon, const QString &text, bool busy)
    : m_text(text)
    , m_closeActionText(tr("Close"))
    , m_icon(icon)
    , m_busy(busy)
{
    // The static's initialiser runs the registration once per process, at the first construction,
    // before a queued signal of an instance can need the types.
    static const bool registered = (registerMetaTypes(), true);
    Q_UNUSED(registered)
}

Notification::~Notification()
{
    deleteWidgets();
}

void Notification::registerMetaTypes()
{
    qRegisterMetaType<Notification::CloseReason>("Notification::CloseReason");
    qRegisterMetaType<Notification::Pointer>("Notification::Pointer");
}

Notification::Pointer Notification::create(const QString &text, bool busy)
{
    // With deleteLater the last pointer may be dropped on a worker: the object, and the widgets
    // its destructor deletes, go in the thread the notification lives in.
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
        // The inner block ends the lock before the signal goes out; a slot called directly that
        // reads text() would otherwise wait on the mutex its own thread holds.
        LockOrder::MutexLocker locker(&notificationMutex());
        m_text = text;
    }
    // Set from workers; the views take the change through a queued call.
    HandOverOrder::post(this, [&] { emit textChanged(text); });
}

void Notification::addWidget(QWidget *widget)
{
    if (widget)
        m_widgets.append(widget);
}

QList<QWidget *> Notification::widgets() const
{
    QList<QWidget *> alive;
    for (const QPointer<QWidget> &widget : m_widgets) {
        if (widget)
            alive.append(widget);
    }
    return alive;
}

void Notification::deleteWidgets()
{
    // The list is emptied before the first delete, so code run by a widget's destruction finds no
    // widgets here, and a second call does nothing. Widgets already destroyed by their view read
    // as null, which delete ignores.
    const QList<QPointer<QWidget>> widgets = std::exchange(m_widgets, {});
    for (const QPointer<QWidget> &widget : widgets)
        delete widget.data();
}

void Notification::setDoNotShowAgainEnabled(bool enabled)
{
    // The name is checked only now, so setObjectName() has to come before this call.
    if (enabled && objectName().isEmpty()) {
        qWarning("Notification object must have a name to support setDoNotShowAgainEnabled()");
        enabled = false;
    }
    m_doNotShowAgainEnabled = enabled;
}

void Notification::setLinkHandler(const QSharedPointer<GenericLinkHandler> &handler)
{
    m_linkHandler = handler;
}

QSharedPointer<GenericLinkHandler> Notification::linkHandler() const
{
    if (m_linkHandler == defaultLinkHandler())
        return {};
    return m_linkHandler;
}

void Notification::linkActivated(const QString &location)
{
    const QSharedPointer<GenericLinkHandler> handler
            = m_linkHandler ? m_linkHandler : defaultLinkHandler();
    handler->handle(location);
}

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
