#include <QDir>
#include <QtTest>

#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "MetadataFuzzInput.h"

// Replays the metadata fuzz target's seed corpus through the same checks the
// fuzzer makes.
class MetadataFuzzCorpusTest : public QObject
{
    Q_OBJECT

    static QString corpusDir() { return QStringLiteral(CORVANTA_FUZZ_CORPUS_DIR "/metadata"); }

private slots:
    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("path");
        const QFileInfoList seeds = QDir(corpusDir()).entryInfoList(QDir::Files, QDir::Name);
        QVERIFY2(seeds.size() >= 5, qPrintable(corpusDir()));
        for (const QFileInfo &info : seeds)
            QTest::newRow(qPrintable(info.fileName())) << info.filePath();
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        LogCapture log;
        const QString failure = checkMetadataFuzzInput(file.readAll());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

CORVANTA_TEST_CLASS(MetadataFuzzCorpusTest)

#include "tst_MetadataFuzzCorpus.moc"
