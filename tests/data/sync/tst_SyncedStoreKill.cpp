#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "common/TestSeed.h"
#include "data/TestLibraryStore.h"
#include "data/sync/LeavingOutSteps.h"
#include "data/DocumentConflictResolver.h"
#include "data/DocumentObserver.h"
#include "data/FolderSyncMap.h"

#include "data/Folder.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "remote/ApplicationOAuth2.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/InMemoryOAuth2Session.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqliteUtils.h"
// Highlights and sticky notes
#include "common/AnnotationWebService.h"
#include "data/AnnotationService.h"
#include "data/sync/AnnotationSyncEngine.h"
#include "data/sync/StickyNoteConflictResolver.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"

#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

// A child process drives a synced library store against the tests' web
// service, which lives in this process: it adds, retitles, trashes, restores
// and removes documents and starts full and push syncs, all at random and
// while syncs run. Before each change it writes "B" and the change, and once
// the transaction holding it has committed it writes "D". The test kills the
// child at random moments and opens the library after each kill, which runs
// the repair passes of a library left marked by an interrupted sync. After a
// last clean sync, the server must hold every reported change, each local
// document exactly once, and nothing a repair or a merge lost. The choices
// of a run (its changes and kill moments) come from a seed it prints, which
// CORVANTA_KILL_TEST_SEED replays.

namespace {

const char *const KillDirVariable = "CORVANTA_SYNC_KILL_DIR";
const char *const KillProfileVariable = "CORVANTA_SYNC_KILL_PROFILE";
const char *const KillEndpointVariable = "CORVANTA_SYNC_KILL_ENDPOINT";
const char *const KillRoundVariable = "CORVANTA_SYNC_KILL_ROUND";
const char *const KillAtChangeVariable = "CORVANTA_SYNC_KILL_AT_CHANGE";
// The seed of the child's choices, drawn from the test's seed.
const char *const KillChildSeedVariable = "CORVANTA_SYNC_KILL_CHILD_SEED";
// How long a child makes changes after it said it was ready; it ends on its
// own after that, which no round may wait for. Rounds kill it within a few
// seconds, but one that waits for an ended sync may wait long under a
// sanitizer on a loaded machine.
const int KillChildRunMs = 60000;
const char *const KillFoldersVariable = "CORVANTA_SYNC_KILL_FOLDERS";
const char *const KillRunsVariable = "CORVANTA_SYNC_KILL_RUNS";
// A file naming, a line each, the server ids of folders another client made.
const char *const KillForeignFoldersVariable = "CORVANTA_SYNC_KILL_FOREIGN_FOLDERS";
// Highlights and sticky notes
const char *const KillAnnotationsVariable = "CORVANTA_SYNC_KILL_ANNOTATIONS";

Account killAccount(const QString &profileUuid)
{
    Account account;
    account.setProfileUuid(profileUuid);
    return account;
}

// Whether the run changes and syncs folders too.
bool killWithFolders()
{
    return qEnvironmentVariableIntValue(KillFoldersVariable) != 0;
}

RemoteDataStore *openKillLibrary(const QString &dir, const QString &profileUuid)
{
    // The library has no attached files: the file steps stay out.
    QSet<SynchronizeJob::Action> leftOut
            = LeavingOutSteps::fileSteps() + LeavingOutSteps::annotationSteps();
    if (!killWithFolders())
        leftOut += LeavingOutSteps::folderSteps();
    // Highlights and sticky notes
    if (qEnvironmentVariableIntValue(KillAnnotationsVariable) != 0)
        leftOut -= LeavingOutSteps::annotationSteps();
    return new RemoteDataStore(dir, killAccount(profileUuid), nullptr, {},
                               QSharedPointer<SyncActionFactory>(new LeavingOutSteps(leftOut)));
}

// A child's library, named by the parent.
RemoteDataStore *openChildKillLibrary()
{
    return openKillLibrary(QString::fromLocal8Bit(qgetenv(KillDirVariable)),
                           QString::fromLocal8Bit(qgetenv(KillProfileVariable)));
}

// Full syncs one after the other; whether each ended and the last succeeded.
bool syncKillLibrary(RemoteDataStore *store, int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        QSignalSpy finished(store, &RemoteDataStore::syncFinished);
        store->sync(SyncManager::FullSync);
        if (!finished.wait(TestTime::scaled(30000)))
            return false;
    }
    return store->syncManager()->syncSucceeded();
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

// The server ids of the folders another client made, which the child leaves
// alone and the test checks apart.
QSet<QString> killForeignFolders()
{
    QFile file(QString::fromLocal8Bit(qgetenv(KillForeignFoldersVariable)));
    QSet<QString> ids;
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            ids.insert(QString::fromLatin1(line));
    }
    return ids;
}

// The folders of the personal library by local id, but for those another
// client made.
QMap<int, Folder *> killFolders(RemoteDataStore *store)
{
    const QSet<QString> foreign = killForeignFolders();
    QMap<int, Folder *> folders;
    for (Folder *folder : store->allFolders()) {
        const int id = store->idFromFolder(folder);
        if (!foreign.contains(store->folderSyncMap()->serverUuid(id)))
            folders.insert(id, folder);
    }
    return folders;
}

// ---- Highlights and sticky notes ------------------------------------------
// Each is put on a page of its own, whose number names it for good: the
// server gives a created annotation a uuid of its own, which the library
// takes over.

bool killWithAnnotations()
{
    return qEnvironmentVariableIntValue(KillAnnotationsVariable) != 0;
}

int killAnnotationId(const Annotation::Pointer &annotation)
{
    return annotation->region().value(0).pageNumber();
}

// The library's live highlights and notes by the page that names them; one
// deleted but not yet confirmed by the server is left out.
QMultiMap<int, Annotation::Pointer> killAnnotations(RemoteDataStore *store,
                                                    const QStringList &uuids)
{
    QMultiMap<int, Annotation::Pointer> annotations;
    for (const QString &uuid : uuids) {
        const QSet<Annotation::Pointer> held
                = store->annotationService()->annotationsForDocument(store->documentFromUuid(uuid));
        for (const Annotation::Pointer &annotation : held) {
            if (!annotation->isUnlinked())
                annotations.insert(killAnnotationId(annotation), annotation);
        }
    }
    return annotations;
}

// Sticky notes changed on both sides keep the library's text, as a user
// keeping their own version would.
void keepLocalStickyNotes(RemoteDataStore *store)
{
    QObject::connect(store->annotationService(), &AnnotationService::conflictResolutionRequested,
                     store, [](StickyNoteConflictResolver *resolver) {
                         for (const QString &uuid : resolver->conflictingUuids())
                             resolver->setResolved(uuid);
                     });
}

QByteArray killColour(QRandomGenerator *random)
{
    static const QByteArrayList colours {"#ff0000", "#00aa00", "#0000ff", "#cc8800", "#884488"};
    return colours.at(int(random->bounded(colours.size())));
}

// Builds a random change of a highlight or note (a new one when there is
// none): the report's line and the change itself.
void killAnnotationChange(RemoteDataStore *store, const QStringList &uuids,
                          QRandomGenerator *random, int *made, const QString &text,
                          QByteArray *line, std::function<QByteArray()> *operation)
{
    const QMultiMap<int, Annotation::Pointer> held = killAnnotations(store, uuids);
    const int kind = held.isEmpty() ? 0 : int(random->bounded(10));
    const int x = 10 + int(random->bounded(500));
    if (kind <= 2) {
        const QString uuid = uuids.at(int(random->bounded(uuids.size())));
        const Document::Pointer document = store->documentFromUuid(uuid);
        const int page = qEnvironmentVariableIntValue(KillRoundVariable) * 1000 + ++*made;
        Annotation::Pointer added;
        if (random->bounded(2)) {
            const QByteArray colour = killColour(random);
            added = PdfHighlight::create({PdfRect(quint16(page), QRectF(x, 100, 50, 12))},
                                         QStringLiteral("kill-file"), QString(), QDateTime(),
                                         Annotation::Linked, QString(),
                                         QColor(QString::fromLatin1(colour)));
            *line += "H " + QByteArray::number(page) + ' ' + uuid.toLatin1() + ' ' + colour + ' '
                    + QByteArray::number(x);
        } else {
            added = PdfNote::create(PdfPoint(quint16(page), QPointF(x, 200)),
                                    QStringLiteral("kill-file"), QString(), QDateTime(),
                                    QDateTime(), QString(), text, QColor(), Annotation::Linked);
            *line += "P " + QByteArray::number(page) + ' ' + uuid.toLatin1() + ' ' + text.toLatin1()
                    + ' ' + QByteArray::number(x);
        }
        *operation = [store, document, added] {
            store->annotationService()->addAnnotation(document, added);
            return QByteArray();
        };
        return;
    }
    const int id = held.keys().at(int(random->bounded(held.size())));
    const Annotation::Pointer annotation = held.value(id);
    const bool note = annotation->type() == Annotation::NoteType;
    if (kind <= 4 && note) {
        *line += "G " + QByteArray::number(id) + ' ' + text.toLatin1();
        *operation = [annotation, text] {
            annotation->setNote(text);
            return QByteArray();
        };
    } else if (kind <= 4) {
        const QByteArray colour = killColour(random);
        *line += "K " + QByteArray::number(id) + ' ' + colour;
        *operation = [annotation, colour] {
            annotation->setColor(QColor(QString::fromLatin1(colour)));
            return QByteArray();
        };
    } else if (kind <= 7) {
        *line += "J " + QByteArray::number(id) + ' ' + QByteArray::number(x);
        *operation = [annotation, note, id, x] {
            if (note)
                annotation->setPosition(PdfPoint(quint16(id), QPointF(x, 200)));
            else
                annotation->setRegion({PdfRect(quint16(id), QRectF(x, 100, 50, 12))});
            return QByteArray();
        };
    } else {
        *line += "Z " + QByteArray::number(id);
        *operation = [annotation] {
            annotation->unlink();
            return QByteArray();
        };
    }
}
// ---- end of highlights and sticky notes -------------------------------------

int syncKillWorker()
{
    Document::initClass();
    ChildApiSession session(QUrl(QString::fromLocal8Bit(qgetenv(KillEndpointVariable))));
    const QByteArray round = qgetenv(KillRoundVariable);
    QScopedPointer<RemoteDataStore> store(openChildKillLibrary());
    if (!store->isOpen())
        return 2;
    const SqliteDatabase::Pointer database = TestLibraryStoreInternals::database(store.data());
    Group *library = store->groupFromRemoteUuid(QString());
    QObject::connect(store.data(), &RemoteDataStore::syncFinished, store.data(), [&store] {
        killWrite(store->syncManager()->syncSucceeded() ? "F ok" : "F failed");
    });
    // Highlights and sticky notes
    keepLocalStickyNotes(store.data());
    int annotationsMade = 0;
    const int annotationChoice = 100;

    QStringList uuids = store->documentsModifiedSince(QDateTime(), {});
    QRandomGenerator random(qEnvironmentVariable(KillChildSeedVariable).toUInt());
    int counter = 0;
    const auto nextName = [&round, &counter](char kind) {
        return QStringLiteral("r%1%2%3").arg(QString::fromLatin1(round)).arg(kind).arg(++counter);
    };
    const auto anyDocument = [&] { return uuids.at(int(random.bounded(uuids.size()))); };
    const int killAtChange = qEnvironmentVariableIntValue(KillAtChangeVariable);
    int changes = 0;
    killWrite("ready");

    QElapsedTimer running;
    running.start();
    while (running.elapsed() < KillChildRunMs) {
        // The syncs run on this thread: their requests and answers move on
        // while the child waits between its changes.
        QTest::qWait(5 + int(random.bounded(40)));
        const QMap<int, Folder *> folders = killFolders(store.data());
        int choice = uuids.size() < 3 ? 0 : int(random.bounded(20));
        if ((choice >= 9 && choice <= 14 && !killWithFolders())
            || (choice >= 10 && choice <= 14 && folders.isEmpty())
            || (choice == 9 && folders.size() > 8) || (choice == 12 && folders.size() < 4))
            choice = 4;
        // Highlights and sticky notes, in the runs that change them: about a
        // third of the changes.
        if (killWithAnnotations() && uuids.size() >= 3 && random.bounded(3) == 0)
            choice = annotationChoice;
        const int anyFolderId
                = folders.isEmpty() ? 0 : folders.keys().at(int(random.bounded(folders.size())));
        Folder *anyFolder = folders.value(anyFolderId);
        QByteArray line = "B ";
        // Returns what the report of the finished change adds: a new id.
        std::function<QByteArray()> operation;
        if (choice <= 3) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, nextName('t'));
            document->setFieldValue(DocumentEnums::TypeField, DocumentEnums::JournalArticle);
            const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
            line += "A " + uuid.toLatin1() + ' '
                    + document->fieldValue<QString>(DocumentEnums::TitleField).toLatin1();
            operation = [library, document, uuid, &uuids] {
                library->addDocuments({document});
                uuids.append(uuid);
                return QByteArray();
            };
        } else if (choice <= 6) {
            const QString uuid = anyDocument();
            const QString title = nextName('t');
            const Document::Pointer document = store->documentFromUuid(uuid);
            line += "T " + uuid.toLatin1() + ' ' + title.toLatin1();
            operation = [document, title] {
                document->setFieldValue(DocumentEnums::TitleField, title);
                return QByteArray();
            };
        } else if (choice == 7) {
            const QString uuid = anyDocument();
            const Document::Pointer document = store->documentFromUuid(uuid);
            const bool trash = !isTrashed(document);
            line += (trash ? "X " : "Y ") + uuid.toLatin1();
            operation = [library, document, trash] {
                if (trash)
                    library->stopAccepting({document});
                else
                    library->accept({document});
                return QByteArray();
            };
        } else if (choice == 8) {
            const QString uuid = anyDocument();
            line += "R " + uuid.toLatin1();
            operation = [&store, library, uuid, &uuids] {
                library->removeDocuments({store->documentFromUuid(uuid)});
                uuids.removeAll(uuid);
                return QByteArray();
            };
        } else if (choice == 9) {
            // A top-level folder, or one inside another.
            const QString name = nextName('f');
            Folder *parent = random.bounded(2) ? anyFolder : nullptr;
            line += "C " + name.toLatin1() + ' '
                    + QByteArray::number(parent ? store->idFromFolder(parent) : 0);
            operation = [&store, library, name, parent] {
                store->startTransaction();
                auto *folder = new Folder(name, nullptr, library, nullptr, false);
                library->addFolders({folder});
                if (parent)
                    parent->addChild(folder);
                store->endTransaction();
                return QByteArray::number(store->idFromFolder(folder));
            };
        } else if (choice == 10) {
            const QString name = nextName('f');
            line += "N " + QByteArray::number(anyFolderId) + ' ' + name.toLatin1();
            operation = [anyFolder, name] {
                anyFolder->setName(name);
                return QByteArray();
            };
        } else if (choice == 11) {
            // Into another folder outside its own branch, or to the top.
            QList<int> targets {0};
            for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
                if (it.value() != anyFolder && !anyFolder->isParentOf(it.value()))
                    targets.append(it.key());
            }
            const int target = targets.at(int(random.bounded(targets.size())));
            line += "M " + QByteArray::number(anyFolderId) + ' ' + QByteArray::number(target);
            Folder *parent = folders.value(target);
            operation = [anyFolder, parent] {
                anyFolder->setParentFolder(parent);
                return QByteArray();
            };
        } else if (choice == 12) {
            line += "E " + QByteArray::number(anyFolderId);
            operation = [library, anyFolder] {
                library->removeFolder(anyFolder);
                return QByteArray();
            };
        } else if (choice <= 14) {
            const QString uuid = anyDocument();
            const Document::Pointer document = store->documentFromUuid(uuid);
            const bool link = !document->folders().contains(anyFolder);
            line += (link ? "L " : "U ") + uuid.toLatin1() + ' ' + QByteArray::number(anyFolderId);
            operation = [anyFolder, document, link] {
                if (link)
                    anyFolder->addDocument(document);
                else
                    anyFolder->removeDocument(document);
                return QByteArray();
            };
        } else if (choice == annotationChoice) {
            killAnnotationChange(store.data(), uuids, &random, &annotationsMade, nextName('n'),
                                 &line, &operation);
        } else {
            if (store->isSyncing())
                continue;
            const bool full = choice <= 16;
            line += full ? "S full" : "S push";
            operation = [&store, full] {
                if (full)
                    store->sync(SyncManager::FullSync);
                else
                    store->pushSync();
                return QByteArray();
            };
        }
        killWrite(line);
        const QByteArray made = operation();
        // A kill between a change and its commit, which a kill from outside
        // seldom hits.
        if (++changes == killAtChange)
            ::raise(SIGKILL);
        store->commitAutoTransaction();
        if (database->hasActiveTransaction())
            return 3;
        killWrite(made.isEmpty() ? QByteArray("D") : "D " + made);
    }
    return 0;
}

CORVANTA_TEST_CHILD(syncKillWorker, syncKillWorker)

// ---- One edit cut off by a kill ---------------------------------------------

const char *const EditKillUuidVariable = "CORVANTA_SYNC_EDIT_KILL_UUID";
// "before" stops the child after the store heard of the change and before
// the new title is written, "after" once the title is written and before the
// store's change has ended, "ended" once the store's change has ended.
const char *const EditKillPointVariable = "CORVANTA_SYNC_EDIT_KILL_POINT";
const char *const EditedHereTitle = "edited here";

// Registered after the store, so called after the store's own call-back.
class KillBeforeTheChange : public DocumentObserver
{
public:
    void documentAboutToBeModified(const Document::Pointer &, DocumentEnums::Field field,
                                   const QVariant &) override
    {
        if (field == DocumentEnums::TitleField)
            ::raise(SIGKILL);
    }
};

// Registered after the store, so called once the store's change has ended.
class KillAfterTheChange : public DocumentObserver
{
public:
    void onDocumentModified(const Document::Pointer &, DocumentEnums::Field field,
                            const QVariant &) override
    {
        if (field == DocumentEnums::TitleField)
            ::raise(SIGKILL);
    }
};

int editKillWorker()
{
    Document::initClass();
    ChildApiSession session(QUrl(QString::fromLocal8Bit(qgetenv(KillEndpointVariable))));
    QScopedPointer<RemoteDataStore> store(openChildKillLibrary());
    if (!store->isOpen())
        return 2;
    const Document::Pointer document
            = store->documentFromUuid(QString::fromLatin1(qgetenv(EditKillUuidVariable)));
    if (!document)
        return 3;
    KillBeforeTheChange observer;
    KillAfterTheChange ended;
    if (qgetenv(EditKillPointVariable) == "before")
        document->addObserver(&observer);
    else if (qgetenv(EditKillPointVariable) == "ended")
        document->addObserver(&ended);
    else
        // The store announces the change once it has written the new value.
        QObject::connect(store.data(), &DataStore::documentsChanged, [] { ::raise(SIGKILL); });
    document->setFieldValue(DocumentEnums::TitleField, QString::fromLatin1(EditedHereTitle));
    return 4;
}

CORVANTA_TEST_CHILD(editKillWorker, editKillWorker)

// Removes the top-level folder "outer" (which holds "inner") and stops once
// the group announced the first part of the removal, the sub-folder's.
int folderRemovalKillWorker()
{
    Document::initClass();
    ChildApiSession session(QUrl(QString::fromLocal8Bit(qgetenv(KillEndpointVariable))));
    QScopedPointer<RemoteDataStore> store(openChildKillLibrary());
    if (!store->isOpen())
        return 2;
    Group *library = store->groupFromRemoteUuid(QString());
    Folder *outer = nullptr;
    for (Folder *folder : store->allFolders()) {
        if (folder->name() == QLatin1String("outer"))
            outer = folder;
    }
    if (!outer)
        return 3;
    // Connected after the store: called once the store has seen it.
    QObject::connect(library, &Group::foldersRemoved, [] { ::raise(SIGKILL); });
    library->removeFolder(outer);
    return 4;
}

CORVANTA_TEST_CHILD(folderRemovalKillWorker, folderRemovalKillWorker)

const char *const AnnotationKillChangeVariable = "CORVANTA_SYNC_ANNOTATION_KILL_CHANGE";
const int KilledNotePage = 7;

// Adds a sticky note to the library's document ("add") or changes the one
// there ("change"), and stops once the annotation service announced the
// change, before the sync engine has heard of it.
int annotationKillWorker()
{
    Document::initClass();
    ChildApiSession session(QUrl(QString::fromLocal8Bit(qgetenv(KillEndpointVariable))));
    QScopedPointer<RemoteDataStore> store(openChildKillLibrary());
    if (!store->isOpen())
        return 2;
    const QStringList uuids = store->documentsModifiedSince(QDateTime(), {});
    if (uuids.size() != 1)
        return 3;
    AnnotationService *service = store->annotationService();
    // Connected ahead of the engine: the engine joins again after it.
    AnnotationSyncEngine *engine = service->syncEngine();
    service->setSyncEngine(nullptr);
    const auto kill = [] { ::raise(SIGKILL); };
    QObject::connect(service, &AnnotationService::annotationAdded, kill);
    QObject::connect(service,
                     qOverload<Annotation::Pointer>(&AnnotationService::annotationModified), kill);
    service->setSyncEngine(engine);
    if (qgetenv(AnnotationKillChangeVariable) == "add") {
        service->addAnnotation(store->documentFromUuid(uuids.first()),
                               PdfNote::create(PdfPoint(quint16(KilledNotePage), QPointF(40, 200)),
                                               QStringLiteral("kill-file"), QString(), QDateTime(),
                                               QDateTime(), QString(), QStringLiteral("added here"),
                                               QColor(), Annotation::Linked));
    } else {
        const QMultiMap<int, Annotation::Pointer> held = killAnnotations(store.data(), uuids);
        if (held.size() != 1)
            return 4;
        held.first()->setNote(QStringLiteral("changed here"));
    }
    return 5;
}

CORVANTA_TEST_CHILD(annotationKillWorker, annotationKillWorker)

struct KillDocument
{
    QString title;
    bool trashed = false;
    QSet<int> folders;
    // Titles it had outside the trash: edits made in the trash wait there
    // until it leaves, so the server may hold any of these meanwhile.
    QSet<QString> titlesOutsideTrash;
    bool operator==(const KillDocument &other) const
    {
        return title == other.title && trashed == other.trashed && folders == other.folders;
    }
};

struct KillFolder
{
    QString name;
    int parent = 0;
    bool operator==(const KillFolder &other) const
    {
        return name == other.name && parent == other.parent;
    }
};

// The documents by client uuid, the folders by local id.
struct KillLibrary
{
    QMap<QString, KillDocument> documents;
    QMap<int, KillFolder> folders;

    bool operator==(const KillLibrary &other) const
    {
        return documents == other.documents && folders == other.folders;
    }
    bool operator!=(const KillLibrary &other) const { return !(*this == other); }

    // A deleted folder takes its sub-folders and its links along.
    void removeFolder(int id)
    {
        QList<int> children;
        for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
            if (it.value().parent == id)
                children.append(it.key());
        }
        for (int child : children)
            removeFolder(child);
        folders.remove(id);
        for (KillDocument &document : documents)
            document.folders.remove(id);
    }

    // `made` is the new folder's id of a finished creation.
    void apply(const QList<QByteArray> &change, int made)
    {
        const QByteArray kind = change.value(0);
        const QString uuid = QString::fromLatin1(change.value(1));
        const int id = change.value(1).toInt();
        if (kind == "A")
            documents.insert(uuid,
                             {QString::fromLatin1(change.value(2)),
                              false,
                              {},
                              {QString::fromLatin1(change.value(2))}});
        else if (kind == "T") {
            KillDocument &document = documents[uuid];
            document.title = QString::fromLatin1(change.value(2));
            if (!document.trashed)
                document.titlesOutsideTrash.insert(document.title);
        } else if (kind == "X" || kind == "Y") {
            KillDocument &document = documents[uuid];
            document.trashed = kind == "X";
            if (!document.trashed)
                document.titlesOutsideTrash.insert(document.title);
        } else if (kind == "R")
            documents.remove(uuid);
        else if (kind == "C")
            folders.insert(made, {QString::fromLatin1(change.value(1)), change.value(2).toInt()});
        else if (kind == "N")
            folders[id].name = QString::fromLatin1(change.value(2));
        else if (kind == "M")
            folders[id].parent = change.value(2).toInt();
        else if (kind == "E")
            removeFolder(id);
        else if (kind == "L") {
            // A document put into a folder leaves the trash.
            documents[uuid].folders.insert(change.value(2).toInt());
            documents[uuid].trashed = false;
            documents[uuid].titlesOutsideTrash.insert(documents[uuid].title);
        } else if (kind == "U")
            documents[uuid].folders.remove(change.value(2).toInt());
    }

    static QString describe(const KillDocument &document)
    {
        QStringList in;
        for (int folder : document.folders)
            in.append(QString::number(folder));
        std::sort(in.begin(), in.end());
        return QStringLiteral("%1%2[%3]")
                .arg(document.title, document.trashed ? "(trash)" : "", in.join(','));
    }
    static QString describe(const KillFolder &folder)
    {
        return QStringLiteral("%1 in %2").arg(folder.name).arg(folder.parent);
    }

    QString folderTree() const
    {
        QStringList lines;
        for (auto it = folders.cbegin(); it != folders.cend(); ++it)
            lines.append(QStringLiteral("%1=%2").arg(it.key()).arg(describe(it.value())));
        return lines.join(QLatin1Char(' '));
    }

    // The entries that differ, as "key: this | other".
    QString difference(const KillLibrary &other) const
    {
        QStringList lines;
        const auto compare = [&lines](const auto &mine, const auto &theirs, const QString &kind) {
            auto keys = mine.keys() + theirs.keys();
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
            for (const auto &key : keys) {
                if (mine.contains(key) && theirs.contains(key)
                    && mine.value(key) == theirs.value(key))
                    continue;
                lines.append(QStringLiteral("%1 %2: %3 | %4")
                                     .arg(kind, QVariant(key).toString(),
                                          mine.contains(key) ? describe(mine.value(key))
                                                             : QStringLiteral("-"),
                                          theirs.contains(key) ? describe(theirs.value(key))
                                                               : QStringLiteral("-")));
            }
        };
        compare(documents, other.documents, QStringLiteral("document"));
        compare(folders, other.folders, QStringLiteral("folder"));
        return lines.join(QLatin1Char('\n'));
    }
};

// The library's documents and folders; a client uuid held twice is written
// down.
KillLibrary readLocal(RemoteDataStore *store, QStringList *twice)
{
    KillLibrary library;
    for (const QString &uuid : store->documentsModifiedSince(QDateTime(), {})) {
        const Document::Pointer document = store->documentFromUuid(uuid);
        if (library.documents.contains(uuid))
            twice->append(uuid);
        KillDocument read {document->fieldValue<QString>(DocumentEnums::TitleField),
                           isTrashed(document),
                           {},
                           {}};
        for (Folder *folder : document->folders())
            read.folders.insert(store->idFromFolder(folder));
        library.documents.insert(uuid, read);
    }
    const QMap<int, Folder *> folders = killFolders(store);
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        Folder *parent = it.value()->parentFolder();
        library.folders.insert(it.key(),
                               {it.value()->name(), parent ? store->idFromFolder(parent) : 0});
    }
    return library;
}

// The library's form of the uuid, with braces.
QString clientUuid(const QVariantMap &record)
{
    const QString uuid = JsonUtils::parseObject(
                                 record.value(QStringLiteral("client_data")).toString().toUtf8())
                                 .value(QStringLiteral("dorazer_id"))
                                 .toString();
    return QUuid(uuid).isNull() ? uuid : QUuid(uuid).toString();
}

// What the server holds, keyed as the library keys it: documents by client
// uuid, folders by the local id of the folder synced to them (a server
// folder without one by its negative position); a key held by more than one
// server record is written down.
KillLibrary readServer(const StatefulWebService &service, RemoteDataStore *store,
                       QStringList *twice)
{
    KillLibrary library;
    QHash<QString, QString> clientUuids; // server id to client uuid
    for (auto it = service.documents().cbegin(); it != service.documents().cend(); ++it) {
        if (it.value().deleted)
            continue;
        const QString uuid = clientUuid(it.value().record);
        if (library.documents.contains(uuid))
            twice->append(uuid);
        clientUuids.insert(it.key(), uuid);
        library.documents.insert(uuid,
                                 {it.value().record.value(QStringLiteral("title")).toString(),
                                  it.value().trashed,
                                  {},
                                  {}});
    }
    const auto localId = [store](const QString &serverId, int unknown) {
        const int id = serverId.isEmpty() ? 0 : store->folderSyncMap()->localId(serverId);
        return serverId.isEmpty() || id != 0 ? id : unknown;
    };
    int unknown = 0;
    const QSet<QString> foreign = killForeignFolders();
    for (auto it = service.folders().cbegin(); it != service.folders().cend(); ++it) {
        if (foreign.contains(it.key()))
            continue;
        const int id = localId(it.key(), --unknown);
        if (library.folders.contains(id))
            twice->append(QString::number(id));
        QString parent = it.value().record.value(QStringLiteral("parent_id")).toString();
        if (parent == QLatin1String("root"))
            parent.clear();
        library.folders.insert(
                id,
                {it.value().record.value(QStringLiteral("name")).toString(), localId(parent, 0)});
        for (const QString &document : it.value().documents)
            library.documents[clientUuids.value(document, document)].folders.insert(id);
    }
    return library;
}

// The reported changes that name a key of the differences, for the failure
// message.
QString historyOf(const QList<QByteArray> &reports, const QString &difference)
{
    QStringList lines;
    for (const QString &line : difference.split(QLatin1Char('\n'))) {
        const QByteArray key = line.section(QLatin1Char(' '), 1, 1).chopped(1).toLatin1();
        for (const QByteArray &report : reports) {
            if (report.split(' ').contains(key))
                lines.append(QString::fromLatin1(report));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Whether the two are equal; when not, the differences go to the log with
// the reports that name them (a failure message would be cut short).
// Two folders of one name cannot stand side by side under one parent: when
// another client's folder arrives beside the library's own of that name, one
// of them takes a numbered name ("name (1)"). The library's own folder renamed
// that way is still the folder that was reported.
void acceptClashRenames(KillLibrary *found, const KillLibrary &reported,
                        const QSet<QString> &foreignNames)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\(\\d+\\)$"));
    for (auto it = found->folders.begin(); it != found->folders.end(); ++it) {
        const auto wanted = reported.folders.constFind(it.key());
        if (wanted == reported.folders.cend() || wanted->name == it->name
            || wanted->parent != it->parent || !foreignNames.contains(wanted->name))
            continue;
        const QRegularExpressionMatch match = numbered.match(it->name);
        if (match.hasMatch() && match.captured(1) == wanted->name)
            it->name = wanted->name;
    }
}

bool sameOrExplain(const KillLibrary &actual, const KillLibrary &wanted,
                   const QList<QByteArray> &reports)
{
    if (actual == wanted)
        return true;
    const QString difference = actual.difference(wanted);
    const QString text = QStringLiteral("found | reported:\n") + difference
            + QStringLiteral("\nreports:\n") + historyOf(reports, difference)
            + QStringLiteral("\nfolders found: ") + actual.folderTree()
            + QStringLiteral("\nfolders reported: ") + wanted.folderTree();
    for (const QString &line : text.split(QLatin1Char('\n')))
        qWarning("%s", qPrintable(line));
    return false;
}

// A journal article added to the personal library.
Document::Pointer addKillDocument(RemoteDataStore *store, const QString &title)
{
    const Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, title);
    document->setFieldValue(DocumentEnums::TypeField, DocumentEnums::JournalArticle);
    store->groupFromRemoteUuid(QString())->addDocuments({document});
    return document;
}

// Names the library and the service to the children.
void nameKillLibrary(const QTemporaryDir &dir, const QString &profile,
                     const StatefulWebService &service)
{
    qputenv(KillDirVariable, dir.path().toLocal8Bit());
    qputenv(KillProfileVariable, profile.toLocal8Bit());
    qputenv(KillEndpointVariable, service.api.server.url(QString()).toString().toLocal8Bit());
}

void forgetKillLibrary()
{
    for (const char *name : {KillDirVariable, KillProfileVariable, KillEndpointVariable,
                             KillFoldersVariable, KillAnnotationsVariable})
        qunsetenv(name);
}

// Runs a child that kills itself; a child that ended otherwise says why.
bool runKilledChild(const char *name)
{
    QProcess child;
    TestRegistry::startChild(QString::fromLatin1(name), &child);
    if (!TestTime::waitFor([&] { return child.state() == QProcess::NotRunning; }, 30000))
        return false;
    if (child.exitStatus() == QProcess::CrashExit)
        return true;
    qWarning("%s ended with %d: %s", name, child.exitCode(),
             child.readAllStandardError().constData());
    return false;
}

QString integrity(RemoteDataStore *store)
{
    return SqliteUtils::queryResultOneData(TestLibraryStoreInternals::database(store),
                                           QStringLiteral("PRAGMA integrity_check"))
            .toString();
}

// ---- Highlights and sticky notes ------------------------------------------

struct KillAnnotation
{
    QString document; // client uuid
    bool note = false;
    QString text; // a note's
    QString colour; // a highlight's
    int x = 0;

    bool operator==(const KillAnnotation &other) const
    {
        return document == other.document && note == other.note && text == other.text
                && colour == other.colour && x == other.x;
    }
    QString describe() const
    {
        return QStringLiteral("%1 on %2 %3 at %4")
                .arg(note ? QStringLiteral("note") : QStringLiteral("highlight"), document,
                     note ? text : colour)
                .arg(x);
    }
};

KillAnnotation killAnnotationOf(const Annotation::Pointer &annotation, const QString &document)
{
    KillAnnotation read;
    read.document = document;
    read.note = annotation->type() == Annotation::NoteType;
    if (read.note)
        read.text = annotation->note();
    else
        read.colour = annotation->color(false).name();
    read.x = qRound(annotation->region().value(0).rect().x());
    return read;
}

// The highlights and notes by the page that names each, with every state
// reported of each: the server may hold any of them while the latest waits
// unsent.
struct KillAnnotations
{
    QMap<int, KillAnnotation> annotations;
    QMap<int, QList<KillAnnotation>> reported;

    bool operator==(const KillAnnotations &other) const { return annotations == other.annotations; }
    bool operator!=(const KillAnnotations &other) const { return !(*this == other); }

    void apply(const QList<QByteArray> &change)
    {
        const QByteArray kind = change.value(0);
        const int id = change.value(1).toInt();
        if (kind == "R") {
            // A removed document takes its annotations along.
            const QString uuid = QString::fromLatin1(change.value(1));
            for (auto it = annotations.begin(); it != annotations.end();) {
                if (it->document == uuid)
                    it = annotations.erase(it);
                else
                    ++it;
            }
            return;
        }
        if (kind == "H" || kind == "P") {
            KillAnnotation added;
            added.document = QString::fromLatin1(change.value(2));
            added.note = kind == "P";
            (added.note ? added.text : added.colour) = QString::fromLatin1(change.value(3));
            added.x = change.value(4).toInt();
            annotations.insert(id, added);
        } else if (kind == "G" && annotations.contains(id)) {
            annotations[id].text = QString::fromLatin1(change.value(2));
        } else if (kind == "K" && annotations.contains(id)) {
            annotations[id].colour = QString::fromLatin1(change.value(2));
        } else if (kind == "J" && annotations.contains(id)) {
            annotations[id].x = change.value(2).toInt();
        } else if (kind == "Z") {
            annotations.remove(id);
            return;
        } else {
            return;
        }
        reported[id].append(annotations.value(id));
    }

    // The entries that differ, as "annotation id: this | other".
    QString difference(const KillAnnotations &other) const
    {
        QStringList lines;
        QList<int> ids = annotations.keys() + other.annotations.keys();
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (int id : qAsConst(ids)) {
            if (annotations.contains(id) && other.annotations.contains(id)
                && annotations.value(id) == other.annotations.value(id))
                continue;
            lines.append(QStringLiteral("annotation %1: %2 | %3")
                                 .arg(id)
                                 .arg(annotations.contains(id) ? annotations.value(id).describe()
                                                               : QStringLiteral("-"),
                                      other.annotations.contains(id)
                                              ? other.annotations.value(id).describe()
                                              : QStringLiteral("-")));
        }
        return lines.join(QLatin1Char('\n'));
    }
};

// The library's live highlights and notes; an id held twice is written down,
// and `pending` gets those whose change still waits to be sent, deletions
// included (one held back while its document is in the trash, say).
KillAnnotations readLocalAnnotations(RemoteDataStore *store, QStringList *twice,
                                     QSet<int> *pending = nullptr)
{
    KillAnnotations read;
    const AnnotationSyncEngine *engine = store->annotationService()->syncEngine();
    for (const QString &uuid : store->documentsModifiedSince(QDateTime(), {})) {
        const QSet<Annotation::Pointer> held
                = store->annotationService()->annotationsForDocument(store->documentFromUuid(uuid));
        for (const Annotation::Pointer &annotation : held) {
            const int id = killAnnotationId(annotation);
            if (pending
                && (!engine->hasSyncData(annotation->uuid())
                    || engine->syncData(annotation->uuid()).status != RemoteEnums::ObjectUnchanged))
                pending->insert(id);
            if (annotation->isUnlinked())
                continue;
            if (read.annotations.contains(id))
                twice->append(QString::number(id));
            read.annotations.insert(id, killAnnotationOf(annotation, uuid));
        }
    }
    return read;
}

// What the annotation routes hold, keyed as the library keys it.
KillAnnotations readServerAnnotations(const StatefulWebService &service,
                                      const AnnotationWebService &routes, QStringList *twice)
{
    KillAnnotations read;
    for (const RemoteAnnotation &record : routes.annotations.serverAnnotations()) {
        const int id = killAnnotationId(record.annotation);
        if (read.annotations.contains(id))
            twice->append(QString::number(id));
        const QString document
                = clientUuid(service.documents().value(record.documentRemoteId).record);
        read.annotations.insert(id, killAnnotationOf(record.annotation, document));
    }
    return read;
}

// Whether the two are equal; when not, the differences go to the log with
// the reports that name them.
bool sameAnnotationsOrExplain(const KillAnnotations &actual, const KillAnnotations &wanted,
                              const QList<QByteArray> &reports)
{
    if (actual == wanted)
        return true;
    const QString difference = actual.difference(wanted);
    const QString text = QStringLiteral("found | reported:\n") + difference
            + QStringLiteral("\nreports:\n") + historyOf(reports, difference);
    for (const QString &line : text.split(QLatin1Char('\n')))
        qWarning("%s", qPrintable(line));
    return false;
}

// The test's service with the annotation routes beside it: the annotations
// must name documents the service holds, and a document deleted there takes
// its annotations along, as on the real service. The caller owns the routes.
AnnotationWebService *serveAnnotationsToo(StatefulWebService *service)
{
    const TestHttpServer::Handler documents = service->api.server.handler();
    auto *annotations = new AnnotationWebService(service->api);
    annotations->documentHeld = [service](const QString &document) {
        const auto held = service->documents().constFind(document);
        return held != service->documents().cend() && !held->deleted;
    };
    const TestHttpServer::Handler annotationRoutes = service->api.server.handler();
    service->api.server.setHandler([=](const TestHttpServer::Request &request) {
        const QByteArray path = request.path();
        if (path.startsWith("/annotations/"))
            return annotationRoutes(request);
        const TestHttpServer::Response response = documents(request);
        if (request.method == "DELETE" && response.status == 204
            && (path.startsWith(StatefulWebService::documentsPath())
                || path.startsWith(StatefulWebService::trashPath()))) {
            const QString id = QString::fromUtf8(path).section(QLatin1Char('/'), 2, 2);
            for (const RemoteAnnotation &record : annotations->annotations.serverAnnotations()) {
                if (record.documentRemoteId == id)
                    annotations->removeOnServer(record.annotation->uuid());
            }
        }
        return response;
    });
    return annotations;
}
// ---- end of highlights and sticky notes -------------------------------------

} // namespace

class SyncedStoreKillTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }
    void init() { Settings::global()->remove(Settings::General_RepairDatabaseFailed); }

    // A kill within one edit of a synced document, at each point between
    // the writes of the change: what the library holds after it is either
    // the whole edit, pending for the server, or nothing of it.
    void anEditCutOffByAKillIsKeptWholeOrNotAtAll_data()
    {
        QTest::addColumn<QByteArray>("point");
        // Whether another client changes the title on the server meanwhile.
        QTest::addColumn<bool>("changedElsewhere");
        QTest::newRow("after the new title is written") << QByteArray("after") << false;
        QTest::newRow("before the new title is written") << QByteArray("before") << true;
        // The whole edit is kept: the server's change of the same field is
        // a clash with it, which takes its base value to see.
        QTest::newRow("once the edit has ended") << QByteArray("ended") << true;
    }

    void anEditCutOffByAKillIsKeptWholeOrNotAtAll()
    {
        QFETCH(QByteArray, point);
        QFETCH(bool, changedElsewhere);
        qputenv(KillFoldersVariable, "0");
        qputenv(KillAnnotationsVariable, "0");
        QTemporaryDir dir;
        const QString profile
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        StatefulWebService service;

        QScopedPointer<RemoteDataStore> store(openKillLibrary(dir.path(), profile));
        QVERIFY(store->isOpen());
        const QString uuid = addKillDocument(store.data(), QStringLiteral("as synced"))
                                     ->fieldValue<QString>(DocumentEnums::UuidField);
        QVERIFY(syncKillLibrary(store.data(), 2));
        closeKillLibrary(&store);
        QCOMPARE(service.documents().size(), 1);
        const QString serverId = service.documents().firstKey();

        nameKillLibrary(dir, profile, service);
        qputenv(EditKillUuidVariable, uuid.toLatin1());
        qputenv(EditKillPointVariable, point);
        QVERIFY2(runKilledChild("editKillWorker"), "the child was not killed");
        if (changedElsewhere) {
            QVariantMap record = service.documents().value(serverId).record;
            record.insert(QStringLiteral("title"), QStringLiteral("edited elsewhere"));
            service.putDocument(record);
        }

        store.reset(openKillLibrary(dir.path(), profile));
        QVERIFY(store->isOpen());
        const QString kept
                = store->documentFromUuid(uuid)->fieldValue<QString>(DocumentEnums::TitleField);
        QVERIFY2(kept == QLatin1String(EditedHereTitle) || kept == QLatin1String("as synced"),
                 qPrintable(kept));
        const bool editKept = kept == QLatin1String(EditedHereTitle);
        // A clash with a kept edit keeps the library's title.
        int conflicts = 0;
        connect(store.data(), &RemoteDataStore::conflictResolutionRequested, this,
                [&conflicts](DocumentConflictResolver *resolver) {
                    for (int id : resolver->documentsWithConflicts()) {
                        ++conflicts;
                        const DocumentConflictResolver::ConflictData data
                                = resolver->fetchConflictData(id);
                        DocumentConflictResolver::FieldValues kept;
                        for (const auto &clash : data.clashingValues)
                            kept.append({clash.first, data.currentFields.value(clash.first)});
                        resolver->resolveConflict(id, kept);
                    }
                });
        QVERIFY(syncKillLibrary(store.data(), 2));
        const QString inLibrary
                = store->documentFromUuid(uuid)->fieldValue<QString>(DocumentEnums::TitleField);
        const QString onServer = service.documents()
                                         .value(serverId)
                                         .record.value(QStringLiteral("title"))
                                         .toString();
        if (point == "ended")
            QVERIFY2(editKept, "an edit that had ended was lost");
        if (editKept) {
            // The edit the library kept is one still to send, and a change
            // elsewhere of the same title is a clash with it.
            QCOMPARE(conflicts, changedElsewhere ? 1 : 0);
            QCOMPARE(inLibrary, QLatin1String(EditedHereTitle));
            QCOMPARE(onServer, QLatin1String(EditedHereTitle));
        } else {
            // Nothing of it stays behind: the server's title comes in as
            // any change made elsewhere, without a clash.
            QCOMPARE(conflicts, 0);
            const QString expected = changedElsewhere ? QStringLiteral("edited elsewhere")
                                                      : QStringLiteral("as synced");
            QCOMPARE(inLibrary, expected);
            QCOMPARE(onServer, expected);
        }
        closeKillLibrary(&store);
        forgetKillLibrary();
        qunsetenv(EditKillUuidVariable);
        qunsetenv(EditKillPointVariable);
    }

    // A kill within the removal of a folder with a sub-folder: the library
    // and, after a sync, the server hold the whole tree or nothing of it.
    void aFolderRemovalCutOffByAKillIsWholeOrNotAtAll()
    {
        qputenv(KillFoldersVariable, "1");
        qputenv(KillAnnotationsVariable, "0");
        QTemporaryDir dir;
        const QString profile
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        StatefulWebService service;
        // "inner:outer" for each folder by its parent's name, a document's
        // uuid for each folder it is in.
        const auto tree = [](RemoteDataStore *store) {
            QStringList lines;
            for (Folder *folder : store->allFolders()) {
                Folder *parent = folder->parentFolder();
                lines.append(folder->name() + ':' + (parent ? parent->name() : QString()));
            }
            for (const QString &uuid : store->documentsModifiedSince(QDateTime(), {})) {
                for (Folder *folder : store->documentFromUuid(uuid)->folders())
                    lines.append(folder->name() + " holds " + uuid);
            }
            lines.sort();
            return lines;
        };
        const auto serverTree = [&service] {
            QStringList lines;
            for (const auto &folder : service.folders()) {
                const QString parent = folder.record.value(QStringLiteral("parent_id")).toString();
                const auto parentFolder = service.folders().constFind(parent);
                lines.append(
                        folder.record.value(QStringLiteral("name")).toString() + ':'
                        + (parentFolder != service.folders().cend()
                                   ? parentFolder->record.value(QStringLiteral("name")).toString()
                                   : QString()));
            }
            lines.sort();
            return lines;
        };

        QScopedPointer<RemoteDataStore> store(openKillLibrary(dir.path(), profile));
        QVERIFY(store->isOpen());
        Group *library = store->groupFromRemoteUuid(QString());
        auto *outer = new Folder(QStringLiteral("outer"), nullptr, library, nullptr, false);
        auto *inner = new Folder(QStringLiteral("inner"), nullptr, library, nullptr, false);
        library->addFolders({outer, inner});
        inner->setParentFolder(outer);
        const Document::Pointer document = addKillDocument(store.data(), QStringLiteral("filed"));
        inner->addDocument(document);
        QVERIFY(syncKillLibrary(store.data(), 1));
        const QStringList whole = tree(store.data());
        QCOMPARE(whole.size(), 3);
        QCOMPARE(serverTree(), QStringList({"inner:outer", "outer:"}));
        closeKillLibrary(&store);

        nameKillLibrary(dir, profile, service);
        QVERIFY2(runKilledChild("folderRemovalKillWorker"), "the child was not killed");

        store.reset(openKillLibrary(dir.path(), profile));
        QVERIFY(store->isOpen());
        const QStringList kept = tree(store.data());
        QVERIFY2(kept == whole || kept.isEmpty(), qPrintable(kept.join(", ")));
        QVERIFY(syncKillLibrary(store.data(), 1));
        QCOMPARE(tree(store.data()), kept);
        QCOMPARE(serverTree(),
                 kept.isEmpty() ? QStringList() : QStringList({"inner:outer", "outer:"}));
        closeKillLibrary(&store);
        forgetKillLibrary();
    }

    // A kill within the addition or the change of a sticky note, once the
    // note is written and before the sync engine has recorded it: the note
    // the library holds reaches the server as the library holds it.
    void anAnnotationChangeCutOffByAKillIsSentOrUndone_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::newRow("added") << QByteArray("add");
        QTest::newRow("changed") << QByteArray("change");
    }

    void anAnnotationChangeCutOffByAKillIsSentOrUndone()
    {
        QFETCH(QByteArray, change);
        qputenv(KillFoldersVariable, "0");
        qputenv(KillAnnotationsVariable, "1");
        QTemporaryDir dir;
        const QString profile
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        StatefulWebService service;
        QScopedPointer<AnnotationWebService> routes(serveAnnotationsToo(&service));
        const auto notes = [](RemoteDataStore *store) {
            QStringList texts;
            const QMultiMap<int, Annotation::Pointer> held
                    = killAnnotations(store, store->documentsModifiedSince(QDateTime(), {}));
            for (const Annotation::Pointer &annotation : held)
                texts.append(annotation->note());
            return texts;
        };
        const auto serverNotes = [&service, &routes] {
            QStringList twice;
            QStringList texts;
            for (const KillAnnotation &note :
                 readServerAnnotations(service, *routes, &twice).annotations)
                texts.append(note.text);
            return texts;
        };

        QScopedPointer<RemoteDataStore> store(openKillLibrary(dir.path(), profile));
        QVERIFY(store->isOpen());
        const Document::Pointer document
                = addKillDocument(store.data(), QStringLiteral("annotated"));
        QVERIFY(syncKillLibrary(store.data(), 1));
        if (change == "change") {
            store->annotationService()->addAnnotation(
                    document,
                    PdfNote::create(PdfPoint(quint16(KilledNotePage), QPointF(40, 200)),
                                    QStringLiteral("kill-file"), QString(), QDateTime(),
                                    QDateTime(), QString(), QStringLiteral("as synced"), QColor(),
                                    Annotation::Linked));
            QVERIFY(syncKillLibrary(store.data(), 1));
            QCOMPARE(serverNotes(), QStringList {"as synced"});
        }
        const QStringList before = notes(store.data());
        closeKillLibrary(&store);

        nameKillLibrary(dir, profile, service);
        qputenv(AnnotationKillChangeVariable, change);
        QVERIFY2(runKilledChild("annotationKillWorker"), "the child was not killed");

        store.reset(openKillLibrary(dir.path(), profile));
        QVERIFY(store->isOpen());
        keepLocalStickyNotes(store.data());
        const QStringList kept = notes(store.data());
        const QStringList after {change == "add" ? "added here" : "changed here"};
        QVERIFY2(kept == before || kept == after, qPrintable(kept.join(", ")));
        QVERIFY(syncKillLibrary(store.data(), 2));
        QCOMPARE(notes(store.data()), kept);
        QCOMPARE(serverNotes(), kept);
        closeKillLibrary(&store);
        forgetKillLibrary();
        qunsetenv(AnnotationKillChangeVariable);
    }

    // Rounds of a child that edits the synced library, killed at random
    // points (within a change, within a sync, between them): every change
    // it reported reaches the server once and nothing it did not report
    // stays half done. Each kind of run is a function of its own, so that
    // each has the whole time limit of one test function.
    void everyReportedDocumentChangeReachesTheServerOnce() { runKillRounds("documents"); }
    void everyReportedFolderChangeReachesTheServerOnce() { runKillRounds("folders"); }
    // After each kill another client makes a top-level folder named as the
    // library's last top-level creation of the round: none of those may be
    // deleted or taken for the library's own, and the library's folder
    // keeps the moves made after its creation's answer was lost.
    void foldersMadeElsewhereAreNeitherDeletedNorTakenOver() { runKillRounds("elsewhere"); }
    // Highlights and sticky notes of the documents besides.
    void everyReportedAnnotationChangeReachesTheServerOnce() { runKillRounds("annotations"); }

private:
    // runName: "documents", "folders" (documents and folders), "elsewhere"
    // (folders made elsewhere too) or "annotations".
    void runKillRounds(const char *runName)
    {
        // The variable names the runs to make ("none" for none); unset,
        // every run is made.
        const QByteArray runs = qgetenv(KillRunsVariable);
        const bool withAnnotations = qstrcmp(runName, "annotations") == 0;
        const bool withForeignFolders = qstrcmp(runName, "elsewhere") == 0;
        const bool withFolders = withForeignFolders || qstrcmp(runName, "folders") == 0;
        if (qEnvironmentVariableIsSet(KillRunsVariable) && !runs.contains(runName))
            QSKIP("set CORVANTA_SYNC_KILL_RUNS to documents, folders, elsewhere and/or annotations to run");
        qputenv(KillFoldersVariable, withFolders ? "1" : "0");
        QTemporaryDir dir;
        const QString profile
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        StatefulWebService service;
        qputenv(KillDirVariable, dir.path().toLocal8Bit());
        qputenv(KillProfileVariable, profile.toLocal8Bit());
        qputenv(KillEndpointVariable, service.api.server.url(QString()).toString().toLocal8Bit());
        // Highlights and sticky notes
        qputenv(KillAnnotationsVariable, withAnnotations ? "1" : "0");
        QScopedPointer<AnnotationWebService> annotationRoutes(
                withAnnotations ? serveAnnotationsToo(&service) : nullptr);
        KillAnnotations expectedAnnotations;
        const QString foreignList = dir.filePath(QStringLiteral("foreign-folders"));
        qputenv(KillForeignFoldersVariable, foreignList.toLocal8Bit());
        QStringList foreignFolders;
        QSet<QString> foreignNames;
        QString lastTopLevelCreation;
        // In that run the kill follows the round's first top-level creation:
        // in every other round while the service answers it (made there, the
        // answer lost), else a moment after the answer left.
        QProcess *runningChild = nullptr;
        bool creationArrived = false;
        bool killInTheAnswer = false;

        // The titles each creation carried, by client uuid: a document
        // created while in the trash holds the title it had when its
        // creation was sent, an edit made in the trash.
        QHash<QString, QSet<QString>> createdWithTitles;
        const TestHttpServer::Handler serveChild = service.api.server.handler();
        service.api.server.setHandler([serveChild, &createdWithTitles, &lastTopLevelCreation,
                                       &runningChild, &creationArrived, &killInTheAnswer](
                                              const TestHttpServer::Request &request) {
            if (request.method == "POST" && request.path() == StatefulWebService::documentsPath()) {
                const QVariantMap body = JsonUtils::parseObject(request.body);
                createdWithTitles[clientUuid(body)].insert(
                        body.value(QStringLiteral("title")).toString());
            }
            if (request.method == "POST" && request.path() == StatefulWebService::foldersPath()) {
                const QVariantMap body = JsonUtils::parseObject(request.body);
                if (body.value(QStringLiteral("parent_id")).toString().isEmpty()) {
                    lastTopLevelCreation = body.value(QStringLiteral("name")).toString();
                    if (runningChild && !creationArrived) {
                        creationArrived = true;
                        if (killInTheAnswer) {
                            const TestHttpServer::Response response = serveChild(request);
                            runningChild->kill();
                            runningChild->waitForFinished(30000);
                            return response;
                        }
                    }
                }
            }
            return serveChild(request);
        });

        KillLibrary expected;
        QList<QByteArray> reports;
        int finishedChanges = 0;
        int interruptedChanges = 0;
        int killsDuringSync = 0;
        int syncsFinished = 0;
        // Fewer rounds for the run with folders made elsewhere: it checks one
        // case the others cover already but for that folder.
        const int rounds = withForeignFolders ? 15 : 30;
        TestSeed seed;
        for (int round = 1; round <= rounds; ++round) {
            qputenv(KillRoundVariable, QByteArray::number(round));
            qputenv(KillChildSeedVariable, QByteArray::number(seed.childSeed(round)));
            // Every third child kills itself within a change, early enough
            // to come before this process's kill (a child makes a few dozen
            // changes before it).
            qputenv(KillAtChangeVariable,
                    QByteArray::number(round % 3 == 0 ? 1 + int(seed.random()->bounded(10)) : 0));
            QProcess child;
            TestRegistry::startChild(QStringLiteral("syncKillWorker"), &child);
            // The child's syncs need this process's event loop to be served.
            QByteArray output;
            QVERIFY2(TestTime::waitFor(
                             [&] {
                                 output += child.readAllStandardOutput();
                                 return output.startsWith("ready\n")
                                         || child.state() == QProcess::NotRunning;
                             },
                             30000),
                     "the child did not start");
            QVERIFY2(output.startsWith("ready\n"), child.readAllStandardError().constData());
            // The child ends on its own KillChildRunMs after its "ready", by
            // its own clock, however loaded the machine: no wait of this
            // round, scaled to the load or not, may run past that, or the
            // kill would find the child gone.
            QElapsedTimer sinceReady;
            sinceReady.start();
            const auto leftOfRun = [&sinceReady](int wantedMs) {
                return int(qBound<qint64>(0, KillChildRunMs - 2000 - sinceReady.elapsed(),
                                          wantedMs));
            };
            // Every fifth child is let finish a sync first, so that kills
            // also come after ended syncs on a slow machine: for as long as
            // the child still has time left for the rest of the round (at
            // most three seconds) before it would end on its own.
            if (round % 5 == 0) {
                (void)QTest::qWaitFor(
                        [&] {
                            output += child.readAllStandardOutput();
                            return output.contains("\nF ")
                                    || child.state() == QProcess::NotRunning;
                        },
                        leftOfRun(KillChildRunMs - 6000));
            }
            if (withForeignFolders) {
                creationArrived = false;
                killInTheAnswer = round % 2 == 0;
                runningChild = &child;
                (void)QTest::qWaitFor([&] { return creationArrived; },
                                leftOfRun(TestTime::scaled(
                                        1000 + int(seed.random()->bounded(2000)))));
                runningChild = nullptr;
                if (creationArrived && !killInTheAnswer)
                    QTest::qWait(leftOfRun(int(seed.random()->bounded(80))));
            } else {
                QTest::qWait(leftOfRun(300 + int(seed.random()->bounded(1500))));
            }
            if (child.state() != QProcess::NotRunning) {
                child.kill();
                QVERIFY(child.waitForFinished(30000));
            }
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            output += child.readAllStandardOutput();
            // Another client makes a folder of the name the library's last
            // creation of the round carried, in the same place, whether or
            // not that creation's answer arrived.
            if (withForeignFolders && !lastTopLevelCreation.isEmpty()) {
                const QString id = QStringLiteral("elsewhere-%1").arg(round);
                service.putFolder({{"id", id}, {"name", lastTopLevelCreation}});
                foreignFolders.append(id);
                foreignNames.insert(lastTopLevelCreation);
                QFile list(foreignList);
                QVERIFY(list.open(QIODevice::Append));
                list.write(id.toLatin1() + '\n');
                lastTopLevelCreation.clear();
            }

            QList<QByteArray> inFlight;
            bool syncRunning = false;
            for (const QByteArray &line : output.split('\n').mid(1)) {
                reports.append(QByteArray::number(round) + ' ' + line);
                if (line.startsWith("B ")) {
                    inFlight = line.mid(2).split(' ');
                } else if (line.startsWith("D")) {
                    expected.apply(inFlight, line.mid(2).toInt());
                    expectedAnnotations.apply(inFlight);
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
            if (!inFlight.isEmpty())
                ++interruptedChanges;

            // Opening repairs a library that a sync left marked; no document
            // or folder may be lost or doubled by that, nor by what the syncs
            // applied.
            QScopedPointer<RemoteDataStore> store(openKillLibrary(dir.path(), profile));
            QVERIFY(store->isOpen());
            QStringList twice;
            KillLibrary actual = readLocal(store.data(), &twice);
            acceptClashRenames(&actual, expected, foreignNames);
            QVERIFY2(twice.isEmpty(), qPrintable(twice.join(' ')));
            if (actual != expected) {
                // The interrupted change committed whole before the kill; a
                // folder it created has the id the library gave it.
                KillLibrary withInFlight = expected;
                int made = 0;
                for (auto it = actual.folders.cbegin(); it != actual.folders.cend(); ++it) {
                    if (inFlight.value(0) == "C"
                        && it.value().name == QString::fromLatin1(inFlight.value(1)))
                        made = it.key();
                }
                withInFlight.apply(inFlight, made);
                // A move it committed can bring the folder beside another
                // client's folder of its name, where it takes a numbered one.
                acceptClashRenames(&actual, withInFlight, foreignNames);
                QVERIFY2(sameOrExplain(actual, withInFlight, reports) && !inFlight.isEmpty(),
                         qPrintable(QStringLiteral("%3, round %1, in flight: %2")
                                            .arg(round)
                                            .arg(QString::fromLatin1(inFlight.join(' ')),
                                                 seed.replay())));
                expected = withInFlight;
            }
            QCOMPARE(integrity(store.data()), QStringLiteral("ok"));
            // Highlights and sticky notes: none lost or doubled either.
            const KillAnnotations annotations = readLocalAnnotations(store.data(), &twice);
            QVERIFY2(twice.isEmpty(), qPrintable(twice.join(' ')));
            if (annotations != expectedAnnotations) {
                KillAnnotations withInFlight = expectedAnnotations;
                withInFlight.apply(inFlight);
                QVERIFY2(sameAnnotationsOrExplain(annotations, withInFlight, reports)
                                 && !inFlight.isEmpty(),
                         qPrintable(QStringLiteral("%3, round %1, in flight: %2")
                                            .arg(round)
                                            .arg(QString::fromLatin1(inFlight.join(' ')),
                                                 seed.replay())));
                expectedAnnotations = withInFlight;
            }
            closeKillLibrary(&store);
        }
        qInfo("%d changes reported, %d kills during a change, %d during a sync, %d syncs ended",
              finishedChanges, interruptedChanges, killsDuringSync, syncsFinished);
        // The kills must have landed among the changes and during syncs.
        QVERIFY(finishedChanges > rounds);
        QVERIFY(interruptedChanges > 0);
        QVERIFY(killsDuringSync > 0);
        QVERIFY(syncsFinished > 0);

        // A last clean sync sends what is still pending.
        QScopedPointer<RemoteDataStore> store(openKillLibrary(dir.path(), profile));
        QVERIFY(store->isOpen());
        // A change whose answer a kill cut off comes back as a server change
        // and may clash with a later edit: the user keeps the library's
        // values, the last ones reported.
        connect(store.data(), &RemoteDataStore::conflictResolutionRequested, this,
                [](DocumentConflictResolver *resolver) {
                    for (int id : resolver->documentsWithConflicts()) {
                        const DocumentConflictResolver::ConflictData data
                                = resolver->fetchConflictData(id);
                        DocumentConflictResolver::FieldValues kept;
                        for (const auto &clash : data.clashingValues)
                            kept.append({clash.first, data.currentFields.value(clash.first)});
                        resolver->resolveConflict(id, kept);
                    }
                });
        keepLocalStickyNotes(store.data());
        QStringList errors;
        connect(store.data(), &RemoteDataStore::error, this,
                [&errors](const QString &message, const QString &debugMessage) {
                    errors.append(message + QStringLiteral(" / ") + debugMessage);
                });
        // The refusals of the last syncs go to the log; the reading
        // positions each sync sends and fetches are never refused.
        const TestHttpServer::Handler serve = service.api.server.handler();
        int refusedReadingPositions = 0;
        service.api.server.setHandler([serve, &refusedReadingPositions](
                                              const TestHttpServer::Request &request) {
            const TestHttpServer::Response response = serve(request);
            if (response.status >= 400) {
                qWarning("%s %s: %d %s", request.method.constData(), request.target.constData(),
                         response.status, response.body.left(200).constData());
                if (request.path() == StatefulWebService::recentlyReadPath())
                    ++refusedReadingPositions;
            }
            return response;
        });
        // Until two syncs in a row succeed: the first may stop at the
        // conflicts, whose chosen values go with the next.
        int succeededInARow = 0;
        for (int pass = 0; pass < 4 && succeededInARow < 2; ++pass) {
            QSignalSpy finished(store.data(), &RemoteDataStore::syncFinished);
            store->sync(SyncManager::FullSync);
            QVERIFY(finished.wait(TestTime::scaled(60000)));
            succeededInARow = store->syncManager()->syncSucceeded() ? succeededInARow + 1 : 0;
        }
        QVERIFY2(succeededInARow == 2, qPrintable(errors.join('\n')));
        QCOMPARE(refusedReadingPositions, 0);
        QStringList twice;
        KillLibrary local = readLocal(store.data(), &twice);
        acceptClashRenames(&local, expected, foreignNames);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(' ')));
        QVERIFY2(sameOrExplain(local, expected, reports),
                 qPrintable("the library after the last sync, " + seed.replay()));
        QCOMPARE(integrity(store.data()), QStringLiteral("ok"));

        // Each document and folder once on the server, as last reported.
        KillLibrary server = readServer(service, store.data(), &twice);
        QVERIFY2(twice.isEmpty(),
                 qPrintable(QStringLiteral("held twice on the server: ") + twice.join(' ')));
        // A document left in the trash keeps on the server a title it had
        // outside the trash or the one its creation carried: later edits
        // wait until it leaves.
        KillLibrary expectedOnServer = expected;
        for (auto it = expectedOnServer.documents.begin(); it != expectedOnServer.documents.end();
             ++it) {
            const QString held = server.documents.value(it.key()).title;
            if (it->trashed
                && (it->titlesOutsideTrash.contains(held)
                    || createdWithTitles.value(it.key()).contains(held)))
                it->title = held;
        }
        acceptClashRenames(&server, expectedOnServer, foreignNames);
        QVERIFY2(sameOrExplain(server, expectedOnServer, reports),
                 qPrintable("the server after the last sync, " + seed.replay()));
        // The other client's folders: each still on the server and once in
        // the library, as that client made it.
        if (withForeignFolders) {
            qInfo("%d folders made elsewhere", int(foreignFolders.size()));
            QVERIFY(!foreignFolders.isEmpty());
        }
        for (const QString &id : qAsConst(foreignFolders)) {
            QVERIFY2(service.folders().contains(id), qPrintable(id + " deleted"));
            Folder *folder = store->folderFromRemoteUuid(id);
            QVERIFY2(folder, qPrintable(id + " not in the library"));
            QCOMPARE(folder->name(),
                     service.folders().value(id).record.value(QStringLiteral("name")).toString());
            QVERIFY(!folder->parentFolder());
        }
        // Highlights and sticky notes: in the library as last reported, each
        // once on the server and as there, unless its change still waits to
        // be sent (then the server holds none or an earlier reported state).
        if (withAnnotations) {
            QSet<int> pending;
            const KillAnnotations local = readLocalAnnotations(store.data(), &twice, &pending);
            QVERIFY2(twice.isEmpty(), qPrintable(twice.join(' ')));
            QVERIFY2(sameAnnotationsOrExplain(local, expectedAnnotations, reports),
                     qPrintable("the annotations after the last sync, " + seed.replay()));
            KillAnnotations onServer = readServerAnnotations(service, *annotationRoutes, &twice);
            QVERIFY2(twice.isEmpty(),
                     qPrintable(QStringLiteral("annotations held twice on the server: ")
                                + twice.join(' ')));
            KillAnnotations expectedAnnotationsOnServer = expectedAnnotations;
            for (int id : qAsConst(pending)) {
                const bool held = onServer.annotations.contains(id);
                QVERIFY2(!held
                                 || expectedAnnotations.reported.value(id).contains(
                                         onServer.annotations.value(id)),
                         qPrintable(QStringLiteral("annotation %1 pending, on the server: %2")
                                            .arg(id)
                                            .arg(onServer.annotations.value(id).describe())));
                if (held)
                    expectedAnnotationsOnServer.annotations[id] = onServer.annotations.value(id);
                else
                    expectedAnnotationsOnServer.annotations.remove(id);
            }
            qInfo("%d annotations, %d of them pending", int(local.annotations.size()),
                  int(pending.size()));
            QVERIFY2(sameAnnotationsOrExplain(onServer, expectedAnnotationsOnServer, reports),
                     qPrintable("the annotations on the server after the last sync, "
                                + seed.replay()));
        }
        closeKillLibrary(&store);

        qunsetenv(KillDirVariable);
        qunsetenv(KillProfileVariable);
        qunsetenv(KillEndpointVariable);
        qunsetenv(KillRoundVariable);
        qunsetenv(KillAtChangeVariable);
        qunsetenv(KillChildSeedVariable);
        qunsetenv(KillAnnotationsVariable);
        qunsetenv(KillForeignFoldersVariable);
    }
};

CORVANTA_TEST_CLASS_OF_LONG_FUNCTIONS(SyncedStoreKillTest)
#include "tst_SyncedStoreKill.moc"
