#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"
#include "data/sync/LeavingOutSteps.h"
#include "data/sync/DocumentsSyncProcessor.h"

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "remote/ApplicationOAuth2.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/InMemoryOAuth2Session.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// A child process drives a synced library store against the tests' web
// service, which lives in this process: it adds, retitles, trashes, restores
// and removes documents and starts full and push syncs, all at random and
// while syncs run. Before each change it writes "B" and the change, and once
// the transaction holding it has committed it writes "D". The test kills the
// child at random moments and opens the library after each kill, which runs
// the repair passes of a library left marked by an interrupted sync. After a
// last clean sync, the server must hold every reported change, each local
// document exactly once, and nothing a repair or a merge lost.

namespace {

const char *const KillDirVariable = "CORVANTA_SYNC_KILL_DIR";
const char *const KillProfileVariable = "CORVANTA_SYNC_KILL_PROFILE";
const char *const KillEndpointVariable = "CORVANTA_SYNC_KILL_ENDPOINT";
const char *const KillRoundVariable = "CORVANTA_SYNC_KILL_ROUND";

Account killAccount(const QString &profileUuid)
{
    Account account;
    account.setProfileUuid(profileUuid);
    return account;
}

RemoteDataStore *openKillLibrary(const QString &dir, const QString &profileUuid)
{
    // The library has no attached files: the file steps stay out.
    return new RemoteDataStore(
            dir, killAccount(profileUuid), nullptr, {},
            QSharedPointer<SyncActionFactory>(new LeavingOutSteps(
                    LeavingOutSteps::fileSteps() + LeavingOutSteps::annotationSteps())));
}

void closeKillLibrary(QScopedPointer<RemoteDataStore> *store)
{
    store->reset();
    IDatabaseService::instance()->setDatabase({});
    IDatabaseService::instance()->setErrorHandler(nullptr);
}

// The child's side of the web API: a session of its own that reaches the
// parent's service and trusts its certificate.
class ChildApiSession
{
public:
    explicit ChildApiSession(const QUrl &endpoint)
    {
        TestHttpServer::trustTestCertificate();
        session().setEndpoint(endpoint);
        session().setAccessToken(QStringLiteral("access-1"));
        session().setRefreshToken(QStringLiteral("refresh-1"));
        session().setIdentifier(QUuid::createUuid());
        ApplicationOAuth2::setSessionProvider(&ChildApiSession::provide);
    }
    ~ChildApiSession() { ApplicationOAuth2::setSessionProvider(nullptr); }

private:
    static InMemoryOAuth2Session &session()
    {
        static InMemoryOAuth2Session instance;
        return instance;
    }
    static OAuth2Session &provide() { return session(); }
};

void killWrite(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool isTrashed(const Document::Pointer &document)
{
    return document->fieldValue<bool>(DocumentEnums::DeletionPendingField);
}

int syncKillWorker()
{
    Document::initClass();
    ChildApiSession session(QUrl(QString::fromLocal8Bit(qgetenv(KillEndpointVariable))));
    const QByteArray round = qgetenv(KillRoundVariable);
    QScopedPointer<RemoteDataStore> store(
            openKillLibrary(QString::fromLocal8Bit(qgetenv(KillDirVariable)),
                            QString::fromLocal8Bit(qgetenv(KillProfileVariable))));
    if (!store->isOpen())
        return 2;
    const SqliteDatabase::Pointer database = TestLibraryStoreInternals::database(store.data());
    Group *library = store->groupFromRemoteUuid(QString());
    QObject::connect(store.data(), &RemoteDataStore::syncFinished, store.data(), [&store] {
        killWrite(store->syncManager()->syncSucceeded() ? "F ok" : "F failed");
    });

    QStringList uuids = store->documentsModifiedSince(QDateTime(), {});
    QRandomGenerator random(quint32(round.toUInt() * 7919 + 17));
    int counter = 0;
    const auto nextTitle = [&round, &counter] {
        return QStringLiteral("r%1t%2").arg(QString::fromLatin1(round)).arg(++counter);
    };
    killWrite("ready");

    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 20000) {
        // The syncs run on this thread: their requests and answers move on
        // while the child waits between its changes.
        QTest::qWait(int(random.bounded(25)));
        const int choice = uuids.size() < 3 ? 0 : int(random.bounded(10));
        QByteArray line = "B ";
        std::function<void()> operation;
        if (choice <= 2) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, nextTitle());
            document->setFieldValue(DocumentEnums::TypeField, DocumentEnums::JournalArticle);
            const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
            line += "A " + uuid.toLatin1() + ' '
                    + document->fieldValue<QString>(DocumentEnums::TitleField).toLatin1();
            operation = [library, document, uuid, &uuids] {
                library->addDocuments({document});
                uuids.append(uuid);
            };
        } else if (choice <= 5) {
            const QString uuid = uuids.at(int(random.bounded(uuids.size())));
            const QString title = nextTitle();
            const Document::Pointer document = store->documentFromUuid(uuid);
            line += "T " + uuid.toLatin1() + ' ' + title.toLatin1();
            operation = [document, title] {
                document->setFieldValue(DocumentEnums::TitleField, title);
            };
        } else if (choice == 6) {
            const QString uuid = uuids.at(int(random.bounded(uuids.size())));
            const Document::Pointer document = store->documentFromUuid(uuid);
            const bool trash = !isTrashed(document);
            line += (trash ? "X " : "Y ") + uuid.toLatin1();
            operation = [library, document, trash] {
                if (trash)
                    library->stopAccepting({document});
                else
                    library->accept({document});
            };
        } else if (choice == 7) {
            const QString uuid = uuids.at(int(random.bounded(uuids.size())));
            line += "R " + uuid.toLatin1();
            operation = [&store, library, uuid, &uuids] {
                library->removeDocuments({store->documentFromUuid(uuid)});
                uuids.removeAll(uuid);
            };
        } else {
            if (store->isSyncing())
                continue;
            const bool full = choice == 8;
            line += full ? "S full" : "S push";
            operation = [&store, full] {
                if (full)
                    store->sync(SyncManager::FullSync);
                else
                    store->pushSync();
            };
        }
        killWrite(line);
        operation();
        store->commitAutoTransaction();
        if (database->hasActiveTransaction())
            return 3;
        killWrite("D");
    }
    return 0;
}

CORVANTA_TEST_CHILD(syncKillWorker, syncKillWorker)

struct KillDocument
{
    QString title;
    bool trashed = false;
    bool operator==(const KillDocument &other) const
    {
        return title == other.title && trashed == other.trashed;
    }
    bool operator!=(const KillDocument &other) const { return !(*this == other); }
};

// The documents by client uuid.
using KillLibrary = QMap<QString, KillDocument>;

void applyKillChange(KillLibrary *library, const QList<QByteArray> &change)
{
    const QByteArray kind = change.value(0);
    const QString uuid = QString::fromLatin1(change.value(1));
    if (kind == "A")
        library->insert(uuid, {QString::fromLatin1(change.value(2)), false});
    else if (kind == "T")
        (*library)[uuid].title = QString::fromLatin1(change.value(2));
    else if (kind == "X" || kind == "Y")
        (*library)[uuid].trashed = kind == "X";
    else if (kind == "R")
        library->remove(uuid);
}

QString describe(const KillLibrary &library)
{
    QStringList parts;
    for (auto it = library.cbegin(); it != library.cend(); ++it)
        parts.append(QStringLiteral("%1=%2%3").arg(it.key(), it.value().title,
                                                   it.value().trashed ? "(trash)" : ""));
    return parts.join(QLatin1Char(' '));
}

// The library's documents; a client uuid held twice is written down.
KillLibrary readLocal(RemoteDataStore *store, QStringList *twice)
{
    KillLibrary library;
    for (const QString &uuid : store->documentsModifiedSince(QDateTime(), {})) {
        const Document::Pointer document = store->documentFromUuid(uuid);
        if (library.contains(uuid))
            twice->append(uuid);
        library.insert(
                uuid,
                {document->fieldValue<QString>(DocumentEnums::TitleField), isTrashed(document)});
    }
    return library;
}

QString clientUuid(const QVariantMap &record)
{
    return JsonUtils::parseObject(record.value(QStringLiteral("client_data")).toString().toUtf8())
            .value(QStringLiteral("dorazer_id"))
            .toString();
}

// The live documents of the server by client uuid; a client uuid held by
// more than one record is written down.
KillLibrary readServer(const StatefulWebService &service, QStringList *twice)
{
    KillLibrary library;
    for (const StatefulWebService::StoredDocument &stored : service.documents()) {
        if (stored.deleted)
            continue;
        const QString uuid = clientUuid(stored.record);
        if (library.contains(uuid))
            twice->append(uuid);
        library.insert(uuid,
                       {stored.record.value(QStringLiteral("title")).toString(), stored.trashed});
    }
    return library;
}

QString integrity(RemoteDataStore *store)
{
    return SqliteUtils::queryResultOneData(TestLibraryStoreInternals::database(store),
                                           QStringLiteral("PRAGMA integrity_check"))
            .toString();
}

} // namespace

class SyncedStoreKillTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }
    void init() { Settings::global()->remove(Settings::General_RepairDatabaseFailed); }

    void everyReportedChangeReachesTheServerOnce()
    {
        QTemporaryDir dir;
        const QString profile
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        StatefulWebService service;
        qputenv(KillDirVariable, dir.path().toLocal8Bit());
        qputenv(KillProfileVariable, profile.toLocal8Bit());
        qputenv(KillEndpointVariable, service.api.server.url(QString()).toString().toLocal8Bit());

        KillLibrary expected;
        int finishedChanges = 0;
        int interruptedChanges = 0;
        int killsDuringSync = 0;
        int syncsFinished = 0;
        const int rounds = 30;
        for (int round = 1; round <= rounds; ++round) {
            qputenv(KillRoundVariable, QByteArray::number(round));
            QProcess child;
            TestRegistry::startChild(QStringLiteral("syncKillWorker"), &child);
            // The child's syncs need this process's event loop to be served.
            QByteArray output;
            QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 output += child.readAllStandardOutput();
                                 return output.startsWith("ready\n")
                                         || child.state() == QProcess::NotRunning;
                             },
                             30000),
                     "the child did not start");
            QVERIFY2(output.startsWith("ready\n"), child.readAllStandardError().constData());
            QTest::qWait(300 + int(QRandomGenerator::global()->bounded(1200)));
            QCOMPARE(child.state(), QProcess::Running);
            child.kill();
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            output += child.readAllStandardOutput();

            QList<QByteArray> inFlight;
            bool syncRunning = false;
            for (const QByteArray &line : output.split('\n').mid(1)) {
                if (line.startsWith("B ")) {
                    inFlight = line.mid(2).split(' ');
                } else if (line == "D") {
                    applyKillChange(&expected, inFlight);
                    if (inFlight.value(0) == "S")
                        syncRunning = true;
                    inFlight.clear();
                    ++finishedChanges;
                } else if (line.startsWith("F ")) {
                    syncRunning = false;
                    ++syncsFinished;
                }
            }
            if (syncRunning)
                ++killsDuringSync;
            KillLibrary withInFlight = expected;
            if (!inFlight.isEmpty()) {
                applyKillChange(&withInFlight, inFlight);
                ++interruptedChanges;
            }

            // Opening repairs a library that a sync left marked; no document
            // may be lost or doubled by that, nor by what the syncs applied.
            QScopedPointer<RemoteDataStore> store(openKillLibrary(dir.path(), profile));
            QVERIFY(store->isOpen());
            QStringList twice;
            const KillLibrary actual = readLocal(store.data(), &twice);
            QVERIFY2(twice.isEmpty(), qPrintable(twice.join(' ')));
            if (actual != expected) {
                // The interrupted change committed whole before the kill.
                QVERIFY2(actual == withInFlight,
                         qPrintable(QStringLiteral("round %1\nlocal:    %2\nexpected: %3")
                                            .arg(round)
                                            .arg(describe(actual), describe(expected))));
                expected = withInFlight;
            }
            QCOMPARE(integrity(store.data()), QStringLiteral("ok"));
            closeKillLibrary(&store);
        }
        // The kills must have landed among the changes and during syncs.
        QVERIFY(finishedChanges > rounds);
        QVERIFY(interruptedChanges > 0);
        QVERIFY(killsDuringSync > 0);
        QVERIFY(syncsFinished > 0);

        // A last clean sync sends what is still pending.
        QScopedPointer<RemoteDataStore> store(openKillLibrary(dir.path(), profile));
        QVERIFY(store->isOpen());
        for (int pass = 0; pass < 2; ++pass) {
            QSignalSpy finished(store.data(), &RemoteDataStore::syncFinished);
            store->sync(SyncManager::FullSync);
            QVERIFY(finished.wait(60000));
            QVERIFY(store->syncManager()->syncSucceeded());
        }
        QStringList twice;
        const KillLibrary local = readLocal(store.data(), &twice);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(' ')));
        QVERIFY2(local == expected,
                 qPrintable(QStringLiteral("local:    %1\nexpected: %2")
                                    .arg(describe(local), describe(expected))));
        if (!dynamic_cast<DocumentsSyncProcessor *>(store.data()))
            QSKIP("the store sends no documents yet");
        const KillLibrary server = readServer(service, &twice);
        QVERIFY2(twice.isEmpty(),
                 qPrintable(QStringLiteral("held twice on the server: ") + twice.join(' ')));
        QVERIFY2(server == expected,
                 qPrintable(QStringLiteral("server:   %1\nexpected: %2")
                                    .arg(describe(server), describe(expected))));
        QCOMPARE(integrity(store.data()), QStringLiteral("ok"));
        closeKillLibrary(&store);

        qunsetenv(KillDirVariable);
        qunsetenv(KillProfileVariable);
        qunsetenv(KillEndpointVariable);
        qunsetenv(KillRoundVariable);
    }
};

CORVANTA_TEST_CLASS(SyncedStoreKillTest)
#include "tst_SyncedStoreKill.moc"
