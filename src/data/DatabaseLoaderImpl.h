#pragma once

#include <QFutureWatcher>
#include <QSharedPointer>
#include <QStringList>

#include <memory>

#include "data/DataCleaner.h"
#include "data/DatabaseLoader.h"
#include "remote/ApiError.h"
#include "data/Notification.h"

class DatabaseSettingStore;
class IdConverterMapperImpl;
class IdConverterService;
class OApiRequestIds;

// Turns the library database file of an account into a ready connection:
// opens it (creating it from the schema files and keying a plain file),
// renames an old-style file to the account's current name, records the load,
// completes the document columns and runs a due upgrade or repair on the
// global thread pool while the notification shows progress; when signed in,
// finally moves legacy numeric server ids to uuids.
class DatabaseLoaderImpl : public DatabaseLoader
{
    Q_OBJECT

public:
    enum Action { DatabaseCreated = 1, UpgradeTaskRan = 2, IdMigrationStarted = 4 };

    DatabaseLoaderImpl(const QSharedPointer<Notification> &notification,
                       const QSharedPointer<DatabaseSettingStore> &settingStore);
    ~DatabaseLoaderImpl() override;

    void setSettingStore(const QSharedPointer<DatabaseSettingStore> &settingStore);

    bool load(const QString &dataDirectory, const Account &account,
              const QString &databaseName) override;
    OpenError error() const override { return m_error; }
    // The loaded database; after a failed load a fresh unopened one, and null
    // once taken.
    SqliteDatabase::Pointer takeDatabase() override;
    int actions() const { return m_actions; }
    // Where the load reports progress.
    QSharedPointer<Notification> notification() const { return m_notification; }
    void resetDatabase();

    // The embedded schema files of a new library database, in the order they run.
    static QStringList schemaPaths();
    // The upgrade task's body, run on a pool thread.
    static DataCleaner::Error clean(SqliteDatabase::Pointer database,
                                    QSharedPointer<Notification> notification);

protected:
    // The web API's ids resource the id migration talks to.
    virtual OApiRequestIds *createIdRequest();

private slots:
    void schemaMigrationComplete();
    void idMigrationComplete();
    void idMigrationProgress(int done, int total);
    void idMigrationFailed(const ApiError &error);

private:
    void open(const QString &dataDirectory, const Account &account, const QString &databaseName,
              const QStringList &schemaPaths);
    void renameToNewFormat(const QString &dataDirectory, const Account &account,
                           const SqlDatabaseKey &key);
    void updateRunsSinceLastCleanup();
    void schemaMigrationComplete(const DataCleaner::Error &result);
    void startIdMigration();
    void dropIdMigration();
    void finish();

    SqliteDatabase::Pointer m_database;
    QSharedPointer<DatabaseSettingStore> m_settingStore;
    OpenError m_error;
    QFutureWatcher<DataCleaner::Error> *m_watcher;
    // The service uses the mapper and the request, so it goes first.
    std::unique_ptr<IdConverterMapperImpl> m_idMapper;
    std::unique_ptr<OApiRequestIds> m_idRequest;
    std::unique_ptr<IdConverterService> m_idConverter;
    int m_actions = 0;
    QSharedPointer<Notification> m_notification;
    QString m_databaseName;
    bool m_finished = false;
};
