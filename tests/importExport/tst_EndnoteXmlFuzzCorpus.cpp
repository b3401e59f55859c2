#include "common/FuzzCorpus.h"
#include "common/TestRegistry.h"
#include "importExport/EndnoteXmlTesting.h"

#include "EndnoteXmlFuzzInput.h"

#include <QDir>
#include <QtTest>

// Replays the EndNote XML fuzz target's seed corpus through the same checks
// the fuzzer makes.
class EndnoteXmlFuzzCorpusTest : public QObject
{
    Q_OBJECT

    static QString corpusDir() { return sourceTreePath(QStringLiteral("fuzz/corpus/endnote_xml")); }

private slots:
    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addFuzzCorpusRows(QStringLiteral("endnote_xml"), 10);
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, path);
        const QString failure = checkFuzzSeed(path, checkEndnoteXmlFuzzInput);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The seed must stay cut off inside its second record to mean anything.
    void truncatedSeedKeepsBothRecords()
    {
        QFile file(QDir(corpusDir()).filePath(QStringLiteral("truncated.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList warnings;
        const QList<Document::Pointer> read = importEndnoteXml(file.readAll(), &warnings);
        QCOMPARE(read.size(), 2);
        QCOMPARE(endnoteDocumentValue(read.at(1), QStringLiteral("Title")), QStringLiteral("Two"));
        // The volume lies inside the unclosed titles, so it is also unknown.
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings.last().contains(QLatin1String("line 4 ")), qPrintable(warnings.last()));
    }
};

CORVANTA_TEST_CLASS(EndnoteXmlFuzzCorpusTest)

#include "tst_EndnoteXmlFuzzCorpus.moc"
