/*
 * One source holds both sides. The child, storeKillWorker, takes its directory, profile, round and
 * seed from environment variables and reports through lines on standard output. The test replays
 * those lines on an in-memory model, a KillTestLibrary, and compares it with what a newly opened
 * store reads from the same directory. Directory and model both carry over between rounds, so a
 * round starts from the state the last kill left. The lines are the contract between the two
 * sides: the words storeKillWorker puts after "B " must have the shape applyKillTestOperation
 * reads.
 */
#include "common/TestRegistry.h"
#include "common/TestSeed.h"
#include "data/TestLibraryStore.h"

#include "data/Folder.h"
#include "data/Group.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

// A child process drives a library store through adds, batched title edits,
// removals and folder links. Before each operation it writes "B" and the
// operation, and once the transaction holding it has committed it writes
// "D"; a write the store refused (a statement or commit that failed) it
// writes as "E", since its "D" would then claim a change that was undone.
// The test kills the child at random moments and checks, after opening the
// library again, that every finished operation is there and the one in
// flight is there either whole or not at all. The choices of a run come from
// a seed it prints, which CORVANTA_KILL_TEST_SEED replays.

namespace {

// The test sets these with qputenv before it starts a child, because the child reads them while it
// starts up.
const char *const KillTestDirVariable = "CORVANTA_STORE_KILL_DIR";
const char *const KillTestProfileVariable = "CORVANTA_STORE_KILL_PROFILE";
const char *const KillTestRoundVariable = "CORVANTA_STORE_KILL_ROUND";
// The seed of the child's choices, drawn from the test's seed.
const char *const KillTestChildSeedVariable = "CORVANTA_STORE_KILL_CHILD_SEED";

// Child and test build their account from the same profile uuid, so that both open the same
// library in the shared directory.
Account killTestAccount(const QString &profileUuid)
{
    Account account;
    account.setProfileUuid(profileUuid);
    return account;
}

QSharedPointer<DatabaseLoader> killTestLoader()
{
    return QSharedPointer<DatabaseLoader>(new DatabaseLoaderImpl(Notification::Pointer(), {}));
}

// Flushes after each line because stdout is a pipe here and would otherwise be buffered. A kill
// discards what still sits in the process's own buffer, and a lost "B" or "D" would make the test
// expect the wrong library. What has been flushed stays readable for the parent after the child is
// dead.
void killTestWrite(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Gives null when no folder bears the name. The worker asks for F0 and F1, which it creates before
// its loop if the library has no folders yet.
Folder *killTestFolder(LocalDataStore *store, const QString &name)
{
    for (Folder *folder : store->allFolders()) {
        if (folder->name() == name)
            return folder;
    }
    return nullptr;
}

// Returns 2 if the store does not open, 3 if a transaction is still open after the commit, 4 after
// a refused write and 0 when the time runs out. Returning at all fails the round, since the test
// expects the child to die by the kill.
int storeKillWorker()
{
    Document::initClass();
    const QString dir = QString::fromLocal8Bit(qgetenv(KillTestDirVariable));
    const Account account
            = killTestAccount(QString::fromLocal8Bit(qgetenv(KillTestProfileVariable)));
    const QByteArray round = qgetenv(KillTestRoundVariable);
    LocalDataStore store(dir, account, account.newDatabaseKey(), nullptr, killTestLoader());
    if (!store.isOpen())
        return 2;
    const SqliteDatabase::Pointer database = TestLibraryStoreInternals::database(&store);
    // Set by the error handler below and read after the commit, so that the loop ends before it
    // can write "D" for a refused write.
    bool refused = false;
    // Writes the first refusal and no later one. simplified() turns line breaks in the message
    // into spaces; a break would split the report into two lines for the parent.
    QObject::connect(&store, &LocalDataStore::databaseError,
                     [&refused](const Notification::Pointer &notification) {
                         if (!refused)
                             killTestWrite("E " + notification->text().simplified().toUtf8());
                         refused = true;
                     });
    Group *library = store.groupFromId(0);

    // The folders are created and committed before "ready" goes out, so the timed kill cannot fall
    // between them. Later rounds find them in the library and skip this.
    if (store.allFolders().isEmpty()) {
        library->addFolders({new Folder(QStringLiteral("F0"), nullptr, library, nullptr, false),
                             new Folder(QStringLiteral("F1"), nullptr, library, nullptr, false)});
        store.commitAutoTransaction();
    }
    // Read from the store, not from the last round's lines, because an operation cut short by the
    // kill may or may not have been committed.
    QStringList uuids = store.documentsModifiedSince(QDateTime(), {});
    QRandomGenerator random(qEnvironmentVariable(KillTestChildSeedVariable).toUInt());
    int counter = 0;
    // Titles carry the round and a running number: the seventh title of round 3 is r3t7. No title
    // repeats during the test, so an old value cannot pass for a new one. They contain no space,
    // which the line format needs.
    const auto nextTitle = [&round, &counter] {
        return QStringLiteral("r%1t%2").arg(QString::fromLatin1(round)).arg(++counter);
    };
    // The test starts its random wait at the first output, so a slow opening of the store does not
    // use up the time meant for the writes.
    killTestWrite("ready");

    QElapsedTimer running;
    running.start();
    // The test kills after well under a second. The 20 seconds only end a child that nobody kills.
    while (running.elapsed() < 20000) {
        // Below four documents the choice is forced to adding. Otherwise 0 adds two, 1 edits
        // titles, 2 removes one, and both 3 and 4 change a folder link. On average an operation
        // adds 2/5 and removes 1/5 of a document, so the library grows slowly.
        const int choice = uuids.size() < 4 ? 0 : random.bounded(5);
        QByteArray line = "B ";
        // The branches only prepare the work. Running it later lets the "B" line go out before the
        // store is changed.
        std::function<void()> operation;
        if (choice == 0) {
            const Document::Pointer first = Document::create();
            const Document::Pointer second = Document::create();
            first->setFieldValue(DocumentEnums::TitleField, nextTitle());
            second->setFieldValue(DocumentEnums::TitleField, nextTitle());
            QList<Document::Pointer> added {first, second};
            line += "A";
            // Gives a line such as "B A u1 r1t1 u2 r1t2", with uuid and title in turn.
            for (const Document::Pointer &document : added)
                line += ' ' + document->fieldValue<QString>(DocumentEnums::UuidField).toLatin1()
                        + ' ' + document->fieldValue<QString>(DocumentEnums::TitleField).toLatin1();
            // Takes the list by value, since the local one is gone by the time operation() runs.
            // The uuids join the pool after the add, so later operations can pick them.
            operation = [library, added, &uuids] {
                library->addDocuments(added);
                for (const Document::Pointer &document : added)
                    uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
            };
        } else if (choice == 1) {
            QList<QPair<Document::Pointer, QString>> edits;
            line += "T";
            // The same document can be drawn twice. The later title then wins, both in the store
            // and in applyKillTestOperation, because both go through the edits in the same order.
            for (int i = 0; i < 3; ++i) {
                const QString uuid = uuids.at(random.bounded(uuids.size()));
                const QString title = nextTitle();
                edits.append(qMakePair(store.documentFromUuid(uuid), title));
                line += ' ' + uuid.toLatin1() + ' ' + title.toLatin1();
            }
            // The three edits share one batch and one "B" line, so the test accepts either all
            // three titles or none of them after a kill.
            operation = [&store, edits] {
                store.startModificationBatch();
                for (const auto &edit : edits)
                    edit.first->setFieldValue(DocumentEnums::TitleField, edit.second);
                store.endModificationBatch();
            };
        } else if (choice == 2) {
            const QString uuid = uuids.at(random.bounded(uuids.size()));
            line += "R " + uuid.toLatin1();
            operation = [&store, library, uuid, &uuids] {
                library->removeDocuments({store.documentFromUuid(uuid)});
                // Keeps later operations from picking a document that is no longer in the library.
                uuids.removeAll(uuid);
            };
        } else {
            const QString uuid = uuids.at(random.bounded(uuids.size()));
            const QString folderName = QStringLiteral("F%1").arg(random.bounded(2));
            Folder *folder = killTestFolder(&store, folderName);
            const Document::Pointer document = store.documentFromUuid(uuid);
            // Unlinks if the document is already in the folder and links if it is not, so that the
            // operation has a change to write.
            const bool link = !document->folders().contains(folder);
            line += (link ? "L " : "U ") + uuid.toLatin1() + ' ' + folderName.toLatin1();
            operation = [folder, document, link] {
                if (link)
                    folder->addDocument(document);
                else
                    folder->removeDocument(document);
            };
        }
        // The order of these steps carries the test. "B" has to be out before the store is
        // touched, and "D" may follow only after the commit; an earlier "D" would make the test
        // demand a change that the kill had prevented.
        killTestWrite(line);
        operation();
        store.commitAutoTransaction();
        if (database->hasActiveTransaction())
            return 3;
        // Checked after the commit, because the commit itself may be what was refused.
        if (refused)
            return 4;
        killTestWrite("D");
    }
    return 0;
}

CORVANTA_TEST_CHILD(storeKillWorker, storeKillWorker)

struct KillTestDocument
{
    QString title;
    // Held by name, as the lines carry names, and as a set, so the order of linking does not
    // count.
    QSet<QString> folders;
    // QHash uses this too when the test compares whole libraries.
    bool operator==(const KillTestDocument &other) const
    {
        return title == other.title && folders == other.folders;
    }
};

using KillTestLibrary = QHash<QString, KillTestDocument>;

// Takes the words after "B ". The words A, u1, r1t1, u2, r1t2 insert u1 and u2 with their titles
// and no folders. An empty list has an empty kind and changes nothing.
void applyKillTestOperation(KillTestLibrary *library, const QList<QByteArray> &operation)
{
    const QByteArray kind = operation.value(0);
    if (kind == "A") {
        for (int i = 1; i + 1 < operation.size(); i += 2)
            library->insert(QString::fromLatin1(operation.at(i)),
                            {QString::fromLatin1(operation.at(i + 1)), {}});
    } else if (kind == "T") {
        for (int i = 1; i + 1 < operation.size(); i += 2)
            (*library)[QString::fromLatin1(operation.at(i))].title
                    = QString::fromLatin1(operation.at(i + 1));
    } else if (kind == "R") {
        library->remove(QString::fromLatin1(operation.at(1)));
    } else if (kind == "L") {
        (*library)[QString::fromLatin1(operation.at(1))].folders.insert(
                QString::fromLatin1(operation.at(2)));
    } else if (kind == "U") {
        (*library)[QString::fromLatin1(operation.at(1))].folders.remove(
                QString::fromLatin1(operation.at(2)));
    }
}

// The documents that differ, as "uuid: found | expected", for the failure
// message: which change went missing or came back tells the fault.
QString killTestDifference(const KillTestLibrary &actual, const KillTestLibrary &expected)
{
    // Describes a document as "r1t4[F0,F1]", or as "-" where the library lacks it. The folders are
    // sorted because a QSet has no fixed order.
    const auto describe = [](const KillTestLibrary &library, const QString &uuid) {
        if (!library.contains(uuid))
            return QStringLiteral("-");
        QStringList folders = library.value(uuid).folders.values();
        std::sort(folders.begin(), folders.end());
        return QStringLiteral("%1[%2]").arg(library.value(uuid).title, folders.join(','));
    };
    // Takes the uuids of both sides, since a document may exist on one side only, and drops the
    // duplicates that appear in both.
    QStringList uuids = actual.keys() + expected.keys();
    std::sort(uuids.begin(), uuids.end());
    uuids.erase(std::unique(uuids.begin(), uuids.end()), uuids.end());
    // A fault shows in a few documents; beyond that the list only buries it.
    const int shown = 20;
    QStringList lines;
    int differing = 0;
    for (const QString &uuid : qAsConst(uuids)) {
        if (actual.contains(uuid) && expected.contains(uuid)
            && actual.value(uuid) == expected.value(uuid))
            continue;
        // Counts on past the limit so that the last line can give the rest: 23 differing documents
        // list 20 and then "... 3 more".
        if (++differing <= shown)
            lines.append(QStringLiteral("%1: %2 | %3")
                                 .arg(uuid, describe(actual, uuid), describe(expected, uuid)));
    }
    if (differing > shown)
        lines.append(QStringLiteral("... %1 more").arg(differing - shown));
    return lines.join(QLatin1Char('\n'));
}

// Reads title and folders of each document through the store's ordinary calls, into the same shape
// as the model, so the two can be compared directly.
KillTestLibrary readKillTestLibrary(LocalDataStore *store)
{
    KillTestLibrary library;
    for (const QString &uuid : store->documentsModifiedSince(QDateTime(), {})) {
        const Document::Pointer document = store->documentFromUuid(uuid);
        KillTestDocument read {document->fieldValue<QString>(DocumentEnums::TitleField), {}};
        for (Folder *folder : document->folders())
            read.folders.insert(folder->name());
        library.insert(uuid, read);
    }
    return library;
}

} // namespace

class LocalDataStoreKillTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void everyCommittedChangeSurvivesAKill()
    {
        QTemporaryDir dir;
        const QString profile
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        qputenv(KillTestDirVariable, dir.path().toLocal8Bit());
        qputenv(KillTestProfileVariable, profile.toLocal8Bit());
        TestSeed seed;

        KillTestLibrary expected;
        int finishedOperations = 0;
        int interruptedOperations = 0;
        const int rounds = 25;
        for (int round = 1; round <= rounds; ++round) {
            qputenv(KillTestRoundVariable, QByteArray::number(round));
            qputenv(KillTestChildSeedVariable, QByteArray::number(seed.childSeed(round)));
            QProcess child;
            TestRegistry::startChild(QStringLiteral("storeKillWorker"), &child);
            QVERIFY2(child.waitForReadyRead(30000), qPrintable(child.readAllStandardError()));
            // Waits between 100 and 799 milliseconds, so the kill lands at a different point of
            // the child's loop from round to round.
            QTest::qWait(100 + int(seed.random()->bounded(700)));
            // One that ended on its own (a refused write, a transaction left
            // open) says why in its output; waiting on it would fail.
            if (child.state() != QProcess::NotRunning) {
                // kill() gives the child no chance to react, whereas terminate() would let it
                // close the store in an orderly way.
                child.kill();
                QVERIFY(child.waitForFinished(30000));
            }

            QList<QByteArray> inFlight;
            const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
            QCOMPARE(lines.value(0), QByteArray("ready"));
            // The piece after the last line break is empty and matches none of the cases below, so
            // it is passed over.
            for (const QByteArray &line : lines.mid(1)) {
                QVERIFY2(!line.startsWith("E "),
                         qPrintable(
                                 QStringLiteral("%4, round %1: the store refused a write of %2: %3")
                                         .arg(round)
                                         .arg(QString::fromLatin1(inFlight.join(' ')),
                                              QString::fromUtf8(line.mid(2)), seed.replay())));
                if (line.startsWith("B ")) {
                    inFlight = line.mid(2).split(' ');
                } else if (line == "D") {
                    // A "D" confirms the operation announced last. Clearing it means that whatever
                    // remains after the loop is an operation without a "D".
                    applyKillTestOperation(&expected, inFlight);
                    inFlight.clear();
                    ++finishedOperations;
                }
            }
            // A child that returned by itself counts as a normal exit and fails here.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            // Two states are acceptable after the kill: expected, without the interrupted
            // operation, and this one, with it applied in full.
            KillTestLibrary withInFlight = expected;
            if (!inFlight.isEmpty()) {
                applyKillTestOperation(&withInFlight, inFlight);
                ++interruptedOperations;
            }

            const Account account = killTestAccount(profile);
            // Opened after the child has ended, and closed at the end of the round before the next
            // child opens the same library.
            LocalDataStore store(dir.path(), account, account.newDatabaseKey(), nullptr,
                                 killTestLoader());
            QVERIFY(store.isOpen());
            const KillTestLibrary actual = readKillTestLibrary(&store);
            if (actual != expected) {
                // The interrupted operation committed whole before the kill.
                QVERIFY2(actual == withInFlight,
                         qPrintable(QStringLiteral("%6, round %1: %2 documents, %3 expected, "
                                                   "in flight: %4\nfound | expected:\n%5")
                                            .arg(round)
                                            .arg(actual.size())
                                            .arg(expected.size())
                                            .arg(QString::fromLatin1(inFlight.join(' ')),
                                                 killTestDifference(actual, expected),
                                                 seed.replay())));
                // The interrupted change is now part of the library. Without this step the
                // following rounds would report it as a difference.
                expected = withInFlight;
            }
            // SQLite's own check finds damage in pages and indexes that reading the documents need
            // not reveal.
            QCOMPARE(SqliteUtils::queryResultOneData(TestLibraryStoreInternals::database(&store),
                                                     QStringLiteral("PRAGMA integrity_check"))
                             .toString(),
                     QStringLiteral("ok"));
        }
        // The kills must have landed among the writes, not only between them.
        QVERIFY(finishedOperations > rounds);
        QVERIFY(interruptedOperations > 0);
        qunsetenv(KillTestDirVariable);
        qunsetenv(KillTestProfileVariable);
        qunsetenv(KillTestRoundVariable);
        qunsetenv(KillTestChildSeedVariable);
    }
};

CORVANTA_TEST_CLASS_OF_LONG_FUNCTIONS(LocalDataStoreKillTest)
#include "tst_LocalDataStoreKill.moc"
