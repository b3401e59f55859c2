#include "remote/RemoteEventsProxy.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaEnum>

#include "remote/OAuth2Authentication.h"
#include "remote/OApiRequestEvents.h"
#include "shared/system/Platform.h"

quint64 secsToMsecs(unsigned int seconds)
{
    return quint64(seconds) * 1000;
}

RemoteEventsProxy::RemoteEventsProxy(const QString &sessionId, QObject *parent)
    : QObject(parent)
    , m_sessionId(sessionId)
    , m_request(new OApiRequestEvents)
{
    connect(m_request.data(), &OApiRequestEvents::sendResult, this,
            &RemoteEventsProxy::gotSendResult, Qt::DirectConnection);
    connect(m_request.data(), &OApiRequestEvents::sendFailed, this, &RemoteEventsProxy::sendFailed,
            Qt::DirectConnection);
    connect(this, &RemoteEventsProxy::eventSend, this, &RemoteEventsProxy::sendEvent,
            Qt::QueuedConnection);
}

RemoteEventsProxy::~RemoteEventsProxy() = default;

void RemoteEventsProxy::sendEvents(const QVector<Event> &events)
{
    // The event log keeps what is given meanwhile unsent and offers it again.
    if (m_request->isRunning())
        return;
    m_queue += events;
    emit eventSend();
}

void RemoteEventsProxy::sendEvent()
{
    if (m_request->isRunning() || m_queue.isEmpty())
        return;
    m_lastIdProcessed = 0;
    const int count = qMin(m_queue.size(), int(MaximumBatchSize));
    OApiEventList batch;
    for (int i = 0; i < count; ++i) {
        const Event &event = m_queue.at(i);
        batch.append(eventToOApiEvent(event));
        m_lastIdProcessed = event.sequenceNumber();
    }
    m_request->send(batch);
    m_queue.remove(0, count);
}

void RemoteEventsProxy::gotSendResult()
{
    emit eventsSendSucceeded(qulonglong(quint64(qint64(m_lastIdProcessed))));
    emit eventSend();
}

void RemoteEventsProxy::sendFailed(const ApiError &apiError)
{
    Q_UNUSED(apiError)
    emit eventsSendFailed();
}

OApiEvent RemoteEventsProxy::eventToOApiEvent(const Event &event) const
{
    OApiEvent apiEvent;
    const char *name = QMetaEnum::fromType<Event::Type>().valueToKey(event.type());
    apiEvent.setName(name ? QString::fromLatin1(name) : QString());
    apiEvent.setSessionId(m_sessionId);
    apiEvent.setTimestamp(secsToMsecs(event.timestamp()));
    apiEvent.setSequenceNumber(uint(event.sequenceNumber()));
    apiEvent.setSentAt(secsToMsecs(uint(QDateTime::currentSecsSinceEpoch())));

    OApiEventOrigin origin;
    origin.setType(QStringLiteral("DORAZER"));
    origin.setIdentity(OAuth2Authentication::clientId());
    origin.setVersion(QCoreApplication::applicationVersion());
    origin.setOs(Platform::operatingSystemVersionString());
    apiEvent.setOrigin(origin);

    OApiEventProperties properties;
    const QMetaEnum attributes = QMetaEnum::fromType<Event::Attribute>();
    for (const Event::AttributeValue &attribute : event.attributes()) {
        const char *key = attributes.valueToKey(attribute.first);
        properties.insert(key ? QString::fromLatin1(key) : QString(), attribute.second.toString());
    }
    apiEvent.setProperties(properties);
    return apiEvent;
}

#include "moc_RemoteEventsProxy.cpp"
