/*
 * Feeds importers input that has no end where they expect one, and checks that each gives up with
 * a precise message instead of holding the file. A generated device stands in for the file, so 2
 * GiB of input costs neither disk space nor a buffer of that size. The first test is driven by a
 * table of formats and runs one job alone, checking its signals, error text and memory growth. The
 * second sends such a job through an ImportJobCollection into a library and checks that the
 * library's contents stay as they were.
 */
#include "common/ResidentMemoryWatch.h"
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"
#include "importExport/ImportJobFixture.h"

#include "data/DocumentCopyMovePolicy.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/ImportJobCollection.h"
#include "importExport/OvidMedlarsImportPlugin.h"
#include "importExport/PubmedNbibImportPlugin.h"
#include "importExport/RisImportPlugin.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QRegularExpression>
#include <QtTest>

#include <cstring>
#include <memory>

// A file of any size that is never written out: the head, then the pattern
// over and over to the end, made as it is read.
class GeneratedFileDevice : public QIODevice
{
public:
    GeneratedFileDevice(const QByteArray &head, const QByteArray &pattern, qint64 size)
        : m_head(head)
        , m_pattern(pattern)
        , m_size(size)
    { }

    // The device is not sequential, QIODevice's default, so a reader can ask for the size before
    // it reads anything.
    qint64 size() const override { return m_size; }
    // How far the readers got into it.
    qint64 furthestRead() const { return m_furthest; }

protected:
    // Each byte follows from its position alone, so reading a stretch again after a seek gives the
    // same bytes.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 start = pos();
        const qint64 count = qMin(maxSize, m_size - start);
        if (count <= 0)
            return -1;
        qint64 done = 0;
        // Runs only while the read still lies in the head; a read that crosses its end goes on
        // with the pattern below.
        for (; done < count && start + done < m_head.size(); ++done)
            data[done] = m_head.at(int(start + done));
        // Filling in one call keeps the 2 GiB rows quick, as their patterns are a single byte.
        if (m_pattern.size() == 1) {
            memset(data + done, m_pattern.at(0), size_t(count - done));
        } else {
            // The phase is counted from the end of the head, so a read may start in the middle of
            // a pattern. With a head of 17 bytes and the pattern "words\n", position 30 gives (30
            // - 17) % 6 = 1, the "o".
            for (; done < count; ++done)
                data[done] = m_pattern.at(int((start + done - m_head.size()) % m_pattern.size()));
        }
        m_furthest = qMax(m_furthest, start + count);
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    // Must not be empty if the size goes beyond the head: readData divides by its length.
    QByteArray m_pattern;
    // The whole length, head included.
    qint64 m_size;
    // Only grows, so a seek back to the start does not lower it.
    qint64 m_furthest = 0;
};

namespace {

const qint64 mebibyte = 1024 * 1024;
// 2,147,483,648, one more than a 32-bit int holds, hence the 64-bit type of both constants.
const qint64 twoGibibytes = 2048 * mebibyte;

// A name not listed here gets the EndNote importer, so a misspelt one in a row would not fail at
// this point.
std::unique_ptr<ImportPlugin> pluginNamed(const QString &name)
{
    if (name == QLatin1String("ris"))
        return std::make_unique<RisImportPlugin>();
    if (name == QLatin1String("nbib"))
        return std::make_unique<PubmedNbibImportPlugin>();
    if (name == QLatin1String("ovid"))
        return std::make_unique<OvidMedlarsImportPlugin>();
    if (name == QLatin1String("bibtex"))
        return std::make_unique<BibtexImportPlugin>();
    return std::make_unique<EndnoteXmlImportPlugin>();
}

} // namespace

class ImportBoundsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void aLineOrValueWithoutEndIsRefused_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<qint64>("size");
        // What the error says after the file's name, as a pattern.
        QTest::addColumn<QString>("reason");

        // The separators are optional because the number may be written with or without grouping.
        // 16,777,216 is 16 MiB; the 48 MiB rows are three times that.
        const QString lineTooLong
                = QStringLiteral("line 2 is longer than 16,?777,?216 characters\\.");
        QTest::newRow("RIS, 2 GiB on one line") << "ris" << QByteArray("TY  - JOUR\nTI  - ")
                                                << QByteArray("a") << twoGibibytes << lineTooLong;
        // No single line is long here, so only the bound on the whole field can stop it. 64 MiB of
        // six-byte lines has some 55.9 million letters even without the line breaks, well over
        // 33,554,432.
        QTest::newRow("RIS, a field of short lines")
                << "ris" << QByteArray("TY  - JOUR\nAB  - ") << QByteArray("words\n")
                << 64 * mebibyte
                << "the field on lines 2 to [0-9]+ is longer than 33,?554,?432 characters\\.";
        QTest::newRow("nbib") << "nbib" << QByteArray("PMID- 1\nTI  - ") << QByteArray("a")
                              << 48 * mebibyte << lineTooLong;
        // 48 MiB stays below the 512 MB bound on the whole file, so the line's own bound has to
        // answer; the 2 GiB row below meets the file's bound instead.
        QTest::newRow("Ovid, one line") << "ovid" << QByteArray("<1>\nTI  - ") << QByteArray("a")
                                        << 48 * mebibyte << lineTooLong;
        QTest::newRow("Ovid, other layout")
                << "ovid" << QByteArray("<1>\nTitle\n  ") << QByteArray("a") << 48 * mebibyte
                << "line 3 is longer than 16,?777,?216 characters\\.";
        QTest::newRow("Ovid, 2 GiB")
                << "ovid" << QByteArray("<1>\nTI  - ") << QByteArray("a") << twoGibibytes
                << "the file is larger than 512 MB, more than this format is read at once\\.";
        QTest::newRow("BibTeX, a braced value")
                << "bibtex" << QByteArray("@article{k,\n  title = {") << QByteArray("a")
                << 48 * mebibyte << "the value on line 2 is longer than 16,?777,?216 bytes\\.";
        // A complete entry comes first, so this row also shows that a record read before the error
        // is not handed out.
        QTest::newRow("BibTeX, a comment line")
                << "bibtex" << QByteArray("@article{k, title={T}}\n@comment ") << QByteArray("a")
                << 48 * mebibyte << "the value on line 2 is longer than 16,?777,?216 bytes\\.";
        QTest::newRow("BibTeX, 2 GiB")
                << "bibtex" << QByteArray("@article{k,\n  title = {") << QByteArray("a")
                << twoGibibytes
                << "the file is larger than 512 MB, more than this format is read at once\\.";
        // Unlike Ovid and BibTeX, 2 GiB is expected to fail on the length of the text, not on the
        // size of the file.
        QTest::newRow("EndNote XML, 2 GiB of text")
                << "endnote" << QByteArray("<xml><records><record><titles><title>")
                << QByteArray("a") << twoGibibytes
                << "the text or tag on line 1 is longer than 16,?777,?216 bytes\\.";
        QTest::newRow("EndNote XML, a tag without end")
                << "endnote" << QByteArray("<xml><records><record>\n<titles><title a=\"")
                << QByteArray("a") << 48 * mebibyte
                << "the text or tag on line 2 is longer than 16,?777,?216 bytes\\.";
    }

    // The file goes through a real job, as the import manager runs it: the
    // job reports the error with the line, hands out no documents, and the
    // reader holds a bounded share of the file.
    void aLineOrValueWithoutEndIsRefused()
    {
        QFETCH(QString, plugin);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, pattern);
        QFETCH(qint64, size);
        QFETCH(QString, reason);

        const std::unique_ptr<ImportPlugin> importer = pluginNamed(plugin);
        // Not deleted here, and asked for furthestRead() after the run, so it has to live until
        // then.
        auto *device = new GeneratedFileDevice(head, pattern, size);
        const QString name = QStringLiteral("endless.") + plugin;
        // The path only gives the job a name to report; nothing is written there.
        const ImportJob::Pointer job = ImportJob::create(
                importer.get(), device, QUrl::fromLocalFile(QDir::temp().filePath(name)));
        // Created before the run, so that no signal is missed.
        ImportJobSignalLog log(job);
        ResidentMemoryWatch memory;
        QElapsedTimer timer;
        timer.start();
        {
            // The block ends the watchdog together with the run, leaving the checks below outside
            // it.
            Watchdog watchdog("import of a file without end");
            runImportJobsOnTaskThread({job});
        }
        const qint64 grown = memory.stop();
        // For the record.
        qInfo("%lld ms, %lld MiB held, %lld MiB read", timer.elapsed(), grown / mebibyte,
              device->furthestRead() / mebibyte);

        // The whole list is compared: one error, then the finish, and no other entry.
        QCOMPARE(log.entries(),
                 QStringList({QStringLiteral("error %1").arg(int(ImportJob::Refused)),
                              QStringLiteral("finished")}));
        QVERIFY(job->documents().isEmpty());
        const QString error = job->errorText(ImportJob::Refused);
        // Anchored at both ends, so extra text around the message fails too.
        const QRegularExpression expected(
                QStringLiteral("^\"%1\" was not imported: %2$").arg(name, reason));
        QVERIFY2(expected.match(error).hasMatch(), qPrintable(error));
        // A few times the bound, never the file.
        QVERIFY2(grown < 400 * mebibyte, qPrintable(QString::number(grown / mebibyte)));
    }

    // Dropped on the library: nothing is added, and the user is told which
    // file and which line.
    void aFileWithoutLineBreaksLeavesTheLibraryAsItWas()
    {
        CollectionsFixture fixture;
        // With a document already there, the test can tell an untouched library from an emptied
        // one.
        const Document::Pointer kept = CollectionsFixture::document(QStringLiteral("Kept"));
        fixture.library->addDocuments({kept});
        const int before = fixture.library->documents().size();

        RisImportPlugin importer;
        const QString path = QDir::temp().filePath(QStringLiteral("no-breaks.ris"));
        const ImportJob::Pointer job = ImportJob::create(
                &importer, new GeneratedFileDevice("TY  - JOUR\nTI  - ", "x", twoGibibytes),
                QUrl::fromLocalFile(path));
        // Declared before the collection, which is given its address, and so destroyed after it.
        DocumentCopyMovePolicy policy;
        ImportJobCollection collection({job}, fixture.library, &policy, fixture.store.store.data());
        QStringList failures;
        connect(&collection, &ImportJobCollection::importsFailed, this,
                [&failures](const QStringList &messages) { failures += messages; });
        // A count and not a flag, so that a second signal arriving before the check shows.
        int finished = 0;
        QList<Document::Pointer> reported;
        connect(&collection, &ImportJobCollection::allJobsFinished, this,
                [&](const QList<Document::Pointer> &documents) {
                    ++finished;
                    reported = documents;
                });
        {
            Watchdog watchdog("import of a 2 GiB line");
            runImportJobsOnTaskThread({job});
        }
        // Runs the event loop while it waits, as the collection's signal may come after the job's
        // thread is done.
        QTRY_COMPARE(finished, 1);
        QVERIFY(reported.isEmpty());
        QCOMPARE(failures.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\"no-breaks.ris\" was not imported: line 2 is "
                                                   "longer than 16,?777,?216 characters\\.$"))
                         .match(failures.first())
                         .hasMatch(),
                 qPrintable(failures.first()));
        QCOMPARE(fixture.library->documents().size(), before);
        // The count alone would not notice one document replaced by another.
        QVERIFY(fixture.library->documents().contains(kept));
    }
};

CORVANTA_TEST_CLASS(ImportBoundsTest)

#include "tst_ImportBounds.moc"
