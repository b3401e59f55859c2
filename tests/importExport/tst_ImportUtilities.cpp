/*
 * Runs the static helpers of ImportUtilities on tables of input and expected result. Qt Test calls
 * the slot ending in _data to fill a table, then the slot of the plain name once per row, where
 * QFETCH picks up the columns by name. The page helpers are called both with and without their
 * success flag, because bad text is treated differently without one. createDocumentFile is run on
 * real directory entries, made anew in a temporary folder for each row.
 */
#include "common/TestRegistry.h"
#include "common/Watchdog.h"
#include "importExport/ImportUtilities.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using ImportUtilitiesPageRanges = QList<QPair<int, int>>;

class ImportUtilitiesTest : public QObject
{
    Q_OBJECT

private slots:
    void convertPageRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        QTest::addColumn<bool>("ok");

        // Both numbers have two digits, so 12 is no abbreviated end here and the two are simply
        // swapped.
        QTest::newRow("reversed") << "45-12"
                                  << "12-45" << true;
        QTest::newRow("single page range") << "7-7"
                                           << "7" << true;
        QTest::newRow("abbreviated end") << "123-45"
                                         << "123-145" << true;
        QTest::newRow("sorted, spaces dropped") << "10-12, 3"
                                                << "3,10-12" << true;
        // Parts are ordered by their first page but not merged: 3 lies inside 1-5 and is still
        // listed after it.
        QTest::newRow("overlap kept") << "1-5,3"
                                      << "1-5,3" << true;
        QTest::newRow("one-digit abbreviation") << "101-9"
                                                << "101-109" << true;
        // 45 has fewer digits than 150 and takes over the leading 1, which gives 145. That is
        // still below the start, so the ends are swapped as well: expansion comes before the swap.
        QTest::newRow("abbreviation still below") << "150-45"
                                                  << "145-150" << true;
        // Start before the first hyphen, end after the last: 12 and 4, whose
        // abbreviated end reads 14.
        QTest::newRow("two hyphens") << "12-3-4"
                                     << "12-14" << true;
        QTest::newRow("spaces around numbers") << "5 - 7"
                                               << "5-7" << true;
        QTest::newRow("empty") << ""
                               << "" << true;
        QTest::newRow("commas only") << ",,"
                                     << "" << true;
        // On a failure the text comes back exactly as given, so a page entry in another notation
        // is not lost.
        QTest::newRow("prefix") << "pp. 5-7"
                                << "pp. 5-7" << false;
        QTest::newRow("open end") << "5-"
                                  << "5-" << false;
        QTest::newRow("roman numerals") << "iv-x"
                                        << "iv-x" << false;
    }

    void convertPageRange()
    {
        QFETCH(QString, text);
        QFETCH(QString, converted);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails the comparison.
        bool flag = !ok;
        QCOMPARE(ImportUtilities::convertPageRange(text, &flag), converted);
        QCOMPARE(flag, ok);
        // The flag must not influence the text: the rows that fail also have to return their input
        // when no flag is passed.
        QCOMPARE(ImportUtilities::convertPageRange(text), converted);
    }

    void extractPageRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withFlag");
        QTest::addColumn<ImportUtilitiesPageRanges>("ranges");
        QTest::addColumn<bool>("ok");

        QTest::newRow("stops at the first failure")
                << "3,x,1" << true << ImportUtilitiesPageRanges({{3, 3}}) << false;
        // Sorting happens after the last part was read. The x ends the reading early, so 9 and 2
        // stay in the order of the text.
        QTest::newRow("failure leaves the read ranges unsorted")
                << "9,2,x" << true << ImportUtilitiesPageRanges({{9, 9}, {2, 2}}) << false;
        // With no flag to report through, x becomes the range 0 to 0 and reading goes on to the 1;
        // sorting then puts the 0 first. The ok column has no effect in this row.
        QTest::newRow("without a flag, no number reads as 0")
                << "3,x,1" << false << ImportUtilitiesPageRanges({{0, 0}, {1, 1}, {3, 3}}) << true;
        QTest::newRow("sorted by first page")
                << "5,1-2" << true << ImportUtilitiesPageRanges({{1, 2}, {5, 5}}) << true;
        QTest::newRow("empty parts skipped")
                << "4,,2," << true << ImportUtilitiesPageRanges({{2, 2}, {4, 4}}) << true;
    }

    void extractPageRanges()
    {
        QFETCH(QString, text);
        QFETCH(bool, withFlag);
        QFETCH(ImportUtilitiesPageRanges, ranges);
        QFETCH(bool, ok);
        bool flag = !ok;
        QCOMPARE(ImportUtilities::extractPageRanges(text, withFlag ? &flag : nullptr), ranges);
        if (withFlag)
            QCOMPARE(flag, ok);
    }

    void parseMonthName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("month");

        QTest::newRow("upper case") << "DEC" << 12;
        QTest::newRow("lower case") << "jan" << 1;
        QTest::newRow("mixed case") << "mAy" << 5;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("full name") << "December" << 0;
        QTest::newRow("spaces around") << " dec " << 0;
        QTest::newRow("four letters") << "sept" << 0;
    }

    void parseMonthName()
    {
        QFETCH(QString, name);
        QFETCH(int, month);
        const Option<int> parsed = ImportUtilities::parseMonthName(name);
        // Month 0 in the table stands for "no month found", which the parser reports as an empty
        // Option and not as a number.
        QCOMPARE(parsed.hasValue(), month != 0);
        if (month)
            QCOMPARE(parsed.value(), month);
    }

    void createDocumentFile_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("valid");
        QTest::newRow("file") << "paper.pdf" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing file") << "missing.pdf" << false;
        // Neither may stall the import: a FIFO waits for a writer, a device
        // never ends.
        QTest::newRow("fifo") << "pipe" << false;
        QTest::newRow("device") << "/dev/zero" << false;
    }

    void createDocumentFile()
    {
        QFETCH(QString, entry);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QByteArray content("%PDF-1.4 small");
        QFile file(dir.filePath(QStringLiteral("paper.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what QFile still buffers; the hash below is taken from the bytes on
        // disk.
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        // A return of 0 is checked because a FIFO that was not created would turn this row into a
        // second missing-file case, which passes for the wrong reason.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(),
                          0600),
                 0);

        const QString path = dir.filePath(entry);
        Watchdog watchdog("createDocumentFile");
        const DocumentFile record = ImportUtilities::createDocumentFile(path);
        if (valid) {
            QCOMPARE(record.hash(),
                     QString::fromLatin1(
                             QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex()));
            QCOMPARE(record.localFile(), QUrl::fromLocalFile(path));
        } else {
            // A rejected entry gives a record with neither hash nor location, so no half-filled
            // record goes on into the import.
            QVERIFY(record.hash().isEmpty());
            QVERIFY(record.localFile().isEmpty());
        }
    }
};

CORVANTA_TEST_CLASS(ImportUtilitiesTest)

#include "tst_ImportUtilities.moc"
