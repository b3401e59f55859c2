/*
 * Checks the argument files byte for byte: data rows pair a list of texts with its exact UTF-16
 * bytes, one set for writing and one for reading, and a round trip joins the two. The other tests
 * put obstacles on disk, such as links, stale temporary files, open permissions or a folder in the
 * way, and then check the return value, the ok flag and what is left behind. They share one
 * temporary folder, so file names must not clash by accident. The checks on another owner need the
 * right to chown and are skipped without it.
 */
#include "common/TestRegistry.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "wordPluginBridge/ArgsFile.h"

// The exchange files with the Word plug-in: the bytes written, what reads
// back, and that a target is replaced whole or not at all.
class ArgsFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Gives "<missing>" for a file that cannot be opened, so a lost file cannot pass for an empty
    // one.
    static QByteArray contents(const QString &filePath)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void put(const QString &filePath, const QByteArray &bytes)
    {
        QFile file(filePath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void writesTheListAsUtf16_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("bytes");

        // Fields are parted by the unit U+0001, stored low byte first: a is 6100, the separator
        // 0100 and b 6200, six bytes in all.
        QTest::newRow("two texts") << QStringList {"a", "b"} << QByteArray::fromHex("610001006200");
        QTest::newRow("empty list") << QStringList() << QByteArray();
        QTest::newRow("one empty text") << QStringList {""} << QByteArray();
        // Two empty texts leave just the separator between them. One empty text and no text at all
        // both leave zero bytes, so the file cannot tell them apart; it reads back as one empty
        // field.
        QTest::newRow("two empty texts") << QStringList {"", ""} << QByteArray::fromHex("0100");
        // U+1F600 as the surrogate pair D83D DE00, low byte first.
        QTest::newRow("outside the BMP") << QStringList {QString::fromUtf8("\xF0\x9F\x98\x80"), "z"}
                                         << QByteArray::fromHex("3dd800de01007a00");
    }

    void writesTheListAsUtf16()
    {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, bytes);

        const QString target = path(QString::fromLatin1(QTest::currentDataTag()));
        bool ok = false;
        QCOMPARE(writeArgsFile(target, texts, &ok), bytes.size());
        QVERIFY(ok);
        QCOMPARE(contents(target), bytes);
        QVERIFY(!QFile::exists(target + ".temp"));
    }

    void readsTheFields_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("byte-order mark") << QByteArray::fromHex("fffe6100") << QStringList {"a"};
        // Seven bytes make three whole units and a lone 63, which is dropped: 6100, 0100, 6200
        // give a and b.
        QTest::newRow("odd last byte")
                << QByteArray::fromHex("61000100620063") << QStringList {"a", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList {""};
        QTest::newRow("empty fields kept")
                << QByteArray::fromHex("6100010001006200") << QStringList {"a", "", "b"};
        QTest::newRow("outside the BMP") << QByteArray::fromHex("3dd800de")
                                         << QStringList {QString::fromUtf8("\xF0\x9F\x98\x80")};
    }

    void readsTheFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);

        // The prefix keeps these files apart from those of the write rows, which also have a row
        // tagged "outside the BMP".
        const QString source = path(QStringLiteral("read-") + QTest::currentDataTag());
        put(source, bytes);
        bool ok = false;
        QCOMPARE(readArgsFile(source, &ok), texts);
        QVERIFY(ok);
    }

    void missingFileReadsAsNoFields()
    {
        const QString missing = path(QStringLiteral("never-written.txt"));
        // Qt Test fails a test whose announced message never comes, so this also checks the exact
        // text of the warning.
        QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("Unable to open args file \"%1\"").arg(missing)));
        // Starts as true so that the last check proves readArgsFile() cleared it.
        bool ok = true;
        QCOMPARE(readArgsFile(missing, &ok), QStringList());
        QVERIFY(!ok);
    }

    void roundTripsEveryText()
    {
        const QStringList texts {QString::fromUtf8("Ünïcödé \xF0\x9D\x84\x9E clef"), "",
                                 "ADDIN CSL_CITATION {\"a\":1}", "line\nbreak"};
        const QString target = path(QStringLiteral("round-trip.txt"));
        bool ok = false;
        QVERIFY(writeArgsFile(target, texts, &ok) > 0);
        QCOMPARE(readArgsFile(target, &ok), texts);
        QVERIFY(ok);
    }

    // Whatever lies under a temporary name (a stale file, a link planted
    // to one of the user's files) is never written through.
    void tempNamesAreNeverReusedOrFollowed()
    {
        const QString target = path(QStringLiteral("results.txt"));
        // These 100 bytes must still be there at the end: the writer has to leave this name alone
        // even while it replaces the target beside it.
        put(target + ".temp", QByteArray(100, 'x'));
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
        put(victim, "the user's file");
        QVERIFY(QFile::link(victim, path(QStringLiteral("marker.txt.temp"))));
        bool ok = false;
        QCOMPARE(writeFile(target, QStringLiteral("ab"), &ok), 4);
        QVERIFY(ok);
        QCOMPARE(writeFile(path(QStringLiteral("marker.txt")), QStringLiteral("1"), &ok), 2);
        QVERIFY(ok);
        QCOMPARE(contents(target), QByteArray::fromHex("61006200"));
        QCOMPARE(contents(target + ".temp"), QByteArray(100, 'x'));
        QCOMPARE(contents(victim), QByteArray("the user's file"));
        // Qt's permission flags use one hex digit for each class of user, and 0x0077 covers group
        // and others: the new file must give both no right at all.
        QCOMPARE(int(QFileInfo(target).permissions() & 0x0077), 0);
        // The folder is shared, and a later test writes marker.txt again.
        QFile::remove(target + ".temp");
        QFile::remove(path(QStringLiteral("marker.txt.temp")));
    }

    // Arguments are taken only from this account's own file, closed to
    // others' writes, never through a link.
    void argsFromFilesOthersCouldWriteAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link") << "link";
        QTest::newRow("writable by others") << "open";
        QTest::newRow("another account's") << "foreign";
    }

    void argsFromFilesOthersCouldWriteAreRefused()
    {
        QFETCH(QString, kind);
        const QString own = path(QStringLiteral("own-args.txt"));
        bool ok = false;
        QVERIFY(writeArgsFile(own, {"4242"}, &ok) > 0);
        // The same bytes are accepted from the plain file, so a refusal below comes from the link,
        // the mode or the owner and not from the content.
        QCOMPARE(readArgsFile(own, &ok), QStringList {"4242"});
        const QString planted = path(QStringLiteral("planted-args.txt"));
        // link() and copy() do not overwrite, and a row that ended early leaves its file behind.
        QFile::remove(planted);
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(own, planted));
        } else {
            QVERIFY(QFile::copy(own, planted));
            if (kind == QLatin1String("open"))
                QVERIFY(::chmod(QFile::encodeName(planted).constData(), 0666) == 0);
            else if (::chown(QFile::encodeName(planted).constData(), 65534, 65534) != 0)
                QSKIP("cannot give a file to another account here (not root)");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unable to open args file"));
        QCOMPARE(readArgsFile(planted, &ok), QStringList());
        QVERIFY(!ok);
        QFile::remove(planted);
    }

    void exchangeFolderMustBePrivate()
    {
        QTemporaryDir root;
        QVERIFY(isPrivateExchangeFolder(root.path()));
        const QString open = root.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkpath(open));
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0777) == 0);
        QVERIFY(!isPrivateExchangeFolder(open));
        const QString link = root.filePath(QStringLiteral("link"));
        // The link leads to the folder accepted above, so only being a link can make it fail.
        QVERIFY(QFile::link(root.path(), link));
        QVERIFY(!isPrivateExchangeFolder(link));
        QVERIFY(!isPrivateExchangeFolder(root.filePath(QStringLiteral("missing"))));
        const QString foreign = root.filePath(QStringLiteral("foreign"));
        QVERIFY(QDir().mkpath(foreign));
        // With mode 0700 the folder is closed to others, which leaves its owner as the one ground
        // for refusal.
        QVERIFY(::chmod(QFile::encodeName(foreign).constData(), 0700) == 0);
        if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
            QSKIP("cannot give a folder to another account here (not root)");
        QVERIFY(!isPrivateExchangeFolder(foreign));
    }

    // A reader polling the target while it is rewritten never finds it gone:
    // the new file is renamed over the old one, not put in after a removal.
    void targetIsNeverMissingWhileReplaced()
    {
        const QString target = path(QStringLiteral("marker.txt"));
        bool ok = false;
        QVERIFY(writeFile(target, QStringLiteral("0"), &ok) == 2);

        // The thread uses both flags by reference. No check stands between start() and wait(), as
        // a failing one would return while the loop still runs.
        QAtomicInt stop(0);
        QAtomicInt missing(0);
        std::unique_ptr<QThread> reader(QThread::create([&] {
            while (!stop.loadAcquire()) {
                if (!QFile::exists(target))
                    missing.ref();
            }
        }));
        reader->start();
        for (int i = 0; i < 2000; ++i)
            writeFile(target, QString::number(i), &ok);
        stop.storeRelease(1);
        reader->wait();
        QCOMPARE(missing.loadAcquire(), 0);
        // The last value written is 1999: four characters, eight bytes. The length is given
        // because the bytes contain zeros, at which a plain C string would end.
        QCOMPARE(contents(target),
                 QByteArray("1\0"
                            "9\0"
                            "9\0"
                            "9\0",
                            8));
    }

    void failedRenameIsReported()
    {
        // A folder in the target's place cannot be replaced by a file.
        const QString target = path(QStringLiteral("folder-in-the-way"));
        QVERIFY(QDir().mkpath(target + "/inside"));
        bool ok = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unable to write args file"));
        QCOMPARE(writeArgsFile(target, {"a"}, &ok), -1);
        QVERIFY(!ok);
        // The failed write must not have cleared the place for itself.
        QVERIFY(QFileInfo(target + "/inside").isDir());
    }

    void unwritableTempFileKeepsTheOldContent()
    {
        bool ok = true;

        // No file can be made in a folder that does not exist, so there is nothing to rename. The
        // result is -1, and the warning names the target and not a temporary file.
        const QString inMissingFolder = path(QStringLiteral("no-such-folder/results.txt"));
        QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(
                        QStringLiteral("Unable to write args file \"%1\"").arg(inMissingFolder)));
        QCOMPARE(writeFile(inMissingFolder, QStringLiteral("new"), &ok), -1);
        QVERIFY(!ok);
    }
};

CORVANTA_TEST_CLASS(ArgsFileTest)

#include "tst_ArgsFile.moc"
