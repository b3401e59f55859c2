#pragma once

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "data/DatabaseLoader.h"

// Opens an account's plain watched-folder database. The first account that
// opens one while the single database of older versions ("monitor") is still
// there adopts that file under its own name.
class DatabaseLoaderForWatchFoldersImpl : public DatabaseLoader
{
    Q_OBJECT

public:
    DatabaseLoaderForWatchFoldersImpl();

    // Always ends within the call: returns false.
    bool load(const QString &directory, const Account &account, const QString &name) override;
    OpenError error() const override;
    SqliteDatabase::Pointer takeDatabase() override;
    void resetDatabase();

    static QStringList schemaPaths();

    void open(const QString &directory, const Account &account, const QString &name,
              const QStringList &schemaPaths);
    void finish();

    // The opening of MonitoredFiles and MonitoredFolders: the file, or when
    // that fails a database in memory. Returns the first attempt's error.
    static OpenError openFor(const QString &directory, const Account &account, const QString &name,
                             const QSharedPointer<DatabaseLoader> &loader,
                             SqliteDatabase::Pointer *database);

private:
    SqliteDatabase::Pointer m_database;
    int m_errorCode = OpenError::NoError;
    QString m_errorMessage;
    bool m_finished = false;
};
