#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "data/DatabaseLoader.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqliteDatabase.h"

// The files already seen in each watched folder, with their modification
// times, in the account's watched-folder database.
class MonitoredFiles : public QObject
{
    Q_OBJECT

public:
    // A null loader opens the file with a loader of its own.
    MonitoredFiles(const QString &directory, const Account &account, QString name,
                   QObject *parent = nullptr,
                   const QSharedPointer<DatabaseLoader> &loader = QSharedPointer<DatabaseLoader>());

    // Of the file; when that failed the object works on a database in memory.
    DatabaseLoader::OpenError openError() const { return m_openError; }

    QMap<QString, QDateTime> fileList(QString directory) const;
    // Replaces the list of that folder at once; false when nothing changed
    // because a statement failed.
    bool setFileList(const QMap<QString, QDateTime> &files, QString directory);

private:
    SqliteDatabase::Pointer m_database;
    Account m_account;
    DatabaseLoader::OpenError m_openError;
};
