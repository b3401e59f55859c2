#pragma once

#include "data/LocalDataStore.h"
#include "shared/settings/Settings.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"

#include "common/ZoteroWebLibrary.h"

#include <QTemporaryDir>

// An open library whose settings hold the stand-in's Zotero credentials, as
// after the user linked the account.
class FarewellLinkedLibrary
{
public:
    explicit FarewellLinkedLibrary(const ZoteroWebLibrary &zotero, bool withCredentials = true)
    {
        Account account;
        account.setProfileUuid(QStringLiteral("farewell"));
        m_store.reset(new LocalDataStore(m_dir.path(), account, account.newDatabaseKey()));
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

private:
    QTemporaryDir m_dir;
    QSharedPointer<DataStore> m_store;
};

