/*
 * Checks that RegularFile opens regular files, directly or through a link, and refuses a FIFO,
 * device, socket or folder without blocking on it. Refusals are reported through UtilityLog, so
 * init empties a shared list and directs the log into it, and cleanup detaches it again. The tests
 * then compare that list with the lines they expect.
 */
#include "common/TestFifo.h"
#include "common/TestRegistry.h"

#include "libCorvanta/RegularFile.h"
#include "libCorvanta/UtilityLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>

namespace {

QStringList regularFileLog;

void recordRegularFileLog(const QString &message)
{
    regularFileLog.append(message);
}

} // namespace

class RegularFileTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row, so the line counts below start
    // from zero.
    void init()
    {
        regularFileLog.clear();
        UtilityLog::setSink(&recordRegularFileLog);
    }

    // Runs after a failed test as well, so the sink does not stay set for the test classes that
    // follow.
    void cleanup() { UtilityLog::setSink(nullptr); }

    void aRegularFileIsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("refs.bib"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write("@article{a}\n");
        written.close();
        const QString link = dir.filePath(QStringLiteral("link.bib"));
        QVERIFY(QFile::link(path, link));

        for (const QString &name : {path, link}) {
            RegularFile file(name);
            QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
            // The name stays: readers look for files beside it.
            QCOMPARE(file.fileName(), name);
            QCOMPARE(file.readAll(), QByteArray("@article{a}\n"));
            // Skipping the "@" at position 0 shows that the opened file can be repositioned, which
            // a pipe could not.
            QVERIFY(file.seek(1));
            QCOMPARE(file.read(3), QByteArray("art"));
            file.close();
            // Opened again, as the importer does after sniffing.
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.size(), qint64(12));
            QVERIFY(RegularFile::isReadable(name));
        }
        QVERIFY(!RegularFile::isReadable(dir.filePath(QStringLiteral("missing"))));
        // A missing file is unreadable but leaves no line in the log; that is kept for paths of
        // the wrong kind.
        QCOMPARE(regularFileLog, QStringList());
    }

    // Neither waited on nor read, and named in the log.
    void otherKindsAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("FIFO") << "fifo" << "a FIFO";
        QTest::newRow("link to a FIFO") << "link" << "a FIFO";
        QTest::newRow("device") << "device" << "a device";
        QTest::newRow("socket") << "socket" << "a socket";
        QTest::newRow("folder") << "folder" << "a folder";
    }

    void otherKindsAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const int limit = TestTime::scaled(1000);
        // Made for every row, even where another path is opened, so the check on waiting at the
        // end holds for all of them.
        TestFifo fifo(dir.filePath(QStringLiteral("fifo")), limit);
        QVERIFY(fifo.isMade());
        QString path = fifo.path();
        int socketDescriptor = -1;
        if (kind == "link") {
            path = fifo.linkBeside(QStringLiteral("paper.pdf"));
            QVERIFY(!path.isEmpty());
        } else if (kind == "device") {
            // This device never reaches an end, so reading it whole would not return.
            path = QStringLiteral("/dev/zero");
        } else if (kind == "folder") {
            path = dir.path();
        } else if (kind == "socket") {
            path = dir.filePath(QStringLiteral("socket"));
            socketDescriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // sun_path is a fixed array: qstrncpy cuts a longer path to fit and always terminates
            // it. The bind that follows creates the socket's entry in the folder.
            qstrncpy(address.sun_path, QFile::encodeName(path).constData(),
                     sizeof(address.sun_path));
            QVERIFY(::bind(socketDescriptor, reinterpret_cast<sockaddr *>(&address),
                           sizeof(address))
                    == 0);
        }
        QElapsedTimer clock;
        clock.start();
        RegularFile file(path);
        QVERIFY(!file.open(QIODevice::ReadOnly));
        QVERIFY(!file.isOpen());
        QVERIFY(!RegularFile::isReadable(path));
        if (socketDescriptor >= 0)
            ::close(socketDescriptor);
        QVERIFY(!fifo.wasWaitedOn());
        // Refusing must take less than the limit the FIFO was given, which shows that the open did
        // not block.
        QVERIFY2(clock.elapsed() < limit, QByteArray::number(clock.elapsed()).constData());
        // One line comes from open() and one from isReadable(), since each refuses the path by
        // itself.
        QCOMPARE(regularFileLog.size(), 2);
        // The log names the path that was asked for, so the link row expects the link and not the
        // FIFO behind it. Passing both values to one arg() call keeps a "%" sequence in the path
        // from being replaced in turn.
        QCOMPARE(regularFileLog.first(),
                 QStringLiteral("Skipped \"%1\": %2, not a regular file").arg(path, said));
    }

    // Writing is a plain file's: a new file is made.
    void writingIsUnchanged()
    {
        QTemporaryDir dir;
        RegularFile file(dir.filePath(QStringLiteral("new.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("x"), qint64(1));
        file.close();
        QVERIFY(RegularFile::isReadable(file.fileName()));
    }
};

CORVANTA_TEST_CLASS(RegularFileTest)

#include "tst_RegularFile.moc"
