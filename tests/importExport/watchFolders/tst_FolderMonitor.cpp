/*
 * Runs folder monitors over real temporary directories and checks which added, removed and
 * modified events they raise and which file lists they hand over for storage. A recording manager
 * answers the questions a scan asks about files and folders, and notes the events and lists that
 * come back. A test writes files, adds a root, calls start() and then keeps the event loop turning
 * until the results are in, since scans run off the test's thread. Confirming a file with
 * verifyFile() is a separate step, and it brings a further list to store.
 */
#include "common/TestRegistry.h"
#include "common/ThreadGate.h"
#include "libCorvanta/MacFSEventsWatcher.h"
#include "shared/settings/Settings.h"
#include "importExport/watchFolders/FolderManager.h"
#include "importExport/watchFolders/FolderMonitor.h"
#include "importExport/watchFolders/FolderMonitorScanJob.h"
#include "importExport/watchFolders/MonitoredFiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// A manager that takes PDFs, leaves out the folders it is told to, and
// writes down every event and every list the monitors would store; with a
// database its lists go there, as the importer's do.
class RecordingFolderManager : public FolderManager
{
    Q_OBJECT

public:
    // The database is borrowed and may be null. When given, it has to outlive the manager, so
    // tests declare it first.
    explicit RecordingFolderManager(MonitoredFiles *database = nullptr)
        : m_database(database)
    {
        // With no settle time a file written just before start() can be reported by the first
        // scan.
        setSettleTime(0);
    }

    // Before the members the scans read go.
    ~RecordingFolderManager() override { removeAllDirectories(); }

    // The comparison is case-sensitive and looks at the last suffix: "a.b.pdf" passes, "a.PDF"
    // does not.
    bool isMonitoredFile(const QFileInfo &info) override
    {
        return info.suffix() == QLatin1String("pdf");
    }

    // Scans call this from their own thread while the test's thread goes on, so blockedFolder and
    // excluded are to be filled in before start().
    bool isMonitoredFolder(const QDir &dir) override
    {
        if (dir.absolutePath() == blockedFolder) {
            // The order matters: the test first learns that the scan is inside this call, then the
            // scan stays here until the test lets it go.
            blockReached.open();
            blockRelease.wait();
        }
        // Only the exact path matches. Folders below an excluded one are kept out because the walk
        // never gets to them.
        return !excluded.contains(dir.absolutePath());
    }

    QMap<QString, QDateTime> getFileList(const QString &directory) override
    {
        // An empty map means nothing is known from earlier, so each PDF found counts as new.
        return m_database ? m_database->fileList(directory) : QMap<QString, QDateTime>();
    }

    void watcherUpdated(FolderMonitor *monitor) override
    {
        // One entry per call, even when the list is the same as before, so the size of stored
        // tells how often a monitor wanted to store.
        stored.append(qMakePair(monitor->directory(), monitor->getFileData()));
        if (m_database)
            m_database->setFileList(monitor->getFileData(), monitor->directory());
    }

    // Keeps order and repeats, so an event told twice shows up as two paths.
    QStringList eventsOf(const QString &kind) const
    {
        QStringList paths;
        for (const QString &event : events) {
            // The space belongs to the match and is cut off with it: for "added /t/a.pdf" the kind
            // has 5 characters and the path starts at index 6.
            if (event.startsWith(kind + QLatin1Char(' ')))
                paths.append(event.mid(kind.size() + 1));
        }
        return paths;
    }

    // Until every monitor is idle with no scan to come.
    bool waitUntilIdle(int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            // Sleeping here instead would hold up the notices and results that reach the monitors
            // through this thread's event loop.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QList<FolderMonitor *> all = monitors();
            if (std::none_of(all.cbegin(), all.cend(), [](FolderMonitor *m) { return m->isScanning(); })) {
                // Delivers what was still queued when the last monitor became idle, so that
                // callers can compare events right away.
                QCoreApplication::processEvents();
                return true;
            }
        }
        return false;
    }

    QSet<QString> excluded;
    QString blockedFolder;
    ThreadGate blockReached;
    ThreadGate blockRelease;
    QStringList events;
    // The root's directory with its list of files and times, in the order the monitors handed them
    // over.
    QList<QPair<QString, QMap<QString, QDateTime>>> stored;

protected slots:
    // Kind, one space, path: eventsOf() takes the text apart by this form.
    void fileAdded(const QString &path) override { events.append(QStringLiteral("added ") + path); }
    void fileRemoved(const QString &path) override { events.append(QStringLiteral("removed ") + path); }
    void fileModified(const QString &path) override { events.append(QStringLiteral("modified ") + path); }

private:
    MonitoredFiles *m_database;
};

class FolderMonitorTest : public QObject
{
    Q_OBJECT

private:
    // Replaced before each test, which deletes the previous directory with all its files.
    QScopedPointer<QTemporaryDir> m_dir;

    QString path(const QString &relative) const { return m_dir->filePath(relative); }

    // Makes missing parent folders first. The default mode empties an existing file; pass Append
    // to keep its content. The file is closed by the time the caller goes on.
    bool writeFile(const QString &relative, const QByteArray &content, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        return file.open(mode) && file.write(content) == content.size();
    }

    // A new QFileInfo each time, because an existing one may answer with a cached time.
    static QDateTime modified(const QString &file) { return QFileInfo(file).lastModified(); }

    static bool setModified(const QString &path, const QDateTime &time)
    {
        QFile file(path);
        // The file has to be open for its time to be set, and Append opens it without emptying it.
        return file.open(QIODevice::Append) && file.setFileTime(time, QFileDevice::FileModificationTime);
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void newFilesAreAddedAndStoredOnceConfirmed()
    {
        QVERIFY(writeFile(QStringLiteral("one.pdf"), "%PDF-1.4 one"));
        QVERIFY(writeFile(QStringLiteral("two.pdf"), "%PDF-1.4 two"));
        QVERIFY(writeFile(QStringLiteral("notes.txt"), "text"));
        RecordingFolderManager manager;
        manager.addDirectory(m_dir->path());
        QVERIFY(manager.waitUntilIdle());
        // Adding a root does not scan it; that waits for start().
        QCOMPARE(manager.monitors().first()->scansStarted(), 0);
        manager.start();
        QTRY_COMPARE_WITH_TIMEOUT(manager.events.size(), 2, 10000);

        // In the order the walk met them.
        QStringList walked;
        // Unsorted leaves the entries in the order the file system gives them, which is also the
        // order of the walk.
        const QFileInfoList entries = QDir(m_dir->path()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files,
                                                                        QDir::Unsorted);
        for (const QFileInfo &entry : entries)
            walked.append(entry.absoluteFilePath());
        QCOMPARE(manager.eventsOf(QStringLiteral("added")), walked);
        // The scan hands over its list once, and the list is empty: files that were found but not
        // confirmed are not in it.
        QCOMPARE(manager.stored.size(), 1);
        QVERIFY(manager.stored.first().second.isEmpty());

        // A confirmed file is stored with the time it had when first seen.
        const QDateTime firstSeen = modified(path(QStringLiteral("one.pdf")));
        // Both size and time change after the scan. If confirming read the time again, the stored
        // one would be 60 seconds later than firstSeen.
        QVERIFY(writeFile(QStringLiteral("one.pdf"), " later", QIODevice::Append));
        QVERIFY(setModified(path(QStringLiteral("one.pdf")), firstSeen.addSecs(60)));
        manager.verifyFile(path(QStringLiteral("one.pdf")));
        QCOMPARE(manager.stored.size(), 2);
        QCOMPARE(manager.stored.last().second,
                 (QMap<QString, QDateTime> {{path(QStringLiteral("one.pdf")), firstSeen}}));
        // A path outside every root confirms nothing.
        manager.verifyFile(QStringLiteral("/elsewhere/one.pdf"));
        QCOMPARE(manager.stored.size(), 2);

        // A deleted file: removed once, by a real notice, and no longer stored.
        QVERIFY(QFile::remove(path(QStringLiteral("one.pdf"))));
        QTRY_VERIFY_WITH_TIMEOUT(manager.eventsOf(QStringLiteral("removed")).size() == 1, 10000);
        QVERIFY(manager.waitUntilIdle());
        QCOMPARE(manager.eventsOf(QStringLiteral("removed")), QStringList {path(QStringLiteral("one.pdf"))});
        QVERIFY(manager.stored.last().second.isEmpty());
    }

    void changesDuringAScanFoldIntoOneMoreScan()
    {
        QVERIFY(writeFile(QStringLiteral("slow/a.pdf"), "%PDF-1.4 a"));
        RecordingFolderManager manager;
        manager.blockedFolder = path(QStringLiteral("slow"));
        manager.addDirectory(m_dir->path());
        FolderMonitor *monitor = manager.monitors().first();
        manager.start();
        QVERIFY(manager.blockReached.wait());
        // Three notices while the first scan is held in the blocked folder. They must neither
        // start a scan beside it nor be lost.
        for (int i = 0; i < 3; ++i)
            emit monitor->watcher()->directoryChanged(m_dir->path());
        QCOMPARE(monitor->scansStarted(), 1);
        manager.blockRelease.open();
        QTRY_COMPARE_WITH_TIMEOUT(monitor->scansStarted(), 2, 10000);
        QVERIFY(manager.waitUntilIdle());
        // Checked again once idle, as a third scan might only have started after the count reached
        // 2.
        QCOMPARE(monitor->scansStarted(), 2);
        QCOMPARE(manager.eventsOf(QStringLiteral("added")), QStringList {path(QStringLiteral("slow/a.pdf"))});
    }

    void foldersTheManagerLeavesOutAreNotEntered()
    {
        QVERIFY(writeFile(QStringLiteral("top.pdf"), "%PDF-1.4 top"));
        QVERIFY(writeFile(QStringLiteral("skip/hidden.pdf"), "%PDF-1.4 skipped"));
        QVERIFY(writeFile(QStringLiteral("skip/deeper/below.pdf"), "%PDF-1.4 below"));
        QVERIFY(writeFile(QStringLiteral("keep/kept.pdf"), "%PDF-1.4 kept"));
        // Lies outside the root, so outside.pdf could only turn up by following the link.
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), path(QStringLiteral("link"))));
        QFile outside(elsewhere.filePath(QStringLiteral("outside.pdf")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();

        RecordingFolderManager manager;
        // The root is walked even when the manager leaves it out.
        manager.excluded = {m_dir->path(), path(QStringLiteral("skip"))};
        manager.addDirectory(m_dir->path());
        manager.start();
        QVERIFY(manager.waitUntilIdle());
        QStringList added = manager.eventsOf(QStringLiteral("added"));
        added.sort();
        QCOMPARE(added, (QStringList {path(QStringLiteral("keep/kept.pdf")), path(QStringLiteral("top.pdf"))}));

        // The link is listed as a folder, not entered.
        FolderMonitorScanJob job(m_dir->path(), ScanFolderJob::Recursive, &manager);
        QSignalSpy found(&job, QOverload<ScanFolderJob::FileList>::of(&ScanFolderJob::foundFiles));
        // Called directly, the job runs on this thread, and the spy holds its result when run()
        // returns.
        job.run();
        QCOMPARE(found.size(), 1);
        QStringList listed;
        for (const ScanFolderJob::FileInfo &file : found.first().first().value<ScanFolderJob::FileList>())
            listed.append(QDir(m_dir->path()).relativeFilePath(file.info.absoluteFilePath()));
        listed.sort();
        // "skip" is listed itself, but neither hidden.pdf nor deeper. The same goes for "link",
        // where outside.pdf is missing.
        QCOMPARE(listed, (QStringList {"keep", "keep/kept.pdf", "link", "skip", "top.pdf"}));
        // The watcher follows the folders found, the link's target not among them.
        QStringList watched = manager.monitors().first()->watcher()->watchedFolders();
        watched.sort();
        // An excluded folder is still watched, since the walk lists it.
        QCOMPARE(watched, (QStringList {m_dir->path(), path(QStringLiteral("keep")), path(QStringLiteral("skip"))}));
    }

    void changesInSubfoldersAreSeen()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("a/b/c"))));
        RecordingFolderManager manager;
        manager.addDirectory(m_dir->path());
        manager.start();
        // The first scan must be over before the file is written, or it could find the file
        // without any notice from the watcher.
        QVERIFY(manager.waitUntilIdle());
        QVERIFY(writeFile(QStringLiteral("a/b/c/deep.pdf"), "%PDF-1.4 deep"));
        QTRY_COMPARE_WITH_TIMEOUT(manager.eventsOf(QStringLiteral("added")),
                                  QStringList {path(QStringLiteral("a/b/c/deep.pdf"))}, 10000);
        // A folder made later is watched from the next scan on.
        QVERIFY(writeFile(QStringLiteral("a/new/first.pdf"), "%PDF-1.4 first"));
        QTRY_COMPARE_WITH_TIMEOUT(manager.eventsOf(QStringLiteral("added")).size(), 2, 10000);
        // The scan that found the new folder has to finish first, because only then does the
        // watcher follow that folder.
        QVERIFY(manager.waitUntilIdle());
        QVERIFY(writeFile(QStringLiteral("a/new/second.pdf"), "%PDF-1.4 second"));
        QTRY_COMPARE_WITH_TIMEOUT(manager.eventsOf(QStringLiteral("added")).size(), 3, 10000);
    }

    void nestedRootsAreBothToldOfAConfirmedFile()
    {
        QVERIFY(writeFile(QStringLiteral("inner/f.pdf"), "%PDF-1.4 f"));
        QVERIFY(writeFile(QStringLiteral("innerSibling/g.pdf"), "%PDF-1.4 g"));
        RecordingFolderManager manager;
        manager.addDirectory(m_dir->path());
        manager.start();
        // Added after start(): scans at once.
        manager.addDirectory(path(QStringLiteral("inner")));
        // Three events for two files: f.pdf lies under both roots and is told by each, g.pdf only
        // by the outer one.
        QTRY_COMPARE_WITH_TIMEOUT(manager.eventsOf(QStringLiteral("added")).size(), 3, 10000);
        QVERIFY(manager.waitUntilIdle());
        manager.stored.clear();
        manager.verifyFile(path(QStringLiteral("inner/f.pdf")));
        QCOMPARE(manager.stored.size(), 2);
        for (const auto &update : qAsConst(manager.stored))
            QVERIFY(update.second.contains(path(QStringLiteral("inner/f.pdf"))));
        // A sibling whose name begins like the inner root is no file of it.
        manager.stored.clear();
        // ".../innerSibling/g.pdf" starts with ".../inner", so comparing plain prefixes would make
        // the inner root store a list too.
        manager.verifyFile(path(QStringLiteral("innerSibling/g.pdf")));
        QCOMPARE(manager.stored.size(), 1);
        QCOMPARE(manager.stored.first().first, m_dir->path());
    }

    void aFileStillBeingWrittenIsReportedOnceSettled()
    {
        QVERIFY(writeFile(QStringLiteral("download.pdf"), "%PDF-1.4\n"));
        RecordingFolderManager manager;
        manager.setSettleTime(500);
        qint64 sizeWhenReported = -1;
        manager.addDirectory(m_dir->path());
        // Connected to the monitor itself, between addDirectory() and start(), to catch the size
        // at the moment of the report.
        connect(manager.monitors().first(), &FolderMonitor::fileAdded, this,
                [&](const QString &file) { sizeWhenReported = QFileInfo(file).size(); });
        manager.start();
        // Written on for a while: appends alone bring no notice of the folder,
        // and a scan that sees the file must not report it yet.
        for (int i = 0; i < 6; ++i) {
            // Shorter than the settle time of 500 ms, so the file keeps changing before it can
            // count as settled.
            QTest::qWait(200);
            QVERIFY(writeFile(QStringLiteral("download.pdf"), QByteArray(1000, 'x'), QIODevice::Append));
            emit manager.monitors().first()->watcher()->directoryChanged(m_dir->path());
        }
        // 9 bytes from the first write and 6 times 1000 appended make 6009. A report during the
        // loop would have caught a smaller size.
        const qint64 finalSize = QFileInfo(path(QStringLiteral("download.pdf"))).size();
        QTRY_COMPARE_WITH_TIMEOUT(manager.eventsOf(QStringLiteral("added")).size(), 1, 10000);
        QCOMPARE(sizeWhenReported, finalSize);
        QVERIFY(manager.waitUntilIdle());
        QCOMPARE(manager.eventsOf(QStringLiteral("added")).size(), 1);
    }

    void modifiedFilesAreToldOncePerChange()
    {
        QTemporaryDir data;
        Settings::global()->setValue(Settings::General_UserDataPath, data.path(), Settings::RunOnlyStorage);
        Account account;
        // A fixed id gives both databases below the same name, so the second one opens what the
        // first one stored.
        account.setProfileUuid(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
        const QString name = account.profileUuid() + QStringLiteral("-monitor");
        QVERIFY(writeFile(QStringLiteral("paper.pdf"), "%PDF-1.4 paper"));
        const QString file = path(QStringLiteral("paper.pdf"));
        // A time with a fraction of a second, as file systems keep them.
        const QDateTime fractional(QDate(2024, 5, 6), QTime(7, 8, 9, 450));
        QVERIFY(setModified(file, fractional));
        // Makes sure the file system kept the 450 ms, as the check after the restart depends on
        // them.
        QCOMPARE(modified(file), fractional);
        {
            MonitoredFiles database(data.path(), account, name);
            RecordingFolderManager manager(&database);
            manager.addDirectory(m_dir->path());
            manager.start();
            QTRY_COMPARE_WITH_TIMEOUT(manager.eventsOf(QStringLiteral("added")).size(), 1, 10000);
            QVERIFY(manager.waitUntilIdle());
            // Puts the file on the stored list, so that the new time below is a change to a known
            // file.
            manager.verifyFile(file);

            QVERIFY(setModified(file, fractional.addSecs(5)));
            FolderMonitor *monitor = manager.monitors().first();
            // The first scan tells of the change; the other two see the same time again and must
            // stay silent.
            for (int scan = 0; scan < 3; ++scan) {
                emit monitor->watcher()->directoryChanged(m_dir->path());
                QVERIFY(manager.waitUntilIdle());
            }
            QCOMPARE(manager.eventsOf(QStringLiteral("modified")), QStringList {file});
        }
        {
            // The next start: the stored time is the file's, to the millisecond.
            MonitoredFiles database(data.path(), account, name);
            RecordingFolderManager manager(&database);
            manager.addDirectory(m_dir->path());
            manager.start();
            // Waits for a scan to have started, so that the empty event list below comes from a
            // real look at the folder.
            QTRY_COMPARE_WITH_TIMEOUT(manager.monitors().first()->scansStarted(), 1, 10000);
            QVERIFY(manager.waitUntilIdle());
            QCOMPARE(manager.stored.size(), 1);
            // The file now has the time 07:08:14.450. Had whole seconds been stored, 07:08:14
            // would differ from it and bring a modified event.
            QCOMPARE(manager.events, QStringList());
        }
        // The setting is global, and the directory it names goes away when this test returns.
        Settings::global()->setValue(Settings::General_UserDataPath, QString(), Settings::RunOnlyStorage);
    }
};

CORVANTA_TEST_CLASS(FolderMonitorTest)

#include "tst_FolderMonitor.moc"
