#pragma once

#include "remote/OApiRequestProfiles.h"

// Answers the account migration questions at once and without a network,
// and counts them: "migratable" with the status set by the harness,
// "migrated" never.
class FakeOApiRequestProfiles : public OApiRequestProfiles
{
    Q_OBJECT

public:
    FakeOApiRequestProfiles();

    // Until set, the account needs no migration.
    void setMigratableStatus(OApiMigratable::Status status) { m_migratableStatus = status; }
    int getSelfMigratableCounter() const { return m_migratableCount; }
    int getSelfMigratedCounter() const { return m_migratedCount; }

public slots:
    void getSelfMigrated() override;
    void getSelfMigratable() override;

private:
    int m_migratableCount = 0;
    int m_migratedCount = 0;
    OApiMigratable::Status m_migratableStatus = OApiMigratable::Not;
};
