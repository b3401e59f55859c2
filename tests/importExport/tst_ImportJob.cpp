/*
 * Runs import jobs with a recording plug-in in place of a real one and checks what they emit, hash
 * and leave in their documents. Where signals matter, a log is attached to the job before the run,
 * and its entries are compared in order afterwards. Tests of field clean-up build one document
 * with documentWith(), send it through importedThrough() and read the field back. The later tests
 * call the job's URL, path and progress methods directly or count the log lines of a whole BibTeX
 * import. The source files share one temporary directory, so a name written by one test is visible
 * to the others.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "importExport/BibtexImportThroughJob.h"
#include "importExport/ImportJobFixture.h"
#include "shared/log/ApplicationLog.h"
#include "shared/text/NoteFormatter.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name then runs once for each row, reading its columns with QFETCH.
class ImportJobTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives back the path of the written file; callers that depend on the write check that it is
    // not empty.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        return writeImportSource(QDir(m_dir.path()), name, content);
    }

    // An invalid QVariant leaves the field unset, which lets a row tell "said nothing" apart from
    // "said false". QVariant(QDateTime()) is itself a valid variant, so it does set the field, to
    // an invalid date.
    static Document::Pointer documentWith(DocumentEnums::Field field, const QVariant &value)
    {
        Document::Pointer document = Document::create();
        if (value.isValid())
            document->setFieldValue(field, value);
        return document;
    }

    // The one document a job of the plug-in's type leaves after its run.
    static Document::Pointer importedThrough(ImportPlugin::Type type, Document::Pointer document)
    {
        // The plug-in is handed over by address, so it is declared before the job and outlives it
        // within this function.
        RecordingImportPlugin plugin(type);
        plugin.setDocuments({document});
        auto *device = new QBuffer;
        device->setData("@article{key, title={T}}");
        const ImportJob::Pointer job = ImportJob::create(&plugin, device, QUrl());
        runImportJobsOnTaskThread({job});
        // value(0) yields a null pointer when the job holds no documents, where at(0) would be out
        // of range. Callers can therefore test the result.
        return job->documents().value(0);
    }

private slots:
    void fileImportHashesTheWholeFileAndReadsFromItsStart()
    {
        // Longer than any single read buffer, so a partial hash would show.
        QByteArray content;
        // The numbers 0 to 19999 take 88890 digits, and with one line feed each the file comes to
        // 108890 bytes.
        for (int i = 0; i < 20000; ++i)
            content.append(QByteArray::number(i)).append('\n');
        const QString path = writeFile(QStringLiteral("paper.pdf"), content);
        QVERIFY(!path.isEmpty());

        RecordingImportPlugin plugin(ImportPlugin::FileImport, QStringLiteral("pdf"));
        const ImportJob::Pointer job
                = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
        ImportJobSignalLog log(job);
        runImportJobsOnTaskThread({job});

        const QString expected = sha1OfImportSource(content);
        // A SHA-1 digest has 20 bytes, which makes 40 hexadecimal digits.
        QCOMPARE(job->contentHash().size(), 40);
        QCOMPARE(job->contentHash(), expected);
        // The plug-in notes the hash at the moment it is called, so this fails if the job sets the
        // hash after the import instead of before it.
        QCOMPARE(plugin.hashAtCall(), expected);
        // Hashing reads the device to its end. Without a return to position 0 the plug-in would
        // find no data left.
        QCOMPARE(plugin.positionAtCall(), qint64(0));
        QCOMPARE(plugin.dataSeen(), content);
        // No documents were given to the plug-in, so a successful read still ends in "error 3", as
        // in the "nothing found" row further down.
        QCOMPARE(log.entries(), QStringList({"error 3", "finished"}));
        QVERIFY(!job->device()->isOpen());
    }

    void bibliographyImportHashesNothing()
    {
        const QByteArray content("@article{a, title={One}}\n");
        const QString path = writeFile(QStringLiteral("refs.bib"), content);
        RecordingImportPlugin plugin(ImportPlugin::BibliographyImport);
        const ImportJob::Pointer job
                = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
        runImportJobsOnTaskThread({job});
        // A bibliography is a list of records rather than a document file, so both the job and the
        // plug-in must see an empty hash, and no library match is reported.
        QVERIFY(job->contentHash().isEmpty());
        QVERIFY(plugin.hashAtCall().isEmpty());
        QCOMPARE(plugin.dataSeen(), content);
        QVERIFY(job->existingDocumentsUuids().isEmpty());
    }

    void fileInTheLibraryIsNotImportedAgain()
    {
        const QString path = writeFile(QStringLiteral("known.pdf"), "%PDF-1.4 known");
        RecordingImportPlugin plugin(ImportPlugin::FileImport, QStringLiteral("pdf"));
        // This job type answers the library lookup with two fixed ids. It is built directly rather
        // than through create(), so plug-in, device and URL are set one by one before the run.
        const ImportJob::Pointer job(new LibraryHoldingImportJob({"{a}", "{b}"}));
        job->setPlugin(&plugin);
        job->setDevice(new QFile(path));
        job->setUrl(QUrl::fromLocalFile(path));
        ImportJobSignalLog log(job);
        runImportJobsOnTaskThread({job});

        // A match ends the run without an error or a "completed" entry, and the plug-in is not
        // called at all.
        QCOMPARE(log.entries(), QStringList({"existing {a},{b}", "finished"}));
        QCOMPARE(plugin.calls(), 0);
        // The lookup must be made with the same hash that the job publishes. The cast holds
        // because the job was created as this type above.
        QCOMPARE(static_cast<LibraryHoldingImportJob *>(job.data())->askedHash(),
                 job->contentHash());
        QCOMPARE(job->existingDocumentsUuids(), QStringList({"{a}", "{b}"}));
    }

    void eachRunEndsWithOneFinished_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("canceledBefore");
        QTest::addColumn<int>("documentsFound");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::addColumn<int>("pluginCalls");

        // The plug-in has a document ready even in rows that expect no call. If the job called it
        // by mistake, "completed 1" would appear in the log as well as a wrong call count.
        QTest::newRow("unreadable file")
                << "missing" << false << 1 << QStringList({"error 1", "finished"}) << 0;
        QTest::newRow("nothing found")
                << "file" << false << 0 << QStringList({"error 3", "finished"}) << 1;
        QTest::newRow("two found")
                << "file" << false << 2 << QStringList({"completed 2", "finished"}) << 1;
        QTest::newRow("pasted data")
                << "buffer" << false << 1 << QStringList({"completed 1", "finished"}) << 1;
        QTest::newRow("canceled before its run")
                << "file" << true << 1 << QStringList({"finished"}) << 0;
        // "none" matches no branch in the test, so the job gets a null device and an empty URL. It
        // must still finish, and without an error.
        QTest::newRow("no device") << "none" << false << 1 << QStringList({"finished"}) << 0;
    }

    void eachRunEndsWithOneFinished()
    {
        QFETCH(QString, source);
        QFETCH(bool, canceledBefore);
        QFETCH(int, documentsFound);
        QFETCH(QStringList, signalsSeen);
        QFETCH(int, pluginCalls);

        RecordingImportPlugin plugin;
        QList<Document::Pointer> documents;
        for (int i = 0; i < documentsFound; ++i)
            documents.append(Document::create());
        plugin.setDocuments(documents);

        QIODevice *device = nullptr;
        QUrl url;
        if (source == QLatin1String("file")) {
            const QString path = writeFile(QStringLiteral("source.bib"), "@book{b,}");
            device = new QFile(path);
            url = QUrl::fromLocalFile(path);
        } else if (source == QLatin1String("missing")) {
            // No test may write gone.bib into the shared directory, since this row depends on
            // opening it failing.
            device = new QFile(m_dir.filePath(QStringLiteral("gone.bib")));
            url = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.bib")));
        } else if (source == QLatin1String("buffer")) {
            // Pasted data has no file behind it, so the URL stays empty here.
            auto *buffer = new QBuffer;
            buffer->setData("@misc{m,}");
            device = buffer;
        }
        const ImportJob::Pointer job = ImportJob::create(&plugin, device, url);
        if (canceledBefore)
            job->cancel();
        // Attached after the cancel, so the entries come from the run and not from cancel()
        // itself.
        ImportJobSignalLog log(job);
        runImportJobsOnTaskThread({job});

        QCOMPARE(log.entries(), signalsSeen);
        QCOMPARE(plugin.calls(), pluginCalls);
    }

    void cancelDuringThePluginCallReportsNoDocuments()
    {
        const QString path = writeFile(QStringLiteral("long.bib"), "@article{a,}");
        RecordingImportPlugin plugin;
        plugin.setDocuments({Document::create(), Document::create()});
        // The two gates fix the order between the threads: the plug-in opens the first when it is
        // entered, then blocks on the second until the test has canceled. The callback captures
        // both by reference, so they must live until the thread is done.
        ThreadGate entered;
        ThreadGate release;
        plugin.setDuringCall([&](ImportJob::Pointer) {
            entered.open();
            release.wait();
        });
        const ImportJob::Pointer job
                = ImportJob::create(&plugin, new QFile(path), QUrl::fromLocalFile(path));
        ImportJobSignalLog log(job);

        TaskThread thread;
        thread.start();
        thread.enqueue(Task::Pointer(new RunWorkerJobTask(WorkerJob::Pointer(job.data()))));
        QVERIFY(entered.wait());
        job->cancel();
        // Must come before waitForDone(). The plug-in call is still blocked on this gate, and
        // waiting for the thread first would never end.
        release.open();
        thread.waitForDone();
        // QTRY_COMPARE runs the event loop while it waits, so signals queued from the task thread
        // can arrive. The second comparison, after another round of events, catches a "completed
        // 2" that comes in late.
        QTRY_COMPARE(log.entries(), QStringList({"finished"}));
        QCoreApplication::processEvents();
        QCOMPARE(log.entries(), QStringList({"finished"}));
        // What was read so far stays with the job.
        QCOMPARE(job->documents().size(), 2);
    }

    void confirmedFlagFollowsThePluginType_data()
    {
        // The plug-in type travels through the table as an int and is cast back to the enum in the
        // test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("confirmedInFile");
        QTest::addColumn<bool>("confirmed");

        // For a bibliography the result is true even over an explicit false. For a file the
        // document's own value stands, and a missing value reads as false.
        QTest::newRow("bibliography, said unconfirmed")
                << int(ImportPlugin::BibliographyImport) << QVariant(false) << true;
        QTest::newRow("bibliography, said nothing")
                << int(ImportPlugin::BibliographyImport) << QVariant() << true;
        QTest::newRow("pdf left unconfirmed")
                << int(ImportPlugin::FileImport) << QVariant(false) << false;
        QTest::newRow("pdf set confirmed")
                << int(ImportPlugin::FileImport) << QVariant(true) << true;
        QTest::newRow("pdf said nothing") << int(ImportPlugin::FileImport) << QVariant() << false;
    }

    void confirmedFlagFollowsThePluginType()
    {
        QFETCH(int, type);
        QFETCH(QVariant, confirmedInFile);
        QFETCH(bool, confirmed);
        const Document::Pointer document
                = importedThrough(ImportPlugin::Type(type),
                                  documentWith(DocumentEnums::ConfirmedField, confirmedInFile));
        // Stops the test before a null document is dereferenced below.
        QVERIFY(document);
        QCOMPARE(document->fieldValue<bool>(DocumentEnums::ConfirmedField), confirmed);
    }

    void addedAndModifiedDates_data()
    {
        QTest::addColumn<QVariant>("added");
        QTest::addColumn<QVariant>("modified");

        const QDateTime added(QDate(2019, 3, 4), QTime(5, 6, 7));
        const QDateTime modified(QDate(2020, 1, 2), QTime(3, 4, 5));
        QTest::newRow("valid added kept with its modified")
                << QVariant(added) << QVariant(modified);
        // The modified date given here must not survive: without a valid added date, both fields
        // take the time of the import.
        QTest::newRow("missing added") << QVariant() << QVariant(modified);
        QTest::newRow("invalid added") << QVariant(QDateTime()) << QVariant();
    }

    void addedAndModifiedDates()
    {
        QFETCH(QVariant, added);
        QFETCH(QVariant, modified);
        Document::Pointer source = documentWith(DocumentEnums::AddedField, added);
        if (modified.isValid())
            source->setFieldValue(DocumentEnums::ModifiedField, modified);

        // The import time is not known exactly, so it is bracketed by clock readings on either
        // side of the run.
        const QDateTime before = QDateTime::currentDateTime();
        const Document::Pointer document
                = importedThrough(ImportPlugin::BibliographyImport, source);
        const QDateTime after = QDateTime::currentDateTime();
        const QDateTime addedAfter = document->fieldValue<QDateTime>(DocumentEnums::AddedField);
        const QDateTime modifiedAfter
                = document->fieldValue<QDateTime>(DocumentEnums::ModifiedField);

        // toDateTime() gives an invalid date for an unset variant as well, so the missing and the
        // invalid row both take the else branch.
        if (added.toDateTime().isValid()) {
            QCOMPARE(addedAfter, added.toDateTime());
            QCOMPARE(modifiedAfter, modified.toDateTime());
        } else {
            QVERIFY(addedAfter >= before && addedAfter <= after);
            QCOMPARE(modifiedAfter, addedAfter);
        }
    }

    void noteLineBreaksReachTheFormatterAsLineFeeds_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("withLineFeeds");

        QTest::newRow("CR LF") << "first\r\nsecond"
                               << "first\nsecond";
        QTest::newRow("lone CR") << "first\rsecond"
                                 << "first\nsecond";
        // Shows why the pair has to be handled before the lone CR: "a\r\n\rb" becomes "a\n\nb".
        // Turning every CR into a line feed first would leave three of them.
        QTest::newRow("CR LF then lone CR") << "a\r\n\rb"
                                            << "a\n\nb";
        QTest::newRow("already LF") << "a\nb"
                                    << "a\nb";
        QTest::newRow("empty") << ""
                               << "";
    }

    void noteLineBreaksReachTheFormatterAsLineFeeds()
    {
        QFETCH(QString, note);
        QFETCH(QString, withLineFeeds);
        const Document::Pointer document = importedThrough(
                ImportPlugin::FileImport, documentWith(DocumentEnums::NoteField, note));
        // The field holds the formatter's output, so the expected text goes through the same
        // formatter and the comparison depends on the line breaks alone.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::NoteField),
                 NoteFormatter::format(withLineFeeds));
    }

    void peopleWithoutNamesAreDropped_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("authors") << int(DocumentEnums::AuthorsField);
        QTest::newRow("editors") << int(DocumentEnums::EditorsField);
        QTest::newRow("translators") << int(DocumentEnums::TranslatorsField);
    }

    void peopleWithoutNamesAreDropped()
    {
        QFETCH(int, field);
        // The middle entry has no parts and is dropped. The last has two blank parts and stays, so
        // the test is on the list being empty, not on its text.
        const QList<QStringList> people = {{"Ada", "Lovelace"}, {}, {"", ""}};
        const Document::Pointer document = importedThrough(
                ImportPlugin::BibliographyImport,
                documentWith(DocumentEnums::Field(field), QVariant::fromValue(people)));
        const QList<QStringList> expected = {{"Ada", "Lovelace"}, {"", ""}};
        QCOMPARE(document->fieldValue<QList<QStringList>>(DocumentEnums::Field(field)), expected);
    }

    void webAddressOutlivesTheDownloadedCopy()
    {
        const ImportJob::Pointer job(new ImportJob);
        job->setUrl(QUrl(QStringLiteral("https://example.org/paper.pdf")));
        const QUrl local = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("paper.pdf")));
        // A second setUrl() with a local file replaces the current URL but not the web address,
        // which url(true) still returns. With no web address ever set, url(true) is empty.
        job->setUrl(local);
        QCOMPARE(job->url(true), QUrl(QStringLiteral("https://example.org/paper.pdf")));
        QCOMPARE(job->url(false), local);

        const ImportJob::Pointer localOnly(new ImportJob);
        localOnly->setUrl(local);
        QVERIFY(localOnly->url(true).isEmpty());
    }

    void filePathOfADeletedFileIsEmpty()
    {
        const QString path = writeFile(QStringLiteral("soon-gone.pdf"), "x");
        const ImportJob::Pointer job(new ImportJob);
        job->setUrl(QUrl::fromLocalFile(path));
        QCOMPARE(job->filePath(), path);
        QVERIFY(QFile::remove(path));
        // The same job returned the path a moment ago, so filePath() has to look at the disk on
        // each call rather than keep an earlier answer.
        QVERIFY(job->filePath().isEmpty());
    }

    void aFileWritesTwoLogLines_data()
    {
        QTest::addColumn<bool>("verbose");
        QTest::newRow("standard") << false;
        QTest::newRow("verbose") << true;
    }

    // However many records a file holds, the log has two lines for it at
    // either level: when it starts and when it is through.
    void aFileWritesTwoLogLines()
    {
        QFETCH(bool, verbose);
        const QStringList expected {"About to import", "Finished importing"};
        QByteArray content;
        for (int i = 0; i < 300; ++i)
            content += "@article{entry" + QByteArray::number(i)
                    + ",\n  author = {Lee, Ann and Sm{\\o}rgrav, Ida},\n"
                      "  title = {Sample "
                    + QByteArray::number(i) + "},\n  year = {2001}\n}\n";
        const QString path = writeFile(QStringLiteral("many.bib"), content);
        QVERIFY(!path.isEmpty());

        DebugLog *debugLog = applicationDebugLog();
        const DebugLog::LogLevel before = debugLog->logLevel();
        debugLog->setLogLevel(verbose ? DebugLog::Verbose : DebugLog::Standard);
        QStringList lines;
        {
            LogCapture log;
            const QList<Document::Pointer> documents = importBibtexFileThroughJob(path);
            QCOMPARE(documents.size(), 300);
            // Copied out before the capture goes out of scope. Empty parts are skipped because a
            // line feed at the end of the text would otherwise count as a third line.
            lines = log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        // The level belongs to the whole application, so it is put back before the line checks,
        // which return from the function as soon as one fails.
        debugLog->setLogLevel(before);

        // Also guards the loop: with equal sizes, expected.at(i) stays in range.
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines.at(i).contains(expected.at(i)), qPrintable(lines.at(i)));
            QVERIFY2(lines.at(i).contains(QUrl::fromLocalFile(path).toString()),
                     qPrintable(lines.at(i)));
        }
    }

    void progressOnAScaleOfAHundred()
    {
        const ImportJob::Pointer job(new ImportJob);
        QSignalSpy progress(job.data(), &WorkerJob::progressChanged);
        job->reportProgress(10, 80, 1, 3);
        // The second argument is the width of the range, not its end: 10 + 80 * 1 / 3 is 36.67,
        // cut to 36. Read as an end, 80 would give 10 + 70 / 3, or 33.
        QCOMPARE(job->completedSteps(), 36);
        QCOMPARE(job->totalSteps(), 100);
        job->reportProgress(10, 80, 1, 3);
        // The repeated call lands on 36 again and must not emit a second signal.
        QCOMPARE(progress.count(), 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// it.
CORVANTA_TEST_CLASS(ImportJobTest)

#include "tst_ImportJob.moc"
