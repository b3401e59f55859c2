/*
 * Checks a file lock within one process, against a second process, and after the death of the
 * process holding it. The children registered here find the file through an environment variable,
 * which initTestCase() sets before any of them starts. They answer with exit codes or, when they
 * hold the lock, with a line on standard output that the test waits for before trying the lock
 * itself. All tests share one path, so each must leave it unlocked.
 */
#include "common/TestRegistry.h"

#include "shared/lock/QtLockedFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

QString lockedFileTestPath()
{
    // The same local encoding as in initTestCase(), so the path survives the round trip.
    return QString::fromLocal8Bit(qgetenv("CORVANTA_LOCKED_FILE_TEST_PATH"));
}

// Takes the write lock, says so on standard output, and then either waits to
// be killed or dies without any clean-up.
int holdLockedFileUntilKilled(bool dieAtOnce)
{
    QtLockedFile file(lockedFileTestPath());
    if (!file.open(QIODevice::ReadWrite) || !file.lock(QtLockedFile::WriteLock, false))
        return 2;
    std::fputs("locked\n", stdout);
    // Output to a pipe is buffered; without the flush the line would stay in this process and the
    // test would wait in vain.
    std::fflush(stdout);
    if (dieAtOnce) {
        // Die once the test has seen the lock held, without any clean-up.
        char line[16];
        // Blocks until the test writes a line. SIGKILL cannot be caught, so no destructor runs; if
        // the input closes instead, the child exits normally with 3.
        if (std::fgets(line, sizeof(line), stdin))
            std::raise(SIGKILL);
        return 3;
    }
    QThread::sleep(60);
    return 0;
}

// Exits with 0 when it got the lock, 1 when it was refused and 2 when the file did not open, so a
// failed set-up does not pass for a held lock.
int tryLockedFileOnce()
{
    QtLockedFile file(lockedFileTestPath());
    if (!file.open(QIODevice::ReadWrite))
        return 2;
    return file.lock(QtLockedFile::WriteLock, false) ? 0 : 1;
}

} // namespace

CORVANTA_TEST_CHILD(lockedFileHold, [] { return holdLockedFileUntilKilled(false); })
CORVANTA_TEST_CHILD(lockedFileCrash, [] { return holdLockedFileUntilKilled(true); })
CORVANTA_TEST_CHILD(lockedFileTry, [] { return tryLockedFileOnce(); })

class QtLockedFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath("test.lock"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("CORVANTA_LOCKED_FILE_TEST_PATH", path().toLocal8Bit());
    }

    void lockStates()
    {
        QtLockedFile file(path());
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::lock(): file is not opened");
        QVERIFY(!file.lock(QtLockedFile::WriteLock, false));
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::open(): Truncate mode not allowed.");
        // Truncating would empty the file on opening, before any lock could be held.
        QVERIFY(!file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(!file.isLocked());
        QCOMPARE(file.lockMode(), QtLockedFile::NoLock);
        QVERIFY(file.lock(QtLockedFile::WriteLock, false));
        QVERIFY(file.isLocked());
        QCOMPARE(file.lockMode(), QtLockedFile::WriteLock);
        // Changes the mode without an unlock in between. The new lock replaces the old one, so the
        // single unlock() below frees the file.
        QVERIFY(file.lock(QtLockedFile::ReadLock, false));
        QCOMPARE(file.lockMode(), QtLockedFile::ReadLock);
        QVERIFY(file.unlock());
        QVERIFY(!file.isLocked());
    }

    void excludesOtherProcesses()
    {
        QtLockedFile file(path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Shows that the child succeeds on a free file, so the 1 below is due to the lock.
        QCOMPARE(TestRegistry::runChild("lockedFileTry"), 0);
        QVERIFY(file.lock(QtLockedFile::WriteLock, false));
        QCOMPARE(TestRegistry::runChild("lockedFileTry"), 1);
        QVERIFY(file.unlock());
        QCOMPARE(TestRegistry::runChild("lockedFileTry"), 0);
        // A read lock still keeps a writer out.
        QVERIFY(file.lock(QtLockedFile::ReadLock, false));
        QCOMPARE(TestRegistry::runChild("lockedFileTry"), 1);
    }

    void lockDiesWithItsProcess_data()
    {
        QTest::addColumn<QString>("child");
        QTest::newRow("killed from outside") << "lockedFileHold";
        QTest::newRow("killed itself") << "lockedFileCrash";
    }

    void lockDiesWithItsProcess()
    {
        QFETCH(QString, child);
        QProcess holder;
        TestRegistry::startChild(child, &holder);
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readLine(), QByteArray("locked\n"));

        QtLockedFile file(path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Proves that the child really holds the lock; otherwise the success at the end would say
        // nothing.
        QVERIFY(!file.lock(QtLockedFile::WriteLock, false));

        if (child == QLatin1String("lockedFileCrash"))
            holder.write("die\n");
        else
            holder.kill();
        QVERIFY(holder.waitForFinished(20000));
        // QProcess reports death by a signal as CrashExit, while a child that returned 2 or 3
        // would count as a normal exit.
        QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
        // The file is still there, but nobody holds it any more.
        QVERIFY(QFile::exists(path()));
        QVERIFY(file.lock(QtLockedFile::WriteLock, false));
    }
};

CORVANTA_TEST_CLASS(QtLockedFileTest)
#include "tst_QtLockedFile.moc"
