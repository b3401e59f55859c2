#include "common/LogCapture.h"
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

    static QString corpusDir() { return QStringLiteral(CORVANTA_FUZZ_CORPUS_DIR "/bibtex"); }

    static QByteArray seed(const QString &name)
    {
        QFile file(QDir(corpusDir()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void seedsPassTheFuzzChecks_data()
    {
        QTest::addColumn<QString>("path");
        const QFileInfoList seeds = QDir(corpusDir()).entryInfoList(QDir::Files, QDir::Name);
        QVERIFY2(seeds.size() >= 10, qPrintable(corpusDir()));
        for (const QFileInfo &info : seeds)
            QTest::newRow(qPrintable(info.fileName())) << info.filePath();
    }

    void seedsPassTheFuzzChecks()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        LogCapture log;
        const QString failure = checkBibtexFuzzInput(file.readAll());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void crlfSeedReadsLikeItsLfForm()
    {
        QByteArray crlf = seed(QStringLiteral("crlf.bib"));
        QVERIFY(crlf.contains("\r\n"));
        QByteArray lf = crlf;
        lf.replace("\r\n", "\n");
        const QList<BibtexParser::Entry> read = readBibtexEntries(crlf);
        const QList<BibtexParser::Entry> expected = readBibtexEntries(lf);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.size(), expected.size());
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(read.at(i).fields, expected.at(i).fields);
    }

    void latin1SeedIsReadAsUtf8()
    {
        const QByteArray latin1 = seed(QStringLiteral("latin1.bib"));
        QVERIFY(latin1.contains('\xe9'));
        const QList<BibtexParser::Entry> read = readBibtexEntries(latin1);
        QCOMPARE(read.size(), 2);
        // The Latin-1 letter becomes a replacement character; the entry and
        // the one after it are kept.
        QVERIFY(read.at(0).fields.value(QStringLiteral("title")).contains(QChar::ReplacementCharacter));
        QCOMPARE(read.at(1).fields.value(QStringLiteral("title")), QStringLiteral("Second"));
    }

    void truncatedSeedKeepsItsLastEntry()
    {
        const QList<BibtexParser::Entry> read = readBibtexEntries(seed(QStringLiteral("truncated.bib")));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(1).key, QStringLiteral("Cut2011"));
        QCOMPARE(read.at(1).fields.value(QStringLiteral("author")), QStringLiteral("Doe, J."));
    }
};

CORVANTA_TEST_CLASS(BibtexFuzzCorpusTest)

#include "tst_BibtexFuzzCorpus.moc"
