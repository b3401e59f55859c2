#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedPointer>

#include "data/DataStore.h"
#include "data/sync/SyncService.h"
#include "shared/sqlite/SqliteDatabase.h"

class SqlErrorHandler;

// The holder of the library the application has open: its store, its
// connection and the receiver of its SQL errors. Reached through instance();
// a test double can stand in with setOverwritten().
class IDatabaseService : public SyncService
{
    Q_OBJECT

public:
    typedef QExplicitlySharedDataPointer<IDatabaseService> Pointer;

    // The substitute when one is installed, else the default holder.
    static Pointer instance();
    // Installs the substitute that instance() returns; null removes it.
    static void setOverwritten(Pointer substitute);

    virtual QSharedPointer<DataStore> dataStore() const = 0;
    virtual void setDataStore(const QSharedPointer<DataStore> &store) = 0;
    virtual SqliteDatabase::Pointer database() const = 0;
    virtual void setDatabase(SqliteDatabase::Pointer database) = 0;
    virtual SqlErrorHandler *errorHandler() const = 0;
    virtual void setErrorHandler(SqlErrorHandler *handler) = 0;

signals:
    void dataStoreChanged(const QSharedPointer<DataStore> &store);
    void databaseChanged(const SqliteDatabase::Pointer &database);
    void errorHandlerChanged(const SqlErrorHandler *handler);
};
