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
#include <QFileInfo>
#include <QSaveFile>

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
    if (!sync())
        LOG << "Settings.sqlite: changes to the stored sign-in could not be saved";
    // The connection closes when the store lets go of it.
    m_database.reset();
    delete m_store;
}

QString DatabaseSettingStoreEncrypted::databasePath()
{
    return Locations::localDatabaseFilePath(Locations::dataLocation(), QStringLiteral("Settings"));
}

QString DatabaseSettingStoreEncrypted::pendingRemovalsPath()
{
    return databasePath() + QStringLiteral("-removals");
}

void DatabaseSettingStoreEncrypted::openOrCreateDatabase()
{
    m_database = openDatabase(true);
    // Over an unopened connection the store reads nothing and writes nothing
    // until a later sync opens the file.
    m_store = new DatabaseSettingStore(m_database->isReallyOpen() ? m_database
                                                                  : SqliteDatabase::Pointer(),
                                       QLatin1String(credentialsTable), nullptr, this);
    if (!m_database->isReallyOpen())
        LOG << "Settings.sqlite could not be opened; changes stay pending until it can be";
    applyPendingRemovals();
}

SqliteDatabase::Pointer DatabaseSettingStoreEncrypted::openDatabase(bool replaceUnreadable)
{
    const QString path = databasePath();
    // A file made under an older key is moved to the current one; at a
    // first start there is none, and trying would only log failed opens.
    if (QFileInfo::exists(path))
        CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(path, QString());
    const SqlDatabaseKey key;
    const SqliteDatabase::OpenFlags flags = SqliteDatabase::ReadWrite | SqliteDatabase::Create;
    SqliteDatabase::Pointer database = SqliteDatabase::create(path, flags, &key);

    // Only a file that is no database under our key, or a damaged one, is
    // replaced; one that is merely locked or unreadable keeps the user's
    // sign-in. The replaced file is kept beside, not deleted.
    const int error = database->openErrorCode();
    if (replaceUnreadable && !database->isReallyOpen()
        && (error == SQLITE_NOTADB || error == SQLITE_CORRUPT)) {
        LOG << "Settings.sqlite can't be opened. Will be deleted and re-created";
        database.reset();
        const QString aside = path + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss"));
        if (QFile::rename(path, aside))
            SqliteDatabase::removeDatabaseUtilityFilesWithForce(path);
        else
            LOG << "Could not move" << path << "aside";
        database = SqliteDatabase::create(path, flags, &key);
    }

    if (database->isReallyOpen()
        && !SqliteUtils::containsTable(database, QLatin1String(credentialsTable))) {
        SqliteQuery create(database);
        create.exec(QStringLiteral("CREATE TABLE %1 (key VARCHAR NOT NULL PRIMARY KEY, value VARCHAR NOT NULL)")
                        .arg(QLatin1String(credentialsTable)));
    }
    return database;
}

void DatabaseSettingStoreEncrypted::applyPendingRemovals()
{
    QFile file(pendingRemovalsPath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        LOG << "Settings.sqlite: pending removals could not be read:" << file.errorString();
        return;
    }
    // A sign-out that could not reach the file wins over what the file holds.
    const QStringList keys
            = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    file.close();
    for (const QString &key : keys)
        m_store->remove(key);
    sync();
}

void DatabaseSettingStoreEncrypted::savePendingRemovals()
{
    const QString path = pendingRemovalsPath();
    const QStringList keys = m_store->pendingRemovals();
    if (keys.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            LOG << "Settings.sqlite: could not remove" << path;
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(keys.join(QLatin1Char('\n')).toUtf8()) < 0
        || !file.commit())
        LOG << "Settings.sqlite: pending removals could not be saved:" << file.errorString();
}

bool DatabaseSettingStoreEncrypted::sync()
{
    if (!m_store->database()) {
        SqliteDatabase::Pointer database = openDatabase(false);
        if (database->isReallyOpen()) {
            m_database = database;
            m_store->reconnect(database);
        }
    }
    const bool written = m_store->syncNow();
    if (!written)
        LOG << "Settings.sqlite is locked or unreadable; changes to the stored sign-in stay "
               "pending";
    savePendingRemovals();
    return written;
}

QVariant DatabaseSettingStoreEncrypted::readSecret(Settings::Key key) const
{
    return m_store->value(credentialKeyName(key), QVariant());
}

void DatabaseSettingStoreEncrypted::writeSecret(Settings::Key key, const QString &value)
{
    m_store->setValue(credentialKeyName(key), value);
}

void DatabaseSettingStoreEncrypted::removeSecret(Settings::Key key)
{
    m_store->remove(credentialKeyName(key));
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
    sync();
}

#include "moc_DatabaseSettingStoreEncrypted.cpp"
