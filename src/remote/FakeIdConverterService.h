#pragma once

#include <memory>

#include "data/FakeIdConverterMapper.h"
#include "remote/IdConverterService.h"

// Stands in for the id migration: counts the migrations asked for and
// reports each complete on the next pass of the event loop, converting
// nothing. Its in-memory mapper can make up uuids on request.
class FakeIdConverterService : public IdConverterService
{
    Q_OBJECT

public:
    explicit FakeIdConverterService(QObject *parent = nullptr);

    void migrateIds() override;
    FakeIdConverterMapper *mapper() const override;

    void enableFakeConversions();
    int migrationCount() const { return m_migrationCount; }
    void resetMigrationCount() { m_migrationCount = 0; }

private:
    int m_migrationCount = 0;
    const std::unique_ptr<FakeIdConverterMapper> m_mapper;
};
