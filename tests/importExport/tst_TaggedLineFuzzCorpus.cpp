#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "RisFuzzInput.h"

#include <QDir>
#include <QtTest>

// Replays the seed corpora of the tagged-line fuzz targets through the same
// checks the fuzzers make.
class TaggedLineFuzzCorpusTest : public QObject
{
    Q_OBJECT

    // The fuzz target's own check of one input.
    static QString check(const QString &target, const QByteArray &data)
    {
        if (target == QLatin1String("ris"))
            return checkRisFuzzInput(data);
        if (target == QLatin1String("nbib"))
            return checkPubmedNbibFuzzInput(data);
        if (target == QLatin1String("ovid"))
            return checkOvidMedlarsFuzzInput(data);
        return QStringLiteral("no check for %1").arg(target);
    }

    static void addSeeds(const QString &target)
    {
        const QString dir = QStringLiteral(CORVANTA_FUZZ_CORPUS_DIR "/") + target;
        const QFileInfoList seeds = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
        QVERIFY2(seeds.size() >= 8, qPrintable(dir));
        for (const QFileInfo &info : seeds)
            QTest::newRow(qPrintable(target + QLatin1Char('/') + info.fileName()))
                    << target << info.filePath();
    }

private slots:
    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addSeeds(QStringLiteral("ris"));
        addSeeds(QStringLiteral("nbib"));
        addSeeds(QStringLiteral("ovid"));
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        LogCapture log;
        const QString failure = check(target, file.readAll());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

CORVANTA_TEST_CLASS(TaggedLineFuzzCorpusTest)

#include "tst_TaggedLineFuzzCorpus.moc"
