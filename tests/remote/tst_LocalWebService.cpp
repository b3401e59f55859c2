/*
 * Runs the local web service as a child process and checks it over HTTP, from single requests up
 * to full syncs of a library. The sign-in and sync tests go through the program's own client
 * classes, whose session is pointed at the running service; the others send requests straight to
 * its port, with a bearer token where the route needs one. Tests have a temporary home folder of
 * their own, so state carries over only between starts within one test. Several kill the service
 * and start it again over the same folder, to see what it had really stored and which tokens it
 * still accepts.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LocalWebServiceProcess.h"
#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"
#include "data/sync/LeavingOutSteps.h"

#include "data/Document.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/AnnotationService.h"
#include "data/RemoteDataStore.h"
#include "localData/PdfNote.h"
#include "openapi/OApiEventList.h"
#include "openapi/OApiFeaturesList.h"
#include "openapi/OApiServiceStatusList.h"
#include "remote/OApiRequestApplicationFeatures.h"
#include "remote/OApiRequestEvents.h"
#include "remote/FakeOApiRequestIds.h"
#include "remote/ApiFilesTasklet.h"
#include "remote/OApiRequestFiles.h"
#include "remote/OApiRequestIds.h"
#include "remote/OApiRequestRecentlyRead.h"
#include "remote/OApiRequestServiceStatus.h"
#include "services/database/IDatabaseService.h"

#include "libCorvanta/JsonUtils.h"
#include "localWebService/LocalWebService.h"
#include "remote/AccountValidator.h"
#include "shared/utils/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Every byte the service keeps on disk, its journal files too.
QByteArray storedBytes(const QString &folder)
{
    // Reads the top level of the folder only and passes over a file that cannot be opened. A
    // caller that looks for the absence of something must therefore also check that the result is
    // not empty.
    QByteArray bytes;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &name : files) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

// The service as a child process and this process's client session, which
// reaches it. The client sends its token over plain HTTP only to a service
// it was told is a stand-in.
struct LocalServiceClient
{
    // The session begins without a usable address; start() has to succeed before anything is sent
    // through it.
    LocalServiceClient()
        : service(home.path())
        , api(QString(), QString())
    {
        environment.set("TEST_FAKE_PLATFORM_ENDPOINT", "1");
    }

    // (Re)starts the service, on a port of its choosing.
    bool start()
    {
        // On failure the session keeps the endpoint it had, so the caller has to check the result
        // before it sends requests.
        if (!service.start())
            return false;
        // The port may differ after a restart, so the session gets the new address every time.
        // Request objects made earlier then reach the restarted service without being built again.
        api.session().setEndpoint(service.url());
        return true;
    }

    // The order of these members matters. The folder is made first, as the service takes its path,
    // and is destroyed last, when the child process object that works in it is already gone.
    QTemporaryDir home;
    LocalWebServiceProcess service;
    ScopedEnvironment environment;
    ApiTestEnvironment api;
};

// A library file of the program synced against the service, without the
// file steps.
struct LocalServiceLibrary
{
    // Two libraries made with the same profile uuid act as two installations of one user: each has
    // its own folder, and what they have in common has to come through the service.
    explicit LocalServiceLibrary(const QString &profileUuid)
    {
        account.setProfileUuid(profileUuid);
        store.reset(new RemoteDataStore(dir.path(), account, nullptr, {},
                                        QSharedPointer<SyncActionFactory>(new LeavingOutSteps(
                                                LeavingOutSteps::fileSteps()))));
        // Leaves sync() as the one that starts a pass. An hourly sync in between could deliver the
        // finish signal that sync() is waiting for.
        store->suspendAutoHourlySync();
    }
    ~LocalServiceLibrary()
    {
        // The store goes before the shared database service is cleared, so it can still use its
        // database while it shuts down. The service instance outlives this object, and the next
        // library in the same process must not find this one's database or error handler there.
        store.reset();
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }

    // Until two full syncs in a row succeed: the first may leave work for
    // the next (a folder's documents once the folder has its server id).
    bool sync()
    {
        // A failed pass sets the count back to 0. Failure, success, success ends after three
        // passes with true; success, failure, success, failure uses up all four and gives false.
        int succeededInARow = 0;
        for (int pass = 0; pass < 4 && succeededInARow < 2; ++pass) {
            // The spy is connected before the sync starts, as the signal may come during the call
            // itself. In that case the wait is skipped: it would look for a further signal and run
            // until its time is over.
            QSignalSpy finished(store.data(), &RemoteDataStore::syncFinished);
            store->sync(SyncManager::FullSync);
            if (finished.isEmpty() && !finished.wait(TestTime::scaled(60000)))
                return false;
            // The signal says that a pass ended, not how, so the outcome is asked of the sync
            // manager.
            succeededInARow = store->syncManager()->syncSucceeded() ? succeededInARow + 1 : 0;
        }
        return succeededInARow == 2;
    }

    Group *library() const { return store->groupFromRemoteUuid(QString()); }

    // The document is only in this library at first; its server id can be read after a sync() has
    // sent it.
    Document::Pointer add(const QString &title)
    {
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFieldValue(DocumentEnums::TypeField, DocumentEnums::JournalArticle);
        library()->addDocuments({document});
        return document;
    }

    // "title" or "title (trash)", each with the folders holding it.
    QStringList contents() const
    {
        // The lines hold no ids and are sorted, as are the folder names within a line, so two
        // libraries that load in a different order still compare equal. A trashed document in
        // folders B and A reads "title (trash) in A,B".
        QStringList found;
        for (const Document::Pointer &document : library()->documents()) {
            QString line = document->fieldValue<QString>(DocumentEnums::TitleField);
            if (document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
                line += QStringLiteral(" (trash)");
            QStringList folders;
            for (Folder *folder : document->folders())
                folders.append(folder->name());
            folders.sort();
            if (!folders.isEmpty())
                line += QStringLiteral(" in ") + folders.join(QLatin1Char(','));
            found.append(line);
        }
        found.sort();
        return found;
    }

    QTemporaryDir dir;
    Account account;
    QScopedPointer<RemoteDataStore> store;
};

} // namespace

class LocalWebServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the tests of this class, so a service program that was
        // not built is reported once, with the path where it was expected.
        Document::initClass();
        QVERIFY2(QFileInfo::exists(LocalWebServiceProcess::program()),
                 qPrintable(LocalWebServiceProcess::program()));
    }

    // The client's own sign-in: an unknown address makes an account with
    // its profile; another password for it is refused the way the client
    // shows as wrong credentials.
    void signInThroughTheClient()
    {
        LocalServiceClient client;
        QVERIFY(client.start());
        AccountValidator validator;
        // All four outcomes are watched, so that the waits below can end on a refusal as well as
        // on a success.
        QSignalSpy valid(&validator, &AccountValidator::accountValid);
        QSignalSpy profile(&validator, &AccountValidator::accountAndProfileValid);
        QSignalSpy invalid(&validator, &AccountValidator::accountInvalid);
        QSignalSpy cannot(&validator, &AccountValidator::cannotValidate);
        const Account::Credentials credentials {QStringLiteral("ada@example.org"),
                                                QStringLiteral("p&ss=word")};
        validator.validate(credentials);
        // Any outcome ends the wait. A refusal then fails in the checks that follow, with its
        // message, and not after 20 seconds of silence.
        QVERIFY(TestTime::waitFor(
                [&] { return profile.count() == 1 || invalid.count() + cannot.count() > 0; },
                20000));
        // The message may be put together even when the check passes, with no signal recorded.
        // value() then gives an empty entry where at() would be out of range.
        QVERIFY2(cannot.isEmpty(), qPrintable(cannot.value(0).value(2).toString()));
        QCOMPARE(valid.count(), 1);
        QVERIFY(!valid.first().at(1).toString().isEmpty());
        QVERIFY(!profile.first().at(0).toString().isEmpty());
        QCOMPARE(profile.first().at(1).toString(), QStringLiteral("ada@example.org"));
        // The validator leaves the token in the session, which is what lets other request objects
        // work after a sign-in without being handed one.
        QVERIFY(!client.api.session().accessToken().isEmpty());
        const QString profileId = profile.first().at(0).toString();

        // The same address signs in to the same account.
        validator.validate(credentials);
        // The spies keep counting from the first sign-in, so the second success is a count of 2
        // and its arguments are in the last entry.
        QVERIFY(TestTime::waitFor(
                [&] { return profile.count() == 2 || invalid.count() + cannot.count() > 0; },
                20000));
        QCOMPARE(profile.last().at(0).toString(), profileId);

        validator.validate({credentials.email, QStringLiteral("another")});
        QVERIFY(TestTime::waitFor([&] { return invalid.count() == 1; }, 20000));
        // No description: the client shows its own words for it.
        QCOMPARE(invalid.first().at(1).toString(), QString());
        // Still the two successful sign-ins: the refused one must not have reported a valid
        // account as well.
        QCOMPARE(valid.count(), 2);

        // Asked without the client, to see the answer itself. A missing key would also read as an
        // empty string, so the test first makes sure that the description is there and then that
        // it is empty.
        const LocalWebServiceAnswer refused = localWebServiceSignIn(
                client.service.port(), credentials.email, QStringLiteral("x"));
        QCOMPARE(refused.status, 400);
        QVERIFY(refused.json().contains(QStringLiteral("error_description")));
        QCOMPARE(refused.json().value(QStringLiteral("error_description")).toString(), QString());
    }

    // The program's own sync sends a library to the service, which keeps it
    // across a kill; a second, empty library of the same account receives
    // all of it. The other routes a client session uses answer too.
    void aSecondLibraryReceivesTheFirst()
    {
        LocalServiceClient client;
        QVERIFY(client.start());
        // This sign-in gives the session the token that the syncs and the request objects below
        // depend on; none of them is passed one.
        AccountValidator validator;
        QSignalSpy profile(&validator, &AccountValidator::accountAndProfileValid);
        validator.validate({QStringLiteral("fay@example.org"), QStringLiteral("pw")});
        QVERIFY(profile.wait(TestTime::scaled(20000)));
        const QString profileUuid = profile.first().at(0).toString();

        QStringList expected;
        QString keptId;
        {
            // The first library has to be gone before the second is made, as both use the same
            // database service instance. Only the expected lines and the id of one document leave
            // this block.
            LocalServiceLibrary first(profileUuid);
            const Document::Pointer kept = first.add(QStringLiteral("Kept"));
            first.store->annotationService()->addAnnotation(
                    kept,
                    PdfNote::create(PdfPoint(1, QPointF(40, 200)), QStringLiteral("f-hash"),
                                    QString(), QDateTime(), QDateTime(), QString(),
                                    QStringLiteral("A note"), QColor(), Annotation::Linked));
            first.add(QStringLiteral("Plain"));
            const Document::Pointer trashed = first.add(QStringLiteral("Trashed"));
            first.store->startTransaction();
            auto *folder = new Folder(QStringLiteral("Reading"), nullptr, first.library(), nullptr,
                                      false);
            first.library()->addFolders({folder});
            first.store->endTransaction();
            // Neither the folder nor the document has a server id yet, so one pass may not be able
            // to send that they belong together. The sync() below repeats passes, which covers
            // this.
            folder->addDocument(kept);
            QVERIFY(first.sync());
            // Trashed only after a sync, so the service already knows it as a live document and
            // the move has to travel as a change of its own.
            first.library()->stopAccepting({trashed});
            QVERIFY(first.sync());
            expected = first.contents();
            keptId = first.store->remoteUuidFromDocument(kept);
            QCOMPARE(expected,
                     QStringList({QStringLiteral("Kept in Reading"), QStringLiteral("Plain"),
                                  QStringLiteral("Trashed (trash)")}));
        }

        // The upload, the lookup in the second library and the file listing all go by this id.
        // Were it empty, they would fail later with a less clear message.
        QVERIFY(!keptId.isEmpty());

        // A file of the document, and a reading position in it.
        const QByteArray content = "%PDF-1.4 the file's bytes " + QByteArray(70000, 'b');
        // This object is used again after the restart for listing and downloading, so it also
        // shows that requests follow the session to the service's new address.
        OApiRequestFiles files;
        QSignalSpy uploaded(&files, &OApiRequestFiles::uploadFileResult);
        files.uploadFile(content, keptId, QStringLiteral("attachment; filename=\"paper.pdf\""),
                         QStringLiteral("application/pdf"));
        QVERIFY(uploaded.wait(TestTime::scaled(20000)));
        const OApiFileMetadata file = uploaded.first().at(0).value<OApiFileMetadata>();
        QCOMPARE(file.documentId(), keptId);
        QCOMPARE(file.fileName(), QStringLiteral("paper.pdf"));
        // The service reports the SHA-1 of the bytes it received in lowercase hex. Equal hashes
        // mean that the whole body of some 70000 bytes arrived unchanged.
        QCOMPARE(file.filehash(),
                 QString::fromLatin1(
                         QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex()));
        OApiRequestRecentlyRead positions;
        QSignalSpy saved(&positions, &OApiRequestRecentlyRead::saveRecentlyReadResult);
        OApiRecentlyRead position;
        // A position refers to the id the service gave the file, so it can be saved only after the
        // upload was answered.
        position.setFileId(file.id());
        position.setPage(3);
        positions.saveRecentlyRead(position);
        QVERIFY(saved.wait(TestTime::scaled(20000)));

        // For the features, the status and the events the arrival of the result signal is enough;
        // what the answers hold is not compared.
        OApiRequestApplicationFeatures features;
        QSignalSpy featuresListed(&features,
                                  &OApiRequestApplicationFeatures::getApplicationFeaturesResult);
        features.getApplicationFeatures();
        QVERIFY(featuresListed.wait(TestTime::scaled(20000)));
        OApiRequestServiceStatus status;
        QSignalSpy statusListed(&status, &OApiRequestServiceStatus::statusResult);
        status.status();
        QVERIFY(statusListed.wait(TestTime::scaled(20000)));
        OApiRequestEvents events;
        QSignalSpy eventsSent(&events, &OApiRequestEvents::sendResult);
        events.send(OApiEventList({OApiEvent(), OApiEvent()}));
        QVERIFY(eventsSent.wait(TestTime::scaled(20000)));
        OApiRequestIds ids;
        QSignalSpy converted(&ids, &OApiRequestIds::convertIdsToUuidsResult);
        OApiIdToUuid legacyId;
        // Type "document" with id 12 is looked up in the answer as "u12". The service must give
        // the same uuid for that key as the fake used elsewhere in the tests, so the expected
        // value is computed by the fake.
        legacyId.setType(QStringLiteral("document"));
        legacyId.setId(12);
        ids.convertIdsToUuids(OApiIdToUuidList({legacyId}));
        QVERIFY(converted.wait(TestTime::scaled(20000)));
        QCOMPARE(converted.first().at(0).value<OApiIdToUuidMap>().value(QStringLiteral("u12")).id(),
                 FakeOApiRequestIds::uuidForKey(QStringLiteral("u12")));

        // Killed, not asked to stop, so nothing can be written on the way out: what the second
        // library receives was stored before. There is no new sign-in either, so the session's
        // token has to be good across the restart.
        client.service.kill();
        QVERIFY(client.start());
        // Starts from an empty folder. Documents, folder, trash state and note can reach it only
        // from the service.
        LocalServiceLibrary second(profileUuid);
        QVERIFY(second.sync());
        QCOMPARE(second.contents(), expected);
        const Document::Pointer keptThere = second.store->documentFromRemoteUuid(keptId);
        // Checked before its notes are asked for; a null document here means that the server id
        // did not lead to the same document in this library.
        QVERIFY(keptThere);
        QStringList notes;
        for (const Annotation::Pointer &annotation :
             second.store->annotationService()->annotationsForDocument(keptThere))
            notes.append(annotation->note());
        QCOMPARE(notes, QStringList {QStringLiteral("A note")});

        // The first argument limits the listing to the one document; the other filters are left
        // empty.
        QSignalSpy listed(&files, &OApiRequestFiles::getFilesListResult);
        files.getFilesList(keptId, {}, {}, {}, {}, {}, {}, {});
        QVERIFY(listed.wait(TestTime::scaled(20000)));
        const OApiFilesMetadataResultList listing
                = listed.first().at(0).value<OApiFilesMetadataResultList>();
        QCOMPARE(listing.size(), 1);
        QCOMPARE(listing.first().id(), file.id());
        QSignalSpy downloaded(&files, &OApiRequestFiles::downloadFileSaved);
        files.downloadFile(file.id(), QDir::temp().filePath(QStringLiteral("downloaded")),
                           ApiFilesTasklet::FileSizeLimit);
        QVERIFY(downloaded.wait(TestTime::scaled(20000)));
        // The path is taken from the signal and not from the one asked for, so the test reads the
        // file that was really written.
        QFile downloadedFile(downloaded.first().at(0).toString());
        QVERIFY(downloadedFile.open(QIODevice::ReadOnly));
        QCOMPARE(downloadedFile.readAll(), content);
        QSignalSpy read(&positions, &OApiRequestRecentlyRead::getRecentlyReadResult);
        positions.getRecentlyRead();
        QVERIFY(read.wait(TestTime::scaled(20000)));
        const OApiRecentlyReadList readList = read.first().at(0).value<OApiRecentlyReadList>();
        // Exactly one position, for the file uploaded before the kill, at the page saved then.
        QCOMPARE(readList.size(), 1);
        QCOMPARE(readList.first().fileId(), file.id());
        QCOMPARE(readList.first().page(), 3);
    }

    // Tokens are random and kept only as digests; the refresh grant works
    // after the service was killed and started again; without a valid
    // token every route is refused.
    void tokensAcrossARestart()
    {
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        const QString password = QStringLiteral("secret-Pa55word");
        const LocalWebServiceAnswer first
                = localWebServiceSignIn(service.port(), QStringLiteral("bo@example.org"), password);
        QCOMPARE(first.status, 200);
        const QString access = first.json().value(QStringLiteral("access_token")).toString();
        const QString refresh = first.json().value(QStringLiteral("refresh_token")).toString();
        // Only a lower limit for the length is checked here; that the tokens differ between
        // sign-ins is checked below.
        QVERIFY(access.size() >= 32);
        QVERIFY(refresh.size() >= 32);
        // A second sign-in with the same password must give another access token. It must also
        // leave the first refresh token working, as that one is used after the restart.
        const LocalWebServiceAnswer second
                = localWebServiceSignIn(service.port(), QStringLiteral("bo@example.org"), password);
        QCOMPARE(second.status, 200);
        QVERIFY(second.json().value(QStringLiteral("access_token")).toString() != access);

        service.kill();
        QVERIFY(service.start());
        // The refresh token was given out by the process that was killed, so the new one can know
        // it only from what is on disk.
        const LocalWebServiceAnswer renewed = localWebServiceRequest(
                service.port(), "POST", "/oauth/token/", {},
                localWebServiceForm(
                        {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                         {QStringLiteral("refresh_token"), refresh}}));
        QCOMPARE(renewed.status, 200);
        const QString renewedAccess
                = renewed.json().value(QStringLiteral("access_token")).toString();
        QVERIFY(!renewedAccess.isEmpty());
        QCOMPARE(localWebServiceRequest(service.port(), "GET", "/profiles/me/",
                                        {localWebServiceBearer(renewedAccess)})
                         .status,
                 200);
        // The refresh retired the access token it had given out before.
        QCOMPARE(localWebServiceRequest(service.port(), "GET", "/profiles/me/",
                                        {localWebServiceBearer(access)})
                         .status,
                 401);

        // No header, a token nobody gave out, and a real refresh token. The last one shows that
        // the two kinds cannot stand in for each other: a refresh token opens no route.
        const QList<QList<QPair<QByteArray, QByteArray>>> refusedHeaders {
                {},
                {localWebServiceBearer(QStringLiteral("made-up"))},
                {localWebServiceBearer(refresh)}};
        for (const auto &headers : refusedHeaders) {
            QCOMPARE(localWebServiceRequest(service.port(), "GET", "/profiles/me/", headers).status,
                     401);
            QCOMPARE(localWebServiceRequest(service.port(), "GET", "/documents/", headers).status,
                     401);
            // The token is checked before the route. Without a valid one an unknown path answers
            // 401 like a known one; the 404 for it comes only to a client that has signed in.
            QCOMPARE(localWebServiceRequest(service.port(), "GET", "/no/such/route/", headers)
                             .status,
                     401);
        }

        // Neither the password nor a token is on disk or in the log.
        service.kill();
        const QByteArray stored = storedBytes(service.folder());
        const QByteArray logged = service.errorOutput();
        // The checks below look for things that must not be there, and would all pass on an empty
        // read.
        QVERIFY(!stored.isEmpty());
        for (const QString &secret : {password, access, refresh, renewedAccess}) {
            QVERIFY2(!stored.contains(secret.toUtf8()), qPrintable(secret));
            QVERIFY2(!logged.contains(secret.toUtf8()), qPrintable(secret));
        }
    }

    // Only a refresh token renews: an access token offered as one would
    // otherwise keep a one-hour token alive for ever.
    void refreshGrantTakesOnlyARefreshToken_data()
    {
        // The real access token does not exist yet when the rows are made, so the word "access"
        // stands in its place and the test puts the token in after signing in. The other values
        // are sent as they are.
        QTest::addColumn<QString>("offered");
        QTest::newRow("access token") << QStringLiteral("access");
        QTest::newRow("made-up token") << QStringLiteral("made-up");
        QTest::newRow("no token") << QString();
    }

    void refreshGrantTakesOnlyARefreshToken()
    {
        QFETCH(QString, offered);
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        const LocalWebServiceAnswer signedIn = localWebServiceSignIn(
                service.port(), QStringLiteral("di@example.org"), QStringLiteral("pw-1"));
        QCOMPARE(signedIn.status, 200);
        const QString access = signedIn.json().value(QStringLiteral("access_token")).toString();
        QVERIFY(!access.isEmpty());
        const QString token = offered == QLatin1String("access") ? access : offered;

        const LocalWebServiceAnswer renewed = localWebServiceRequest(
                service.port(), "POST", "/oauth/token/", {},
                localWebServiceForm(
                        {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                         {QStringLiteral("refresh_token"), token}}));
        // invalid_grant is the OAuth 2.0 error code for a grant that is not accepted, sent with
        // status 400. The last check makes sure that no token comes along with the error.
        QCOMPARE(renewed.status, 400);
        QCOMPARE(renewed.json().value(QStringLiteral("error")).toString(),
                 QStringLiteral("invalid_grant"));
        QVERIFY(!renewed.json().contains(QStringLiteral("access_token")));
    }

    // The state is private to the user: the folder 0700, the files 0600.
    void stateIsPrivate()
    {
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        // The sign-in gives the service an account to store, so its files are there to be looked
        // at.
        QCOMPARE(localWebServiceSignIn(service.port(), QStringLiteral("cy@example.org"),
                                       QStringLiteral("pw"))
                         .status,
                 200);
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                | QFileDevice::ExeOther;
        // Only the bits of group and others are compared: a mode of 0640 would leave ReadGroup and
        // fail. The whole value cannot be compared with the owner's flags, as on Unix Qt also
        // reports the rights of the current user in it.
        QCOMPARE(QFileInfo(service.folder()).permissions() & others, QFileDevice::Permissions());
        // A folder needs the execute bit to be entered, so the owner has it here; the files are
        // asked for read and write only.
        QVERIFY(QFileInfo(service.folder()).permissions() & QFileDevice::ExeOwner);
        const QStringList files = QDir(service.folder()).entryList(QDir::Files);
        QVERIFY(files.contains(QStringLiteral("service.sqlite")));
        // Goes over whatever files are present, so a journal next to the database has to be as
        // private as the database itself.
        for (const QString &name : files) {
            const QFileInfo info(QDir(service.folder()).filePath(name));
            QCOMPARE(info.permissions() & others, QFileDevice::Permissions());
            QCOMPARE(info.permissions() & owner, owner);
        }
    }

    // A change the service acknowledged is in its file when it is killed
    // at once after the answer.
    void acknowledgedChangeSurvivesAKill()
    {
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        const QString token
                = localWebServiceAccessToken(service.port(), QStringLiteral("di@example.org"));
        const LocalWebServiceAnswer created = localWebServiceRequest(
                service.port(), "POST", "/documents/",
                {localWebServiceBearer(token), {"Content-Type", "application/json"}},
                R"({"title":"Kept","type":"journal"})");
        QCOMPARE(created.status, 201);
        const QString id = created.json().value(QStringLiteral("id")).toString();
        QVERIFY(!id.isEmpty());
        // The trash request is the last thing before the kill. Its 204 is the promise that is
        // tested: once it was sent, the move has to be stored.
        const LocalWebServiceAnswer moved = localWebServiceRequest(
                service.port(), "POST", "/documents/" + id.toUtf8() + "/trash/",
                {localWebServiceBearer(token)});
        QCOMPARE(moved.status, 204);
        service.kill();

        QVERIFY(service.start());
        // The same token is used after the restart. One entry with the right title shows that both
        // changes were kept, the creation and the move to the trash.
        const QVariantList trash
                = JsonUtils::parse(localWebServiceRequest(service.port(), "GET", "/trash/",
                                                          {localWebServiceBearer(token)})
                                           .body)
                          .toList();
        QCOMPARE(trash.size(), 1);
        QCOMPARE(trash.first().toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Kept"));
        // A new creation gets an id of its own, not the one handed out
        // before the kill.
        const LocalWebServiceAnswer next
                = localWebServiceRequest(service.port(), "POST", "/documents/",
                                         {localWebServiceBearer(token)}, R"({"title":"Next"})");
        QCOMPARE(next.status, 201);
        QVERIFY(next.json().value(QStringLiteral("id")).toString() != id);
    }

    // A file that is no database stops the start with its name, and is
    // left as it was.
    void unreadableDatabaseStopsTheStart()
    {
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        // The service has not run in this home yet, so its folder has to be made by the test.
        QVERIFY(QDir().mkpath(service.folder()));
        // An SQLite file begins with a fixed header text; 4096 letters x do not, so this cannot be
        // opened as a database.
        const QByteArray garbage(4096, 'x');
        {
            // The inner block closes the file, and so writes it out, before the service looks at
            // it.
            QFile file(service.databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        QByteArray errors;
        QCOMPARE(service.runToEnd(0, &errors), 1);
        QVERIFY2(errors.contains(service.databasePath().toUtf8()), errors.constData());
        QFile file(service.databasePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The same bytes as before: the service has neither emptied the file nor put a new
        // database in its place.
        QCOMPARE(file.readAll(), garbage);
    }

    // A port in use ends the program with status 1; it never moves to
    // another port.
    void takenPortEndsTheProgram()
    {
        QTcpServer holder;
        // Port 0 lets the system pick a free port. The listening server keeps it until the end of
        // the test, so it is certainly taken when the service asks for it.
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QByteArray errors;
        QCOMPARE(service.runToEnd(holder.serverPort(), &errors), 1);
        // The message has to name the port and the option that chooses another, so that the user
        // can act on it.
        QVERIFY2(errors.contains(QByteArray::number(holder.serverPort())), errors.constData());
        QVERIFY2(errors.contains("--port"), errors.constData());
    }

    // Only this machine's clients reach it: requests for another host
    // name and from web pages are refused before anything is served.
    void onlyLocalRequests_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QByteArray>("origin");
        QTest::addColumn<int>("status");
        QTest::newRow("own address") << QByteArray("127.0.0.1:%1") << QByteArray() << 400;
        QTest::newRow("localhost") << QByteArray("localhost:%1") << QByteArray() << 400;
        QTest::newRow("other name") << QByteArray("evil.example:%1") << QByteArray() << 403;
        QTest::newRow("other port") << QByteArray("127.0.0.1:1") << QByteArray() << 403;
        QTest::newRow("web page") << QByteArray("127.0.0.1:%1") << QByteArray("http://evil.example")
                                  << 403;
    }
    void onlyLocalRequests()
    {
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, origin);
        QFETCH(int, status);
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        QList<QPair<QByteArray, QByteArray>> headers {
                {"Host", host.replace("%1", QByteArray::number(service.port()))},
                {"Content-Type", "application/x-www-form-urlencoded"}};
        // An empty origin means that no Origin header is sent, which is how a client that is no
        // web page asks. An empty header would be another case.
        if (!origin.isEmpty())
            headers.append({"Origin", origin});
        // A sign-in without a password: refused as a bad grant (400) when
        // the request gets through at all.
        QCOMPARE(localWebServiceRequest(service.port(), "POST", "/oauth/token/", headers,
                                        "grant_type=password&username=eve%40example.org", false)
                         .status,
                 status);
    }

    // A route the service does not serve answers 404 in JSON, with a log
    // line that names it.
    void unservedRoutes()
    {
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        const QString token
                = localWebServiceAccessToken(service.port(), QStringLiteral("ed@example.org"));
        const LocalWebServiceAnswer unserved = localWebServiceRequest(
                service.port(), "GET", "/catalog_widgets/", {localWebServiceBearer(token)});
        // "not_served" tells a route the service does not know from a served one that found
        // nothing, which answers 404 as well but with "not_found".
        QCOMPARE(unserved.status, 404);
        QCOMPARE(unserved.json().value(QStringLiteral("error")).toString(),
                 QStringLiteral("not_served"));
        // The log line comes through the child's error output, apart from the answer, and may
        // arrive a little later, so it is waited for.
        QVERIFY(TestTime::waitFor(
                [&] { return service.errorOutput().contains("GET /catalog_widgets/"); }, 5000));
    }

    // What the program asks at every start is answered, without a line
    // about a route nobody serves.
    void startRoutes_data()
    {
        // Each row names one field of the JSON answer and the value it must have; other fields are
        // not looked at.
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("style updates") << QByteArray("/styles/?filter=apa,ieee") << 200
                                       << "csls" << QVariant(QVariantList());
        QTest::newRow("style search") << QByteArray("/styles/search?query=nature") << 200
                                      << "total" << QVariant(0);
        QTest::newRow("sign-in migration") << QByteArray("/profiles/me/migratable/") << 200
                                           << "status" << QVariant(QStringLiteral("not"));
        // Both catalogue rows expect 404 and still count as served: the error is "not_found",
        // meaning that the lookup was handled and had no match.
        QTest::newRow("catalogue search") << QByteArray("/metadata/?doi=10.1000%2Fxyz") << 404
                                          << "error" << QVariant(QStringLiteral("not_found"));
        QTest::newRow("catalogue by identifier")
                << QByteArray("/metadata/doi?doi=10.1000%2Fxyz") << 404 << "error"
                << QVariant(QStringLiteral("not_found"));
    }

    void startRoutes()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        const QString token
                = localWebServiceAccessToken(service.port(), QStringLiteral("ed@example.org"));
        const LocalWebServiceAnswer answer = localWebServiceRequest(
                service.port(), "GET", target, {localWebServiceBearer(token)});
        QCOMPARE(answer.status, status);
        // Holds for the 404 rows too, so a client can parse every one of these answers in the same
        // way.
        QCOMPARE(answer.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(answer.json().value(key), value);
        // A request after it is logged first when the service has a line
        // to write: none came for this one.
        localWebServiceRequest(service.port(), "GET", "/catalog_widgets/",
                               {localWebServiceBearer(token)});
        QVERIFY(TestTime::waitFor(
                [&] { return service.errorOutput().contains("GET /catalog_widgets/"); }, 5000));
        // The three beginnings cover the targets in startRoutes_data. A new row with another
        // beginning needs a check of its own here, or a log line about it would go unnoticed.
        QVERIFY2(!service.errorOutput().contains("Route not served: GET /styles")
                         && !service.errorOutput().contains("Route not served: GET /profiles")
                         && !service.errorOutput().contains("Route not served: GET /metadata"),
                 service.errorOutput().constData());
    }

    // The service dates its answers and the documents added through it by
    // the time of day, also after a restart over its kept state.
    void answersWithTheRealClock()
    {
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        // The first run works on an empty state, the second on what the first one left behind when
        // it was killed.
        for (int run = 0; run < 2; ++run) {
            QVERIFY(service.start());
            const QString token
                    = localWebServiceAccessToken(service.port(), QStringLiteral("ed@example.org"));
            // The Date header has whole seconds only. An answer given at 12:00:00.9 is dated
            // 12:00:00, which would lie before an exact lower limit; two seconds of room allow for
            // that.
            const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
            const LocalWebServiceAnswer created = localWebServiceRequest(
                    service.port(), "POST", "/documents/",
                    {localWebServiceBearer(token), {"Content-Type", "application/json"}},
                    R"({"title":"Dated today","type":"journal"})");
            QCOMPARE(created.status, 201);
            const LocalWebServiceAnswer listed = localWebServiceRequest(
                    service.port(), "GET", "/documents/", {localWebServiceBearer(token)});
            QCOMPARE(listed.status, 200);
            const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(120);
            // HTTP dates have English day and month names whatever the language of the system, so
            // they are read with the C locale. GMT is quoted in the format, so it is matched as
            // text and sets no time zone.
            const QDateTime dated = QLocale::c().toDateTime(
                    QString::fromLatin1(listed.header("Date")),
                    QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
            QVERIFY2(dated.isValid(), listed.head.constData());
            // The parsed value counts as local time. setTimeSpec keeps the clock reading and only
            // changes what it means, so 12:00 becomes 12:00 UTC; a conversion would move it by the
            // local offset.
            QDateTime datedUtc = dated;
            datedUtc.setTimeSpec(Qt::UTC);
            QVERIFY2(datedUtc >= before && datedUtc <= after, listed.head.constData());
            const QVariantList documents = JsonUtils::parse(listed.body).toList();
            // One document in the first run, two in the second, as the one from before the kill
            // must still be listed.
            QCOMPARE(documents.size(), run + 1);
            for (const QVariant &document : documents) {
                const QDateTime added = QDateTime::fromString(
                        document.toMap().value(QStringLiteral("created")).toString(),
                        Qt::ISODateWithMs);
                // In the second run the list also has the first run's document, which is older
                // than this run's lower limit. The creation times are therefore checked by day and
                // upper limit only.
                QVERIFY2(added.isValid() && added.toUTC().date() == before.date()
                                 && added <= after,
                         qPrintable(document.toMap().value(QStringLiteral("created")).toString()));
            }
            service.kill();
        }
    }

    // Files up to their limit reach the service; larger bodies, and
    // records beyond theirs, are refused.
    void bodyLimits_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        // One byte more than the limit is the smallest body that has to be refused; 413 is the
        // HTTP status for a body that is too large.
        QTest::newRow("record over its limit")
                << QByteArray("/documents/") << int(LocalWebService::MaxRecordSize) + 1 << 413;
        // Refused for naming no document, once the whole body was read.
        QTest::newRow("file of 40 MB") << QByteArray("/files/") << 40 * 1024 * 1024 << 404;
        // Together with the row above, this shows that files have a limit apart from that of
        // records: 40 MB is read in full here, and a 413 comes only beyond MaxFileSize.
        QTest::newRow("file over its limit")
                << QByteArray("/files/") << int(LocalWebService::MaxFileSize) + 1 << 413;
    }
    void bodyLimits()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, size);
        QFETCH(int, status);
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        const QString token
                = localWebServiceAccessToken(service.port(), QStringLiteral("gil@example.org"));
        // The content has no meaning. Where the size is accepted, the answer is about the missing
        // document, and that 404 proves that the limit did not stop the request.
        QCOMPARE(localWebServiceRequest(service.port(), "POST", path,
                                        {localWebServiceBearer(token)}, QByteArray(size, 'x'))
                         .status,
                 status);
        // After a refused body the service has to go on answering, and the token has to be as good
        // as before.
        QCOMPARE(localWebServiceRequest(service.port(), "GET", "/profiles/me/",
                                        {localWebServiceBearer(token)})
                         .status,
                 200);
    }

    // An access token lives as long as expires_in says, and a refresh ends
    // the access tokens the refresh token gave out before.
    void accessTokensExpireAndRefreshRetiresTheOld()
    {
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        // A lifetime of two seconds lets the test see a token expire without a long wait. The
        // service must report the same number in expires_in.
        QVERIFY(service.start(0, {QStringLiteral("--access-token-lifetime"), QStringLiteral("2")}));
        const LocalWebServiceAnswer signedIn = localWebServiceSignIn(
                service.port(), QStringLiteral("ex@example.org"), QStringLiteral("pw-1"));
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(signedIn.json().value(QStringLiteral("expires_in")).toInt(), 2);
        const QString first = signedIn.json().value(QStringLiteral("access_token")).toString();
        const QString refresh = signedIn.json().value(QStringLiteral("refresh_token")).toString();
        const auto me = [&](const QString &token) {
            return localWebServiceRequest(service.port(), "GET", "/profiles/me/",
                                          {localWebServiceBearer(token)})
                    .status;
        };
        QCOMPARE(me(first), 200);

        const LocalWebServiceAnswer renewed = localWebServiceRequest(
                service.port(), "POST", "/oauth/token/", {},
                localWebServiceForm(
                        {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                         {QStringLiteral("refresh_token"), refresh}}));
        QCOMPARE(renewed.status, 200);
        const QString second = renewed.json().value(QStringLiteral("access_token")).toString();
        QVERIFY(second != first);
        // Both checks come before the wait: after two seconds either token would be refused for
        // its age, which would say nothing about the refresh.
        QCOMPARE(me(first), 401);
        QCOMPARE(me(second), 200);

        // Half a second more than the lifetime, counted from a moment after the token was given
        // out, so it has expired by then.
        QTest::qWait(2500);
        QCOMPARE(me(second), 401);
    }

    // Bodies are freed once answered: many large posts leave the service
    // about as large as it was, refused or taken.
    void bodiesAreNotKept_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Large enough to show in the size of the process, yet within the limit for records: the
        // folder row has to get its 409, not a 413.
        const int size = 7 * 1024 * 1024;
        QTest::newRow("file naming no document")
                << QByteArray("/files/") << QByteArray(size, 'x') << 404;
        // Refused as the name is taken (by a folder made first).
        QTest::newRow("folder")
                << QByteArray("/folders/")
                << QByteArray("{\"name\":\"Notes\",\"pad\":\"" + QByteArray(size, 'x') + "\"}")
                << 409;
    }
    void bodiesAreNotKept()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer holds freed blocks back (256 MB of them by default)
        // before it gives their memory up, so the child's size would count
        // every body it has already freed. Told to hold none back, its size
        // shows what it keeps.
        ScopedEnvironment environment;
        const QByteArray options = qgetenv("ASAN_OPTIONS");
        // Added to the options already set, so that those still apply. It has to happen before the
        // service starts, as a child process gets its environment at that moment.
        environment.set("ASAN_OPTIONS",
                        options + (options.isEmpty() ? "" : " ") + "quarantine_size_mb=0");
#endif
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        const QString token
                = localWebServiceAccessToken(service.port(), QStringLiteral("big@example.org"));
        // This takes the name "Notes", which is what makes each post of the folder row end in a
        // 409.
        QCOMPARE(localWebServiceRequest(service.port(), "POST", "/folders/",
                                        {localWebServiceBearer(token)}, "{\"name\":\"Notes\"}")
                         .status,
                 201);
        // Measured after a sign-in and a first request, so that what the service sets up for these
        // does not count as growth.
        const qint64 before = service.residentBytes();
        // A size of 0 or less would mean that it could not be measured, and the growth computed
        // from it would mean nothing.
        QVERIFY(before > 0);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(localWebServiceRequest(service.port(), "POST", path,
                                            {localWebServiceBearer(token)}, body)
                             .status,
                     status);
        // 40 bodies of 7 MB are 280 MB. Keeping them would go far beyond the 100 MB allowed, while
        // the memory an allocator holds for reuse has room below it.
        const qint64 growth = service.residentBytes() - before;
        QVERIFY2(growth < 100 * 1024 * 1024, QByteArray::number(growth).constData());
    }

    // Without a valid token the answer comes at once: no body is waited
    // for, let alone held.
    void theTokenIsCheckedBeforeTheBody()
    {
        QTemporaryDir home;
        LocalWebServiceProcess service(home.path());
        QVERIFY(service.start());
        // A plain socket can announce a body and then hold it back, which is the case to be
        // tested.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service.port());
        QVERIFY(socket.waitForConnected(5000));
        // The header promises 5000000 bytes and a single one follows. A service that read the body
        // first would still be waiting for the rest when the time is up.
        socket.write("POST /documents/ HTTP/1.1\r\nHost: 127.0.0.1:"
                     + QByteArray::number(service.port())
                     + "\r\nAuthorization: Bearer made-up\r\nContent-Type: application/json"
                       "\r\nContent-Length: 5000000\r\n\r\n{");
        QByteArray answer;
        QVERIFY(TestTime::waitFor(
                [&] {
                    // Waiting on the socket lets it take in data between two looks. The answer may
                    // come in pieces, so they are collected until the empty line that ends the
                    // HTTP header.
                    socket.waitForReadyRead(50);
                    answer += socket.readAll();
                    return answer.contains("\r\n\r\n");
                },
                5000));
        QVERIFY2(answer.startsWith("HTTP/1.1 401"), answer.constData());
    }
};

// The class with its Q_OBJECT is declared in a source file, so the code moc makes for it is
// included by name at the end.
CORVANTA_TEST_CLASS(LocalWebServiceTest)

#include "tst_LocalWebService.moc"
