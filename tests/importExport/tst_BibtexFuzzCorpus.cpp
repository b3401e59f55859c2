#include "common/FuzzCorpus.h"
#include "common/TestRegistry.h"
#include "importExport/BibtexReading.h"

#include "BibtexFuzzInput.h"

#include <QDir>
#include <QtTest>

// Replays the BibTeX fuzz target's seed corpus through the same checks the
// fuzzer makes, and pins what the special seed files must read as.
class BibtexFuzzCorpusTest : public QObject
{
    Q_OBJECT

    static QString corpusDir() { return sourceTreePath(QStringLiteral("fuzz/corpus/bibtex")); }

    static QByteArray seed(const QString &name)
    {
        QFile file(QDir(corpusDir()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addFuzzCorpusRows(QStringLiteral("bibtex"), 10);
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, path);
        const QString failure = checkFuzzSeed(path, checkBibtexFuzzInput);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // BibtexParserTest reads the same text with both line ends; the seed
    // must keep its carriage returns through checkouts to mean anything.
    void crlfSeedKeepsItsLineEnds()
    {
        const QByteArray crlf = seed(QStringLiteral("crlf.bib"));
        QVERIFY(crlf.count("\r\n") > 5);
        QCOMPARE(crlf.count("\r\n"), crlf.count('\n'));
    }

    void latin1SeedIsReadAsUtf8()
    {
        const QByteArray latin1 = seed(QStringLiteral("latin1.bib"));
        QVERIFY(latin1.contains('\xe9'));
        const QList<BibtexParser::Entry> read = readBibtexEntries(latin1);
        QCOMPARE(read.size(), 2);
        // The Latin-1 letter becomes a replacement character; the entry and
        // the one after it are kept.
        QVERIFY(read.at(0)
                        .fields.value(QStringLiteral("title"))
                        .contains(QChar::ReplacementCharacter));
        QCOMPARE(read.at(1).fields.value(QStringLiteral("title")), QStringLiteral("Second"));
    }

    void truncatedSeedKeepsItsLastEntry()
    {
        const QList<BibtexParser::Entry> read
                = readBibtexEntries(seed(QStringLiteral("truncated.bib")));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(1).key, QStringLiteral("Cut2011"));
        QCOMPARE(read.at(1).fields.value(QStringLiteral("author")), QStringLiteral("Doe, J."));
    }
};

CORVANTA_TEST_CLASS(BibtexFuzzCorpusTest)

#include "tst_BibtexFuzzCorpus.moc"
