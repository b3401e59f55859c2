/*
 * Runs two writer processes against one library in a temporary folder and checks that what they
 * reported as stored is what the library holds. The test process creates the library, sets
 * environment variables, and starts child processes that run the worker functions registered here.
 * The writers answer through their standard output, standard error and exit code. The parent folds
 * their output into a map from uuid to last title, reopens the library and compares the two. The
 * library must be closed in the parent before the writers start, and both must have ended before
 * it is opened again.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

#include <sched.h>
#include <unistd.h>

// Two processes open one library as the program does (a synced store over
// the data folder) and add documents one at a time, retitling an earlier one
// every tenth, while busy loops share their processor. They stand for two
// programs that got past the program's own lock: SQLite's locks alone must
// keep them apart. Each writes "D uuid title" once the document's commit
// went through and "T uuid title" once a retitling did; afterwards the
// library must hold every reported document with its last reported title,
// pass SQLite's integrity check, and no process may have met a damaged file.
//
// CORVANTA_TWO_WRITERS_RUNS and CORVANTA_TWO_WRITERS_DOCUMENTS make the runs
// longer (`make test-two-writers`).

namespace {

// The first five variables are the parent's way of passing arguments to its children, set and
// cleared in each run. The last two, for runs and documents, come from outside and are only read.
const char *const WritersDirVariable = "CORVANTA_TWO_WRITERS_DIR";
const char *const WritersProfileVariable = "CORVANTA_TWO_WRITERS_PROFILE";
const char *const WritersNameVariable = "CORVANTA_TWO_WRITERS_NAME";
const char *const WritersCountVariable = "CORVANTA_TWO_WRITERS_COUNT";
const char *const WritersProcessorVariable = "CORVANTA_TWO_WRITERS_PROCESSOR";
const char *const WritersRunsVariable = "CORVANTA_TWO_WRITERS_RUNS";
const char *const WritersDocumentsVariable = "CORVANTA_TWO_WRITERS_DOCUMENTS";
// With the two writers this puts six processes on one processor, so a writer is often interrupted
// at an arbitrary point, also between taking a database lock and releasing it.
const int BusyLoops = 4;

// Parent and writers build the account from the same profile uuid, so all of them open the same
// library below the folder.
Account writersAccount(const QString &profileUuid)
{
    Account account;
    account.setProfileUuid(profileUuid);
    return account;
}

// The processor the writers and the busy loops share: the first this test
// may run on.
int sharedProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return -1;
    // Takes the lowest number in the set: a process allowed on processors 2 and 3 gets 2.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            return cpu;
    }
    return -1;
}

void runOnSharedProcessor()
{
    const int cpu = qEnvironmentVariableIntValue(WritersProcessorVariable);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // A pid of 0 means the calling thread, and threads it starts later inherit the mask. The
    // workers therefore call this before anything else.
    sched_setaffinity(0, sizeof(set), &set);
}

void writerLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output is a pipe here and would be buffered in blocks. Flushing each line hands a
    // report to the parent at once, so it is not lost if the writer crashes or is killed later.
    std::fflush(stdout);
}

// Ends with 0 after the whole loop, 2 when the store does not open and 3 when there is no group to
// add to. The parent counts anything but 0 as a fault. A refused document is no failure: it is
// just not reported.
int twoWritersWorker()
{
    runOnSharedProcessor();
    // The writer is a process of its own, so the call in initTestCase does nothing for it.
    Document::initClass();
    // Every line the store logs reaches the parent, "malformed" among them.
    applicationFileDebugLog()->setLogFilePath(QStringLiteral("stderr"));
    const QString name = qEnvironmentVariable(WritersNameVariable);
    const int count = qEnvironmentVariableIntValue(WritersCountVariable);
    QScopedPointer<RemoteDataStore> store(
            new RemoteDataStore(qEnvironmentVariable(WritersDirVariable),
                                writersAccount(qEnvironmentVariable(WritersProfileVariable))));
    if (!store->isOpen())
        return 2;
    bool refused = false;
    // A connection to a lambda without a context object is direct, so the flag is already set when
    // the call that emitted the error returns. The checks right after each commit rely on this.
    QObject::connect(store.data(), &LocalDataStore::databaseError,
                     [&refused](const Notification::Pointer &) { refused = true; });
    Group *library = store->groupFromRemoteUuid(QString());
    if (!library)
        return 3;

    // Holds only documents whose commit went through, so a retitling picks one the parent already
    // expects.
    QList<Document::Pointer> reported;
    for (int i = 0; i < count; ++i) {
        // Cleared for each document, so that one refusal does not silence the reports of those
        // that follow.
        refused = false;
        const Document::Pointer document = Document::create();
        // Titles such as "a-0" contain no space. The parent splits a report at spaces and accepts
        // exactly three parts.
        const QString title = QStringLiteral("%1-%2").arg(name).arg(i);
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFieldValue(DocumentEnums::TypeField, DocumentEnums::JournalArticle);
        library->addDocuments({document});
        // The commit has to come before the flag is tested: a report written earlier could name a
        // document that never reached the file.
        store->commitAutoTransaction();
        if (!refused) {
            reported.append(document);
            writerLine("D " + document->fieldValue<QString>(DocumentEnums::UuidField).toLatin1()
                       + ' ' + title.toLatin1());
        }
        if (i % 10 == 9 && !reported.isEmpty()) {
            refused = false;
            // Takes the middle of the list. With nothing refused, i = 9 finds ten documents and
            // turns "a-5" into "a-9-retitled"; i = 19 finds twenty and turns "a-10" into
            // "a-19-retitled".
            const Document::Pointer earlier = reported.at(reported.size() / 2);
            const QString newTitle = QStringLiteral("%1-%2-retitled").arg(name).arg(i);
            earlier->setFieldValue(DocumentEnums::TitleField, newTitle);
            store->commitAutoTransaction();
            if (!refused)
                writerLine("T " + earlier->fieldValue<QString>(DocumentEnums::UuidField).toLatin1()
                           + ' ' + newTitle.toLatin1());
        }
    }
    // The store goes first, then the process-wide database service is given an empty database and
    // no error handler.
    store.reset();
    IDatabaseService::instance()->setDatabase({});
    IDatabaseService::instance()->setErrorHandler(nullptr);
    return 0;
}

CORVANTA_TEST_CHILD(twoWritersWorker, twoWritersWorker)

// Takes its share of the processor until the test ends it (or the test's
// process is gone).
int writersBusyLoop()
{
    runOnSharedProcessor();
    // When the parent dies this process is handed to another one and getppid() changes, which ends
    // the loop below.
    const pid_t parent = getppid();
    QElapsedTimer running;
    running.start();
    // Volatile keeps the compiler from dropping a loop without effect.
    volatile quint64 spins = 0;
    // The limit is in milliseconds, 30 minutes. Both conditions are looked at only after a million
    // additions, so nearly all the time goes into using the processor.
    while (getppid() == parent && running.elapsed() < 1800000) {
        for (int i = 0; i < 1000000; ++i)
            spins = spins + 1;
    }
    return 0;
}

CORVANTA_TEST_CHILD(writersBusyLoop, writersBusyLoop)

struct WriterRun
{
    QByteArray output;
    QByteArray errors;
    // Stays -1 for a writer that crashed or was killed, which none of the worker's own codes 0, 2
    // and 3 can be mistaken for.
    int exitCode = -1;
};

} // namespace

class TwoWritersOnOneLibraryTest : public QObject
{
    Q_OBJECT

private:
    // One run: the library made, both writers to their end, then what the
    // library holds compared with what they reported. Empty when whole.
    QString damageOfOneRun(int documents, int *reportedCount)
    {
        // A new folder and a new profile uuid for each run keep the runs independent of each
        // other.
        QTemporaryDir dir;
        const QString profile
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        // The library exists before the writers start: they contend for its
        // contents, not for making it.
        {
            RemoteDataStore store(dir.path(), writersAccount(profile));
            if (!store.isOpen())
                return QStringLiteral("the library could not be made");
        }
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);

        // Children take over this process's environment when they start, so everything they read
        // must be set before that.
        qputenv(WritersDirVariable, dir.path().toLocal8Bit());
        qputenv(WritersProfileVariable, profile.toLatin1());
        qputenv(WritersCountVariable, QByteArray::number(documents));
        qputenv(WritersProcessorVariable, QByteArray::number(sharedProcessor()));

        // A QProcess can be neither copied nor moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QProcess>> loops;
        for (int i = 0; i < BusyLoops; ++i) {
            loops.emplace_back(new QProcess);
            TestRegistry::startChild(QStringLiteral("writersBusyLoop"), loops.back().get());
        }
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const char *name : {"a", "b"}) {
            // Changed between the two starts, so each writer gets its own name and the titles tell
            // them apart.
            qputenv(WritersNameVariable, name);
            writers.emplace_back(new QProcess);
            TestRegistry::startChild(QStringLiteral("twoWritersWorker"), writers.back().get());
        }
        QVector<WriterRun> runs(int(writers.size()));
        for (size_t i = 0; i < writers.size(); ++i) {
            QProcess &writer = *writers[i];
            writer.waitForStarted();
            // Read as it comes: a full pipe would stop the writer.
            TestTime::waitFor(
                    [&] {
                        runs[int(i)].output += writer.readAllStandardOutput();
                        runs[int(i)].errors += writer.readAllStandardError();
                        return writer.state() == QProcess::NotRunning;
                    },
                    600000);
            if (writer.state() != QProcess::NotRunning) {
                // After ten minutes a writer is killed. That counts as a crash, so its exit code
                // becomes -1 and the run has a fault, but the lines it wrote until then are still
                // checked.
                writer.kill();
                writer.waitForFinished();
            }
            // Picks up what arrived between the last read in the wait and the end of the process.
            runs[int(i)].output += writer.readAllStandardOutput();
            runs[int(i)].errors += writer.readAllStandardError();
            runs[int(i)].exitCode
                    = writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : -1;
        }
        // The loops run until both writers have ended, so the competition for the processor lasts
        // for the whole run.
        for (const auto &loop : loops) {
            loop->kill();
            loop->waitForFinished();
        }
        for (const char *name : {WritersDirVariable, WritersProfileVariable, WritersNameVariable,
                                 WritersCountVariable, WritersProcessorVariable})
            qunsetenv(name);

        QStringList faults;
        QHash<QString, QString> expected; // uuid: last reported title
        for (const WriterRun &run : qAsConst(runs)) {
            if (run.exitCode != 0)
                faults << QStringLiteral("a writer ended with %1").arg(run.exitCode);
            // Finds SQLite's message for a damaged file, because the worker sends its log to
            // standard error.
            const int malformed = run.errors.count("malformed");
            if (malformed > 0)
                faults << QStringLiteral("a writer logged \"malformed\" %1 times").arg(malformed);
            for (const QByteArray &line : run.output.split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                // A later insert replaces the earlier title: "D u a-5" followed by "T u
                // a-9-retitled" leaves "a-9-retitled". Each writer's lines are in commit order and
                // it retitles only its own documents, so it does not matter which output is read
                // first. The empty piece after the last newline has one part and is skipped.
                if (parts.size() == 3 && (parts.at(0) == "D" || parts.at(0) == "T"))
                    expected.insert(QString::fromLatin1(parts.at(1)), QString::fromLatin1(parts.at(2)));
            }
        }
        *reportedCount = expected.size();

        // Declared after the folder, so it is destroyed before the folder is removed.
        RemoteDataStore store(dir.path(), writersAccount(profile));
        if (!store.isOpen()) {
            faults << QStringLiteral("the library no longer opens");
        } else {
            // SQLite answers with the single row "ok" for an intact file and with descriptions of
            // the problems otherwise, of which the first is taken.
            const QString integrity = SqliteUtils::queryResultOneData(
                                              TestLibraryStoreInternals::database(&store),
                                              QStringLiteral("PRAGMA integrity_check"))
                                              .toString();
            if (integrity != QLatin1String("ok"))
                faults << QStringLiteral("integrity check: %1").arg(integrity.left(200));
            int missing = 0;
            int wrongTitle = 0;
            // Looks only from the reports to the library. A stored document that nobody reported
            // is no fault, since a writer can be stopped between its commit and its line.
            for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
                const Document::Pointer document = store.documentFromUuid(it.key());
                if (!document)
                    ++missing;
                else if (document->fieldValue<QString>(DocumentEnums::TitleField) != it.value())
                    ++wrongTitle;
            }
            if (missing > 0 || wrongTitle > 0)
                faults << QStringLiteral("%1 of %2 reported documents missing, %3 with an older "
                                         "title")
                                  .arg(missing)
                                  .arg(expected.size())
                                  .arg(wrongTitle);
        }
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
        return faults.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void twoWritersNeverDamageTheLibrary()
    {
        // By default 5 runs of 200 documents for each writer, so a run without refusals reports
        // 400.
        const int runs = qEnvironmentVariableIsSet(WritersRunsVariable)
                ? qEnvironmentVariableIntValue(WritersRunsVariable)
                : 5;
        const int documents = qEnvironmentVariableIsSet(WritersDocumentsVariable)
                ? qEnvironmentVariableIntValue(WritersDocumentsVariable)
                : 200;
        QStringList damaged;
        for (int run = 1; run <= runs; ++run) {
            int reported = 0;
            const QString damage = damageOfOneRun(documents, &reported);
            qInfo("run %d of %d: %d documents reported done%s%s", run, runs, reported,
                  damage.isEmpty() ? "" : ", damaged: ", qPrintable(damage));
            // A damaged run does not stop the others, so the summary tells how often it happens
            // and not just that it did.
            if (!damage.isEmpty())
                damaged << QStringLiteral("run %1: %2").arg(run).arg(damage);
        }
        qInfo("%d of %d runs damaged", int(damaged.size()), runs);
        QVERIFY2(damaged.isEmpty(), qPrintable(damaged.join(QLatin1Char('\n'))));
    }
};

CORVANTA_TEST_CLASS_OF_LONG_FUNCTIONS(TwoWritersOnOneLibraryTest)
#include "tst_TwoWritersOnOneLibrary.moc"
