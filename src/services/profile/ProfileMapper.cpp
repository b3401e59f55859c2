#include "ProfileMapper.h"

#include <QBuffer>
#include <QDateTime>

#include "services/database/IDatabaseService.h"
#include "services/profile/IProfileService.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"

namespace {

const char syncFilesKey[] = "sync_files";
const char syncPublicationsKey[] = "sync_publications";

// Only the exact word counts: a missing key or unreadable settings mean the
// user never chose to sync.
SyncedFilter::SyncPolicy storedSyncPolicy(const QString &clientData, const char *key)
{
    return SyncedFilter::parse(clientData, QLatin1String(key)) == QLatin1String("sync")
            ? SyncedFilter::SyncAllFiles
            : SyncedFilter::SyncNoFiles;
}

// Earlier versions stored the display stand-in for a missing name; read as
// missing, it is not sent back to the server as a name.
QString storedProfileName(const QString &stored)
{
    return stored == CorvantaWebProfile::unknownName() ? QString() : stored;
}

} // namespace

ProfileMapper::ProfileMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(std::move(database), errorHandler)
{ }

ProfileMapper::Pointer ProfileMapper::create()
{
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    const SqliteDatabase::Pointer database = holder->database();
    if (!database || !database->isReallyOpen())
        return Pointer();
    return Pointer(new ProfileMapper(database, holder->errorHandler()));
}

CorvantaWebProfile::Pointer ProfileMapper::readProfile(const QString &uuid)
{
    SqlTransaction transaction(database());
    return readProfileFromDatabase(uuid);
}

CorvantaWebProfile::Pointer ProfileMapper::readProfileFromDatabase(const QString &uuid)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral(
            "SELECT uuid, firstName, lastName, displayName, link, clientData, photo, "
            "lastSync, isSelf FROM Profiles WHERE uuid = :uuid LIMIT 1"));
    query.bindValue(":uuid", uuid);
    if (!query.exec() || !query.next())
        return CorvantaWebProfile::Pointer();

    const QString firstName = storedProfileName(query.value(1).toString());
    const QString lastName = storedProfileName(query.value(2).toString());
    const QString displayName = query.value(3).toString();
    const QString link = query.value(4).toString();
    const QString clientData = query.value(5).toString();
    const QByteArray photoBytes = query.value(6).toByteArray();
    const QString lastSync = query.value(7).toString();
    // The store writes the words; anything else (an old 1 included) is not
    // the signed-in user, as getSelfProfileUuid() sees it.
    const bool isSelf = query.value(8).toString() == QLatin1String("true");

    const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    QPixmap photo;
    if (photo.loadFromData(photoBytes, "PNG"))
        profile->setPhoto(photo);

    QDateTime lastSyncTime = QDateTime::fromString(lastSync, Qt::ISODate);
    lastSyncTime.setTimeSpec(Qt::UTC);

    profile->setId(uuid);
    profile->setFirstName(firstName);
    profile->setLastName(lastName);
    profile->setDisplayName(displayName);
    profile->setLink(QUrl(link, QUrl::TolerantMode));
    profile->setLibrarySyncPolicy(storedSyncPolicy(clientData, syncFilesKey));
    profile->setMyPublicationsSyncPolicy(storedSyncPolicy(clientData, syncPublicationsKey));
    profile->setLastSync(lastSyncTime);
    profile->setSelfProfileEnabled(isSelf);
    return profile;
}

QString ProfileMapper::getSelfProfileUuid() const
{
    SqlTransaction transaction(database());
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("SELECT uuid FROM Profiles WHERE isSelf = 'true' LIMIT 1"));
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

QStringList ProfileMapper::getOtherProfileUuids() const
{
    SqlTransaction transaction(database());
    QStringList uuids;
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("SELECT uuid FROM Profiles WHERE isSelf != 'true'"));
    if (!query.exec())
        return uuids;
    while (query.next())
        uuids.append(query.value(0).toString());
    return uuids;
}

bool ProfileMapper::saveProfile(const CorvantaWebProfile::Pointer &profile)
{
    SqlTransaction transaction(database());
    return saveProfileToDatabase(profile);
}

bool ProfileMapper::saveProfileToDatabase(const CorvantaWebProfile::Pointer &profile)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO Profiles (uuid, firstName, lastName, displayName, "
            "link, clientData, photo, lastSync, isSelf)  VALUES (:uuid, :firstName, "
            ":lastName, :displayName, :link, :clientData, :photo, :lastSync, :isSelf )"));

    // An empty array, not a null one: a profile without photo is stored as a
    // zero-length blob.
    QByteArray photoBytes("");
    if (!profile->photo().isNull()) {
        QBuffer buffer(&photoBytes);
        buffer.open(QIODevice::WriteOnly);
        profile->photo().save(&buffer, "PNG");
    }

    const QString clientData = SyncedFilter::serialize(
            SyncedFilter::stringFromSyncPolicy(profile->librarySyncPolicy()),
            SyncedFilter::stringFromSyncPolicy(profile->myPublicationsSyncPolicy()));
    const QDateTime lastSync = profile->lastSync();
    const QString lastSyncText
            = lastSync.isValid() ? lastSync.toUTC().toString(Qt::ISODate) : QStringLiteral("");

    query.bindValue(":uuid", profile->id());
    // As given: an empty name stays empty, not its display stand-in.
    query.bindValue(":firstName", profile->storedFirstName());
    query.bindValue(":lastName", profile->storedLastName());
    query.bindValue(":displayName", profile->displayName());
    query.bindValue(":link", profile->link().toString());
    query.bindValue(":clientData", clientData);
    query.bindValue(":photo", photoBytes);
    query.bindValue(":lastSync", lastSyncText);
    query.bindValue(":isSelf", profile->isSelfProfile());
    return query.exec();
}

void ProfileMapper::updateSelfProfileSyncData(const QString &clientData)
{
    const IProfileService::Pointer profiles = IProfileService::instance();
    const QString selfUuid = profiles ? profiles->selfUuid() : QString();

    SqlTransaction transaction(database());
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("UPDATE %1 SET clientData = :clientData WHERE uuid = :uuid")
                          .arg(QStringLiteral("Profiles")));
    query.bindValue(":clientData", clientData);
    query.bindValue(":uuid", selfUuid);
    query.exec();
}

void ProfileMapper::deleteAllProfiles()
{
    SqlTransaction transaction(database());
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("DELETE FROM Profiles"));
    query.exec();
}
