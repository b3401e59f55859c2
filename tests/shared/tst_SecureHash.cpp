/*
 * Compares digests of files, byte arrays and devices with independent references: the sha1sum
 * program and well-known digests of "abc" and of empty input. Digests are lower-case hexadecimal
 * strings, and a null string reports input that could not be read, be it a missing file, a FIFO or
 * a failing device. The FIFO test puts the file type detector under the same demand and times both
 * calls. The remaining table checks which texts are accepted as SHA-1 or SHA-256 digests.
 */
#include "common/TestFifo.h"
#include "common/TestRegistry.h"

#include "libCorvanta/ProcessUtils.h"
#include "shared/utils/FileTypeDetector.h"
#include "shared/utils/SecureHash.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A device that never reaches its end and fails every read.
class BrokenDevice : public QIODevice
{
public:
    // QIODevice refuses to read from a closed device before it calls readData(), so without this
    // the failing read would not be reached.
    BrokenDevice() { open(QIODevice::ReadOnly); }
    // A loop that runs until atEnd() would not finish on this device; it has to stop at the read
    // error.
    bool atEnd() const override { return false; }
    bool isSequential() const override { return true; }

protected:
    // For QIODevice -1 means an error, while 0 would mean that no data is available at the moment.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

class SecureHashTest : public QObject
{
    Q_OBJECT

private slots:
    void fileHashMatchesSha1sum()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paper.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray content;
        for (int i = 0; i < 10000; ++i) // crosses many 4096-byte reads, ends mid-block
            content.append(QByteArray::number(i * 7919));
        file.write(content);
        // Closing writes out what QFile still buffers. Another process reads the file next and
        // would otherwise see it cut short.
        file.close();

        const CommandOutput sha1sum = ProcessUtils::execute(QStringLiteral("sha1sum"), {path}, 30000);
        QVERIFY(sha1sum.ok());
        // sha1sum prints the digest first and the file name after it. A SHA-1 digest has 160 bits,
        // which makes 40 hexadecimal digits.
        const QString expected = QString::fromLatin1(sha1sum.standardOutput.left(40));
        QCOMPARE(SecureHash(QCryptographicHash::Sha1).fileHash(path), expected);
        QCOMPARE(SecureHash(QCryptographicHash::Sha1).hash(content), expected);
    }

    void emptyAndMissingFiles()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty"));
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const SecureHash sha1(QCryptographicHash::Sha1);
        // An empty file has a digest, that of zero bytes, whereas a missing file gives a null
        // string. Callers can tell the two apart.
        QCOMPARE(sha1.fileHash(empty), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
        QVERIFY(sha1.fileHash(dir.filePath(QStringLiteral("missing"))).isNull());
    }

    // The files a library names are hashed and sniffed only when they are
    // regular files: a FIFO in a file's place, or a link to one, is neither
    // waited on nor read.
    void fifosAreNotRead_data()
    {
        QTest::addColumn<bool>("throughALink");
        QTest::newRow("FIFO") << false;
        QTest::newRow("link to a FIFO") << true;
    }

    void fifosAreNotRead()
    {
        QFETCH(bool, throughALink);
        QTemporaryDir dir;
        const int limit = TestTime::scaled(1000);
        TestFifo fifo(dir.filePath(QStringLiteral("fifo")), limit);
        QVERIFY(fifo.isMade());
        const QString path =
                throughALink ? fifo.linkBeside(QStringLiteral("paper.pdf")) : fifo.path();
        // A path that names nothing also gives a null hash, so without this check a link that was
        // not made would let the test pass.
        QVERIFY(!path.isEmpty());
        QElapsedTimer clock;
        // Started after the setup, so the time covers just the hashing and the detection.
        clock.start();
        QVERIFY(SecureHash(QCryptographicHash::Sha1).fileHash(path).isNull());
        QCOMPARE(FileTypeDetector().detectFileType(path), FileTypeDetector::Unknown);
        QVERIFY2(!fifo.wasWaitedOn(), "waited for a writer of the FIFO");
        // The elapsed time is the failure message, which shows how far the limit was missed.
        QVERIFY2(clock.elapsed() < limit, QByteArray::number(clock.elapsed()).constData());
    }

    void algorithms_data()
    {
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<QString>("digest");
        // The digests are the well-known ones for the three bytes "abc".
        QTest::newRow("md5") << int(QCryptographicHash::Md5) << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("sha1") << int(QCryptographicHash::Sha1) << "a9993e364706816aba3e25717850c26c9cd0d89d";
        QTest::newRow("sha256") << int(QCryptographicHash::Sha256)
                                << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    }

    void algorithms()
    {
        QFETCH(int, algorithm);
        QFETCH(QString, digest);
        const SecureHash hash(static_cast<QCryptographicHash::Algorithm>(algorithm));
        QCOMPARE(hash.hash(QByteArray("abc")), digest);
        QByteArray data("abc");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // The device overload must agree with the byte array overload on the same content.
        QCOMPARE(hash.hash(&buffer), digest);
    }

    void deviceFromItsPosition()
    {
        QByteArray data("xyzabc");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // Skips "xyz". Hashing starts where the device stands, without rewinding, and leaves it at
        // its end, so only "abc" counts.
        buffer.seek(3);
        const SecureHash sha1(QCryptographicHash::Sha1);
        QCOMPARE(sha1.hash(&buffer), sha1.hash(QByteArray("abc")));
        QVERIFY(buffer.atEnd());
    }

    void failingDeviceEndsTheReading()
    {
        BrokenDevice device;
        // A read error must not yield a digest of the part read so far, here the digest of empty
        // input.
        QVERIFY(SecureHash(QCryptographicHash::Sha1).hash(&device).isNull());
    }

    void validation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sha1");
        QTest::addColumn<bool>("sha256");
        const QString forty = QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709");
        QTest::newRow("lower") << forty << true << false;
        QTest::newRow("upper") << forty.toUpper() << true << false;
        QTest::newRow("mixed") << QStringLiteral("Da39A3ee5e6b4b0d3255bfef95601890afd80709") << true << false;
        QTest::newRow("39") << forty.left(39) << false << false;
        QTest::newRow("41") << forty + QLatin1Char('0') << false << false;
        // The length is right but g lies just past the hexadecimal digits, so a check of the
        // length alone would accept it.
        QTest::newRow("g") << forty.left(39) + QLatin1Char('g') << false << false;
        QTest::newRow("blank") << forty.left(39) + QLatin1Char(' ') << false << false;
        // Valid digits at the length of SHA-256: each check accepts its own length and refuses the
        // other's.
        QTest::newRow("sha256") << QString(64, QLatin1Char('a')) << false << true;
        QTest::newRow("empty") << QString() << false << false;
    }

    void validation()
    {
        QFETCH(QString, text);
        QFETCH(bool, sha1);
        QFETCH(bool, sha256);
        QCOMPARE(SecureHash::isValidSha1(text), sha1);
        QCOMPARE(SecureHash::isValidSha256(text), sha256);
    }
};

CORVANTA_TEST_CLASS(SecureHashTest)
#include "tst_SecureHash.moc"
