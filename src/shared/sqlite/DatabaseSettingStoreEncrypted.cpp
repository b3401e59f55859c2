#include "DatabaseSettingStoreEncrypted.h"

#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/CorvantaSqliteDatabase.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

namespace {

const char credentialsTable[] = "Settings";

QString credentialKeyName(Settings::Key key)
{
    return Settings::keyName(key);
}

} // namespace

DatabaseSettingStoreEncrypted::DatabaseSettingStoreEncrypted(QObject *parent)
    : QObject(parent)
{
    openOrCreateDatabase();
}

DatabaseSettingStoreEncrypted::~DatabaseSettingStoreEncrypted()
{
    // The child store writes its pending changes while it still holds the
    // connection; the connection closes when the store lets go of it.
    m_database.reset();
    delete m_store;
}

QString DatabaseSettingStoreEncrypted::databasePath()
{
    return Locations::localDatabaseFilePath(Locations::dataLocation(), QStringLiteral("Settings"));
}

void DatabaseSettingStoreEncrypted::openOrCreateDatabase()
{
    const QString path = databasePath();
    CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(path, QString());
    const SqlDatabaseKey key;
    const SqliteDatabase::OpenFlags flags = SqliteDatabase::ReadWrite | SqliteDatabase::Create;
    m_database = SqliteDatabase::create(path, flags, &key);

    // Only a file that is no database under our key, or a damaged one, is
    // replaced; one that is merely locked or unreadable keeps the user's
    // sign-in. The replaced file is kept beside, not deleted.
    const int error = m_database->openErrorCode();
    if (!m_database->isReallyOpen() && (error == SQLITE_NOTADB || error == SQLITE_CORRUPT)) {
        LOG << "Settings.sqlite can't be opened. Will be deleted and re-created";
        m_database.reset();
        const QString aside = path + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss"));
        if (QFile::rename(path, aside))
            SqliteDatabase::removeDatabaseUtilityFilesWithForce(path);
        else
            LOG << "Could not move" << path << "aside";
        m_database = SqliteDatabase::create(path, flags, &key);
    }

    if (m_database->isReallyOpen() && !SqliteUtils::containsTable(m_database, QLatin1String(credentialsTable))) {
        SqliteQuery create(m_database);
        create.exec(QStringLiteral("CREATE TABLE %1 (key VARCHAR NOT NULL PRIMARY KEY, value VARCHAR NOT NULL)")
                        .arg(QLatin1String(credentialsTable)));
    }
    // Over an unopened connection the store reads nothing and writes nothing.
    m_store = new DatabaseSettingStore(m_database->isReallyOpen() ? m_database : SqliteDatabase::Pointer(),
                                       QLatin1String(credentialsTable), nullptr, this);
}

QString DatabaseSettingStoreEncrypted::readUserUuid() const
{
    return m_store->value(credentialKeyName(Settings::CorvantaWeb_UserUuid), QVariant()).toString();
}

QString DatabaseSettingStoreEncrypted::readEmail() const
{
    return m_store->value(credentialKeyName(Settings::CorvantaWeb_UserEmail), QVariant()).toString();
}

QString DatabaseSettingStoreEncrypted::readRefreshToken() const
{
    return m_store->value(credentialKeyName(Settings::CorvantaWeb_OAuth2RefreshToken), QVariant()).toString();
}

void DatabaseSettingStoreEncrypted::writeUserUuid(const QString &uuid)
{
    m_store->setValue(credentialKeyName(Settings::CorvantaWeb_UserUuid), uuid);
}

void DatabaseSettingStoreEncrypted::writeEmail(const QString &email)
{
    m_store->setValue(credentialKeyName(Settings::CorvantaWeb_UserEmail), email);
}

void DatabaseSettingStoreEncrypted::writeRefreshToken(const QString &token)
{
    m_store->setValue(credentialKeyName(Settings::CorvantaWeb_OAuth2RefreshToken), token);
}

void DatabaseSettingStoreEncrypted::deleteAllFromDatabase()
{
    m_store->remove(credentialKeyName(Settings::CorvantaWeb_UserUuid));
    m_store->remove(credentialKeyName(Settings::CorvantaWeb_OAuth2RefreshToken));
    m_store->remove(credentialKeyName(Settings::CorvantaWeb_UserEmail));
    m_store->sync();
}
