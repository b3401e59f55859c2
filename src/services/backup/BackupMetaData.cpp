#include "BackupMetaData.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "data/DataCleaner.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/application/BuildConfiguration.h"
#include "shared/sqlite/SqliteQuery.h"

namespace {

const char *const META_KEY_TIMESTAMP = "timestamp";
const char *const META_KEY_SCHEMA = "schema";
const char *const META_KEY_DOCCOUNT = "documents";
const char *const META_KEY_CREATOR = "cd_version";
const char *const META_KEY_UUID = "uuid";
const char *const META_KEY_SERVER = "server";
const char *const META_KEY_FORMAT = "format";

int countDatabaseDocuments(SqliteDatabase::Pointer database)
{
    SqliteQuery query(database);
    if (!query.exec(QStringLiteral("SELECT count(*) from Documents")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

QString queryDatabaseSchema(SqliteDatabase::Pointer database)
{
    DataCleaner cleaner;
    DataCleaner::SchemaVersion version;
    if (!cleaner.getDatabaseSchemaVersion(database, &version))
        return QStringLiteral("-1");
    return QString::number(version.schemaVersion);
}

} // namespace

QByteArray BackupMetaData::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1String(META_KEY_TIMESTAMP), QString::number(timestamp.toSecsSinceEpoch()));
    object.insert(QLatin1String(META_KEY_SCHEMA), schema);
    object.insert(QLatin1String(META_KEY_DOCCOUNT), QString::number(documentCount));
    object.insert(QLatin1String(META_KEY_CREATOR), creatorVersion);
    object.insert(QLatin1String(META_KEY_UUID), uuid);
    object.insert(QLatin1String(META_KEY_SERVER), server);
    object.insert(QLatin1String(META_KEY_FORMAT), QString::number(format));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

BackupMetaData BackupMetaData::forCurrentDatabase()
{
    const SqliteDatabase::Pointer database = IDatabaseService::instance()->database();
    if (!database || !database->isOpen())
        return BackupMetaData();
    return forDatabase(database, Account::fromSettings());
}

BackupMetaData BackupMetaData::forDatabase(const SqliteDatabase::Pointer &database,
                                           const Account &account)
{
    if (!database || !database->isOpen())
        return BackupMetaData();
    BackupMetaData metaData;
    metaData.timestamp = QDateTime::currentDateTimeUtc();
    metaData.creatorVersion = BuildConfiguration::versionString();
    metaData.documentCount = countDatabaseDocuments(database);
    metaData.schema = queryDatabaseSchema(database);
    metaData.uuid = account.profileUuid();
    metaData.server = account.server();
    metaData.newFormat = true;
    return metaData;
}
