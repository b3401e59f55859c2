/*
 * Hands out one process-wide holder, built on first use, unless a substitute is installed.
 */
#include "IDatabaseService.h"

#include "services/database/DatabaseService.h"

namespace {
IDatabaseService::Pointer &databaseServiceOverride()
{
    // Built on the first call, so it is ready even for callers that run during static
    // initialisation.
    static IDatabaseService::Pointer substitute;
    return substitute;
}
} // namespace

IDatabaseService::Pointer IDatabaseService::instance()
{
    // Runs once, even when a substitute is installed. The types are registered before a holder
    // exists to emit them, as queued connections need.
    static const Pointer defaultInstance = [] {
        qRegisterMetaType<SqliteDatabase::Pointer>("SqliteDatabase::Pointer");
        qRegisterMetaType<QSharedPointer<DataStore>>("QSharedPointer<DataStore>");
        return Pointer(new DatabaseService);
    }();
    if (databaseServiceOverride())
        return databaseServiceOverride();
    return defaultInstance;
}

void IDatabaseService::setOverwritten(Pointer substitute)
{
    // The previous substitute is released when the argument goes.
    substitute.swap(databaseServiceOverride());
}

#include "moc_IDatabaseService.cpp"
