#include "remote/FakeIdConverterService.h"

#include <QTimer>

FakeIdConverterService::FakeIdConverterService(QObject *parent)
    : IdConverterService(parent)
    , m_mapper(new FakeIdConverterMapper)
{ }

void FakeIdConverterService::migrateIds()
{
    ++m_migrationCount;
    QTimer::singleShot(0, this, &IdConverterService::migrationCompleted);
}

FakeIdConverterMapper *FakeIdConverterService::mapper() const
{
    return m_mapper.get();
}

void FakeIdConverterService::enableFakeConversions()
{
    m_mapper->enableFakeConversions();
}

#include "moc_FakeIdConverterService.cpp"
