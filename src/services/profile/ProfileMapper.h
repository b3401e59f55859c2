#pragma once

#include "data/CorvantaWebProfile.h"
#include "localData/MapperBase.h"

#include <QExplicitlySharedDataPointer>
#include <QStringList>

// Keeps the web profiles the program has seen in the library's "Profiles"
// table, so names, photos and the user's own sync choices outlive the run.
// Each operation is one statement in its own transaction; failures are only
// logged, and reads then come back empty.
class ProfileMapper : public MapperBase
{
public:
    using Pointer = QExplicitlySharedDataPointer<ProfileMapper>;

    ProfileMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);

    // A mapper on the current library; null when no library is open.
    static Pointer create();

    // Null when no row has the uuid.
    CorvantaWebProfile::Pointer readProfile(const QString &uuid);
    // Null when no row is marked as the signed-in user's.
    QString getSelfProfileUuid() const;
    QStringList getOtherProfileUuids() const;
    // Replaces a stored row of the same uuid; false when the statement failed.
    bool saveProfile(const CorvantaWebProfile::Pointer &profile);
    // Writes the sync settings of the signed-in user's row.
    void updateSelfProfileSyncData(const QString &clientData);
    void deleteAllProfiles();

private:
    CorvantaWebProfile::Pointer readProfileFromDatabase(const QString &uuid);
    bool saveProfileToDatabase(const CorvantaWebProfile::Pointer &profile);
};
