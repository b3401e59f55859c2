#pragma once

#include "data/DatabaseLoaderImpl.h"
#include "data/LocalDataStore.h"
#include "libCorvanta/Uuid.h"
#include "shared/account/Account.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QScopedPointer>
#include <QTemporaryDir>

// The store's own connection and mappers, which it shares only with the
// classes built on it, for tests that must reach past its interface.
class TestLibraryStoreInternals : public LocalDataStore
{
public:
    static SqliteDatabase::Pointer database(LocalDataStore *store)
    {
        return static_cast<TestLibraryStoreInternals *>(store)->m_database;
    }
    static AnnotationMapper *annotationMapper(LocalDataStore *store)
    {
        return static_cast<TestLibraryStoreInternals *>(store)->m_annotationMapper.data();
    }
};

// A library store over an encrypted library database in a temporary folder,
// opened through the real loader; reopen() closes it and opens the same file
// again, as the next run of the program would.
class TestLibraryStore
{
public:
    TestLibraryStore()
    {
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        open();
    }

    LocalDataStore *open() { return openAs<LocalDataStore>(); }

    // Opens the file with a store of a test's own subclass.
    template<class Store>
    Store *openAs()
    {
        store.reset();
        auto *opened = new Store(m_dir.path(), m_account, name(), nullptr,
                                 QSharedPointer<DatabaseLoader>(
                                         new DatabaseLoaderImpl(Notification::Pointer(), {})));
        store.reset(opened);
        return opened;
    }

    LocalDataStore *reopen() { return open(); }
    void close() { store.reset(); }

    // A connection of its own to the store's file, for reading what reached
    // the disk (the store's automatic transaction is committed first).
    SqliteDatabase::Pointer connection() const
    {
        if (store)
            store->commitAutoTransaction();
        return LocalDatabaseHandler::loadDatabase(m_dir.path(), m_account, name(),
                                                  DatabaseLoaderImpl::schemaPaths(), nullptr);
    }
    QVariant one(const QString &sql) const
    {
        return SqliteUtils::queryResultOneData(connection(), sql);
    }

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_dir.filePath(name() + QStringLiteral(".sqlite")); }
    const Account &account() const { return m_account; }
    // The account's own file name: the loader renames a file of any other
    // form to it.
    QString name() const { return m_account.newDatabaseKey(); }

    LocalDataStore *operator->() const { return store.data(); }

    QScopedPointer<LocalDataStore> store;

private:
    QTemporaryDir m_dir;
    Account m_account;
};
