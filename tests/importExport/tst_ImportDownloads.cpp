/*
 * Runs ImportExportManager::importFromUrl() against a local HTTP server and checks the job that
 * comes back: its progress reports, its plug-in, its addresses and friendly name, and how it ends
 * when it is cancelled or the download fails. Each test sets the server's handler before it starts
 * the import, then attaches a recorder to the job and waits for the end or for a certain state.
 * Handlers that capture the body by reference need it declared before the server, so that it is
 * still there for as long as requests can come in.
 */
#include "common/LogCapture.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ManagerFixture.h"

#include "shared/application/CorvantaLocale.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QtTest>

// Remote imports: the manager downloads a web address first, then imports
// the file through the plug-in that fits what arrived.
class ImportDownloadsTest : public QObject
{
    Q_OBJECT

    // Every progress report of the job, as "message|completed|total".
    static QStringList *recordProgress(const ImportJob::Pointer &job, QObject *context)
    {
        // The list lives on the heap because the slot goes on filling it after this function has
        // returned. It belongs to the context object: callers must neither delete it nor read it
        // once the context is gone.
        auto *reports = new QStringList;
        connect(job.data(), &WorkerJob::progressChanged, context,
                [job, reports](int completed, int total) {
                    // The signal carries only the two numbers. The message is read from the job
                    // when the slot runs, so it is the text of that moment.
                    reports->append(QStringLiteral("%1|%2|%3")
                                            .arg(job->progressMessage())
                                            .arg(completed)
                                            .arg(total));
                });
        connect(context, &QObject::destroyed, [reports] { delete reports; });
        return reports;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    // Without an announced length the total stays 0, and the bytes that came in show up only in
    // the message. For the 3000 bytes here the report ends in "|0|0".
    void unknownLengthReportsTheReceivedSize()
    {
        // The body streams on: no length, and no end that would tell it.
        const QByteArray body(3000, 'x');
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(200, body);
            response.announceLength = false;
            response.keepOpen = true;
            // The network layer reports progress no sooner than 100 ms in.
            response.delayMs = 300;
            return response;
        });
        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromUrl(server.url("/stream"), true);
        QVERIFY(job);
        QObject context;
        QStringList *reports = recordProgress(job, &context);
        const QString expected = QStringLiteral("Downloading - %1 completed|0|0")
                                         .arg(CorvantaLocale::formatByteSize(body.size(), 1));
        QTRY_VERIFY2(reports->contains(expected), qPrintable(reports->join(QLatin1Char('\n'))));
        // The two-size wording of knownLengthReportsBothSizes() contains " of ". Looking at each
        // report, not just the last, shows that no total was made up along the way.
        for (const QString &report : qAsConst(*reports))
            QVERIFY2(!report.contains(QLatin1String(" of ")), qPrintable(report));
        QCOMPARE(job->totalSteps(), 0);
        // The server keeps the connection open, so the job would not end by itself; the cancel is
        // what lets the wait below return.
        job->cancel();
        QVERIFY(waitForManagedJob(job));
    }

    void knownLengthReportsBothSizes()
    {
        const QByteArray body(2048, 'y');
        TestHttpServer server;
        server.setHandler(
                [&](const TestHttpServer::Request &) { return TestHttpServer::text(200, body); });
        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromUrl(server.url("/sized"), true);
        QObject context;
        QStringList *reports = recordProgress(job, &context);
        QVERIFY(waitForManagedJob(job));
        const QString size = CorvantaLocale::formatByteSize(body.size(), 1);
        // A single arg() call fills both %1 marks, which is right for the last report only: by
        // then the received size and the total are both 2048.
        QVERIFY2(reports->contains(
                         QStringLiteral("Downloading - %1 of %1 completed|2048|2048").arg(size)),
                 qPrintable(reports->join(QLatin1Char('\n'))));
    }

    // The plug-in is chosen twice. The address ending in "refs.bib" gives bibtex before anything
    // has arrived; the answer, sent as application/pdf, then replaces it with pdf.
    void theContentTypeLeadsAfterTheDownload()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "%PDF-1.4\n", "application/pdf");
        });
        ImportExportManager manager;
        const QUrl url = server.url("/refs.bib");
        const ImportJob::Pointer job = manager.importFromUrl(url, false);
        QVERIFY(job);
        // By its name the address would be BibTeX.
        QVERIFY(job->plugin());
        QCOMPARE(job->plugin()->formatName(), QStringLiteral("bibtex"));
        QVERIFY(waitForManagedJob(job));
        QCOMPARE(job->plugin()->formatName(), QStringLiteral("pdf"));
        // url(true) goes on naming the web address, while url(false) has moved on to the
        // downloaded local file.
        QCOMPARE(job->url(true), url);
        QVERIFY(job->url(false).isLocalFile());
        QVERIFY(!job->filePath().isEmpty());
        // Once the job has finished, the manager must have let go of both addresses; a job still
        // listed would block another import of the same address.
        QVERIFY(!manager.importJobForUrl(url));
        QVERIFY(!manager.importJobForUrl(job->url(false)));
    }

    // The name is cut at the first dot, not the last: "Report.2020.dat" becomes "Report" and
    // "draft.v2.txt" becomes "draft". The rows go down the order of preference: the server's name,
    // then the address's, then that of the stored file.
    void friendlyNameIsTheBaseNameAtTheHost_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("fileNameHeader");
        QTest::addColumn<QString>("friendlyName"); // "HASH" stands for the body's SHA-1

        QTest::newRow("server's file name")
                << "/get?id=7" << QByteArray("Report.2020.dat") << "Report @ 127.0.0.1";
        QTest::newRow("no server file name, the address's")
                << "/papers/draft.v2.txt" << QByteArray() << "draft @ 127.0.0.1";
        QTest::newRow("no name at all, the stored one") << "" << QByteArray() << "HASH @ 127.0.0.1";
    }

    void friendlyNameIsTheBaseNameAtTheHost()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, fileNameHeader);
        QFETCH(QString, friendlyName);
        // The row's name makes each body, and so its SHA-1, different, which keeps a file stored
        // for one row from passing for that of another.
        const QByteArray body = QByteArray("unique body of ") + QTest::currentDataTag();
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            TestHttpServer::Response response
                    = TestHttpServer::text(200, body, "application/octet-stream");
            // The header is left out altogether when the row has none, so that the address or the
            // stored name has to serve.
            if (!fileNameHeader.isEmpty())
                response.header("filename", fileNameHeader);
            return response;
        });
        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromUrl(server.url(path), true);
        QVERIFY(job);
        ImportJobSignalLog log(job);
        QVERIFY(waitForManagedJob(job));
        friendlyName.replace(
                QLatin1String("HASH"),
                QString::fromLatin1(
                        QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()));
        QCOMPARE(job->friendlyName(), friendlyName);
        // The catch-all titles its document with that name and keeps the
        // address it came from.
        QCOMPARE(log.completedDocuments().size(), 1);
        const Document::Pointer document = log.completedDocuments().first();
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField), friendlyName);
        QCOMPARE(document->urls(), QList<QUrl>({server.url(path)}));
    }

    void cancellingDuringTheTransferStopsIt()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(200, QByteArray(4096, 'z'));
            // The answer promises 10485760 bytes but delivers 4096 and then holds the connection,
            // so the transfer is still under way when the cancel comes.
            response.contentLength = 10 * 1024 * 1024;
            response.keepOpen = true;
            response.delayMs = 300;
            return response;
        });
        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromUrl(server.url("/huge.pdf"), true);
        QVERIFY(job);
        ImportJobSignalLog log(job);
        // Some bytes must have been counted first; otherwise the cancel could hit a job whose
        // transfer had not begun.
        QTRY_VERIFY(job->completedSteps() > 0);

        job->cancel();
        // The server never completes the body: only the stopped transfer
        // lets the job end.
        QTRY_COMPARE(log.entries(), QStringList({"finished"}));
        QVERIFY(job->documents().isEmpty());
        QVERIFY(job->filePath().isEmpty());
    }

    void aFailedDownloadWarnsAndCancels_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("not found") << false;
        QTest::newRow("connection refused") << true;
    }

    void aFailedDownloadWarnsAndCancels()
    {
        QFETCH(bool, refused);
        LogCapture logCapture;
        TestHttpServer server;
        server.setHandler(
                [](const TestHttpServer::Request &) { return TestHttpServer::text(404, "gone"); });
        // One row gets a 404 from the running server; the other goes to a port expected to refuse
        // the connection, so no answer arrives at all.
        const QUrl url = refused ? QUrl(QStringLiteral("http://127.0.0.1:%1/paper.pdf")
                                                .arg(TestHttpServer::closedPort()))
                                 : server.url("/paper.pdf");
        ImportExportManager manager;
        const ImportJob::Pointer job = manager.importFromUrl(url, true);
        QVERIFY(job);
        ImportJobSignalLog log(job);
        // A failed download ends like a cancelled job, with no "error" entry before "finished".
        // The reason is found only in the job's warning and in the log.
        QTRY_COMPARE(log.entries(), QStringList({"finished"}));
        QVERIFY(job->isCanceled());
        QCOMPARE(job->warnings().size(), 1);
        const QString prefix = QStringLiteral("Problem downloading file from %1, the error was ")
                                       .arg(url.toString());
        QVERIFY2(job->warnings().first().startsWith(prefix), qPrintable(job->warnings().first()));
        // The rest of the warning is the error text itself. Looking for that same text in the log
        // ties the two together without fixing its wording, which differs between the rows.
        const QString error = job->warnings().first().mid(prefix.size());
        QVERIFY(error.contains(url.toString()));
        QTRY_VERIFY(logCapture.text().contains(QLatin1String("download failed.  Error ") + error));
        QTRY_VERIFY(!manager.importJobForUrl(url));
    }
};

CORVANTA_TEST_CLASS(ImportDownloadsTest)

#include "tst_ImportDownloads.moc"
