#pragma once

#include "data/DatabaseLoaderImpl.h"
#include "data/DocumentMapper.h"
#include "libCorvanta/Uuid.h"
#include "shared/account/Account.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqlErrorHandler.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QTemporaryDir>

// A library database as the loader opens it: an encrypted file in a
// temporary folder, built from the embedded schema files, with the document
// columns added unless asked otherwise.
class LibraryTestDatabase
{
public:
    explicit LibraryTestDatabase(bool withDocumentColumns = true)
    {
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        db = open();
        if (db && withDocumentColumns)
            DocumentMapper::populateDocumentsTable(db);
    }

    // Another connection to the same file, through the same preparation.
    SqliteDatabase::Pointer open(LocalDatabaseHandler::OpenError *error = nullptr) const
    {
        return LocalDatabaseHandler::loadDatabase(m_dir.path(), m_account,
                                                  QStringLiteral("library"),
                                                  DatabaseLoaderImpl::schemaPaths(), error);
    }

    QString path() const { return m_dir.filePath(QStringLiteral("library.sqlite")); }
    QString folder() const { return m_dir.path(); }
    const Account &account() const { return m_account; }

    bool exec(const QString &sql) const { return SqliteUtils::exec(db, sql); }
    QVariant one(const QString &sql) const { return SqliteUtils::queryResultOneData(db, sql); }
    int count(const QString &table) const { return SqliteUtils::countRows(db, table); }

    // Sync rows of an older library, known to the server by number only:
    // documents 1000 + i and groups i, counting from 1.
    bool insertLegacySyncRows(int documents, int groups) const
    {
        bool ok = exec(QStringLiteral("BEGIN"));
        for (int i = 1; ok && i <= documents; ++i)
            ok = exec(QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteId, "
                                     "remoteUuid, groupId, status, inTrash) VALUES "
                                     "(%1, %2, NULL, 0, 'x', 0)")
                              .arg(i)
                              .arg(1000 + i));
        for (int i = 1; ok && i <= groups; ++i)
            ok = exec(QStringLiteral("INSERT INTO Groups (remoteId, remoteUuid, name, groupType, "
                                     "status, access, syncPolicy, downloadFilesPolicy, "
                                     "uploadFilesPolicy, isOwner, isReadOnly, isPrivate) VALUES "
                                     "(%1, NULL, 'g', 'Private', 'x', 'x', 'x', 0, 0, 0, 0, 0)")
                              .arg(i));
        return ok && exec(QStringLiteral("COMMIT"));
    }

    SqliteDatabase::Pointer db;

private:
    QTemporaryDir m_dir;
    Account m_account;
};

// Counts the failed statements reported to a mapper's owner.
class CountingSqlErrorHandler : public SqlErrorHandler
{
public:
    void handleError(const SqlQuery &query) override
    {
        ++errors;
        lastQuery = query.currentQuery();
    }

    int errors = 0;
    QString lastQuery;
};
