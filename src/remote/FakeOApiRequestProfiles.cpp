#include "remote/FakeOApiRequestProfiles.h"

FakeOApiRequestProfiles::FakeOApiRequestProfiles()
    : OApiRequestProfiles(nullptr)
{ }

void FakeOApiRequestProfiles::getSelfMigrated()
{
    ++m_migratedCount;
}

void FakeOApiRequestProfiles::getSelfMigratable()
{
    ++m_migratableCount;
    OApiMigratable result;
    result.setStatus(m_migratableStatus);
    emit getSelfMigratableResult(result);
}

#include "moc_FakeOApiRequestProfiles.cpp"
