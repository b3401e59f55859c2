#include "common/FuzzCorpus.h"
#include "common/TestRegistry.h"

#include "ZoteroFuzzInput.h"
#include "data/Document.h"

#include <QtTest>

// Replays the seed corpus of the Zotero rules fuzz target (the mapping's own
// examples) through the same checks the fuzzer makes.
class ZoteroFuzzCorpusTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addFuzzCorpusRows(QStringLiteral("zotero_rules"), 14);
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        Q_UNUSED(target)
        const QString failure = checkFuzzSeed(path, checkZoteroFuzzInput);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

CORVANTA_TEST_CLASS(ZoteroFuzzCorpusTest)

#include "tst_ZoteroFuzzCorpus.moc"
