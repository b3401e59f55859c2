#pragma once

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include "data/DatabaseLoader.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqliteDatabase.h"

// The watched folders of an account (state 2) and the folders excluded
// below them (state 0), in the account's watched-folder database.
class MonitoredFolders : public QObject
{
    Q_OBJECT

public:
    // A null loader opens the file with a loader of its own.
    MonitoredFolders(const QString &directory, const Account &account, QString name,
                     QObject *parent = nullptr,
                     const QSharedPointer<DatabaseLoader> &loader = QSharedPointer<DatabaseLoader>());

    // Of the file; when that failed the object works on a database in memory.
    DatabaseLoader::OpenError openError() const { return m_openError; }

    QMap<QString, QVariant> folderStatusList() const;
    // Replaces every status at once: when a statement fails the old statuses
    // stay and false is returned.
    bool setFolderStatusList(const QMap<QString, QVariant> &statuses);

    static QString monitorDatabasePath(const QString &name);

private:
    SqliteDatabase::Pointer m_database;
    Account m_account;
    DatabaseLoader::OpenError m_openError;
};
