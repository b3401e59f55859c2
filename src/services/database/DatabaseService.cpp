/*
 * Each setter ignores the value it already holds, comparing the raw pointers, so setting the same
 * object twice emits nothing.
 */
#include "DatabaseService.h"

#include "data/DataStore.h"

DatabaseService::DatabaseService() = default;

DatabaseService::~DatabaseService() = default;

void DatabaseService::setDataStore(const QSharedPointer<DataStore> &store)
{
    if (store.data() == m_dataStore.data())
        return;
    // Stored before the signal goes out, so a directly connected slot that calls dataStore()
    // already gets the new store.
    m_dataStore = store;
    emit dataStoreChanged(m_dataStore);
}

void DatabaseService::setDatabase(SqliteDatabase::Pointer database)
{
    if (database.data() == m_database.data())
        return;
    m_database = database;
    emit databaseChanged(m_database);
}

void DatabaseService::setErrorHandler(SqlErrorHandler *handler)
{
    if (handler == m_errorHandler)
        return;
    m_errorHandler = handler;
    emit errorHandlerChanged(handler);
}

#include "moc_DatabaseService.cpp"
