/*
 * Creates id tags held by shared pointers: create() wraps a new object, which is deleted when the
 * last such pointer lets go.
 */
#include "remote/NetworkIdTracker.h"

NetworkIdTracker::NetworkIdTracker(const QString &id, QObject *parent)
    : QObject(parent)
    , m_id(id)
{ }

QExplicitlySharedDataPointer<NetworkIdTracker> NetworkIdTracker::create(const QString &id,
                                                                        QObject *parent)
{
    return QExplicitlySharedDataPointer<NetworkIdTracker>(new NetworkIdTracker(id, parent));
}

#include "moc_NetworkIdTracker.cpp"
