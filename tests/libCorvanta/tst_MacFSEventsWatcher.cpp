/*
 * Drives the folder watcher through its two modes: notifications for folders that exist, and
 * polling for one that does not. A root is registered with addDir, setSubdirectories then hands
 * over the complete list below it, replacing the former one, and removeDir drops both. Changes
 * arrive through the event loop, so the tests wait on a signal spy or retry instead of checking at
 * once.
 */
#include "common/TestRegistry.h"
#include "libCorvanta/MacFSEventsWatcher.h"
#include "libCorvanta/UtilityLog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class MacFSEventsWatcherTest : public QObject
{
    Q_OBJECT

    static QStringList macFSEventsWatcherLog;
    // Handed to the log as a bare function without an object, so it is static and collects into a
    // static list.
    static void recordMacFSEventsWatcherLog(const QString &message)
    {
        macFSEventsWatcherLog.append(message);
    }

private slots:
    void changesBelowARegisteredFolderAreTold()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a/b"))));
        MacFSEventsWatcher watcher;
        watcher.addDir(dir.path());
        watcher.setSubdirectories(dir.path(), {dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("a/b"))});
        // dirs() names the registered roots alone, while watchedFolders() also holds the
        // subfolders.
        QCOMPARE(watcher.dirs(), QStringList {dir.path()});
        QVERIFY(!watcher.isPolling());
        QSignalSpy changed(&watcher, &MacFSEventsWatcher::directoryChanged);
        QFile file(dir.filePath(QStringLiteral("a/b/new.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(changed.wait(TestTime::scaled(10000)));

        // A folder made again is watched again.
        QVERIFY(QDir(dir.filePath(QStringLiteral("a/b"))).removeRecursively());
        // The removal must be noticed before the folder is made again; otherwise the later check
        // could pass on the stale entry.
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.watchedFolders().contains(dir.filePath(QStringLiteral("a/b"))), 10000);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a/b"))));
        watcher.setSubdirectories(dir.path(), {dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("a/b"))});
        QVERIFY(watcher.watchedFolders().contains(dir.filePath(QStringLiteral("a/b"))));
        QVERIFY(!watcher.isPolling());

        // Folders no longer handed over are no longer watched.
        watcher.setSubdirectories(dir.path(), {dir.filePath(QStringLiteral("a"))});
        QStringList watched = watcher.watchedFolders();
        // Sorted so that the comparison does not depend on the order in which the watcher keeps
        // its folders.
        watched.sort();
        QCOMPARE(watched, (QStringList {dir.path(), dir.filePath(QStringLiteral("a"))}));
        watcher.removeDir(dir.path());
        QVERIFY(watcher.dirs().isEmpty());
        QVERIFY(watcher.watchedFolders().isEmpty());
    }

    void aFolderThatCannotBeWatchedIsPolledAndLoggedOnce()
    {
        macFSEventsWatcherLog.clear();
        UtilityLog::setSink(&recordMacFSEventsWatcherLog);
        QTemporaryDir dir;
        MacFSEventsWatcher watcher;
        watcher.setPollInterval(50);
        watcher.addDir(dir.filePath(QStringLiteral("gone")));
        watcher.setSubdirectories(dir.filePath(QStringLiteral("gone")), {dir.filePath(QStringLiteral("gone/too"))});
        QVERIFY(watcher.isPolling());
        QSignalSpy changed(&watcher, &MacFSEventsWatcher::directoryChanged);
        // Nothing changes at the missing path, so repeated signals can come only from the poll
        // timer, here set to 50.
        QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 2, 10000);
        QCOMPARE(changed.first().first().toString(), dir.filePath(QStringLiteral("gone")));
        UtilityLog::setSink(nullptr);
        // One line in spite of a second missing folder and several polls; the sink stayed in place
        // while they ran.
        QCOMPARE(macFSEventsWatcherLog.size(), 1);
        QVERIFY(macFSEventsWatcherLog.first().startsWith(QLatin1String("Cannot watch 1 folder(s)")));
        watcher.removeDir(dir.filePath(QStringLiteral("gone")));
        QVERIFY(!watcher.isPolling());
    }
};

QStringList MacFSEventsWatcherTest::macFSEventsWatcherLog;

CORVANTA_TEST_CLASS(MacFSEventsWatcherTest)

#include "tst_MacFSEventsWatcher.moc"
