/*
 * Keeps the store and the connection alive through shared pointers, while the error handler is a
 * plain pointer that is not owned here. Each may be null, as all three are at the start.
 */
#pragma once

#include "services/database/IDatabaseService.h"

// The default holder of the open library; announces every change.
class DatabaseService : public IDatabaseService
{
    Q_OBJECT

public:
    DatabaseService();
    ~DatabaseService() override;

    QSharedPointer<DataStore> dataStore() const override { return m_dataStore; }
    void setDataStore(const QSharedPointer<DataStore> &store) override;
    SqliteDatabase::Pointer database() const override { return m_database; }
    void setDatabase(SqliteDatabase::Pointer database) override;
    SqlErrorHandler *errorHandler() const override { return m_errorHandler; }
    void setErrorHandler(SqlErrorHandler *handler) override;

public slots:
    void sync() override { }
    // Does no more than emit the signal; the store, connection and handler stay as they are.
    void cancel() override { emit syncCancelled(); }

private:
    QSharedPointer<DataStore> m_dataStore;
    SqliteDatabase::Pointer m_database;
    SqlErrorHandler *m_errorHandler = nullptr;
};
