#pragma once

#include <QFutureWatcher>
#include <QSharedPointer>
#include <QStringList>

#include "data/DataCleaner.h"
#include "data/DatabaseLoader.h"
#include "ui/Notification.h"

class DatabaseSettingStore;

// Turns the library database file of an account into a ready connection:
// opens it (creating it from the schema files and keying a plain file),
// renames an old-style file to the account's current name, records the load,
// completes the document columns and runs a due upgrade or repair on the
// global thread pool while the notification shows progress.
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
    void resetDatabase();

    // The embedded schema files of a new library database, in the order they run.
    static QStringList schemaPaths();
    // The upgrade task's body, run on a pool thread.
    static DataCleaner::Error clean(SqliteDatabase::Pointer database,
                                    QSharedPointer<Notification> notification);

private slots:
    void schemaMigrationComplete();

private:
    void open(const QString &dataDirectory, const Account &account, const QString &databaseName,
              const QStringList &schemaPaths);
    void renameToNewFormat(const QString &dataDirectory, const Account &account,
                           const SqlDatabaseKey &key);
    void updateRunsSinceLastCleanup();
    void schemaMigrationComplete(const DataCleaner::Error &result);
    void finish();

    SqliteDatabase::Pointer m_database;
    QSharedPointer<DatabaseSettingStore> m_settingStore;
    OpenError m_error;
    QFutureWatcher<DataCleaner::Error> *m_watcher;
    int m_actions = 0;
    QSharedPointer<Notification> m_notification;
    QString m_databaseName;
    bool m_finished = false;
};
