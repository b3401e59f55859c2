/*
 * Checks ProfileMapper against a Profiles table in a LibraryTestDatabase, both by reading profiles
 * back through the mapper and by looking at the raw columns with SQL. Tests either save through
 * the mapper and inspect the row, or write a row by hand and see how the mapper reads it. The
 * mapper gets its database from the constructor, or through create() from the shared
 * IDatabaseService. The uuid for updateSelfProfileSyncData() comes from the shared
 * IProfileService, which tests overwrite. Both shared services must be put back before a test
 * ends, because later tests use them too.
 */
#include "common/LogCapture.h"
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "services/database/IDatabaseService.h"
#include "services/profile/ProfileMapper.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QPainter>
#include <QtTest>

namespace {

QPixmap redSquare()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return pixmap;
}

// The two sync policies differ on purpose, so that swapping them on the way to the table or back
// is noticed. Neither a photo nor the self mark is set here; tests that need them add them.
CorvantaWebProfile::Pointer makeProfile(const QString &uuid)
{
    const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    profile->setId(uuid);
    profile->setFirstName(QStringLiteral("Ada"));
    profile->setLastName(QStringLiteral("Lovelace"));
    profile->setDisplayName(QStringLiteral("Ada L."));
    profile->setLink(QUrl(QStringLiteral("https://example.org/profiles/ada")));
    profile->setPhotoUrl(QUrl(QStringLiteral("https://example.org/ada.png")));
    // Whole seconds in UTC: the column text has no fraction, so a time with milliseconds would not
    // compare equal after reading back.
    profile->setLastSync(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC));
    profile->setLibrarySyncPolicy(SyncedFilter::SyncAllFiles);
    profile->setMyPublicationsSyncPolicy(SyncedFilter::SyncNoFiles);
    return profile;
}

} // namespace

class ProfileMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void savedProfileReadsBack()
    {
        LibraryTestDatabase library;
        // The mapper works on the database passed here, so this test does not need to touch the
        // shared IDatabaseService.
        ProfileMapper mapper(library.db, nullptr);
        const CorvantaWebProfile::Pointer saved = makeProfile(QStringLiteral("ada"));
        saved->setPhoto(redSquare());
        saved->setSelfProfileEnabled(true);
        QVERIFY(mapper.saveProfile(saved));

        const CorvantaWebProfile::Pointer read = mapper.readProfile(QStringLiteral("ada"));
        QVERIFY(read);
        QCOMPARE(read->id(), QStringLiteral("ada"));
        QCOMPARE(read->firstName(), QStringLiteral("Ada"));
        QCOMPARE(read->lastName(), QStringLiteral("Lovelace"));
        QCOMPARE(read->displayName(), QStringLiteral("Ada L."));
        QCOMPARE(read->link(), QUrl(QStringLiteral("https://example.org/profiles/ada")));
        QCOMPARE(read->lastSync(), saved->lastSync());
        // QDateTime compares points in time, so the comparison above would also pass for a local
        // time. The time spec needs its own check.
        QCOMPARE(read->lastSync().timeSpec(), Qt::UTC);
        QVERIFY(read->isSelfProfile());
        QCOMPARE(read->librarySyncPolicy(), SyncedFilter::SyncAllFiles);
        QCOMPARE(read->myPublicationsSyncPolicy(), SyncedFilter::SyncNoFiles);
        // The photo went through PNG, which can change the pixel format, and QImages of different
        // formats do not compare equal. Converting both sides leaves only the pixels to compare.
        QCOMPARE(read->photo().toImage().convertToFormat(QImage::Format_RGB32),
                 redSquare().toImage().convertToFormat(QImage::Format_RGB32));
        // The photo address is not kept.
        QVERIFY(!read->photoUrlHasValue());

        // What other readers of the table see.
        QCOMPARE(library.one(QStringLiteral("SELECT typeof(isSelf) || ':' || isSelf FROM Profiles"))
                         .toString(),
                 QStringLiteral("text:true"));
        // ISO 8601 text with a trailing Z, so the time zone is part of the stored value.
        QCOMPARE(library.one(QStringLiteral("SELECT lastSync FROM Profiles")).toString(),
                 QStringLiteral("2021-03-04T05:06:07Z"));
        // The first argument is the library policy and the second the publications policy:
        // SyncAllFiles becomes "sync" and SyncNoFiles becomes "nosync".
        QCOMPARE(library.one(QStringLiteral("SELECT clientData FROM Profiles")).toString(),
                 SyncedFilter::serialize(QStringLiteral("sync"), QStringLiteral("nosync")));
        // The column holds an encoded PNG, recognised by its file signature, and not raw pixels.
        QVERIFY(library.one(QStringLiteral("SELECT photo FROM Profiles"))
                        .toByteArray()
                        .startsWith("\x89PNG"));

        // An unknown uuid gives a null Pointer, so callers have to check the result before using
        // it.
        QVERIFY(!mapper.readProfile(QStringLiteral("nobody")));
    }

    void missingValuesAreStoredEmpty()
    {
        LibraryTestDatabase library;
        ProfileMapper mapper(library.db, nullptr);
        const CorvantaWebProfile::Pointer saved = CorvantaWebProfile::create();
        saved->setId(QStringLiteral("bare"));
        saved->setLastSync(QDateTime());
        QVERIFY(mapper.saveProfile(saved));

        // Concatenating NULL in SQL gives NULL, so the expected "blob:0" proves that a missing
        // photo is stored as a blob of length zero and not as NULL.
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT typeof(photo) || ':' || length(photo) FROM Profiles"))
                         .toString(),
                 QStringLiteral("blob:0"));
        // An invalid time is stored as empty text. As above, a NULL in the column would make the
        // whole expression NULL.
        QCOMPARE(library.one(QStringLiteral(
                                     "SELECT typeof(lastSync) || ':' || lastSync FROM Profiles"))
                         .toString(),
                 QStringLiteral("text:"));
        QCOMPARE(library.one(QStringLiteral("SELECT isSelf FROM Profiles")).toString(),
                 QStringLiteral("false"));
        // A missing name is stored empty: "Unknown" is only the getters' stand-in.
        QCOMPARE(library.one(QStringLiteral("SELECT firstName || ':' || lastName FROM Profiles"))
                         .toString(),
                 QStringLiteral(":"));

        const CorvantaWebProfile::Pointer read = mapper.readProfile(QStringLiteral("bare"));
        QVERIFY(read);
        // storedFirstName() gives what the row holds, while firstName() replaces a missing name by
        // "Unknown". Code that saves or sends a name needs the stored one, or the replacement
        // would become data.
        QVERIFY(read->storedFirstName().isEmpty());
        QCOMPARE(read->firstName(), QStringLiteral("Unknown"));
        // Earlier versions stored the stand-in: it reads back as missing.
        QVERIFY(SqliteUtils::exec(library.db,
                                  QStringLiteral("UPDATE Profiles SET lastName = 'Unknown'")));
        // A fresh read is needed to see the update; the profile in read was loaded before it and
        // is still used by the checks below.
        QVERIFY(mapper.readProfile(QStringLiteral("bare"))->storedLastName().isEmpty());
        QVERIFY(read->photo().isNull());
        QVERIFY(!read->lastSync().isValid());
        QVERIFY(!read->isSelfProfile());
    }

    void syncPoliciesReadBackAsStored_data()
    {
        // Policies travel as int, which QtTest can keep in a data table without registering the
        // enum as a metatype.
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("read");
        QTest::newRow("all files")
                << int(SyncedFilter::SyncAllFiles) << int(SyncedFilter::SyncAllFiles);
        // Saving does not keep four different states. Selected collections and a policy that is
        // not set both come back as SyncAllFiles; of these rows only SyncNoFiles stays apart.
        QTest::newRow("selected collections") << int(SyncedFilter::SyncFilesInSelectedCollections)
                                              << int(SyncedFilter::SyncAllFiles);
        QTest::newRow("no files") << int(SyncedFilter::SyncNoFiles)
                                  << int(SyncedFilter::SyncNoFiles);
        QTest::newRow("not set") << int(SyncedFilter::SyncPolicyNotSet)
                                 << int(SyncedFilter::SyncAllFiles);
    }

    void syncPoliciesReadBackAsStored()
    {
        QFETCH(int, saved);
        QFETCH(int, read);
        LibraryTestDatabase library;
        ProfileMapper mapper(library.db, nullptr);
        const CorvantaWebProfile::Pointer profile = makeProfile(QStringLiteral("p"));
        // Both policies get the same value, so that each column row checks the conversion for the
        // library and for the publications.
        profile->setLibrarySyncPolicy(SyncedFilter::SyncPolicy(saved));
        profile->setMyPublicationsSyncPolicy(SyncedFilter::SyncPolicy(saved));
        QVERIFY(mapper.saveProfile(profile));

        const CorvantaWebProfile::Pointer back = mapper.readProfile(QStringLiteral("p"));
        QCOMPARE(int(back->librarySyncPolicy()), read);
        QCOMPARE(int(back->myPublicationsSyncPolicy()), read);
    }

    void unreadableClientDataMeansNoSync_data()
    {
        QTest::addColumn<QString>("clientData");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("not json") << QStringLiteral("sync");
        // Valid JSON with the right keys, but the values are matched with their case: "SYNC" and
        // "Sync" do not count as "sync".
        QTest::newRow("other case")
                << QStringLiteral("{\"sync_files\":\"SYNC\",\"sync_publications\":\"Sync\"}");
        QTest::newRow("missing keys") << QStringLiteral("{}");
    }

    void unreadableClientDataMeansNoSync()
    {
        QFETCH(QString, clientData);
        LibraryTestDatabase library;
        SqlQuery insert(library.db, nullptr);
        // Written past the mapper, because saveProfile() would produce well-formed client data and
        // these contents could not get into the row.
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO Profiles (uuid, clientData, isSelf) "
                                              "VALUES ('p', :clientData, 'false')")));
        // A null string is bound as a QVariant without a value, which keeps the "null" row of the
        // data table distinct from the "empty" one.
        insert.bindValue(":clientData", clientData.isNull() ? QVariant() : QVariant(clientData));
        QVERIFY(insert.exec());

        const CorvantaWebProfile::Pointer read
                = ProfileMapper(library.db, nullptr).readProfile(QStringLiteral("p"));
        QVERIFY(read);
        // The default depends on the direction: a policy that was never set is saved as syncing,
        // but client data that cannot be understood is read as SyncNoFiles.
        QCOMPARE(read->librarySyncPolicy(), SyncedFilter::SyncNoFiles);
        QCOMPARE(read->myPublicationsSyncPolicy(), SyncedFilter::SyncNoFiles);
    }

    void onlyTheWordTrueMarksTheSignedInUser()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO Profiles (uuid, isSelf) VALUES ('numeric', 1)")));
        ProfileMapper mapper(library.db, nullptr);
        // The row with isSelf 1 does not qualify: the lookup compares with the word 'true', so a
        // number that means true elsewhere is not enough.
        QVERIFY(mapper.getSelfProfileUuid().isNull());

        const CorvantaWebProfile::Pointer other = makeProfile(QStringLiteral("other"));
        QVERIFY(mapper.saveProfile(other));
        const CorvantaWebProfile::Pointer self = makeProfile(QStringLiteral("self"));
        self->setSelfProfileEnabled(true);
        QVERIFY(mapper.saveProfile(self));

        QCOMPARE(mapper.getSelfProfileUuid(), QStringLiteral("self"));
        QStringList others = mapper.getOtherProfileUuids();
        // The query has no ORDER BY, so the order of its rows is not fixed and the list is sorted
        // before comparing.
        others.sort();
        QCOMPARE(others, QStringList({QStringLiteral("numeric"), QStringLiteral("other")}));
        QVERIFY(!mapper.readProfile(QStringLiteral("numeric"))->isSelfProfile());

        // Saving the same uuid again replaces the whole row.
        self->setSelfProfileEnabled(false);
        self->setDisplayName(QStringLiteral("Renamed"));
        QVERIFY(mapper.saveProfile(self));
        QVERIFY(mapper.getSelfProfileUuid().isNull());
        // The rows are numeric, other and self. A fourth would mean that saving a known uuid added
        // a row and did not replace the old one.
        QCOMPARE(library.count(QStringLiteral("Profiles")), 3);
        QCOMPARE(mapper.readProfile(QStringLiteral("self"))->displayName(),
                 QStringLiteral("Renamed"));

        mapper.deleteAllProfiles();
        QCOMPARE(library.count(QStringLiteral("Profiles")), 0);
    }

    void selfSyncDataGoesToTheSignedInUsersRow()
    {
        LibraryTestDatabase library;
        ProfileMapper mapper(library.db, nullptr);
        // Neither profile is marked as self, so the row to update cannot be found through the
        // isSelf column; its uuid has to come from the profile service.
        QVERIFY(mapper.saveProfile(makeProfile(QStringLiteral("me"))));
        QVERIFY(mapper.saveProfile(makeProfile(QStringLiteral("you"))));
        const QString before
                = library.one(QStringLiteral("SELECT clientData FROM Profiles WHERE uuid = 'you'"))
                          .toString();

        IProfileService::setOverwritten(
                IProfileService::Pointer(new ProfileServiceSubstitute(QStringLiteral("me"))));
        mapper.updateSelfProfileSyncData(QStringLiteral("{\"sync_files\":\"nosync\"}"));
        // Put back before the checks, because a failing QCOMPARE returns from the test at once and
        // would leave the substitute in place for the tests that follow.
        IProfileService::setOverwritten(IProfileService::Pointer());

        QCOMPARE(library.one(QStringLiteral("SELECT clientData FROM Profiles WHERE uuid = 'me'"))
                         .toString(),
                 QStringLiteral("{\"sync_files\":\"nosync\"}"));
        QCOMPARE(library.one(QStringLiteral("SELECT clientData FROM Profiles WHERE uuid = 'you'"))
                         .toString(),
                 before);
    }

    void createFollowsTheCurrentLibrary()
    {
        const IDatabaseService::Pointer holder = IDatabaseService::instance();
        // Requires that earlier tests left no database in the shared service. Without one,
        // create() returns a null Pointer and not a mapper that fails later.
        QVERIFY(!holder->database());
        QVERIFY(!ProfileMapper::create());

        LibraryTestDatabase library;
        holder->setDatabase(library.db);
        const ProfileMapper::Pointer mapper = ProfileMapper::create();
        // Cleared before the checks for the same reason as the overwritten service above. The
        // mapper keeps the database it was created with, as the last comparison shows.
        holder->setDatabase(SqliteDatabase::Pointer());
        QVERIFY(mapper);
        QCOMPARE(mapper->database().data(), library.db.data());
    }

    void failingStatementsAreLoggedWithTheirText()
    {
        LibraryTestDatabase library;
        ProfileMapper mapper(library.db, nullptr);
        // Statements that fail when they run, so the log names them: writes
        // are refused by triggers, reads stop on a column that overflows.
        for (const char *event : {"INSERT", "UPDATE", "DELETE"}) {
            // arg() replaces both occurrences of %1, so INSERT gives "CREATE TRIGGER refuseINSERT
            // BEFORE INSERT ON Profiles". RAISE(ABORT) lets the statement prepare normally and
            // fail when it runs.
            QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON Profiles "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                         .arg(QLatin1String(event))));
        }
        LogCapture log;
        QVERIFY(!mapper.saveProfile(makeProfile(QStringLiteral("x"))));
        IProfileService::setOverwritten(
                IProfileService::Pointer(new ProfileServiceSubstitute(QStringLiteral("x"))));
        // The INSERT trigger has done its part and would refuse the rows needed next. The UPDATE
        // and DELETE triggers stay.
        QVERIFY(library.exec(QStringLiteral("DROP TRIGGER refuseINSERT")));
        // SQLite fires these triggers once for each affected row, so UPDATE and DELETE fail only
        // if there is a row to change. The uuid x matches the substitute service, and the two
        // isSelf values give each later lookup a row to hit.
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Profiles (uuid, isSelf) VALUES ('x', 'true'), ('y', 'false')")));
        mapper.updateSelfProfileSyncData(QStringLiteral("{}"));
        IProfileService::setOverwritten(IProfileService::Pointer());
        mapper.deleteAllProfiles();
        // Both rows are still there, so the refused DELETE removed nothing.
        QCOMPARE(library.count(QStringLiteral("Profiles")), 2);

        QVERIFY(library.exec(QStringLiteral("ALTER TABLE Profiles RENAME TO StoredProfiles")));
        // abs() of the smallest 64-bit integer has no 64-bit result, and SQLite raises an overflow
        // error when it evaluates the column. The view offers every column the mapper selects, so
        // the statements still prepare and fail only at the first row.
        QVERIFY(library.exec(QStringLiteral(
                "CREATE VIEW Profiles AS SELECT abs(-9223372036854775808) AS uuid, firstName, "
                "lastName, "
                "displayName, link, clientData, photo, lastSync, isSelf FROM StoredProfiles")));
        // A failed read looks to the caller like an unknown uuid: a null profile, a null uuid or
        // an empty list. Only the log tells them apart.
        QVERIFY(!mapper.readProfile(QStringLiteral("x")));
        QVERIFY(mapper.getSelfProfileUuid().isNull());
        QVERIFY(mapper.getOtherProfileUuids().isEmpty());

        const QString text = log.text();
        // These must match the mapper's SQL character by character, including the two spaces
        // before VALUES. A change to a statement there has to be repeated here.
        const QStringList statements = {
                QStringLiteral("SELECT uuid, firstName, lastName, displayName, link, clientData, "
                               "photo, lastSync, "
                               "isSelf FROM Profiles WHERE uuid = :uuid LIMIT 1"),
                QStringLiteral("SELECT uuid FROM Profiles WHERE isSelf = 'true' LIMIT 1"),
                QStringLiteral("SELECT uuid FROM Profiles WHERE isSelf != 'true'"),
                QStringLiteral("INSERT OR REPLACE INTO Profiles (uuid, firstName, lastName, "
                               "displayName, link, "
                               "clientData, photo, lastSync, isSelf)  VALUES (:uuid, :firstName, "
                               ":lastName, "
                               ":displayName, :link, :clientData, :photo, :lastSync, :isSelf )"),
                QStringLiteral("UPDATE Profiles SET clientData = :clientData WHERE uuid = :uuid"),
                QStringLiteral("DELETE FROM Profiles"),
        };
        // The line break after the statement makes the match end where the logged statement ends,
        // so a longer one that merely begins the same does not pass. The message of QVERIFY2 names
        // the statement that is absent.
        for (const QString &statement : statements)
            QVERIFY2(text.contains(QStringLiteral("Query executed:\n\t") + statement
                                   + QLatin1Char('\n')),
                     qPrintable(statement));
    }
};

CORVANTA_TEST_CLASS(ProfileMapperTest)
#include "tst_ProfileMapper.moc"
