#include "LibraryLoadFixture.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/DatabaseLoaderImpl.h"
#include "data/LibraryGroup.h"
#include "data/LocalDataStore.h"
#include "data/NoOpFilter.h"
#include "data/RemoteDataStore.h"
#include "services/database/IDatabaseService.h"
#include "shared/eventloop/StatusHandler.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqliteQuery.h"
#include "ui/notifications/NotificationDialog.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// The window's store is opened between these two: the status it shows
// while it opens the store, and the store handed to the database service.
const char libraryLoadStatus[] = "Loading sync data...";

// The processor time the calling thread has used, in milliseconds.
qint64 libraryLoadThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Watches the opening of the library from a timer that ticks every 10 ms,
// as the event loop lets it: the longest time between two ticks while the
// store loads (the first from the start of the load, the last until its
// end), the loading dialog's progress lines and its paints. Each gap is
// measured twice: on the clock, and in the processor time the GUI thread
// spent in it. The second is what the load keeps from the event loop; the
// first also holds the time a busy machine gives the thread no processor.
class LibraryLoadWatch : public QObject
{
public:
    LibraryLoadWatch()
    {
        m_ticker.setInterval(10);
        m_ticker.setTimerType(Qt::PreciseTimer);
        connect(&m_ticker, &QTimer::timeout, this, &LibraryLoadWatch::tick);
        connect(StatusHandler::instance(), &StatusHandler::statusChanged, this,
                [this](const QString &status) {
                    if (loadStart < 0 && status == QLatin1String(libraryLoadStatus)) {
                        loadStart = m_clock.elapsed();
                        m_lastTick = loadStart;
                        m_lastProgress = loadStart;
                        m_lastTickCpu = libraryLoadThreadCpuMs();
                        m_lastProgressCpu = m_lastTickCpu;
                    }
                });
        connect(IDatabaseService::instance().data(), &IDatabaseService::dataStoreChanged, this,
                [this](const QSharedPointer<DataStore> &store) {
                    if (!store || loadStart < 0 || loadEnd >= 0)
                        return;
                    loadEnd = m_clock.elapsed();
                    longestGap = qMax(longestGap, loadEnd - m_lastTick);
                    longestBusy = qMax(longestBusy, libraryLoadThreadCpuMs() - m_lastTickCpu);
                });
        m_clock.start();
        m_ticker.start();
    }

    bool loading() const { return loadStart >= 0 && loadEnd < 0; }
    // The loading dialog, once it was seen.
    NotificationDialog *dialog() const { return m_dialog; }

    qint64 loadStart = -1;
    qint64 loadEnd = -1;
    qint64 longestGap = 0;
    qint64 longestProgressGap = 0;
    // The same two in the GUI thread's processor time.
    qint64 longestBusy = 0;
    qint64 longestProgressBusy = 0;
    QStringList progressLines;
    int paints = 0;
    QImage dialogShot;
    // Called on each tick while the store loads.
    std::function<void()> duringLoad;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && loading())
            ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    void tick()
    {
        if (!loading())
            return;
        const qint64 now = m_clock.elapsed();
        const qint64 cpuNow = libraryLoadThreadCpuMs();
        longestGap = qMax(longestGap, now - m_lastTick);
        longestBusy = qMax(longestBusy, cpuNow - m_lastTickCpu);
        m_lastTick = now;
        m_lastTickCpu = cpuNow;
        auto *dialog = qobject_cast<NotificationDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog != m_dialog) {
            m_dialog = dialog;
            dialog->installEventFilter(this);
        }
        const QLabel *label = dialog ? dialog->findChild<QLabel *>() : nullptr;
        if (label && label->text() != progressLines.value(progressLines.size() - 1)) {
            progressLines.append(label->text());
            longestProgressGap = qMax(longestProgressGap, now - m_lastProgress);
            longestProgressBusy = qMax(longestProgressBusy, cpuNow - m_lastProgressCpu);
            m_lastProgress = now;
            m_lastProgressCpu = cpuNow;
            if (progressLines.size() == 4)
                dialogShot = dialog->grab().toImage();
        }
        if (duringLoad)
            duringLoad();
    }

    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_lastTick = -1;
    qint64 m_lastProgress = -1;
    qint64 m_lastTickCpu = 0;
    qint64 m_lastProgressCpu = 0;
    QPointer<NotificationDialog> m_dialog;
};

// The rows a load must leave as they were, as one digest.
QByteArray libraryRowsDigest(const LibraryLoadFixture &library)
{
    const SqliteDatabase::Pointer db = LocalDatabaseHandler::loadDatabase(
            library.dir.path(), library.account, library.name(), DatabaseLoaderImpl::schemaPaths(),
            nullptr);
    QCryptographicHash digest(QCryptographicHash::Sha1);
    if (!db)
        return {};
    for (const char *table : {"Documents", "DocumentFolders", "DocumentTags",
                              "DocumentContributors", "DocumentFiles", "Files", "RemoteDocuments",
                              "Folders", "RemoteFolders", "Groups"}) {
        SqliteQuery query(db);
        if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
            return {};
        while (query.next()) {
            const int columns = query.columnCount();
            for (int column = 0; column < columns; ++column)
                digest.addData(query.value(column).toString().toUtf8() + '\x1f');
            digest.addData("\x1e", 1);
        }
    }
    LocalDatabaseHandler::unloadDatabase(db);
    return digest.result();
}

// Makes the window of a child's fixture open the generated library its
// parent named, signed in as its account, with no sync at the start.
void pointWindowAtLibraryOfParent()
{
    Account::setProfileUuidSession(qEnvironmentVariable("CORVANTA_LIBRARY_LOAD_PROFILE"));
    Settings::global()->setValue(Settings::General_UserDataPath,
                                 qEnvironmentVariable("CORVANTA_LIBRARY_LOAD_FOLDER"),
                                 Settings::RunOnlyStorage);
    Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                 Settings::RunOnlyStorage);
}

// Runs a child routine over the library; what it printed in `output`.
int runLibraryLoadChild(const QString &child, const LibraryLoadFixture &library,
                        QByteArray *errors, QByteArray *output)
{
    qputenv("CORVANTA_LIBRARY_LOAD_FOLDER", library.dir.path().toUtf8());
    qputenv("CORVANTA_LIBRARY_LOAD_PROFILE", library.account.profileUuid().toUtf8());
    const int status = TestRegistry::runChild(child, errors, output);
    qunsetenv("CORVANTA_LIBRARY_LOAD_FOLDER");
    qunsetenv("CORVANTA_LIBRARY_LOAD_PROFILE");
    return status;
}

// Under a sanitizer the load's own code runs several times slower, so half
// the library still spans as many slices and progress lines as the whole one
// does in a plain build; writing the library takes most of the test's time.
const int libraryLoadTestDocuments = TestTime::sanitizerFactor() > 1 ? 10000 : 20000;

// The "key=number" lines a child printed.
QHash<QString, qint64> libraryLoadValues(const QByteArray &output)
{
    QHash<QString, qint64> values;
    for (const QByteArray &line : output.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), line.mid(equals + 1).toLongLong());
    }
    return values;
}

// Opens the window over the library named by the environment and quits
// while the store loads, as a termination signal does; tells the parent how
// far the load got and what the store said.
int runQuitWhileLibraryLoadsChild(int &argc, char **argv)
{
    QApplication application(argc, argv);
    LibraryLoadFixture::ensureApplication();
    int quitAtLine = -1;
    qint64 quitAt = -1;
    bool cancelled = false;
    int documents = -1;
    int counted = -1;
    qint64 quitToEnd = -1;
    // The stage the quit comes in, as the dialog names it; with a count
    // given too, once the dialog shows the stage that far.
    const QString stage = qEnvironmentVariable("CORVANTA_LIBRARY_LOAD_QUIT_STAGE");
    const QString shown = qEnvironmentVariable("CORVANTA_LIBRARY_LOAD_QUIT_SHOWN");
    {
        MainWindowFixture fixture;
        pointWindowAtLibraryOfParent();
        LibraryLoadWatch watch;
        QElapsedTimer clock;
        clock.start();
        watch.duringLoad = [&] {
            // Well into the stage, as the dialog shows it.
            const QString line = watch.progressLines.value(watch.progressLines.size() - 1);
            if (quitAt < 0 && line.contains(stage) && line.contains(shown)
                && (stage != QLatin1String("documents read")
                    || !line.endsWith(QLatin1String("\n0 documents read")))) {
                quitAt = clock.elapsed();
                quitAtLine = watch.progressLines.size();
                QApplication::closeAllWindows();
                QCoreApplication::quit();
            }
        };
        MainWindow *window = fixture.open();
        quitToEnd = quitAt < 0 ? -1 : clock.elapsed() - quitAt;
        if (auto *store = qobject_cast<LocalDataStore *>(window->dataStore())) {
            cancelled = store->loadCancelled() && !store->isOpen();
            documents = store->documentsModifiedSince(QDateTime(), {}).size();
            if (auto *personal = qobject_cast<LibraryGroup *>(store->groupFromId(0)))
                counted = personal->allDocumentsFilter()->count();
        }
        fixture.close();
    }
    std::printf("quitAtLine=%d\ncancelled=%d\ndocuments=%d\ncounted=%d\nquitToEndMs=%lld\n",
                quitAtLine, int(cancelled), documents, counted, quitToEnd);
    std::fflush(stdout);
    return 0;
}

// Opens the window over the library named by the environment with the
// watch on, and tells the parent what it saw.
int runLibraryLoadWatchChild(int &argc, char **argv)
{
    QApplication application(argc, argv);
    LibraryLoadFixture::ensureApplication();
    QByteArray report;
    {
        MainWindowFixture fixture;
        pointWindowAtLibraryOfParent();
        LibraryLoadWatch watch;
        // With the variable set, Escape is pressed on the dialog once it
        // shows the load under way, and the dialog is watched afterwards.
        const bool pressEscape = qEnvironmentVariableIsSet("CORVANTA_LIBRARY_LOAD_PRESS_ESCAPE");
        int escapeAtLine = -1;
        int ticksAfterEscape = 0;
        int hiddenAfterEscape = 0;
        if (pressEscape) {
            watch.duringLoad = [&] {
                NotificationDialog *dialog = watch.dialog();
                if (!dialog)
                    return;
                if (escapeAtLine < 0) {
                    if (watch.progressLines.size() >= 2 && dialog->isVisible()) {
                        escapeAtLine = watch.progressLines.size();
                        QTest::keyClick(dialog, Qt::Key_Escape);
                    }
                    return;
                }
                ++ticksAfterEscape;
                if (!dialog->isVisible())
                    ++hiddenAfterEscape;
            };
        }
        MainWindow *window = fixture.open();
        bool countsGrow = false;
        int zeroCounts = 0;
        for (const QString &line : qAsConst(watch.progressLines)) {
            if (line.startsWith(QLatin1String("Loading database for 'reader@example.org'\n"))
                && line.contains(QRegularExpression(QStringLiteral("\\n[1-9][0-9,]* documents read"))))
                countsGrow = true;
            if (line.contains(QRegularExpression(QStringLiteral("\\n0 "))))
                ++zeroCounts;
        }
        if (!watch.dialogShot.isNull())
            watch.dialogShot.save(QDir::temp().filePath(QStringLiteral("library-load-dialog.png")));
        auto *store = window ? qobject_cast<RemoteDataStore *>(window->dataStore()) : nullptr;
        auto *personal = store ? qobject_cast<LibraryGroup *>(store->groupFromId(0)) : nullptr;
        const auto line = [&report](const char *key, qint64 value) {
            report += QByteArray(key) + '=' + QByteArray::number(value) + '\n';
        };
        line("opened", watch.loadStart >= 0 && watch.loadEnd >= 0);
        line("loadMs", watch.loadEnd - watch.loadStart);
        line("longestGap", watch.longestGap);
        line("longestBusy", watch.longestBusy);
        line("longestProgressGap", watch.longestProgressGap);
        line("longestProgressBusy", watch.longestProgressBusy);
        line("lines", watch.progressLines.size());
        line("paints", watch.paints);
        line("countsGrow", countsGrow);
        line("zeroCounts", zeroCounts);
        line("storeOpen", store && store->isOpen());
        line("cancelled", store && store->loadCancelled());
        line("documents", store ? store->documentsModifiedSince(QDateTime(), {}).size() : -1);
        line("allDocuments", personal ? personal->allDocumentsFilter()->count() : -1);
        if (pressEscape) {
            line("escapeAtLine", escapeAtLine);
            line("ticksAfterEscape", ticksAfterEscape);
            line("hiddenAfterEscape", hiddenAfterEscape);
        }
        report += "progress: " + watch.progressLines.join(QLatin1String(" | ")).toUtf8().replace('\n', ' ') + '\n';
        fixture.close();
    }
    std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

CORVANTA_TEST_APPLICATION_CHILD(quitWhileLibraryLoadsChild, runQuitWhileLibraryLoadsChild)
CORVANTA_TEST_APPLICATION_CHILD(libraryLoadWatchChild, runLibraryLoadWatchChild)

// A large library opens through the window while the loading dialog stays
// live: the event loop runs every few milliseconds, the dialog paints and
// shows how far the load got, and a quit meanwhile ends the load cleanly.
class MainWindowLibraryLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LibraryLoadFixture::ensureApplication(); }

    void cleanup() { Settings::global()->remove(Settings::Debug_DisableSyncOnStartup); }

    void largeLibraryOpensWithTheLoadingDialogLive()
    {
        // Measured in a process of its own: windows earlier test classes
        // opened leave work behind that runs in the load's event-loop rounds.
        const LibraryLoadFixture library(LibraryLoadFixture::Synced, libraryLoadTestDocuments);
        QByteArray output;
        QByteArray errors;
        const int status = runLibraryLoadChild(QStringLiteral("libraryLoadWatchChild"), library,
                                               &errors, &output);
        QVERIFY2(status == 0, errors.right(2000).constData());
        const QHash<QString, qint64> values = libraryLoadValues(output);
        qInfo("%s", output.constData());
        QVERIFY2(values.value(QStringLiteral("opened")) == 1, "the store was not opened");

        // The longest the load keeps the event loop away: a ticking timer
        // misses at most this much of the GUI thread's processor time,
        // however long the load takes; a sanitizer build spends more of it
        // on the same work. On the clock the gaps also hold what other
        // processes take from the thread, so there the bound is looser.
        const int bound = int(250 * TestTime::sanitizerFactor());
        const int clockBound = TestTime::scaled(4 * 250);
        QVERIFY2(values.value(QStringLiteral("longestBusy")) <= bound, output.constData());
        QVERIFY2(values.value(QStringLiteral("longestGap")) <= clockBound, output.constData());
        // The dialog shows the load going on and is painted while it does.
        QVERIFY2(values.value(QStringLiteral("lines")) >= 3, output.constData());
        QVERIFY2(values.value(QStringLiteral("longestProgressBusy")) <= bound, output.constData());
        QVERIFY2(values.value(QStringLiteral("longestProgressGap")) <= clockBound, output.constData());
        QVERIFY2(values.value(QStringLiteral("paints")) >= 2, output.constData());
        QVERIFY2(values.value(QStringLiteral("countsGrow")) == 1, output.constData());
        // A stage shows its count once it has counted: never a count of 0.
        QVERIFY2(values.value(QStringLiteral("zeroCounts"), -1) == 0, output.constData());

        // The whole library, as the store loads it anywhere.
        QVERIFY2(values.value(QStringLiteral("storeOpen")) == 1, output.constData());
        QVERIFY2(values.value(QStringLiteral("cancelled")) == 0, output.constData());
        QCOMPARE(values.value(QStringLiteral("documents")), qint64(libraryLoadTestDocuments));
        QCOMPARE(values.value(QStringLiteral("allDocuments")), qint64(libraryLoadTestDocuments));
    }

    void escapeLeavesTheLoadingDialogUp()
    {
        // Escape would reject the dialog, hiding it while the load goes on
        // behind a window the user can no longer reach.
        const LibraryLoadFixture library(LibraryLoadFixture::Synced, libraryLoadTestDocuments);
        QByteArray output;
        QByteArray errors;
        qputenv("CORVANTA_LIBRARY_LOAD_PRESS_ESCAPE", "1");
        const int status = runLibraryLoadChild(QStringLiteral("libraryLoadWatchChild"), library,
                                               &errors, &output);
        qunsetenv("CORVANTA_LIBRARY_LOAD_PRESS_ESCAPE");
        QVERIFY2(status == 0, errors.right(2000).constData());
        const QHash<QString, qint64> values = libraryLoadValues(output);
        QVERIFY2(values.value(QStringLiteral("escapeAtLine"), -1) >= 2, output.constData());
        // The dialog was watched after the key and stayed up, still showing
        // how far the load got.
        QVERIFY2(values.value(QStringLiteral("ticksAfterEscape")) >= 3, output.constData());
        QVERIFY2(values.value(QStringLiteral("hiddenAfterEscape"), -1) == 0, output.constData());
        QVERIFY2(values.value(QStringLiteral("lines")) > values.value(QStringLiteral("escapeAtLine")),
                 output.constData());
        // The load went on to the whole library.
        QVERIFY2(values.value(QStringLiteral("storeOpen")) == 1, output.constData());
        QVERIFY2(values.value(QStringLiteral("cancelled")) == 0, output.constData());
        QCOMPARE(values.value(QStringLiteral("allDocuments")), qint64(libraryLoadTestDocuments));
    }

    void quitWhileTheLibraryLoadsStopsTheLoad_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("stageDone");
        QTest::newRow("reading the documents")
                << "documents read" << libraryLoadTestDocuments << false;
        // The last stage before the group's first count: the documents given
        // their state so far are not counted. A larger library, so that the
        // stage lasts several slices.
        QTest::newRow("giving the sync states")
                << "documents given their sync state" << 3 * libraryLoadTestDocuments << false;
        // The dialog shows that stage whole while the count's first slices
        // file the documents into their group: a quit then counts none of
        // those filed.
        QTest::newRow("filing for the count, the sync states all given")
                << "documents given their sync state" << 3 * libraryLoadTestDocuments << true;
    }

    void quitWhileTheLibraryLoadsStopsTheLoad()
    {
        QFETCH(QString, stage);
        QFETCH(int, size);
        QFETCH(bool, stageDone);
        LibraryLoadFixture library(LibraryLoadFixture::Synced, size);
        const QByteArray before = libraryRowsDigest(library);
        QVERIFY(!before.isEmpty());
        QByteArray output;
        QByteArray errors;
        qputenv("CORVANTA_LIBRARY_LOAD_QUIT_STAGE", stage.toUtf8());
        // As the dialog writes the stage's count.
        qputenv("CORVANTA_LIBRARY_LOAD_QUIT_SHOWN",
                stageDone ? QStringLiteral("%L1 ").arg(size).toUtf8() : QByteArray());
        const int status = runLibraryLoadChild(QStringLiteral("quitWhileLibraryLoadsChild"), library,
                                               &errors, &output);
        qunsetenv("CORVANTA_LIBRARY_LOAD_QUIT_STAGE");
        qunsetenv("CORVANTA_LIBRARY_LOAD_QUIT_SHOWN");
        QVERIFY2(status == 0, errors.right(2000).constData());
        QVERIFY2(output.contains("cancelled=1\n"), output.constData());
        QVERIFY2(!output.contains("quitAtLine=-1\n"), output.constData());
        // Whatever stage the quit came in, the rest of the load is left undone.
        const bool allRead = stage != QLatin1String("documents read");
        const QRegularExpressionMatch documents
                = QRegularExpression(QStringLiteral("\\ndocuments=(\\d+)")).match(QString::fromUtf8(output));
        QVERIFY2(documents.hasMatch(), output.constData());
        QVERIFY2(allRead || documents.captured(1).toInt() < size,
                 output.constData());
        const QRegularExpressionMatch counted
                = QRegularExpression(QStringLiteral("counted=(-?\\d+)")).match(QString::fromUtf8(output));
        QVERIFY2(counted.hasMatch(), output.constData());
        QVERIFY2(counted.captured(1).toInt() == 0, output.constData());
        // The load stopped at once, not after reading the rest.
        const QRegularExpressionMatch quitToEnd
                = QRegularExpression(QStringLiteral("quitToEndMs=(\\d+)")).match(QString::fromUtf8(output));
        QVERIFY2(quitToEnd.hasMatch(), output.constData());
        QVERIFY2(quitToEnd.captured(1).toInt() <= TestTime::scaled(2000), output.constData());

        // Nothing of it reached the file, and the library opens whole.
        QCOMPARE(libraryRowsDigest(library), before);
        std::unique_ptr<LocalDataStore> store(library.openStore());
        QVERIFY(store->isOpen());
        QCOMPARE(store->documentsModifiedSince(QDateTime(), {}).size(), size);
    }
};

CORVANTA_TEST_CLASS(MainWindowLibraryLoadTest)
#include "tst_MainWindowLibraryLoad.moc"
