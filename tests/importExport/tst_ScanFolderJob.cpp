/*
 * Writes small files into a temporary folder, runs folder scan jobs over it and checks which files
 * they deliver, how many folders they count and in what order they emit. A recorder attached to a
 * job before it starts collects its signals and Qt's warnings in one event list, so a test can
 * compare the sequence as plain text. Jobs started with run() have finished when the call returns.
 * Those working on another thread are awaited through a gate that is opened from their finished
 * signal. The temporary folder is shared by the tests and emptied before each of them.
 */
#include "data/ScanFolderForNewPdfsJob.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ImportFolderJob.h"
#include "importExport/ManagerFixture.h"

#include "common/TestFifo.h"
#include "common/TestRegistry.h"
#include "common/ThreadGate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// What a scan job emitted, in order, with the warnings Qt logged meanwhile.
class ScanFolderJobRecorder
{
public:
    // Create the recorder before the job runs, since signals emitted earlier are lost. The lambdas
    // are connected without a context object, so they run directly on whichever thread emits, and
    // they hold a bare pointer to the recorder. It therefore has to stay alive until the job has
    // emitted its last signal.
    explicit ScanFolderJobRecorder(ScanFolderJob *job)
    {
        // The job has two signals named foundFiles, one carrying entries and one carrying path
        // strings. QOverload picks one by its argument type, and the words "list" and "paths" keep
        // them apart in the events.
        QObject::connect(job, QOverload<ScanFolderJob::FileList>::of(&ScanFolderJob::foundFiles),
                         [this](const ScanFolderJob::FileList &files) {
                             events.append(QStringLiteral("list %1").arg(files.size()));
                             fileList = files;
                         });
        QObject::connect(job, QOverload<QStringList>::of(&ScanFolderJob::foundFiles),
                         [this](const QStringList &files) {
                             events.append(QStringLiteral("paths %1").arg(files.size()));
                             paths = files;
                         });
        QObject::connect(job, &WorkerJob::finished, [this] { events.append(QStringLiteral("finished")); });
        // Set before the handler is installed, so that record() finds its recorder from the first
        // message on.
        s_current = this;
        m_previous = qInstallMessageHandler(&ScanFolderJobRecorder::record);
    }

    // Puts back the handler that was active before. The static pointer is reset to null and not to
    // an earlier recorder, so two recorders must not be alive at the same time.
    ~ScanFolderJobRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QStringList events;
    ScanFolderJob::FileList fileList;
    QStringList paths;

private:
    // Qt takes a plain function as message handler, which cannot capture an object, hence the
    // static pointer to the current recorder. While it is installed, messages are not passed on to
    // the previous handler, and those that are not warnings are dropped.
    static void record(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Warnings go into the same list as the signals, so their position shows when they were
        // logged, for instance after "paths 0" and before "finished".
        if (s_current && type == QtWarningMsg)
            s_current->events.append(QStringLiteral("warning ") + message);
    }

    static ScanFolderJobRecorder *s_current;
    QtMessageHandler m_previous;
};

ScanFolderJobRecorder *ScanFolderJobRecorder::s_current = nullptr;

class ScanFolderJobTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Builds content that starts with a PDF header, so "one" becomes "%PDF-1.4", "one" and "%%EOF"
    // on three lines. Different bodies give different digests, which lets a test tell which file a
    // digest came from.
    static QByteArray pdfBytes(const QByteArray &body)
    {
        return "%PDF-1.4\n" + body + "\n%%EOF\n";
    }

    bool writeFile(const QString &relativePath, const QByteArray &content)
    {
        const QString path = m_dir.filePath(relativePath);
        // Creates missing parent folders, so a caller can write "sub/three.pdf" without making
        // "sub" first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // Empty content counts as success, because zero bytes written equals a size of zero. The
        // file is closed when the function returns, so a scan started afterwards finds it
        // complete.
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    static QString sha1(const QByteArray &content)
    {
        return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
    }

    // The map sorts by file name, which makes its keys independent of the order in which the
    // folder was walked. Two files of the same name in different folders would collapse into one
    // entry, so tests using this give their files distinct names.
    static QMap<QString, QString> digestsByName(const ScanFolderJob::FileList &files)
    {
        QMap<QString, QString> result;
        for (const ScanFolderJob::FileInfo &file : files)
            result.insert(file.info.fileName(), file.data.toString());
        return result;
    }

private slots:
    // Qt Test calls this before each test function and before each data row. The folder is deleted
    // and made again under the same path, so files and links left by the previous row cannot show
    // up in the next scan.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // The names are listed alphabetically to match the sorted keys of digestsByName(). The folder
    // count includes the starting folder: the recursive scan counts it and "sub", which makes 2,
    // and the other one counts it alone.
    void newPdfsAreFoundWithTheirDigests_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("foldersScanned");
        QTest::newRow("recursive") << int(ScanFolderJob::Recursive)
                                   << QStringList {"one.pdf", "three.pdf", "two.pdf"} << 2;
        QTest::newRow("not recursive") << int(ScanFolderJob::NonRecursive)
                                       << QStringList {"one.pdf", "two.pdf"} << 1;
    }

    void newPdfsAreFoundWithTheirDigests()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        QFETCH(int, foldersScanned);
        QVERIFY(writeFile(QStringLiteral("one.pdf"), pdfBytes("one")));
        QVERIFY(writeFile(QStringLiteral("two.pdf"), pdfBytes("two")));
        QVERIFY(writeFile(QStringLiteral("sub/three.pdf"), pdfBytes("three")));

        const auto job = ScanFolderForNewPdfsJob::create(m_dir.path(), ScanFolderJob::RecursionMode(mode));
        QCOMPARE(job->progressMessage(), QStringLiteral("Searching For Files to Import - Scanned 0 Folders"));
        ScanFolderJobRecorder recorder(job.data());
        job->run();

        // Comparing the whole list also proves that no warning was logged and that nothing was
        // emitted twice. For the recursive row it is "list 3", "paths 3", "finished".
        QCOMPARE(recorder.events, (QStringList {QStringLiteral("list %1").arg(names.size()),
                                                QStringLiteral("paths %1").arg(names.size()),
                                                QStringLiteral("finished")}));
        const QMap<QString, QString> digests = digestsByName(recorder.fileList);
        QCOMPARE(digests.keys(), names);
        for (const QString &name : names) {
            // The base name of a file is also the body it was written with, so "two.pdf" must
            // carry the digest of pdfBytes("two").
            const QString stem = QFileInfo(name).completeBaseName();
            QCOMPARE(digests.value(name), sha1(pdfBytes(stem.toLatin1())));
        }
        // The path list follows the entries one to one.
        QCOMPARE(recorder.paths.size(), recorder.fileList.size());
        for (int i = 0; i < recorder.paths.size(); ++i)
            QCOMPARE(recorder.paths.at(i), recorder.fileList.at(i).info.absoluteFilePath());
        QCOMPARE(job->foldersScanned(), foldersScanned);
        QCOMPARE(job->progressMessage(),
                 QStringLiteral("Searching For Files to Import - Scanned %1 Folders").arg(foldersScanned));
    }

    void pdfsAreToldByContentNotByName()
    {
        // The first file has PDF content under another extension and has to be found. The next two
        // have the extension without the content, one of them with no bytes at all, and have to be
        // left out.
        QVERIFY(writeFile(QStringLiteral("scan.dat"), pdfBytes("renamed")));
        QVERIFY(writeFile(QStringLiteral("notes.pdf"), "just some text, no PDF at all\n"));
        QVERIFY(writeFile(QStringLiteral("empty.pdf"), QByteArray()));
        const auto job = ScanFolderForNewPdfsJob::create(m_dir.path(), ScanFolderJob::Recursive);
        ScanFolderJobRecorder recorder(job.data());
        job->run();
        QCOMPARE(recorder.paths, QStringList {m_dir.filePath(QStringLiteral("scan.dat"))});
    }

    // A FIFO named as a PDF, or a link to one, is neither waited on nor read.
    void aFifoInTheFolderIsNotRead()
    {
        QVERIFY(writeFile(QStringLiteral("top.pdf"), pdfBytes("top")));
        // The same limit goes to the FIFO and to the elapsed time check at the end. Opening a FIFO
        // for reading normally blocks until a writer appears, so a scan that tried it would be
        // noticed by either check.
        const int limit = TestTime::scaled(2000);
        TestFifo fifo(m_dir.filePath(QStringLiteral("waiting.pdf")), limit);
        QVERIFY(fifo.isMade());
        QVERIFY(!fifo.linkBeside(QStringLiteral("linked.pdf")).isEmpty());
        QElapsedTimer clock;
        clock.start();
        const auto job = ScanFolderForNewPdfsJob::create(m_dir.path(), ScanFolderJob::Recursive);
        ScanFolderJobRecorder recorder(job.data());
        job->run();
        QCOMPARE(digestsByName(recorder.fileList).keys(), QStringList {QStringLiteral("top.pdf")});
        QVERIFY(!fifo.wasWaitedOn());
        QVERIFY2(clock.elapsed() < limit, QByteArray::number(clock.elapsed()).constData());
    }

    void aLinkToTheParentIsNotWalked()
    {
        QVERIFY(writeFile(QStringLiteral("top.pdf"), pdfBytes("top")));
        QVERIFY(writeFile(QStringLiteral("sub/inner.pdf"), pdfBytes("inner")));
        // The link "sub/up" leads back to the starting folder. A walk that followed it would come
        // to "sub" again through the link, and so on without end.
        QVERIFY(QFile::link(m_dir.path(), m_dir.filePath(QStringLiteral("sub/up"))));
        const auto job = ScanFolderForNewPdfsJob::create(m_dir.path(), ScanFolderJob::Recursive);
        ScanFolderJobRecorder recorder(job.data());
        job->run();
        QCOMPARE(digestsByName(recorder.fileList).keys(),
                 (QStringList {QStringLiteral("inner.pdf"), QStringLiteral("top.pdf")}));
        // The starting folder and "sub" make 2; the link adds nothing to the count.
        QCOMPARE(job->foldersScanned(), 2);
    }

    void importFolderJobsDeliverFilesOnly()
    {
        // A folder whose name an import plug-in would take is walked, never delivered.
        QVERIFY(writeFile(QStringLiteral("refs.ris/inside.ris"), "TY  - JOUR\nER  - \n"));
        QVERIFY(writeFile(QStringLiteral("top.bib"), "@article{a, title={A}}\n"));
        ImportExportManager manager;
        // Confirms the premise of the test: a plug-in does accept the name "refs.ris". Without
        // this, the folder could be missing from the results simply because nothing handles its
        // name.
        QVERIFY(manager.canImportFromFile(QStringLiteral("refs.ris")));
        const auto job = ImportFolderJob::create(m_dir.path(), ScanFolderJob::Recursive, &manager);
        ScanFolderJobRecorder recorder(job.data());
        job->run();
        QStringList paths = recorder.paths;
        paths.sort();
        QCOMPARE(paths, (QStringList {m_dir.filePath(QStringLiteral("refs.ris/inside.ris")),
                                      m_dir.filePath(QStringLiteral("top.bib"))}));
        // Unlike the PDF scan, which stores a digest with each entry, this job leaves the data of
        // its entries null.
        for (const ScanFolderJob::FileInfo &file : qAsConst(recorder.fileList))
            QVERIFY(file.data.isNull());
    }

    void importFolderStartsOneJobOnTheSharedThread_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("recursive") << true << QStringList {"deep.ris", "top.ris"};
        QTest::newRow("not recursive") << false << QStringList {"top.ris"};
    }

    void importFolderStartsOneJobOnTheSharedThread()
    {
        QFETCH(bool, recursive);
        QFETCH(QStringList, names);
        QVERIFY(writeFile(QStringLiteral("top.ris"), "TY  - JOUR\nER  - \n"));
        QVERIFY(writeFile(QStringLiteral("sub/deep.ris"), "TY  - JOUR\nER  - \n"));
        ImportExportManager manager;
        // Another import job first: both must run on the one task thread.
        const ImportJob::Pointer other = manager.importFromData("TY  - JOUR\nER  - \n", true);
        QVERIFY(other);
        QThread *otherThread = nullptr;
        // With a direct connection the lambda runs on the thread that emits. A queued one would
        // run on the test's thread and record that thread instead.
        connect(other.data(), &ImportJob::finished, this,
                [&] { otherThread = QThread::currentThread(); }, Qt::DirectConnection);
        QVERIFY(waitForManagedJob(other));

        QThread *scanThread = nullptr;
        QStringList found;
        // The job is already started by this call, so the test goes on to connect and wait without
        // calling run() or asyncRun().
        const QList<QExplicitlySharedDataPointer<ImportFolderJob>> jobs
                = manager.importFolder(m_dir.path(), recursive);
        QCOMPARE(jobs.size(), 1);
        const auto job = jobs.first();
        QCOMPARE(job->directory(), m_dir.path());
        connect(job.data(), &ScanFolderJob::scanningDirectory, this,
                [&] { scanThread = QThread::currentThread(); }, Qt::DirectConnection);
        connect(
                job.data(), QOverload<QStringList>::of(&ScanFolderJob::foundFiles), this,
                [&](const QStringList &paths) { found = paths; }, Qt::DirectConnection);
        // Opened on the scan's thread after all it wrote there.
        ThreadGate finished;
        connect(
                job.data(), &WorkerJob::finished, this, [&] { finished.open(); },
                Qt::DirectConnection);
        QTRY_VERIFY_WITH_TIMEOUT(finished.isOpen(), TestTime::scaled(10000));
        QVERIFY(!found.isEmpty());
        QVERIFY(scanThread);
        QVERIFY(scanThread != QThread::currentThread());
        QCOMPARE(scanThread, otherThread);
        QStringList foundNames;
        for (const QString &path : qAsConst(found))
            foundNames.append(QFileInfo(path).fileName());
        foundNames.sort();
        QCOMPARE(foundNames, names);
    }

    void cancellingBeforeTheRun_data()
    {
        QTest::addColumn<bool>("emitResultsOnCancel");
        QTest::newRow("results on cancel") << true;
        QTest::newRow("no results on cancel") << false;
    }

    void cancellingBeforeTheRun()
    {
        QFETCH(bool, emitResultsOnCancel);
        QVERIFY(writeFile(QStringLiteral("one.pdf"), pdfBytes("one")));
        const auto job = ScanFolderForNewPdfsJob::create(m_dir.path(), ScanFolderJob::Recursive);
        job->setEmitResultsOnCancel(emitResultsOnCancel);
        QCOMPARE(job->emitResultsOnCancel(), emitResultsOnCancel);
        // Cancelled before run() is called, so the walk never enters the starting folder, and the
        // count checked at the end stays 0.
        job->cancel();
        ScanFolderJobRecorder recorder(job.data());
        job->run();

        QStringList expected;
        if (emitResultsOnCancel)
            expected << QStringLiteral("list 0") << QStringLiteral("paths 0");
        // The two extra events are the warning and "finished", which come in both rows. With
        // results on cancel the list has four events, starting with "list 0" and "paths 0";
        // without them it has two.
        QCOMPARE(recorder.events.size(), expected.size() + 2);
        QCOMPARE(recorder.events.mid(0, expected.size()), expected);
        // The path is escaped because characters such as a dot have a meaning of their own in a
        // pattern. The time differs from run to run, so any number of digits is accepted.
        const QRegularExpression warning(
                QStringLiteral("^warning ScanFolderJob in \"%1\" canceled after \\d+ ms$")
                        .arg(QRegularExpression::escape(m_dir.path())));
        QVERIFY2(warning.match(recorder.events.at(expected.size())).hasMatch(),
                 qPrintable(recorder.events.at(expected.size())));
        QCOMPARE(recorder.events.last(), QStringLiteral("finished"));
        QCOMPARE(job->foldersScanned(), 0);
    }

    void aScanCancelledMidWalkDeliversWhatItFound()
    {
        QVERIFY(writeFile(QStringLiteral("a/first.pdf"), pdfBytes("first")));
        QVERIFY(writeFile(QStringLiteral("b/second.pdf"), pdfBytes("second")));
        const auto job = ScanFolderForNewPdfsJob::create(m_dir.path(), ScanFolderJob::Recursive);
        job->setEmitResultsOnCancel(true);
        // Cancelled from the scan's own thread as the second subfolder is
        // entered: the first one has been walked whole by then.
        QStringList entered;
        connect(job.data(), &ScanFolderJob::scanningDirectory, this,
                [&](const QString &path) {
                    entered.append(path);
                    // The first entry is the starting folder, the second and third are the two
                    // subfolders. Cancelling at the third leaves one subfolder walked and the
                    // other not yet read.
                    if (entered.size() == 3)
                        job->cancel();
                },
                Qt::DirectConnection);
        ScanFolderJobRecorder recorder(job.data());
        ThreadGate finished;
        connect(
                job.data(), &WorkerJob::finished, this, [&] { finished.open(); },
                Qt::DirectConnection);
        job->asyncRun();
        QTRY_VERIFY_WITH_TIMEOUT(finished.isOpen(), TestTime::scaled(10000));

        QCOMPARE(entered.size(), 3);
        // The order of "a" and "b" depends on the directory listing, so the expected file is
        // derived from the folder that was entered first.
        const QString firstFolderName = QFileInfo(entered.at(1)).fileName();
        const QString expected = firstFolderName == QLatin1String("a") ? QStringLiteral("first.pdf")
                                                                       : QStringLiteral("second.pdf");
        QCOMPARE(digestsByName(recorder.fileList).keys(), QStringList {expected});
        QCOMPARE(recorder.paths.size(), 1);
        // The events are "list 1", "paths 1", the warning and "finished", which puts the warning
        // at index 2.
        QVERIFY(recorder.events.at(2).startsWith(QLatin1String("warning ScanFolderJob in")));
        QCOMPARE(recorder.events.last(), QStringLiteral("finished"));
    }
};

CORVANTA_TEST_CLASS(ScanFolderJobTest)

#include "tst_ScanFolderJob.moc"
