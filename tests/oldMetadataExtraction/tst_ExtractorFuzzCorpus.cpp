/*
 * Feeds each corpus row's path to the extractor check, with one fixture shared by the rows and
 * released after the last.
 */
#include <QtTest>

#include "common/FuzzCorpus.h"
#include "common/TestRegistry.h"

#include "ExtractorFuzzInput.h"

// Replays the rule-based extractor fuzz target's seed corpus through the
// same checks the fuzzer makes, over the shipped reference model.
class ExtractorFuzzCorpusTest : public QObject
{
    Q_OBJECT

    QScopedPointer<ExtractorFuzzFixture> m_fixture;

private slots:
    void initTestCase()
    {
        m_fixture.reset(new ExtractorFuzzFixture);
        // When this fails, Qt Test runs no test functions, so no row uses an unready fixture.
        QVERIFY(m_fixture->isReady());
    }

    void cleanupTestCase() { m_fixture.reset(); }

    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addFuzzCorpusRows(QStringLiteral("extractor"), 5);
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, path);
        const QString failure = checkFuzzSeed(path, [this](const QByteArray &data) {
            return checkExtractorFuzzInput(data, *m_fixture);
        });
        // An empty string means the seed passed; other text is the failure message.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

CORVANTA_TEST_CLASS(ExtractorFuzzCorpusTest)

#include "tst_ExtractorFuzzCorpus.moc"
