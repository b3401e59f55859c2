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
