/*
 * Runs each stored seed of two fuzz targets as a data row of one test, so an input that breaks a
 * check is reported under its own row. The target name in the row selects the check function.
 */
#include "common/FuzzCorpus.h"
#include "common/TestRegistry.h"

#include "CitationFuzzInput.h"
#include "citationFormat/CitationCluster.h"
#include "data/Document.h"

#include <QtTest>

// Replays the seed corpora of the citation fuzz targets through the same
// checks the fuzzers make.
class CitationFuzzCorpusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // A prompt that does nothing replaces the usual one, so a seed that raises a schema
        // warning cannot hold up the run.
        CitationCluster::setSchemaWarningPrompt([](const QString &) { });
    }

    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addFuzzCorpusRows(QStringLiteral("citation_request"), 20);
        addFuzzCorpusRows(QStringLiteral("citation_object"), 8);
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const QString failure = checkFuzzSeed(path, [&target](const QByteArray &data) {
            // Every other target name goes to the object check, so a third corpus needs a branch
            // here as well as its rows above.
            return target == QLatin1String("citation_request") ? checkCitationRequestFuzzInput(data)
                                                              : checkCitationObjectFuzzInput(data);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

CORVANTA_TEST_CLASS(CitationFuzzCorpusTest)

#include "tst_CitationFuzzCorpus.moc"
