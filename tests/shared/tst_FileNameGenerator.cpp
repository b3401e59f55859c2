/*
 * Checks the three steps by which a file gets its name on disk: removing characters that don't
 * belong in a name, cutting names and paths to a length limit, and numbering a name until it is
 * free. The numbering tests work on real files in one temporary folder, which is emptied before
 * each test so that leftovers can't count as taken names. The numbering compares file contents as
 * well as names, so what the tests write into the files matters as much as what they call them.
 */
#include "common/TestFifo.h"
#include "common/TestRegistry.h"

#include "shared/utils/FileNameGenerator.h"

#include "libCorvanta/FileSystemUtils.h"

#include <QTemporaryDir>
#include <QtTest>

class FileNameGeneratorTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString pathOf(const QString &name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QString &contents) const
    {
        // QVERIFY returns from the function it stands in without a value, so this helper has to
        // return void, and a failure here ends the helper, not the test that called it.
        QVERIFY(FileSystemUtils::createFileWithText(pathOf(name), contents));
    }

private slots:
    // QTest calls init before each test function and again before each data row, so every row
    // starts with an empty folder.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(FileSystemUtils::removeDirContents(m_dir.path()));
    }

    void sanitizing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sanitized");
        QTest::newRow("separators, colon and trailing dot") << " a:b/c?." << "abc";
        QTest::newRow("every removed character")
                << "x\n\r:/\\[]?+<>;*|^\"y" << "xy";
        QTest::newRow("trailing dots") << "report..." << "report";
        QTest::newRow("only dots") << "..." << "";
        QTest::newRow("parent folder") << ".." << "";
        // Dropping only the slash would leave "....", so the dots from both sides have to go as
        // well.
        QTest::newRow("dots around a separator") << "../.." << "";
        // The NUL is added as a QChar because a plain literal would end at it. Tab, 0x01, 0x7f and
        // 0x85 go too, while the x between them stays, which shows that the name isn't simply cut
        // at the first control character.
        QTest::newRow("NUL and other control characters") << QStringLiteral("victim.pdf") + QChar(0)
                        + "\t\x01x\x7f" + QChar(0x85) << "victim.pdfx";
        // One pass for dots and one for blanks wouldn't do: the blank shows up only once the last
        // dot is gone, and more dots only after the blank.
        QTest::newRow("dots and blanks") << ".. ."
                                         << "";
        QTest::newRow("leading dots would hide the file") << " ..hidden"
                                                          << "hidden";
        QTest::newRow("inner blanks and letters stay")
                << "O'Brien, J. \u00c9tudes (2) \u2014 v2" << "O'Brien, J. \u00c9tudes (2) \u2014 v2";
    }

    void sanitizing()
    {
        QFETCH(QString, name);
        QFETCH(QString, sanitized);
        // The name is changed in place, so the fetched copy serves as both input and result.
        FileNameGenerator::sanitizeFileName(name);
        QCOMPARE(name, sanitized);
    }

    // Every short name built from the characters that could make a path.
    void sanitizedNamesNeverLeaveTheirFolder()
    {
        const QString alphabet = QStringLiteral("./\\ a\t");
        QStringList names{QString()};
        // Each round adds one character to the names of exactly the current length, so the list
        // ends up with all names of zero to five characters. With six characters in the alphabet
        // that makes 1 + 6 + 36 + 216 + 1296 + 7776 = 9331, which the check for more than 5000
        // confirms roughly.
        for (int length = 0; length < 5; ++length) {
            // A copy, because the loop below appends to names while it goes through the shorter
            // ones.
            const QStringList shorter = names;
            for (const QString &name : shorter) {
                if (name.size() != length)
                    continue;
                for (QChar c : alphabet)
                    names << name + c;
            }
        }
        QVERIFY(names.size() > 5000);
        // The loop takes each name by value because sanitizing overwrites it; the untouched copy
        // is kept for the failure message.
        for (QString name : qAsConst(names)) {
            const QString original = name;
            FileNameGenerator::sanitizeFileName(name);
            QVERIFY2(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')),
                     qPrintable(original));
            QVERIFY2(name != QLatin1String(".") && name != QLatin1String(".."), qPrintable(original));
        }
    }

    void trimmingNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("trimmed");
        const QString x143 = QString(143, QLatin1Char('x'));
        // The default limit is 140 bytes. The number and extension take 7 of them, which leaves
        // 133 for the base.
        QTest::newRow("keeps number and extension")
                << QString(143, QLatin1Char('a')) + "(3).pdf" << -1
                << QString(133, QLatin1Char('a')) + "(3).pdf";
        QTest::newRow("short name unchanged") << "paper.pdf" << -1 << "paper.pdf";
        QTest::newRow("no extension, no dot") << x143 << -1 << QString(140, QLatin1Char('x'));
        QTest::newRow("zero means the default") << x143 << 0 << QString(140, QLatin1Char('x'));
        QTest::newRow("too large means the default") << x143 << 500 << QString(140, QLatin1Char('x'));
        // Of 10 bytes, .pdf takes 4, so 6 are left for "a long".
        QTest::newRow("smaller limit") << "a long file name.pdf" << 10 << "a long.pdf";
        // Of 7 bytes, 3 are left for the base: "ab " with a blank at its end, which is dropped, so
        // the result is shorter than the limit.
        QTest::newRow("blank at the cut is trimmed") << "ab cdef.txt" << 7 << "ab.txt";
        // The limit counts bytes; the cut drops whole characters.
        QTest::newRow("multi-byte characters")
                << QString(100, QChar(0xe9)) + ".pdf" << -1 << QString(68, QChar(0xe9)) + ".pdf";
        // 45 characters of 3 bytes and the 4 of .pdf make 139 bytes; a 46th character would make
        // 142.
        QTest::newRow("three bytes per character") << QString(100, QChar(0x6587)) + ".pdf" << -1
                                                   << QString(45, QChar(0x6587)) + ".pdf";
        QTest::newRow("many multi-byte characters") << QString(300, QChar(0xe9)) + "(2).pdf" << -1
                                                    << QString(66, QChar(0xe9)) + "(2).pdf";
        // A dot early in a long name leaves no base to shorten: the suffix
        // is cut to the limit, in whole characters.
        QTest::newRow("suffix past the limit")
                << "a." + QString(298, QLatin1Char('x')) << -1
                << "a." + QString(138, QLatin1Char('x'));
        QTest::newRow("multi-byte suffix past the limit")
                << "a." + QString(200, QChar(0xe9)) << -1 << "a." + QString(69, QChar(0xe9));
        // An emoji is two QChars and four bytes in UTF-8. After "a." there is room for 34 of them,
        // 138 bytes in all; 35 would need 142.
        QTest::newRow("suffix cut between surrogate pairs")
                << "a." + QString::fromUtf8("\xf0\x9f\x98\x80").repeated(40) << -1
                << "a." + QString::fromUtf8("\xf0\x9f\x98\x80").repeated(34);
    }

    void trimmingNames()
    {
        QFETCH(QString, name);
        QFETCH(int, maxLength);
        QFETCH(QString, trimmed);
        QCOMPARE(FileNameGenerator::trimFileNameIfNeeded(name, maxLength), trimmed);
    }

    void trimmingNeverSplitsACharacter()
    {
        const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
        // The single letter shifts the emoji so that the limit falls inside one. Of 140 bytes, 136
        // are left for the base: 1 + 33 * 4 = 133 fits, and the next emoji would end at 137.
        QString base = QStringLiteral("a");
        for (int i = 0; i < 40; ++i)
            base += emoji;
        const QString trimmed = FileNameGenerator::trimFileNameIfNeeded(base + ".pdf", -1);
        QVERIFY(trimmed.toLocal8Bit().size() <= FileNameGenerator::pathComponentLengthLimit());
        QVERIFY(trimmed.endsWith(emoji + ".pdf"));
        // A lone surrogate would not survive the round trip.
        QCOMPARE(QString::fromUtf8(trimmed.toUtf8()), trimmed);
    }

    void trimmingPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("trimmed");
        // In the folder name the doubled blank becomes one and the blank at the end goes. In "a
        // .pdf" the blank isn't at the end of its component and stays.
        QTest::newRow("blanks in every component")
                << "/tmp/My  Docs /a .pdf" << "/tmp/My Docs/a .pdf";
        QTest::newRow("doubled slashes survive") << "//x//y" << "//x//y";
        const QString longDir = QLatin1Char('/') + QString(1100, QLatin1Char('d'));
        // The folder keeps its slash and 1002 letters; with the 9 characters of /file.pdf the path
        // is 1012 long. The file name isn't touched.
        QTest::newRow("long folder cut")
                << longDir + "/file.pdf" << longDir.left(1003) + "/file.pdf";
    }

    void trimmingPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, trimmed);
        QCOMPARE(FileNameGenerator::trimPathIfNeeded(path), trimmed);
    }

    void trimmingALongFileNameInAPath()
    {
        // Here the file name is what is too long, so the folder must stay whole and the cut must
        // fall in the run of n, before the number and extension.
        const QString name = QString(1100, QLatin1Char('n')) + QStringLiteral("(4).pdf");
        const QString trimmed = FileNameGenerator::trimPathIfNeeded(pathOf(name));
        QVERIFY(trimmed.size() <= FileNameGenerator::pathLengthLimit());
        QVERIFY(trimmed.startsWith(m_dir.path() + QLatin1Char('/')));
        QVERIFY(trimmed.endsWith(QStringLiteral("nn(4).pdf")));
    }

    void uniquePaths()
    {
        const QString source = pathOf("source.pdf");
        // The steps below build on each other: each file written takes the name that the call
        // before it returned. The contents of source.pdf decide what counts as a match.
        write("source.pdf", "the new file");

        QCOMPARE(FileNameGenerator::generateUniqueFilePath(pathOf("paper.pdf"), source),
                 pathOf("paper.pdf"));

        write("paper.pdf", "another file");
        QCOMPARE(FileNameGenerator::generateUniqueFilePath(pathOf("paper.pdf"), source),
                 pathOf("paper(2).pdf"));

        write("paper(2).pdf", "a third file");
        QCOMPARE(FileNameGenerator::generateUniqueFilePath(pathOf("paper.pdf"), source),
                 pathOf("paper(3).pdf"));

        // A file with the same contents is the file itself, not a clash.
        write("paper(3).pdf", "the new file");
        QCOMPARE(FileNameGenerator::generateUniqueFilePath(pathOf("paper.pdf"), source),
                 pathOf("paper(3).pdf"));
        QCOMPARE(FileNameGenerator::generateUniqueFilePath(source, source), source);

        // Without an extension, the number goes at the very end.
        write("name", "x");
        QCOMPARE(FileNameGenerator::generateUniqueFilePath(pathOf("name"), source),
                 pathOf("name(2)"));

        // A taken numbered name keeps its blank and counts on from (2).
        write("report (2).pdf", "x");
        QCOMPARE(FileNameGenerator::generateUniqueFilePath(pathOf("report (2).pdf"), source),
                 pathOf("report (3).pdf"));
    }

    void uniquePathOfALongName()
    {
        const QString source = pathOf("source.pdf");
        write("source.pdf", "new");
        const QString longName = QString(200, QLatin1Char('t')) + QStringLiteral(".pdf");
        const QString first = FileNameGenerator::generateUniqueFilePath(pathOf(longName), source);
        QCOMPARE(QFileInfo(first).fileName().size(), 140);
        // Takes the cut name, not the long one, with other contents, so that the second call meets
        // a clash after cutting.
        write(QFileInfo(first).fileName(), "old");
        const QString second = FileNameGenerator::generateUniqueFilePath(pathOf(longName), source);
        QCOMPARE(QFileInfo(second).fileName().size(), 140);
        // The number has to fit within the limit too: 133 letters and the 7 characters of (2).pdf
        // make 140.
        QVERIFY(second.endsWith(QStringLiteral("t(2).pdf")));
    }

    void noUniquePathWhenAllNumbersAreTaken()
    {
        const QString source = pathOf("source.txt");
        write("source.txt", "new");
        write("a.txt", "taken");
        // Numbering starts at 2 and ends at 999. All these files differ from the source, so none
        // is taken for a match, and the result is an empty string instead of a path.
        for (int n = 2; n <= 999; ++n)
            write(QStringLiteral("a(%1).txt").arg(n), "taken");
        QCOMPARE(FileNameGenerator::generateUniqueFilePath(pathOf("a.txt"), source), QString());
    }

    void aFifoUnderTheNameIsNoMatch_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("fifoName");
        QTest::addColumn<QString>("paperContents");
        QTest::addColumn<QString>("expected");
        QTest::newRow("FIFO at the name") << "source.pdf" << "paper.pdf" << "" << "paper(2).pdf";
        QTest::newRow("FIFO at the name, nothing to store")
                << "" << "paper.pdf" << "" << "paper(2).pdf";
        QTest::newRow("FIFO at the next numbered name")
                << "source.pdf" << "paper(2).pdf" << "another file" << "paper(3).pdf";
        // A FIFO has no contents to match even a file with the same name.
        QTest::newRow("the file to store is a FIFO")
                << "piped.pdf" << "piped.pdf" << "the new file" << "paper(2).pdf";
    }

    // Comparing contents never opens a FIFO by name and waits for a writer:
    // the name is taken (no regular file to compare) and the next is tried.
    void aFifoUnderTheNameIsNoMatch()
    {
        QFETCH(QString, source);
        QFETCH(QString, fifoName);
        QFETCH(QString, paperContents);
        QFETCH(QString, expected);
        write("source.pdf", "the new file");
        // Where the FIFO itself goes by the name paper.pdf, the row leaves the contents empty, so
        // that no regular file is in its place when it is made.
        if (!paperContents.isEmpty())
            write("paper.pdf", paperContents);
        // Checks open without waiting; a writer only comes long after.
        TestFifo fifo(pathOf(fifoName), 2000);
        QVERIFY(fifo.isMade());
        // An empty source means there is no file to compare with. It has to bypass pathOf, which
        // would turn it into a path in the folder.
        const QString sourcePath = source.isEmpty() ? QString() : pathOf(source);
        QCOMPARE(FileNameGenerator::generateUniqueFilePath(pathOf("paper.pdf"), sourcePath),
                 pathOf(expected));
        // Both orders are tried, since either argument could be the one that gets opened and
        // waited on.
        QVERIFY(!FileSystemUtils::fileContentsEqual(fifo.path(), pathOf("source.pdf")));
        QVERIFY(!FileSystemUtils::fileContentsEqual(pathOf("source.pdf"), fifo.path()));
        QVERIFY(!fifo.wasWaitedOn());
    }

    void relativePathsBecomeAbsolute()
    {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const QString path = FileNameGenerator::generateUniqueFilePath("sub/x.pdf", QString());
        // The old folder is restored before the comparison, because a failing QCOMPARE returns at
        // once and would leave later tests in the temporary folder.
        QDir::setCurrent(previous);
        QCOMPARE(path, pathOf("sub/x.pdf"));
    }
};

CORVANTA_TEST_CLASS(FileNameGeneratorTest)
#include "tst_FileNameGenerator.moc"
