#include "services/annotations/ServiceBatch.h"

ServiceBatch::ServiceBatch(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ServiceBatch::Pointer>("ServiceBatch::Pointer");
}

ServiceBatch::~ServiceBatch() = default;

void ServiceBatch::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Held for the emission: the owner may drop its reference meanwhile.
    const Pointer self(this);
    emit finished(self);
}

#include "moc_ServiceBatch.cpp"
