/*
 * Makes one test row for each seed that addFuzzCorpusRows adds and runs it through
 * checkMetadataFuzzInput. The data function declares its columns before rows are added; the test
 * fetches only the path, and an empty string from checkFuzzSeed means the seed passed.
 */
#include <QDir>
#include <QtTest>

#include "common/FuzzCorpus.h"
#include "common/TestRegistry.h"

#include "MetadataFuzzInput.h"

// Replays the metadata fuzz target's seed corpus through the same checks the
// fuzzer makes.
class MetadataFuzzCorpusTest : public QObject
{
    Q_OBJECT

    static QString corpusDir() { return sourceTreePath(QStringLiteral("fuzz/corpus/metadata")); }

private slots:
    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addFuzzCorpusRows(QStringLiteral("metadata"), 5);
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, path);
        const QString failure = checkFuzzSeed(path, checkMetadataFuzzInput);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

CORVANTA_TEST_CLASS(MetadataFuzzCorpusTest)

#include "tst_MetadataFuzzCorpus.moc"
