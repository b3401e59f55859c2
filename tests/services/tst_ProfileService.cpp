/*
 * Runs ProfileService against a scripted local web API and a temporary library, and checks the
 * order of its signals, the requests it sends and the rows it leaves behind. The services find the
 * library through the shared IDatabaseService, so a test fills a LibraryTestDatabase, calls
 * openLibrary(), and only then creates the service. ProfileEvents records the service's signals as
 * one ordered list, which tests compare as a whole. The own profile is requested under the path
 * name "me", but the answer carries its real uuid, "me-1". cleanup() resets the shared services
 * after each test.
 */
#include "common/ApiTestEnvironment.h"
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "libCorvanta/JsonUtils.h"
#include "services/database/IDatabaseService.h"
#include "services/profile/ProfileMapper.h"
#include "services/profile/ProfileService.h"

#include "services/TestImages.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QString clientData(const QString &files, const QString &publications)
{
    return SyncedFilter::serialize(files, publications);
}

// A profile record as the web API sends it; a photo address only when given.
TestHttpServer::Response profileAnswer(const QString &id, const QString &displayName,
                                       const QString &data
                                       = clientData(QStringLiteral("sync"), QStringLiteral("sync")),
                                       const QUrl &photo = QUrl())
{
    // The names are derived from the id while the display name is chosen by the caller, so a test
    // can tell the server's record from a stored one by displayName() alone.
    QVariantMap record {{QStringLiteral("id"), id},
                        {QStringLiteral("first_name"), QStringLiteral("First ") + id},
                        {QStringLiteral("last_name"), QStringLiteral("Last ") + id},
                        {QStringLiteral("display_name"), displayName},
                        {QStringLiteral("link"), QStringLiteral("https://example.org/") + id},
                        {QStringLiteral("client_data"), data}};
    // The address sits one level down, under "square". Without a valid address the record has no
    // "photo" key at all.
    if (photo.isValid())
        record.insert(QStringLiteral("photo"),
                      QVariantMap {{QStringLiteral("square"), photo.toString()}});
    return ApiTestEnvironment::json(200, record);
}

// A reply that does not complete, which keeps a call in flight until the test cancels it.
TestHttpServer::Response hanging()
{
    TestHttpServer::Response response;
    response.hang = true;
    return response;
}

// What the service announced, in order, as "signal:uuid".
class ProfileEvents : public QObject
{
public:
    explicit ProfileEvents(IProfileService *service)
    {
        // Using this recorder as the context object ends the connections when it is destroyed, so
        // a lambda cannot write into a list that is gone.
        connect(service, &IProfileService::gotSelfProfile, this,
                [this](const CorvantaWebProfile::Pointer &profile) {
                    add("self", profile->id(), profile);
                });
        connect(service, &IProfileService::gotProfile, this,
                [this](const CorvantaWebProfile::Pointer &profile) {
                    add("profile", profile->id(), profile);
                });
        // This signal carries no uuid, so the entry is "selfFailed:" with nothing after the colon.
        // The sync signals below are recorded in the same way.
        connect(service, &IProfileService::gotSelfProfileFailed, this,
                [this](const ApiError &) { add("selfFailed", QString()); });
        connect(service, &IProfileService::gotProfileFailed, this,
                [this](const QString &uuid, const ApiError &) { add("profileFailed", uuid); });
        connect(service, &IProfileService::updatedSelfProfile, this,
                [this](const CorvantaWebProfile::Pointer &profile) {
                    // The profile is left out here, so an "updated" entry adds nothing to the list
                    // of profiles.
                    add("updated", profile->id());
                });
        connect(service, &IProfileService::updatedSelfProfileFailed, this,
                [this](const QString &uuid, const ApiError &) { add("updateFailed", uuid); });
        // One signal with two outcomes becomes two names, so an unsuccessful sync cannot pass for
        // a successful one in a list comparison.
        connect(service, &SyncService::syncComplete, this,
                [this](bool succeeded) { add(succeeded ? "complete" : "incomplete", QString()); });
        connect(service, &SyncService::syncCancelled, this,
                [this] { add("cancelled", QString()); });
    }

    // Returns as soon as the list has at least this many entries, counted from the last clear().
    // Further events may still follow, so a test that must rule them out has to pause before
    // comparing.
    bool waitFor(int count)
    {
        return TestTime::waitFor([&] { return events.size() >= count; }, 15000);
    }

    QStringList events;
    // Only "self" and "profile" events add to this list, so its positions do not match those in
    // events. For "updated", "self", "complete", "profile", the first entry here belongs to the
    // second event.
    QList<CorvantaWebProfile::Pointer> profiles;

private:
    void add(const char *name, const QString &uuid, const CorvantaWebProfile::Pointer &profile = {})
    {
        // For example, "self" and "me-1" give "self:me-1"; an event without a uuid gives just the
        // name and the colon.
        events.append(QLatin1String(name) + QLatin1Char(':') + uuid);
        if (profile)
            profiles.append(profile);
    }
};

} // namespace

class ProfileServiceTest : public QObject
{
    Q_OBJECT

private:
    // The library the services see for the test; gone again at its end.
    void openLibrary(const LibraryTestDatabase &library)
    {
        // The database is handed to the shared service, not to one ProfileService, so it stays
        // visible to all users of that service until cleanup() removes it.
        IDatabaseService::instance()->setDatabase(library.db);
    }

    static void storeProfile(const LibraryTestDatabase &library, const QString &id, bool self,
                             SyncedFilter::SyncPolicy policy = SyncedFilter::SyncAllFiles,
                             const QPixmap &photo = QPixmap())
    {
        const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
        profile->setId(id);
        profile->setFirstName(QStringLiteral("First ") + id);
        profile->setLastName(QStringLiteral("Last ") + id);
        // The "Stored " prefix marks data from the library. An announced "Stored p1" would mean
        // that the server's answer had not been taken over.
        profile->setDisplayName(QStringLiteral("Stored ") + id);
        profile->setSelfProfileEnabled(self);
        profile->setLibrarySyncPolicy(policy);
        // The policy parameter covers the library only; publications stay on SyncAllFiles, so a
        // test can follow one setting that differs from the server and one that does not.
        profile->setMyPublicationsSyncPolicy(SyncedFilter::SyncAllFiles);
        profile->setPhoto(photo);
        // Writes straight to the given database, so a profile can be stored before or after
        // openLibrary().
        QVERIFY(ProfileMapper(library.db, nullptr).saveProfile(profile));
    }

    static QByteArray profilePath(const QString &id)
    {
        // The trailing slash belongs to the path: "p1" gives "/profiles/p1/", and scripted answers
        // are found under exactly this text.
        return QByteArray("/profiles/") + id.toUtf8() + '/';
    }

private slots:
    void initTestCase() { TestHttpServer::trustTestCertificate(); }

    // QtTest runs this after each test, also after one that failed and returned early. That is why
    // the tests here do not reset the shared services themselves.
    void cleanup()
    {
        IDatabaseService::instance()->setDatabase(SqliteDatabase::Pointer());
        IProfileService::setOverwritten(IProfileService::Pointer());
    }

    void aProfileIsAskedOnceAndStoredWithItsPhoto()
    {
        ApiTestEnvironment api;
        LibraryTestDatabase library;
        openLibrary(library);
        api.server.script("/photos/p1.png",
                          {TestHttpServer::text(200, pngOf(Qt::red), "image/png")});
        TestHttpServer::Response answer = profileAnswer(
                QStringLiteral("p1"), QStringLiteral("One"), clientData("sync", "sync"),
                api.server.url(QStringLiteral("/photos/p1.png")));
        // Keeps the first request open while the second getProfile() is made. Without the delay
        // the test would not prove that a call joins one in flight.
        answer.delayMs = 200;
        api.server.script(profilePath(QStringLiteral("p1")), {answer});
        const ProfileService::Pointer service(new ProfileService);
        ProfileEvents events(service.data());

        service->getProfile(QStringLiteral("p1"));
        service->getProfile(QStringLiteral("p1"));
        QVERIFY(events.waitFor(1));
        // Time for a second announcement, or a second request, to show up before both are ruled
        // out.
        QTest::qWait(200);
        QCOMPARE(events.events, QStringList({QStringLiteral("profile:p1")}));
        QCOMPARE(api.server.requestsTo(profilePath(QStringLiteral("p1"))).size(), 1);
        // The profile is announced only once its photo has been downloaded; the picture is already
        // there when the signal arrives.
        QCOMPARE(colourOf(events.profiles.first()->photo()), QColor(Qt::red).rgb());

        const CorvantaWebProfile::Pointer stored
                = ProfileMapper(library.db, nullptr).readProfile(QStringLiteral("p1"));
        QVERIFY(stored);
        QCOMPARE(stored->displayName(), QStringLiteral("One"));
        QCOMPARE(colourOf(stored->photo()), QColor(Qt::red).rgb());

        // Known now: announced again from memory without a request.
        service->getProfile(QStringLiteral("p1"));
        // Checked without running the event loop, so a known profile is announced inside
        // getProfile(). Callers must be ready for the signal before the call returns.
        QCOMPARE(events.events.size(), 2);
        QCOMPARE(api.server.requestsTo(profilePath(QStringLiteral("p1"))).size(), 1);
    }

    void anEmptyUuidFailsWithoutRequest()
    {
        ApiTestEnvironment api;
        const ProfileService::Pointer service(new ProfileService);
        QSignalSpy failed(service.data(), &IProfileService::gotProfileFailed);
        service->getProfile(QString());
        // This failure also comes within the call itself. It is reported under the empty uuid that
        // was passed in.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), QString());
        QCOMPARE(failed.first().at(1).value<ApiError>().errorType(), ApiError::UnknownError);
        QTest::qWait(100);
        QCOMPARE(api.server.requestCount(), 0);
    }

    void theOwnProfileCompletesTheSync()
    {
        ApiTestEnvironment api;
        LibraryTestDatabase library;
        openLibrary(library);
        // The service cannot know its uuid before the first answer, so it asks for "me" and learns
        // "me-1" from the record.
        api.server.script(profilePath(QStringLiteral("me")),
                          {profileAnswer(QStringLiteral("me-1"), QStringLiteral("Ada"))});
        const ProfileService::Pointer service(new ProfileService);
        ProfileEvents events(service.data());
        // Until the own profile is known, "Me" takes the place of its display name.
        QCOMPARE(service->selfAuthorName(), QStringLiteral("Me"));

        service->sync();
        QVERIFY(events.waitFor(3));
        // The order is part of what is tested: the own profile first, then the end of the sync,
        // and the general profile signal last. A listener that acts on syncComplete has therefore
        // already received gotSelfProfile.
        QCOMPARE(events.events,
                 QStringList({QStringLiteral("self:me-1"), QStringLiteral("complete:"),
                              QStringLiteral("profile:me-1")}));
        QCOMPARE(service->selfUuid(), QStringLiteral("me-1"));
        QCOMPARE(service->selfAuthorName(), QStringLiteral("Ada"));
        // Without a photo address, the default photo, without a download.
        QCOMPARE(events.profiles.first()->photo().toImage(),
                 IProfileService::defaultWebProfilePhoto().toImage());
        // The single request is the one for the profile, so using the default photo costs no
        // download.
        QCOMPARE(api.server.requestCount(), 1);
        QCOMPARE(library.one(QStringLiteral("SELECT isSelf FROM Profiles WHERE uuid = 'me-1'"))
                         .toString(),
                 QStringLiteral("true"));
        // The same object is announced and kept, so a change made to the announced profile is seen
        // in the service too.
        QCOMPARE(service->getLocalSelfProfile().data(), events.profiles.first().data());
    }

    void localSyncSettingsWinOverTheServers()
    {
        ApiTestEnvironment api;
        LibraryTestDatabase library;
        storeProfile(library, QStringLiteral("me-1"), true, SyncedFilter::SyncNoFiles);
        openLibrary(library);
        // The library differs from the server in the files setting only: "nosync" here against
        // "sync" there, while publications are "sync" on both sides.
        const QString local = clientData(QStringLiteral("nosync"), QStringLiteral("sync"));
        // The first answer has the server's settings; the change, and every
        // answer after it, the local ones.
        api.server.script(profilePath(QStringLiteral("me")),
                          {profileAnswer(QStringLiteral("me-1"), QStringLiteral("Ada"),
                                         clientData("sync", "sync"))});
        // The scripted answer serves the first GET; the handler takes over once it is used up and
        // gives the same body to the PATCH and to the GET after it.
        api.server.setHandler([&](const TestHttpServer::Request &) {
            return profileAnswer(QStringLiteral("me-1"), QStringLiteral("Ada"), local);
        });
        const ProfileService::Pointer service(new ProfileService);
        // Code that looks up the profile service through IProfileService now gets this one, and so
        // agrees with it on who the signed-in user is.
        IProfileService::setOverwritten(service);
        ProfileEvents events(service.data());
        // The uuid comes from the library row marked as self, before a request has been made.
        QCOMPARE(service->selfUuid(), QStringLiteral("me-1"));

        service->sync();
        QVERIFY(events.waitFor(4));
        // The amendment is finished before the profile is announced, so listeners do not see the
        // server's settings in between.
        QCOMPARE(events.events,
                 QStringList({QStringLiteral("updated:me-1"), QStringLiteral("self:me-1"),
                              QStringLiteral("complete:"), QStringLiteral("profile:me-1")}));

        const QList<TestHttpServer::Request> sent = api.server.requests();
        // The sync reads the profile, finds settings that differ from the library's, sends the
        // local ones, and reads again.
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).method, QByteArray("GET"));
        QCOMPARE(sent.at(1).method, QByteArray("PATCH"));
        QCOMPARE(sent.at(1).path(), profilePath(QStringLiteral("me")));
        QCOMPARE(sent.at(2).method, QByteArray("GET"));
        const QVariantMap body
                = JsonUtils::parseObject(QString::fromUtf8(sent.at(1).body), nullptr);
        QStringList keys = body.keys();
        keys.sort();
        // The exact set of keys matters: the change carries the sync settings and the stored
        // names, but no display name, link or photo.
        QCOMPARE(keys,
                 QStringList({QStringLiteral("client_data"), QStringLiteral("first_name"),
                              QStringLiteral("last_name")}));
        // Both settings are sent, the one that was equal as well, since client_data is a single
        // string that replaces the server's as a whole.
        QCOMPARE(SyncedFilter::parse(body.value(QStringLiteral("client_data")).toString(),
                                     QStringLiteral("sync_files")),
                 QStringLiteral("nosync"));
        QCOMPARE(SyncedFilter::parse(body.value(QStringLiteral("client_data")).toString(),
                                     QStringLiteral("sync_publications")),
                 QStringLiteral("sync"));
        QCOMPARE(events.profiles.first()->librarySyncPolicy(), SyncedFilter::SyncNoFiles);
    }

    // A server that answers a change of the own profile with the sync
    // settings it had: one amendment per sync, and the local settings stay.
    void aServerKeepingItsSyncSettingsGetsOneAmendmentPerSync_data()
    {
        QTest::addColumn<QString>("serverData");
        // A record whose client_data has no content differs from the local settings just as other
        // values do, and must not lead to a different number of amendments.
        QTest::newRow("no settings on the server") << QString();
        QTest::newRow("other settings")
                << clientData(QStringLiteral("sync"), QStringLiteral("sync"));
    }

    void aServerKeepingItsSyncSettingsGetsOneAmendmentPerSync()
    {
        QFETCH(QString, serverData);
        StatefulWebService web;
        web.selfProfile
                = StatefulWebService::profileRecord(QStringLiteral("me-1"), QStringLiteral("Ada"));
        web.selfProfile.insert(QStringLiteral("client_data"), serverData);
        // Only the PATCH is answered here, with the record as it was, so the change is accepted
        // with status 200 but has no effect. Returning false leaves the other requests to the web
        // service.
        web.intercept = [&web](const TestHttpServer::Request &request,
                               TestHttpServer::Response *response) {
            if (request.method != "PATCH")
                return false;
            *response = ApiTestEnvironment::json(200, web.selfProfile);
            return true;
        };
        // Counts over all requests since the server started. Nothing resets it between syncs, so
        // the expected total rises by one each time.
        const auto amendments = [&web] {
            int count = 0;
            for (const TestHttpServer::Request &request : web.api.server.requests())
                count += request.method == "PATCH" ? 1 : 0;
            return count;
        };
        LibraryTestDatabase library;
        storeProfile(library, QStringLiteral("me-1"), true, SyncedFilter::SyncNoFiles);
        openLibrary(library);
        const ProfileService::Pointer service(new ProfileService);
        ProfileEvents events(service.data());

        // The second round is the one that shows whether the service settles: the server still
        // disagrees, and one more amendment is allowed, not a series of them.
        for (int sync = 1; sync <= 2; ++sync) {
            events.events.clear();
            service->sync();
            // A service that kept amending might not reach "complete:" at all. The second
            // condition ends the wait at the first surplus PATCH, so such a run fails on the count
            // at once and not after the timeout.
            QVERIFY(TestTime::waitFor(
                    [&] { return events.events.contains("complete:") || amendments() > sync; },
                    10000));
            QCOMPARE(amendments(), sync);
            QCOMPARE(events.events,
                     QStringList({QStringLiteral("updated:me-1"), QStringLiteral("self:me-1"),
                                  QStringLiteral("complete:"), QStringLiteral("profile:me-1")}));
            // The profile list is not cleared between rounds, so last() and not first() belongs to
            // the current sync.
            QCOMPARE(events.profiles.last()->librarySyncPolicy(), SyncedFilter::SyncNoFiles);
            // The server's settings must not reach the library row either, or the next sync would
            // find both sides equal and the user's choice would be lost.
            QCOMPARE(ProfileMapper(library.db, nullptr)
                             .readProfile(QStringLiteral("me-1"))
                             ->librarySyncPolicy(),
                     SyncedFilter::SyncNoFiles);
        }
    }

    void aProfileUpdateKeepsThePhotoAndSendsNoStandInName()
    {
        StatefulWebService web;
        web.selfProfile
                = StatefulWebService::profileRecord(QStringLiteral("me-1"), QStringLiteral("Ada"));
        web.selfProfile.insert(QStringLiteral("last_name"), QString());
        LibraryTestDatabase library;
        // As a sync stored it: the server's profile has no last name.
        const CorvantaWebProfile::Pointer stored = CorvantaWebProfile::create();
        stored->setId(QStringLiteral("me-1"));
        stored->setFirstName(QStringLiteral("Ada"));
        stored->setDisplayName(QStringLiteral("Ada"));
        stored->setSelfProfileEnabled(true);
        stored->setLibrarySyncPolicy(SyncedFilter::SyncNoFiles);
        stored->setMyPublicationsSyncPolicy(SyncedFilter::SyncAllFiles);
        QPixmap red(4, 4);
        red.fill(Qt::red);
        stored->setPhoto(red);
        QVERIFY(ProfileMapper(library.db, nullptr).saveProfile(stored));
        openLibrary(library);
        const ProfileService::Pointer service(new ProfileService);
        ProfileEvents events(service.data());

        service->updateSelfProfile();
        // One event is enough here: updating outside a sync announces "updated" alone, without a
        // "self" or "profile" entry.
        QVERIFY(events.waitFor(1));
        QCOMPARE(events.events, QStringList({QStringLiteral("updated:me-1")}));
        const QList<TestHttpServer::Request> sent = web.api.server.requests();
        QCOMPARE(sent.size(), 1);
        const QVariantMap body = JsonUtils::parseObject(QString::fromUtf8(sent.first().body));
        // The key is left out altogether. Sending lastName() would write "Unknown" into the user's
        // profile on the server, which the next check looks for in the web service's own record.
        QVERIFY(!body.contains(QStringLiteral("last_name")));
        QCOMPARE(web.selfProfile.value(QStringLiteral("last_name")).toString(), QString());

        const CorvantaWebProfile::Pointer read
                = ProfileMapper(library.db, nullptr).readProfile(QStringLiteral("me-1"));
        // Checked in the row and in memory, because saving a profile replaces the whole row: a
        // profile rebuilt from the answer without its photo would erase the stored one.
        QCOMPARE(colourOf(read->photo()), QColor(Qt::red).rgb());
        QCOMPARE(colourOf(service->getLocalSelfProfile()->photo()), QColor(Qt::red).rgb());
        QCOMPARE(read->librarySyncPolicy(), SyncedFilter::SyncNoFiles);
    }

    void aPhotoThatCannotBeHadKeepsTheStoredOne()
    {
        ApiTestEnvironment api;
        LibraryTestDatabase library;
        QPixmap red(4, 4);
        red.fill(Qt::red);
        // Stored but not marked as self, so the sync asks for p1 as one of the other profiles in
        // the library, besides the own one.
        storeProfile(library, QStringLiteral("p1"), false, SyncedFilter::SyncAllFiles, red);
        openLibrary(library);
        api.server.script(profilePath(QStringLiteral("me")),
                          {profileAnswer(QStringLiteral("me-1"), QStringLiteral("Ada"))});
        api.server.script(profilePath(QStringLiteral("p1")),
                          {profileAnswer(QStringLiteral("p1"), QStringLiteral("One"),
                                         clientData("sync", "sync"),
                                         api.server.url(QStringLiteral("/photos/p1.png")))});
        // The profile itself arrives and only its picture fails, so the new text data has to be
        // combined with the old photo.
        api.server.script("/photos/p1.png", {TestHttpServer::text(404, "gone")});
        const ProfileService::Pointer service(new ProfileService);
        ProfileEvents events(service.data());

        service->sync();
        QVERIFY(TestTime::waitFor(
                [&] { return events.events.contains(QStringLiteral("profile:p1")); }, 15000));
        // The wait ends once p1 has been announced, and the newest entry is taken to be p1; the
        // display name below confirms it.
        const CorvantaWebProfile::Pointer announced = events.profiles.last();
        QCOMPARE(announced->displayName(), QStringLiteral("One"));
        QCOMPARE(colourOf(announced->photo()), QColor(Qt::red).rgb());
        const CorvantaWebProfile::Pointer stored
                = ProfileMapper(library.db, nullptr).readProfile(QStringLiteral("p1"));
        QCOMPARE(stored->displayName(), QStringLiteral("One"));
        // The new name and the old photo are in the same row, so a missing picture does not hold
        // back the rest of the update.
        QCOMPARE(colourOf(stored->photo()), QColor(Qt::red).rgb());
    }

    void cancelForgetsTheCallsInFlight()
    {
        ApiTestEnvironment api;
        LibraryTestDatabase library;
        storeProfile(library, QStringLiteral("p2"), false);
        openLibrary(library);
        api.server.script(profilePath(QStringLiteral("me")), {hanging()});
        api.server.script(profilePath(QStringLiteral("p2")), {hanging()});
        const ProfileService::Pointer service(new ProfileService);
        ProfileEvents events(service.data());

        service->sync();
        // One request is for the own profile and one for the stored p2. Both must have reached the
        // server, or there would be no calls in flight to forget.
        QVERIFY(TestTime::waitFor([&] { return api.server.requestCount() == 2; }, 15000));
        service->cancel();
        // Cancelling announces itself within the call, and the two aborted requests add no failure
        // events of their own.
        QCOMPARE(events.events, QStringList({QStringLiteral("cancelled:")}));

        // The own profile is asked again; the stored one, no longer syncing,
        // comes from the library.
        api.server.script(profilePath(QStringLiteral("me")),
                          {profileAnswer(QStringLiteral("me-1"), QStringLiteral("Ada"))});
        // Had the cancelled call still been remembered as running, this one would join it and wait
        // for an answer that does not come.
        service->getSelfProfile();
        service->getProfile(QStringLiteral("p2"));
        // The four entries are "cancelled:", then "self:me-1" and "profile:me-1" from the new
        // request, and "profile:p2" from the library.
        QVERIFY(events.waitFor(4));
        QTest::qWait(100);
        // Two requests for the own profile, one before and one after the cancel, but still one for
        // p2.
        QCOMPARE(api.server.requestsTo(profilePath(QStringLiteral("me"))).size(), 2);
        QCOMPARE(api.server.requestsTo(profilePath(QStringLiteral("p2"))).size(), 1);
        // The p2 entry does not depend on the network, so its place among the others is not fixed;
        // the test looks for it and does not compare the list.
        QVERIFY(events.events.contains(QStringLiteral("profile:p2")));
        QVERIFY(events.events.contains(QStringLiteral("self:me-1")));
        // Fetching the own profile completes a sync only while one is running, and the cancel
        // ended it.
        QVERIFY(!events.events.contains(QStringLiteral("complete:")));
    }

    void failuresAreReportedAndAskedAgain()
    {
        ApiTestEnvironment api;
        api.server.script(profilePath(QStringLiteral("me")),
                          {ApiTestEnvironment::json(500, QVariantMap())});
        const ProfileService::Pointer service(new ProfileService);
        ProfileEvents events(service.data());

        service->getSelfProfile();
        QVERIFY(events.waitFor(2));
        // Before its uuid is known, the own profile is tracked under the fixed text "Self UUID
        // Temp", and listeners of gotProfileFailed see that text. The general failure comes before
        // the specific one, the reverse of the order on success.
        QCOMPARE(events.events,
                 QStringList({QStringLiteral("profileFailed:Self UUID Temp"),
                              QStringLiteral("selfFailed:")}));

        api.server.script(profilePath(QStringLiteral("me")),
                          {profileAnswer(QStringLiteral("me-1"), QStringLiteral("Ada"))});
        // The failure is not remembered as a result: the same call sends a new request and takes
        // the good answer.
        service->getSelfProfile();
        QVERIFY(events.waitFor(4));
        // The recorder still holds the two entries of the failure, so the comparison starts after
        // them.
        QCOMPARE(events.events.mid(2),
                 QStringList({QStringLiteral("self:me-1"), QStringLiteral("profile:me-1")}));

        // A failed update of the own profile.
        api.server.setHandler([](const TestHttpServer::Request &) {
            return ApiTestEnvironment::json(500, QVariantMap());
        });
        service->updateSelfProfile();
        // Four entries from before and three from the failed update make seven.
        QVERIFY(events.waitFor(7));
        // One failed update is announced through three signals. The uuid is empty in them, so a
        // listener cannot tell from it which profile was meant.
        QCOMPARE(events.events.mid(4),
                 QStringList({QStringLiteral("updateFailed:"), QStringLiteral("profileFailed:"),
                              QStringLiteral("selfFailed:")}));
    }
};

CORVANTA_TEST_CLASS(ProfileServiceTest)
#include "tst_ProfileService.moc"
