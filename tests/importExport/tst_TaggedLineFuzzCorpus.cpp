/*
 * Runs a data-driven Qt test in which a row holds a target name and a seed path. check() maps the
 * name to that target's check function, and an empty string back from it means the input passed.
 */
#include "common/FuzzCorpus.h"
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
        // A name that matches no branch gives a non-empty text, which is how a failure is
        // reported, so a misspelt target cannot pass unnoticed.
        return QStringLiteral("no check for %1").arg(target);
    }

private slots:
    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        // The names given here have to be spelled exactly as check() compares them.
        addFuzzCorpusRows(QStringLiteral("ris"), 8);
        addFuzzCorpusRows(QStringLiteral("nbib"), 8);
        addFuzzCorpusRows(QStringLiteral("ovid"), 8);
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const QString failure
                = checkFuzzSeed(path, [&target](const QByteArray &data) { return check(target, data); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

CORVANTA_TEST_CLASS(TaggedLineFuzzCorpusTest)

#include "tst_TaggedLineFuzzCorpus.moc"
