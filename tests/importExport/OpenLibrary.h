#pragma once

#include "shared/account/Account.h"
#include "data/LocalDataStore.h"
#include "libCorvanta/Uuid.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"

#include <QSharedPointer>
#include <QTemporaryDir>
#include <QVariant>

// A real library store made the open library for the life of the object,
// so the BibTeX readers and writers see its "Bibtex/escapeSpecialChars".
class OpenLibrary
{
public:
    // An invalid value leaves the key never stored.
    explicit OpenLibrary(const QVariant &escapeSpecialChars = QVariant())
    {
        Account account;
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        m_store.reset(new LocalDataStore(m_dir.path(), account, account.newDatabaseKey()));
        if (escapeSpecialChars.isValid()) {
            m_store->settingStore()->setValue(
                    Settings::keyName(Settings::Bibtex_EscapeSpecialChars), escapeSpecialChars);
            m_store->settingStore()->syncNow();
        }
        IDatabaseService::instance()->setDataStore(m_store);
    }

    ~OpenLibrary() { IDatabaseService::instance()->setDataStore({}); }

    OpenLibrary(const OpenLibrary &) = delete;
    OpenLibrary &operator=(const OpenLibrary &) = delete;

private:
    QTemporaryDir m_dir;
    QSharedPointer<LocalDataStore> m_store;
};
