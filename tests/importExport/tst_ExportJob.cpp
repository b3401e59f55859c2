/*
 * Checks that exporting through ImportExportManager picks a plug-in from the file name, fills in
 * citation keys before the job writes, and leaves a complete file by the time the job signals
 * finished(). The first two tests run the manager with its own set of export plug-ins, while the
 * last swaps in a registry holding a recording plug-in with a known, large output. Each test calls
 * exportToFile() with a path in one shared temporary directory, checks the returned job, then
 * pumps the event loop until the job is done. Assertions on the written file or the recorded call
 * must come after that wait, whereas keys and job properties can be read at once.
 */
#include "common/TestRegistry.h"
#include "importExport/ImportPluginRegistry.h"
#include "importExport/ManagerFixture.h"
#include "importExport/OpenLibrary.h"

#include "importExport/ExportJob.h"
#include "importExport/ExportPlugin.h"
#include "shared/jobs/HandOverOrder.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

// An export plug-in that writes a numbered line per document, well past any
// write buffer, and records each call.
class RecordingExportPlugin : public ExportPlugin
{
public:
    // The wildcard has to match the whole name and ignores case, so complete.rec and COMPLETE.REC
    // both fit, but complete.rec.txt does not.
    RecordingExportPlugin()
        : ExportPlugin(QStringLiteral("recorded"))
    {
        setTitle(QStringLiteral("Recorded"));
        setUrlPattern(QRegExp(QStringLiteral("*.rec"), Qt::CaseInsensitive, QRegExp::Wildcard));
    }

    // The lock is held for the entire write, so a getter called from another thread meanwhile
    // blocks until the last line has gone to the device.
    void exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                         const QList<Document::Pointer> &documents,
                         const QHash<QString, QString> &options) override
    {
        Q_UNUSED(job)
        Q_UNUSED(options)
        QMutexLocker locker(&m_mutex);
        ++m_calls;
        // Taken during the call, so the test can tell that the URL was already set on the plug-in
        // when writing began.
        m_urlAtCall = url();
        device->write(QByteArray("count ") + QByteArray::number(documents.size()) + '\n');
        for (const Document::Pointer &document : documents)
            device->write(document->fieldValue<QString>(DocumentEnums::TitleField).toUtf8() + '\n');
        // Far more than a file's write buffer holds, so an unflushed
        // file would show when read.
        for (int i = 0; i < 20000; ++i)
            device->write(QByteArray("line ") + QByteArray::number(i) + '\n');
        // The loop above adds 208,890 bytes (20000 times 6 fixed characters plus 88,890 digits).
        // This tail is written last, so it is the first thing to go missing if the device is not
        // flushed.
        device->write("end\n");
    }

    int calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    QUrl urlAtCall() const
    {
        QMutexLocker locker(&m_mutex);
        return m_urlAtCall;
    }

private:
    // Mutable so that the const getters can lock it too.
    mutable QMutex m_mutex;
    int m_calls = 0;
    QUrl m_urlAtCall;
};

// Exports through the manager: the plug-in picked by the file's name, the
// citation keys given beforehand, the job on the shared thread.
class ExportJobTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Builds a document with exactly one author and no citation key; tests that need a key set it
    // themselves.
    static Document::Pointer paper(const QString &title, const QString &author, int year)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QVariant::fromValue(QList<QStringList>({{author, QStringLiteral("Ann")}})));
        document->setFieldValue(DocumentEnums::YearField, year);
        return document;
    }

    // Waits for the job's finished(), reading the file the moment it arrives.
    static QByteArray contentAtFinish(const ExportJob::Pointer &job, const QString &path)
    {
        QByteArray content;
        bool finished = false;
        // Declared after the locals that the lambdas capture by reference, so it is destroyed
        // before them, and its destruction drops the connection.
        QObject context;
        // Emitted on the job's thread; read here through a hand-over the
        // thread sanitizer follows.
        connect(
                job.data(), &WorkerJob::finished, &context,
                [&] {
                    HandOverOrder::call(&context, [&] {
                        QFile file(path);
                        if (file.open(QIODevice::ReadOnly))
                            content = file.readAll();
                        finished = true;
                    });
                },
                Qt::DirectConnection);
        // Gives up after ten seconds and returns empty content, as it also does when the file
        // cannot be opened. Callers that check the content then fail instead of hanging.
        QElapsedTimer clock;
        clock.start();
        while (!finished && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return content;
    }

private slots:
    void initTestCase()
    {
        // Runs once before the test functions, ahead of the first Document::create().
        Document::initClass();
        QVERIFY(m_dir.isValid());
    }

    void picksTheExporterByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format"); // empty: no export

        QTest::newRow("BIB in capitals") << "out.BIB"
                                         << "bibtex";
        QTest::newRow("ris") << "out.ris"
                             << "ris";
        QTest::newRow("xml") << "out.xml"
                             << "endnote-xml";
        QTest::newRow("other extension") << "out.txt"
                                         << "";
        // Contains .bib but ends in .txt, so a pattern that matched anywhere in the name would
        // wrongly choose an exporter here.
        QTest::newRow("bib only inside the name") << "out.bib.txt"
                                                  << "";
    }

    void picksTheExporterByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        OpenLibrary library;
        ImportExportManager manager;
        const QString path = m_dir.filePath(name);
        // Clears any earlier file of that name, so the existence checks below speak only for this
        // export.
        QFile::remove(path);
        const Document::Pointer document
                = paper(QStringLiteral("Stones"), QStringLiteral("Stone"), 2004);

        const ExportJob::Pointer job = manager.exportToFile(path, {document});
        if (format.isEmpty()) {
            QVERIFY(!job);
            QVERIFY(!QFile::exists(path));
            // Keys come only once there is somewhere to write.
            QVERIFY(document->fieldValue<QString>(DocumentEnums::CitationKeyField).isEmpty());
            return;
        }
        QVERIFY(job);
        QCOMPARE(job->plugin()->formatName(), format);
        QCOMPARE(job->url(), QUrl::fromLocalFile(path));
        // The content is ignored; the call is here to let the job end before the file is looked
        // for.
        contentAtFinish(job, path);
        QVERIFY(QFile::exists(path));
    }

    void bibtexGivesTheMissingKeyToTheLibraryDocument()
    {
        OpenLibrary library;
        ImportExportManager manager;
        const Document::Pointer keyed
                = paper(QStringLiteral("First"), QStringLiteral("Stone"), 2004);
        keyed->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("Stone2004"));
        // Same author and year as the keyed document, so a key built from those alone could
        // collide with Stone2004.
        const Document::Pointer unkeyed
                = paper(QStringLiteral("Second"), QStringLiteral("Stone"), 2004);
        const QString path = m_dir.filePath(QStringLiteral("keys.bib"));

        const ExportJob::Pointer job = manager.exportToFile(path, {keyed, unkeyed});
        QVERIFY(job);
        // Read before waiting for the job: the key must be on the caller's own document as soon as
        // exportToFile() returns.
        const QString given = unkeyed->fieldValue<QString>(DocumentEnums::CitationKeyField);
        QVERIFY(!given.isEmpty());
        QVERIFY(given != QLatin1String("Stone2004"));
        QCOMPARE(keyed->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 QStringLiteral("Stone2004"));
        // The job writes copies, never the library's documents.
        QCOMPARE(job->documents().size(), 2);
        // Compares pointers, not contents: the copy is a different object, yet it must carry the
        // same new key.
        QVERIFY(job->documents().at(1) != unkeyed);
        QCOMPARE(job->documents().at(1)->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 given);

        const QByteArray content = contentAtFinish(job, path);
        // A BibTeX entry opens with its type, a brace, the key and a comma, so this matches the
        // key in its place and not as part of a longer one.
        QVERIFY(content.contains("{Stone2004,"));
        QVERIFY(content.contains("{" + given.toUtf8() + ","));
    }

    void theFileIsCompleteAtFinished_data()
    {
        QTest::addColumn<int>("documents");
        QTest::newRow("two documents") << 2;
        // An empty list still has to produce a job, one plug-in call and a full file, starting
        // with "count 0".
        QTest::newRow("no documents") << 0;
    }

    void theFileIsCompleteAtFinished()
    {
        QFETCH(int, documents);
        ImportPluginRegistry registry;
        // The pointer is kept because the recorded calls are read through it once the job has
        // finished.
        auto *plugin = new RecordingExportPlugin;
        registry.registerExportPlugin(plugin);
        ImportExportManager manager;
        // The manager is handed the registry's address; the registry is declared first and so
        // outlives it.
        manager.setPluginRegistry(&registry);
        QList<Document::Pointer> list;
        for (int i = 0; i < documents; ++i)
            list.append(
                    paper(QStringLiteral("Paper %1").arg(i), QStringLiteral("Stone"), 2000 + i));
        const QString path = m_dir.filePath(QStringLiteral("complete.rec"));

        const ExportJob::Pointer job = manager.exportToFile(path, list);
        QVERIFY(job);
        QCOMPARE(job->progressMessage(), QStringLiteral("Exporting Selected Documents"));
        const QByteArray content = contentAtFinish(job, path);
        QCOMPARE(plugin->calls(), 1);
        QCOMPARE(plugin->urlAtCall(), QUrl::fromLocalFile(path));
        QVERIFY(content.startsWith("count " + QByteArray::number(documents) + "\n"));
        // The loop counts from 0, so 19999 is its last line. On failure the final 40 bytes are
        // printed, showing where the file broke off.
        QVERIFY2(content.endsWith("line 19999\nend\n"), content.right(40).constData());
        // The newline in the pattern pins the end of the title, so "Paper 1" could not be
        // satisfied by "Paper 10".
        for (int i = 0; i < documents; ++i)
            QVERIFY(content.contains(QStringLiteral("Paper %1\n").arg(i).toUtf8()));
    }
};

CORVANTA_TEST_CLASS(ExportJobTest)

#include "tst_ExportJob.moc"
