/*
 * Provides a temporary library, with or without linked Zotero credentials, that records which
 * threads read them. The store overrides readSetting to take the note and then reads as usual, and
 * the library object hands that store to the database holder, so code that asks the holder for
 * settings is recorded too.
 */
#pragma once

#include "data/LocalDataStore.h"
#include "shared/settings/Settings.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"

#include "common/ZoteroWebLibrary.h"

#include <QTemporaryDir>
#include <QThread>

#include <mutex>

// A library store that notes the thread of every read of the Zotero
// credentials.
class FarewellWatchedStore : public LocalDataStore
{
public:
    using LocalDataStore::LocalDataStore;

    QVariant readSetting(Settings::Key key) override
    {
        if (key == Settings::Zotero_ApiUserId || key == Settings::Zotero_ApiKey) {
            // Reads may come from several threads at once. The lock covers just the list and is
            // released before the setting itself is read. Reading both keys on one thread adds
            // that thread twice.
            std::lock_guard<std::mutex> locker(m_mutex);
            m_credentialReads.append(QThread::currentThread());
        }
        return LocalDataStore::readSetting(key);
    }

    QList<QThread *> credentialReads() const
    {
        // The list is copied under the lock, so a caller can walk it while reads go on.
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_credentialReads;
    }

private:
    mutable std::mutex m_mutex;
    QList<QThread *> m_credentialReads;
};

// An open library whose settings hold the stand-in's Zotero credentials, as
// after the user linked the account.
class FarewellLinkedLibrary
{
public:
    explicit FarewellLinkedLibrary(const ZoteroWebLibrary &zotero, bool withCredentials = true)
    {
        Account account;
        account.setProfileUuid(QStringLiteral("farewell"));
        m_store.reset(new FarewellWatchedStore(m_dir.path(), account, account.newDatabaseKey()));
        m_store->writeSetting(Settings::Zotero_ApiUserId,
                              withCredentials ? QVariant(zotero.userId()) : QVariant());
        m_store->writeSetting(Settings::Zotero_ApiKey,
                              withCredentials ? QVariant(zotero.apiKey().toUtf8()) : QVariant());
        IDatabaseService::instance()->setDataStore(m_store);
    }
    ~FarewellLinkedLibrary()
    {
        m_store->writeSetting(Settings::Zotero_ApiUserId, QVariant());
        m_store->writeSetting(Settings::Zotero_ApiKey, QVariant());
        IDatabaseService::instance()->setDataStore({});
    }

    // The threads that read the credentials, a read each.
    QList<QThread *> credentialReads() const { return m_store->credentialReads(); }

private:
    // Declared before the store, so the directory is deleted after this object's reference to the
    // store is gone.
    QTemporaryDir m_dir;
    QSharedPointer<FarewellWatchedStore> m_store;
};

