/*
 * Runs a downloader of one address and a downloader of whole lists against local servers that
 * answer with chosen statuses, headers, delays and bodies. The usual path is to set up the server,
 * attach signal spies, start, let the event loop run until the end is signalled, and then compare
 * the results, the stored files and the requests the server recorded. Finished files go to a
 * shared download folder and partial ones to the temporary folder, so several tests compare
 * listings from before and after. Limits, request pacing and the trusted certificate are not
 * handed to a downloader but act around it, so they must be in place before it starts.
 */
#include "common/PackedBody.h"
#include "common/ResidentMemoryWatch.h"
#include "common/ScopedEnvironment.h"
#include "common/ShortDownloadLimits.h"
#include "common/StreamingHttpServer.h"
#include "common/TestFifo.h"
#include "common/TestRegistry.h"

#include "common/TestHttpServer.h"
#include "network/FileDownloader.h"
#include "network/FilesDownloader.h"
#include "network/NetworkAccess.h"
#include "network/RequestPacing.h"
#include "shared/settings/Locations.h"
#include "shared/utils/SecureHash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QSslConfiguration>
#include <QtTest>

#include <memory>

namespace {

// A file that cannot be opened reads as empty. The callers compare with contents that are not
// empty, so a missing file fails the comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The temporary folder is shared with whatever else runs, so the tests compare this listing with
// one taken earlier and not with an empty list. QDir sorts by name, which makes two listings
// comparable.
QStringList temporaryDownloads()
{
    return QDir(QDir::tempPath())
            .entryList({QStringLiteral("corvanta-url-download*")}, QDir::Files);
}

// Gives 32 lower-case hex digits, the form in which the tests list an MD5 for a file and in which
// Result::md5 is compared.
QString downloadedMd5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The result of the file of that address; results come as files end.
FilesDownloader::Result resultOf(const QSignalSpy &results, const QUrl &url)
{
    // The first match wins, so an address listed twice would give the earlier result for both. The
    // tests therefore give each file of a list an address of its own.
    for (const QList<QVariant> &signal : results) {
        const auto result = signal.at(0).value<FilesDownloader::Result>();
        if (result.url == url)
            return result;
    }
    // The address of this default result is empty, by which a caller can tell a file that has not
    // ended; stalledAnswersHoldOnePlacePerHost relies on that.
    return FilesDownloader::Result();
}

// Fetches one file as a list of its own; the error says so when the list
// did not end.
FilesDownloader::Result fetchOne(NetworkAccess *access, const FilesDownloader::File &file)
{
    FilesDownloader downloader(access);
    QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
    QSignalSpy finished(&downloader, &FilesDownloader::finished);
    downloader.downloadFiles({file});
    FilesDownloader::Result result;
    result.error = QStringLiteral("the list did not end");
    // QSignalSpy::wait() notices only what is emitted from here on. This works because a list with
    // a file in it ends from the event loop, not inside downloadFiles as an empty list does.
    if (finished.wait(TestTime::scaled(10000)))
        result = resultOf(results, file.url);
    return result;
}

// The files in the download folder.
QStringList downloadFolderFiles()
{
    // Hidden files are listed too, so that a leftover under a name with a leading dot does not go
    // unnoticed.
    return QDir(Locations::downloadLocation()).entryList(QDir::Files | QDir::Hidden);
}

// Every request to the server is sent on to the same path on storage, as
// the service sends its stored files from a second host.
void redirectEveryRequest(TestHttpServer *server, const TestHttpServer &storage)
{
    // The handler keeps a reference to the storage server, which must therefore outlive it.
    // Callers declare the storage server first, so that it is destroyed last. The address is sent
    // in its encoded form because it becomes a header value.
    server->setHandler([&storage](const TestHttpServer::Request &request) {
        return TestHttpServer::redirect(
                302, storage.url(QString::fromUtf8(request.path())).toEncoded());
    });
}

// The time in milliseconds gives the body, and with it the hash that names the stored file, a
// value that earlier runs did not have. A file left in the download folder thus cannot pass for
// the one just fetched. The tag keeps apart bodies made in the same millisecond.
QByteArray uniqueBody(const char *tag)
{
    return QByteArray(tag) + ' ' + QByteArray::number(QDateTime::currentMSecsSinceEpoch())
            + QByteArray(2000, 'x');
}

} // namespace

// QtTest runs the private slots in the order they are declared and feeds a slot from the one with
// the same name and "_data". Servers, access objects and downloaders are locals of each slot. What
// slots do share is state of the process: the download folder, the TLS defaults and the waits kept
// by pacing key, which is why each test that paces uses keys of its own.
class FileDownloaderTest : public QObject
{
    Q_OBJECT

    QSslConfiguration m_sslDefaults;

private slots:
    // Some rows trust the test server's certificate for the whole process;
    // the classes that run after this one expect it untrusted again.
    void initTestCase() { m_sslDefaults = QSslConfiguration::defaultConfiguration(); }
    void cleanupTestCase() { QSslConfiguration::setDefaultConfiguration(m_sslDefaults); }

    void namesFromServerHints_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("fileNameHeader");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("storedSuffix");
        // The path gives the name but no suffix, so the stored suffix comes from the media type,
        // which must be recognised although a parameter follows it.
        QTest::newRow("pdf by type")
                << "/get/abc" << QByteArray("application/pdf; name=paper") << QByteArray() << "abc"
                << ".pdf";
        // The path has no last part to take a name from, so the name is "index". The media type is
        // matched whatever its case.
        QTest::newRow("site root") << "/" << QByteArray("TEXT/HTML") << QByteArray() << "index"
                                   << ".html";
        // The header outranks both the path, which would give "y", and the type, which would give
        // ".pdf". Of "report.tar.gz" the stored suffix is the last part alone, ".gz".
        QTest::newRow("filename header") << "/x/y" << QByteArray("application/pdf")
                                         << QByteArray("report.tar.gz") << "report.tar.gz"
                                         << ".gz";
        // This type says nothing about the kind of file, so the suffix comes from the name in the
        // path, again from its last dot: ".pdf" and not ".final.pdf".
        QTest::newRow("name suffix")
                << "/files/paper.final.pdf" << QByteArray("application/octet-stream")
                << QByteArray() << "paper.final.pdf"
                << ".pdf";
    }

    void namesFromServerHints()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, fileNameHeader);
        QFETCH(QString, fileName);
        QFETCH(QString, storedSuffix);
        // The row's name goes into the body, so each row has a hash and a stored file of its own.
        const QByteArray body = uniqueBody(QTest::currentDataTag());
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(200, body, contentType);
            if (!fileNameHeader.isEmpty())
                response.header("filename", fileNameHeader);
            return response;
        });
        NetworkAccess access;
        FileDownloader downloader(&access);
        QSignalSpy completed(&downloader, &FileDownloader::downloadCompleted);
        QSignalSpy finished(&downloader, &FileDownloader::finished);
        downloader.download(server.url(path));
        // The end is awaited rather than the success, because it is signalled after a failure too:
        // a failed download then shows at once in the count below instead of after the full wait.
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        QCOMPARE(completed.count(), 1);
        const FileDownloader::FileInfo info = downloader.fileInfo();
        const QString hash = SecureHash(QCryptographicHash::Sha1).hash(body);
        QCOMPARE(info.fileName, fileName);
        QCOMPARE(info.hash, hash);
        // The type is reported as the server sent it, with its parameters and its case:
        // "TEXT/HTML" stays in capitals although it was matched to ".html".
        QCOMPARE(info.contentType, QString::fromLatin1(contentType));
        QCOMPARE(info.url, server.url(path));
        // Files are stored under the SHA-1 of their contents plus the suffix; the readable name
        // lives in fileName alone. For "paper.final.pdf" the stored name is the 40 hex digits
        // followed by ".pdf".
        QCOMPARE(QFileInfo(info.filePath).fileName(), hash + storedSuffix);
        QCOMPARE(readFile(info.filePath), body);
        QVERIFY(downloader.error().isEmpty());
        QFile::remove(info.filePath);
    }

    void sameFileTwiceSamePath()
    {
        const QByteArray body = uniqueBody("twice");
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, body, "application/pdf");
        });
        NetworkAccess access;
        QStringList paths;
        // Each pass has a downloader of its own, so the second can know of the first file only
        // from the folder. Equal contents must lead back to the stored file, not to a "(2)" beside
        // it.
        for (int i = 0; i < 2; ++i) {
            FileDownloader downloader(&access);
            QSignalSpy completed(&downloader, &FileDownloader::downloadCompleted);
            downloader.download(server.url(QStringLiteral("/doc")));
            QVERIFY(completed.wait(TestTime::scaled(10000)));
            // The path is taken from the signal's argument and kept outside the loop, because the
            // downloader is gone at the end of the pass.
            paths.append(completed.at(0).at(0).value<FileDownloader::FileInfo>().filePath);
        }
        QCOMPARE(paths.at(0), paths.at(1));
        QCOMPARE(readFile(paths.at(0)), body);
        QFile::remove(paths.at(0));
    }

    // A FIFO under the name the file is to get is not opened to compare
    // contents: the download takes the next free name without waiting.
    void aFifoAtTheStoredNameIsPassedBy()
    {
        const QByteArray body = uniqueBody("fifo");
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, body, "application/pdf");
        });
        // The stored name depends on the contents alone, so it can be worked out before the
        // download and taken by the FIFO first.
        const QString hash = SecureHash(QCryptographicHash::Sha1).hash(body);
        const QString stored = Locations::downloadedFilePath(hash, hash + ".pdf", QString());
        // The folder may not exist yet when this test is the first to use it, and a FIFO can be
        // made only in a folder that exists.
        QVERIFY(QDir().mkpath(QFileInfo(stored).path()));
        TestFifo fifo(stored, 2000);
        QVERIFY(fifo.isMade());
        NetworkAccess access;
        FileDownloader downloader(&access);
        QSignalSpy completed(&downloader, &FileDownloader::downloadCompleted);
        downloader.download(server.url(QStringLiteral("/paper")));
        QVERIFY(completed.wait(TestTime::scaled(10000)));
        // Opening a FIFO for reading normally blocks until someone opens it for writing, so a
        // comparison of contents through it could hold the download up for good.
        QVERIFY(!fifo.wasWaitedOn());
        const QString path = downloader.fileInfo().filePath;
        // The counter starts at 2 and goes before the suffix, so the file keeps its ".pdf" ending.
        QCOMPARE(QFileInfo(path).fileName(), hash + QStringLiteral("(2).pdf"));
        QCOMPARE(readFile(path), body);
        QFile::remove(path);
    }

    void unboundedAnswersEndAtALimit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("callerHeldMs");
        // These are fragments of the error text. The test looks for them with contains(), and also
        // decides by "larger than" whether a row is judged by bytes and memory or by time, so a
        // change of wording must be made there too.
        const QString tooLarge = QStringLiteral("larger than the limit");
        const QString tooSlow = QStringLiteral("too slowly");
        QTest::newRow("zeros without a length") << int(StreamingHttpServer::Zeros) << tooLarge << 0;
        QTest::newRow("chunked zeros") << int(StreamingHttpServer::ChunkedZeros) << tooLarge << 0;
        // The caller's thread held (as on a loaded machine) while Qt's HTTP
        // thread connects and reads: the bound must be in place already.
        QTest::newRow("zeros without a length, caller held")
                << int(StreamingHttpServer::Zeros) << tooLarge << 300;
        QTest::newRow("chunked zeros, caller held")
                << int(StreamingHttpServer::ChunkedZeros) << tooLarge << 300;
        // The 0.4 seconds are the 400 ms the test passes to ShortDownloadLimits; the two numbers
        // change together.
        QTest::newRow("silent before the headers")
                << int(StreamingHttpServer::SilentBeforeHeaders)
                << QStringLiteral("No answer from 127.0.0.1 within 0.4 seconds") << 0;
        QTest::newRow("silent after the headers")
                << int(StreamingHttpServer::SilentAfterHeaders) << tooSlow << 0;
        // Never quiet for a whole stall time, yet far too slow.
        QTest::newRow("a byte every 50 ms") << int(StreamingHttpServer::Trickle) << tooSlow << 0;
    }

    // However a server sends, a download ends: at the size limit with
    // memory flat, or soon after the data stops or slows to a trickle. The
    // file's result says it hit a limit, the connection is dropped, and the
    // next file of the list still comes.
    void unboundedAnswersEndAtALimit()
    {
        QFETCH(int, mode);
        QFETCH(QString, reason);
        QFETCH(int, callerHeldMs);
        const qint64 sizeLimit = 64 * 1024 * 1024;
        // A byte every 50 ms brings about 8 bytes in 400 ms, so the trickling row is never silent
        // that long and can end only by how little arrives. The object is created before the first
        // request and lives until the checks are done, so that the whole download runs under these
        // limits.
        const ShortDownloadLimits limits(sizeLimit, 400, 64);
        StreamingHttpServer endless {StreamingHttpServer::Mode(mode)};
        QVERIFY(endless.isListening());
        const QByteArray body = uniqueBody("after the endless one");
        TestHttpServer next;
        next.setHandler([&](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, body, "application/pdf");
        });
        NetworkAccess access;
        if (callerHeldMs > 0) {
            // Each reply reaches its caller only after this.
            connect(&access, &NetworkAccess::replyStarted, this,
                    [callerHeldMs] { QThread::msleep(ulong(callerHeldMs)); });
        }
        FilesDownloader downloader(&access);
        // Without this the list would stop at the endless file, and the next file would not be
        // asked for.
        downloader.setContinueAfterFailure(true);
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        const QStringList before = temporaryDownloads();
        QElapsedTimer clock;
        clock.start();
        // Started once the servers and spies exist, so that the growth it reports is that of the
        // transfers and not of the setup.
        ResidentMemoryWatch memory;
        downloader.download({endless.url(), next.url(QStringLiteral("/next.pdf"))});
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        const qint64 growth = memory.stop();

        QCOMPARE(results.count(), 2);
        const auto cut = resultOf(results, endless.url());
        QCOMPARE(int(cut.outcome), int(FilesDownloader::Result::Failed));
        // This flag is what sets a download stopped by a limit apart from one that failed in
        // another way; the file after it must not carry it.
        QVERIFY(cut.hitLimit);
        QVERIFY2(cut.error.contains(reason), qPrintable(cut.error));
        const auto after = resultOf(results, next.url(QStringLiteral("/next.pdf")));
        QCOMPARE(int(after.outcome), int(FilesDownloader::Result::Downloaded));
        QVERIFY(!after.hitLimit);
        QCOMPARE(readFile(after.fileInfo.filePath), body);
        QFile::remove(after.fileInfo.filePath);
        // The server learns of the dropped connection through its own event loop, some time after
        // the list has ended, so the count is polled.
        QTRY_COMPARE_WITH_TIMEOUT(endless.connectionsEnded(), 1, TestTime::scaled(5000));
        // The part of the endless body that had been written must be gone as well, not just the
        // connection.
        QCOMPARE(temporaryDownloads(), before);
        // A silent or trickling server is judged by time and an endless one by amount. At least 64
        // MiB were sent in that case, so a body gathered in memory could not stay below the 24 MiB
        // of growth allowed.
        if (!reason.contains(QLatin1String("larger than"))) {
            QVERIFY2(clock.elapsed() < TestTime::scaled(4000),
                     qPrintable(QString::number(clock.elapsed())));
        } else {
            QVERIFY(endless.bodyBytesSent() >= sizeLimit);
            // The body went to the file as it came, Qt's buffer bounded.
            QVERIFY2(growth < 24 * 1024 * 1024, qPrintable(QString::number(growth)));
        }
    }

    void destroyedMidTransferRemovesTemporaryFile()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response
                    = TestHttpServer::text(200, "first part", "application/pdf");
            // The answer announces 100,000 bytes, sends the 10 of "first part" and keeps the
            // connection open. The transfer therefore cannot end by itself before the downloader
            // is deleted.
            response.contentLength = 100000;
            response.keepOpen = true;
            return response;
        });
        NetworkAccess access;
        const QStringList before = temporaryDownloads();
        // Made with new because the test has to destroy it at a chosen moment, in the middle of
        // the transfer.
        auto *downloader = new FileDownloader(&access);
        downloader->download(server.url(QStringLiteral("/big.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 10000);
        QTest::qWait(200); // the first part arrives
        // No error and one open connection prove that the transfer is still running. Without these
        // two checks, a download that had already failed would pass everything after the delete.
        QVERIFY2(downloader->error().isEmpty(), qPrintable(downloader->error()));
        // A QTcpServer is the parent of the sockets it accepts, so counting its child sockets
        // counts the connections.
        QCOMPARE(server.findChildren<QTcpSocket *>().count(), 1);
        delete downloader;
        // The transfer ends (the server sees the connection close) and no
        // temporary file stays behind.
        QTRY_COMPARE_WITH_TIMEOUT(server.findChildren<QTcpSocket *>().count(), 0, 10000);
        QCOMPARE(temporaryDownloads(), before);
    }

    void temporaryFileFailureReportedOnce()
    {
        TestHttpServer server;
        NetworkAccess access;
        // A temporary folder that is a plain file: nothing can be created in it.
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("file"));
        QFile plain(notAFolder);
        // Opening for writing creates the file. Since it is no folder, nothing can be made below
        // it, not even by a user whom missing write permission would not stop.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        ScopedEnvironment environment;
        // The variable changes only after QTemporaryDir has made its folder, which needs the real
        // temporary folder, and before the download, which is to meet the false one.
        environment.set("TMPDIR", notAFolder.toUtf8());
        FileDownloader downloader(&access);
        QSignalSpy failed(&downloader, &FileDownloader::downloadFailed);
        QSignalSpy finished(&downloader, &FileDownloader::finished);
        downloader.download(server.url(QStringLiteral("/a.pdf")));
        // A fixed wait and not one for a signal: a second report would come from the cancelled
        // transfer later, through the event loop, and it is the absence of one that is checked.
        QTest::qWait(300); // the cancelled transfer ends meanwhile
        QCOMPARE(failed.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(downloader.error(), QStringLiteral("Unable to create temporary file"));
    }

    void extraHeadersStayWithTheirHost()
    {
        TestHttpServer other;
        TestHttpServer server;
        // The second server, reached as localhost on a port of its own, is the foreign target of
        // /away. /near redirects within the first server, so the two cases differ only in where
        // they lead.
        const QByteArray elsewhere
                = "http://localhost:" + QByteArray::number(other.serverPort()) + "/file";
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == "/away")
                return TestHttpServer::redirect(302, elsewhere);
            if (request.path() == "/near")
                return TestHttpServer::redirect(307, "/file");
            return TestHttpServer::text(200, "content", "application/pdf");
        });
        other.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "content", "application/pdf");
        });
        CallDetails::HttpHeaders headers;
        headers.insert(QStringLiteral("Zotero-API-Key"), QStringLiteral("key-123"));
        NetworkAccess access;
        for (const QString &path : {QStringLiteral("/away"), QStringLiteral("/near")}) {
            FileDownloader downloader(&access);
            downloader.addHeaders(headers);
            QSignalSpy completed(&downloader, &FileDownloader::downloadCompleted);
            downloader.download(server.url(path));
            QVERIFY(completed.wait(TestTime::scaled(10000)));
            QCOMPARE(readFile(downloader.fileInfo().filePath), QByteArray("content"));
        }
        // The file did arrive from the other server, as the loop has checked, so the redirect was
        // followed and only the extra header was left behind.
        QCOMPARE(other.requestCount(), 1);
        QVERIFY(!other.requests().at(0).headers.contains("zotero-api-key"));
        const QList<TestHttpServer::Request> requests = server.requests();
        QCOMPARE(requests.count(), 3); // /away, /near, /file
        // /file is reached only through the redirect from /near, so its header shows that a
        // redirect on the same host carries the extra headers along.
        for (const auto &request : requests)
            QCOMPARE(request.header("Zotero-API-Key"), QByteArray("key-123"));
    }

    void bodyCaptureStillFillsTheFile()
    {
        QByteArray body = uniqueBody("captured");
        // Nine doublings multiply the body by 512: its 2,022 bytes become 1,035,264.
        for (int i = 0; i < 9; ++i)
            body += body; // about a megabyte, in many blocks
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, body, "application/pdf");
        });
        NetworkAccess access;
        // With this on, the reply's bytes are wanted twice, for the record and for the file. What
        // one reader takes from a QNetworkReply is gone for the next, so the contents and the hash
        // below show that no block was lost to the file.
        access.setSaveRequestAndReplyBodies(true);
        FileDownloader downloader(&access);
        QSignalSpy completed(&downloader, &FileDownloader::downloadCompleted);
        downloader.download(server.url(QStringLiteral("/big")));
        QVERIFY(completed.wait(TestTime::scaled(10000)));
        QCOMPARE(readFile(downloader.fileInfo().filePath), body);
        QCOMPARE(downloader.fileInfo().hash, SecureHash(QCryptographicHash::Sha1).hash(body));
        QFile::remove(downloader.fileInfo().filePath);
    }

    void listStopsAtFirstFailure()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == "/two")
                return TestHttpServer::text(404, "gone");
            return TestHttpServer::text(200, "file " + request.path(), "application/pdf");
        });
        NetworkAccess access;
        FilesDownloader downloader(&access);
        QSignalSpy completed(&downloader, &FilesDownloader::downloadCompleted);
        QSignalSpy failed(&downloader, &FilesDownloader::downloadFailed);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        // Going on after a failure is not switched on here, so the 404 for /two ends the list
        // before /three.
        downloader.download({server.url(QStringLiteral("/one")), server.url(QStringLiteral("/two")),
                             server.url(QStringLiteral("/three"))});
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        // Leaves time for a request for /three or a second end signal to show itself before the
        // counts are read.
        QTest::qWait(200);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).value<FileDownloader::FileInfo>().url,
                 server.url(QStringLiteral("/one")));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUrl(), server.url(QStringLiteral("/two")));
        QCOMPARE(finished.count(), 1);
        // The two are /one and /two.
        QCOMPARE(server.requestCount(), 2);
    }

    // Going on after a failure, each file of the list gets a result of its
    // own, in order: an address other than https is refused unasked, bytes
    // other than the listed ones are refused after the download.
    void listGoesOnWithAResultPerFile()
    {
        // Done before the first connection, because a changed TLS default does not reach
        // connections that already exist.
        TestHttpServer::trustTestCertificate();
        TestHttpServer secure(true);
        secure.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == "/missing")
                return TestHttpServer::text(404, "gone");
            return TestHttpServer::text(200, "file " + request.path(), "application/pdf");
        });
        TestHttpServer plain(false);
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setContinueAfterFailure(true);
        downloader.setHttpsOnly(true);
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        QSignalSpy failed(&downloader, &FilesDownloader::downloadFailed);
        // There is one entry for each way a file can end: fetched with its MD5, an http address, a
        // local file, other bytes than listed, and a 404. The last entry shows that the list goes
        // on to its end. The local file matters because QNetworkAccessManager can read such
        // addresses without any server.
        const QList<FilesDownloader::File> files {
                {secure.url(QStringLiteral("/one")), downloadedMd5Of("file /one"), true},
                {plain.url(QStringLiteral("/plain")), QString(), true},
                {QUrl::fromLocalFile(QStringLiteral("/etc/hostname")), QString(), true},
                {secure.url(QStringLiteral("/other")), downloadedMd5Of("the listed bytes"), true},
                {secure.url(QStringLiteral("/missing")), QString(), true},
                {secure.url(QStringLiteral("/last")), QString(), true}};
        downloader.downloadFiles(files);
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);

        using R = FilesDownloader::Result;
        // The outcomes stand in the order of the files above and are matched to them by index, so
        // the two lists must be changed together.
        const QList<R::Outcome> expected {R::Downloaded,      R::RefusedAddress, R::RefusedAddress,
                                          R::RefusedContents, R::Failed,         R::Downloaded};
        QCOMPARE(results.count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const R result = resultOf(results, files.at(i).url);
            QCOMPARE(result.url, files.at(i).url);
            QCOMPARE(int(result.outcome), int(expected.at(i)));
            // The error text is empty exactly when the file was downloaded; each refusal must give
            // a reason as a failure does.
            QCOMPARE(result.error.isEmpty(), expected.at(i) == R::Downloaded);
        }
        const R first = resultOf(results, files.at(0).url);
        QCOMPARE(first.md5, downloadedMd5Of("file /one"));
        QCOMPARE(readFile(first.fileInfo.filePath), QByteArray("file /one"));
        QCOMPARE(resultOf(results, files.at(4).url).httpStatus, 404);
        // The four are the two refused addresses, the refused contents and the 404: a refusal is
        // signalled as a failure as well as through the file's result.
        QCOMPARE(failed.count(), 4);
        // The http address was refused before any request went out.
        QCOMPARE(plain.requestCount(), 0);
        // The four are /one, /other, /missing and /last. Wrong bytes show only after the download,
        // so /other was asked for.
        QCOMPARE(secure.requestCount(), 4);
    }

    void busyServerIsAskedAgainAfterItsWait_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("busyAnswers");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("429 with Retry-After, then the file")
                << 429 << QByteArray("Retry-After") << 1 << true;
        QTest::newRow("503 with Backoff twice, then the file")
                << 503 << QByteArray("Backoff") << 2 << true;
        // Three busy answers use up the three tries, so the file that a fourth request would bring
        // is not asked for.
        QTest::newRow("429 at all three tries") << 429 << QByteArray("Retry-After") << 3 << false;
        // A 500 does not count as busy, so the wait in its header earns it no second try.
        QTest::newRow("500 is not asked again") << 500 << QByteArray("Retry-After") << 1 << false;
    }

    // A busy server is asked again after the wait it names, three tries in
    // all; the next file of the list does not wait for one that fails.
    void busyServerIsAskedAgainAfterItsWait()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, header);
        QFETCH(int, busyAnswers);
        QFETCH(bool, fetched);
        TestHttpServer::trustTestCertificate();
        TestHttpServer server(true);
        server.setHandler([](const TestHttpServer::Request &request) {
            return TestHttpServer::text(200, "file " + request.path(), "application/pdf");
        });
        TestHttpServer::Response busy = TestHttpServer::text(status, "Busy");
        busy.header(header, "1");
        // Scripted answers are used up one by one and then the handler takes over: with two of
        // them, the third request gets the file.
        server.script("/busy", QVector<TestHttpServer::Response>(busyAnswers, busy).toList());
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setContinueAfterFailure(true);
        downloader.setMaxTries(3);
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        downloader.downloadFiles({{server.url(QStringLiteral("/busy")), QString(), true},
                                  {server.url(QStringLiteral("/next")), QString(), true}});
        QVERIFY(finished.wait(TestTime::scaled(15000)));

        const bool retried = status != 500;
        const QList<TestHttpServer::Request> asked = server.requestsTo("/busy");
        // One busy answer makes min(2, 3) = 2 requests, two make 3, and three make min(4, 3) = 3.
        // A 500 makes one.
        QCOMPARE(asked.size(), retried ? qMin(busyAnswers + 1, 3) : 1);
        // The server names a wait of one second. The check asks for 950 ms to leave some room for
        // the rounding of timers and clocks.
        for (int i = 1; i < asked.size(); ++i)
            QVERIFY2(asked.at(i).receivedMs - asked.at(i - 1).receivedMs >= 950,
                     qPrintable(
                             QString::number(asked.at(i).receivedMs - asked.at(i - 1).receivedMs)));
        QCOMPARE(results.count(), 2);
        using R = FilesDownloader::Result;
        const R result = resultOf(results, server.url(QStringLiteral("/busy")));
        QCOMPARE(int(result.outcome), int(fetched ? R::Downloaded : R::Failed));
        if (!fetched) {
            // A failed file reports the status of its last answer. In the check that follows, 1 is
            // the wait the busy server named, while -1 stands for no wait.
            QCOMPARE(result.httpStatus, status);
            // Retry-After counts with a busy answer only.
            QCOMPARE(result.waitSeconds, qint64(retried ? 1 : -1));
        }
        QCOMPARE(int(resultOf(results, server.url(QStringLiteral("/next"))).outcome),
                 int(R::Downloaded));
        // Busy answers to the file before it must not lead to a second request for this one.
        QCOMPARE(server.requestsTo("/next").size(), 1);
    }

    void packedAnswersAreUnpackedOrRefused_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("sent"); // "whole", "broken" or "cut"
        QTest::addColumn<bool>("listedMd5");
        // A fragment of the failure's text; empty: the file is had.
        QTest::addColumn<QString>("said");
        const QString packed = QStringLiteral("sent a packed answer");
        QTest::newRow("gzip, with the listed MD5")
                << QByteArray("gzip") << QByteArray("whole") << true << QString();
        QTest::newRow("gzip, no MD5 listed")
                << QByteArray("gzip") << QByteArray("whole") << false << QString();
        QTest::newRow("x-gzip") << QByteArray("x-gzip") << QByteArray("whole") << true << QString();
        QTest::newRow("deflate") << QByteArray("deflate") << QByteArray("whole") << true
                                 << QString();
        // HTTP defines deflate as data in a zlib wrapper, yet some servers send the bare stream
        // under the same name, so both forms have to unpack to the same file.
        QTest::newRow("deflate without its zlib header")
                << QByteArray("deflate") << QByteArray("raw") << true << QString();
        // No MD5 is listed in the rows that must fail, so that the failure can come only from the
        // packing and not from a mismatch of contents.
        QTest::newRow("gzip, broken bytes")
                << QByteArray("gzip") << QByteArray("broken") << false << packed;
        QTest::newRow("gzip, cut short")
                << QByteArray("gzip") << QByteArray("cut") << false << packed;
        // The body sent in this row is in fact gzip, so it is the encoding named in the header
        // that has to cause the refusal.
        QTest::newRow("a packing that cannot be unpacked")
                << QByteArray("br") << QByteArray("whole") << false << packed;
    }

    // A server that packs a file although the program asked for it as it
    // is: gzip and deflate are unpacked as they come and the file is the
    // unpacked bytes; any other packing, or packed bytes that do not
    // unpack, fail with the cause and leave nothing in the download folder.
    void packedAnswersAreUnpackedOrRefused()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, sent);
        QFETCH(bool, listedMd5);
        QFETCH(QString, said);
        // Twenty repeats make contents that pack very well, so the packed body is much shorter
        // than the size listed for the file.
        const QByteArray contents = "%PDF-1.4 " + uniqueBody(encoding.constData()).repeated(20);
        QByteArray body = encoding == "deflate" ? PackedBody::zlibDeflate(contents)
                                                : PackedBody::gzip(contents);
        // "broken" keeps the first 10 bytes, the length of a plain gzip header, and fills the rest
        // with 0xff, so the start looks right and the fault lies in the data. "cut" drops the
        // second half, so that the stream stops before its end although the answer itself is
        // complete.
        if (sent == "raw")
            body = PackedBody::rawDeflate(contents);
        else if (sent == "broken")
            body = body.left(10) + QByteArray(body.size() - 10, '\xff');
        else if (sent == "cut")
            body.chop(body.size() / 2);
        TestHttpServer::trustTestCertificate();
        TestHttpServer server(true);
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == "/next.pdf")
                return TestHttpServer::text(200, "next", "application/pdf");
            TestHttpServer::Response response = TestHttpServer::text(200, body, "application/pdf");
            response.header("Content-Encoding", encoding);
            return response;
        });
        const QStringList before = downloadFolderFiles();
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setContinueAfterFailure(true);
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        const QUrl url = server.url(QStringLiteral("/paper.pdf"));
        // Both the MD5 and the size listed are those of the unpacked contents. Checked against the
        // bytes on the wire, a good file would be refused.
        downloader.downloadFiles(
                {{url, listedMd5 ? downloadedMd5Of(contents) : QString(), true, contents.size()},
                 {server.url(QStringLiteral("/next.pdf")), QString(), true}});
        QVERIFY(finished.wait(TestTime::scaled(10000)));

        // The request asks for the file as it is. Setting this header by hand also keeps Qt from
        // unpacking the answer itself, which leaves the unpacking to the downloader.
        QCOMPARE(server.requestsTo("/paper.pdf").value(0).header("Accept-Encoding"),
                 QByteArray("identity"));
        const FilesDownloader::Result result = resultOf(results, url);
        // Removed ahead of the checks, so that the folder listing at the end depends on /paper.pdf
        // alone.
        QFile::remove(resultOf(results, server.url(QStringLiteral("/next.pdf"))).fileInfo.filePath);
        if (said.isEmpty()) {
            QVERIFY2(result.outcome == FilesDownloader::Result::Downloaded,
                     qPrintable(result.error));
            QCOMPARE(readFile(result.fileInfo.filePath), contents);
            QFile::remove(result.fileInfo.filePath);
        } else {
            QCOMPARE(int(result.outcome), int(FilesDownloader::Result::Failed));
            QVERIFY2(result.error.contains(said), qPrintable(result.error));
            // The message must name the encoding, so that the cause can be read from the error
            // text.
            QVERIFY2(result.error.contains(QString::fromLatin1(encoding)),
                     qPrintable(result.error));
        }
        // After a success the stored file has just been removed, and after a failure there must be
        // none, so the same comparison serves both.
        QCOMPARE(downloadFolderFiles(), before);
    }

    void refusedBytesNeverReachTheDownloadFolder_data()
    {
        QTest::addColumn<int>("passes");
        QTest::newRow("one list") << 1;
        QTest::newRow("the same list three times") << 3;
    }

    // Bytes other than the listed MD5 are refused before they are placed:
    // however often the list is fetched, the download folder holds what it
    // held before, and a file it held already stays.
    void refusedBytesNeverReachTheDownloadFolder()
    {
        QFETCH(int, passes);
        const QByteArray held = uniqueBody("held before");
        TestHttpServer::trustTestCertificate();
        TestHttpServer server(true);
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == "/held.pdf")
                return TestHttpServer::text(200, held, "application/pdf");
            // Bytes of this row alone: another row's files are not these.
            return TestHttpServer::text(
                    200, "other bytes " + request.path() + ' ' + QTest::currentDataTag(),
                    "application/pdf");
        });
        NetworkAccess access;
        // A file already in the folder whose bytes a refusal brings again.
        FileDownloader first(&access);
        QSignalSpy placed(&first, &FileDownloader::finished);
        first.download(server.url(QStringLiteral("/held.pdf")));
        QVERIFY(placed.wait(TestTime::scaled(10000)));
        const QString heldPath = first.fileInfo().filePath;
        QCOMPARE(readFile(heldPath), held);
        // Taken after the held file has been placed, so that its loss would show in the listing as
        // clearly as an extra file would.
        const QStringList before = downloadFolderFiles();

        // Each pass has a downloader of its own, and the folder is compared after each. Leftovers
        // that pile up from list to list would show at the first one.
        for (int pass = 0; pass < passes; ++pass) {
            FilesDownloader downloader(&access);
            downloader.setContinueAfterFailure(true);
            QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
            QSignalSpy finished(&downloader, &FilesDownloader::finished);
            QList<FilesDownloader::File> files;
            for (int i = 0; i < 5; ++i)
                files.append({server.url(QStringLiteral("/f%1.pdf").arg(i)),
                              downloadedMd5Of("the listed bytes"), true});
            // Here the refused bytes are those of the file already stored. Clearing up after the
            // refusal by the name the contents would get would delete that older file; the listing
            // and the last readFile check that it stays.
            files.append({server.url(QStringLiteral("/held.pdf")),
                          downloadedMd5Of("not what is held"), true});
            downloader.downloadFiles(files);
            QVERIFY(finished.wait(TestTime::scaled(10000)));
            QCOMPARE(results.count(), files.size());
            for (const QList<QVariant> &signal : qAsConst(results)) {
                const auto result = signal.at(0).value<FilesDownloader::Result>();
                QCOMPARE(int(result.outcome), int(FilesDownloader::Result::RefusedContents));
                // The reason has to mention the MD5, so that a refusal for other bytes can be told
                // from other failures.
                QVERIFY(result.error.contains(QStringLiteral("MD5")));
            }
            QCOMPARE(downloadFolderFiles(), before);
        }
        QCOMPARE(readFile(heldPath), held);
        QFile::remove(heldPath);
    }

    void busyEveryFewCallsLosesNoFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("503 every fourth call") << 503;
        QTest::newRow("429 every fourth call") << 429;
    }

    // A server busy at every fourth call, with the service's key pacing
    // the calls: a file told to wait is asked again in its turn, before
    // the files not yet begun, so it never meets the busy turn again; each
    // try comes after the wait it was told.
    void busyEveryFewCallsLosesNoFile()
    {
        QFETCH(int, status);
        TestHttpServer::trustTestCertificate();
        TestHttpServer server(true);
        int calls = 0;
        server.setHandler([&](const TestHttpServer::Request &request) {
            // The count runs over all requests and not per file. Ten files take 13 calls in all:
            // calls 4, 8 and 12 are busy and the other ten bring the files. A file asked again
            // straight after a busy answer is call 5, 9 or 13, which is no multiple of four.
            if (++calls % 4 == 0) {
                TestHttpServer::Response busy = TestHttpServer::text(status, "Busy");
                busy.header("Retry-After", "1");
                return busy;
            }
            return TestHttpServer::text(200, "file " + request.path(), "application/pdf");
        });
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setContinueAfterFailure(true);
        downloader.setMaxTries(3);
        // Waits are kept by key and outlive the downloader, so the status is part of the key and
        // one row's wait cannot hold back the next row.
        downloader.setPacingKey(QStringLiteral("busy-every-fourth-") + QString::number(status));
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        QList<FilesDownloader::File> files;
        for (int i = 0; i < 10; ++i)
            files.append({server.url(QStringLiteral("/f%1").arg(i)), QString(), true});
        downloader.downloadFiles(files);
        QVERIFY(finished.wait(TestTime::scaled(30000)));

        QCOMPARE(results.count(), files.size());
        for (const FilesDownloader::File &file : qAsConst(files)) {
            const FilesDownloader::Result result = resultOf(results, file.url);
            QVERIFY2(result.outcome == FilesDownloader::Result::Downloaded,
                     qPrintable(file.url.path() + QLatin1Char(' ') + result.error));
            // Files that met a busy turn have more than one request here. For those, the time
            // between two requests must cover the second the server asked for.
            const QList<TestHttpServer::Request> asked
                    = server.requestsTo(file.url.path().toUtf8());
            for (int i = 1; i < asked.size(); ++i)
                QVERIFY2(asked.at(i).receivedMs - asked.at(i - 1).receivedMs >= 950,
                         qPrintable(QString::number(asked.at(i).receivedMs
                                                    - asked.at(i - 1).receivedMs)));
            QFile::remove(result.fileInfo.filePath);
        }
    }

    void listedSizeBoundsWhatArrives_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("withMd5");
        QTest::addColumn<bool>("had");
        // The answer is 2,000 bytes longer than listed. The MD5 can still vouch for the contents,
        // so this small excess is let through.
        QTest::newRow("listed below its length, its MD5 right") << 1000 << 3000 << true << true;
        // An answer shorter than the listed size is no failure either, as long as the MD5 is
        // right.
        QTest::newRow("listed above its length, its MD5 right") << 5000 << 3000 << true << true;
        // Three MiB against 1,000 bytes listed is beyond the small excess allowed, so the file
        // fails although its MD5 would have matched.
        QTest::newRow("listed far below its length") << 1000 << 3 * 1024 * 1024 << true << false;
        // The same 2,000 bytes of excess as in the first row, but with no MD5 the listed size is
        // all there is to check against, so the file fails.
        QTest::newRow("listed below its length, no MD5") << 1000 << 3000 << false << false;
    }

    // A size listed wrong is no reason to fail a file its MD5 checks: it is
    // fetched by what arrives, a little beyond the listed size at most.
    void listedSizeBoundsWhatArrives()
    {
        QFETCH(int, listed);
        QFETCH(int, sent);
        QFETCH(bool, withMd5);
        QFETCH(bool, had);
        // The unique body has 2,020 bytes, fewer than any row sends, so the padding brings it to
        // exactly the length wanted.
        const QByteArray contents = uniqueBody("listed").leftJustified(sent, 'z');
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, contents, "application/pdf");
        });
        NetworkAccess access;
        const FilesDownloader::Result result
                = fetchOne(&access,
                           {server.url(QStringLiteral("/listed.pdf")),
                            withMd5 ? downloadedMd5Of(contents) : QString(), true, qint64(listed)});
        if (had) {
            QVERIFY2(result.outcome == FilesDownloader::Result::Downloaded,
                     qPrintable(result.error));
            QCOMPARE(readFile(result.fileInfo.filePath), contents);
            QFile::remove(result.fileInfo.filePath);
        } else {
            QCOMPARE(int(result.outcome), int(FilesDownloader::Result::Failed));
            // This flag sets a body longer than listed apart from other failures.
            QVERIFY(result.bodyTooLong);
        }
    }

    void endlessAnswerEndsNearItsListedSize_data()
    {
        QTest::addColumn<bool>("withMd5");
        QTest::newRow("listed with its MD5") << true;
        QTest::newRow("listed without an MD5") << false;
    }

    // A file listed at 1,000 bytes answered with zeros without end ends
    // near its listed size, far below the limit of every download.
    void endlessAnswerEndsNearItsListedSize()
    {
        QFETCH(bool, withMd5);
        // The general limit stays far away on purpose: an end before 8 MiB can then be due only to
        // the 1,000 bytes listed.
        const qint64 sizeLimit = 64 * 1024 * 1024;
        const ShortDownloadLimits limits(sizeLimit, 2000, 64);
        StreamingHttpServer endless {StreamingHttpServer::Zeros};
        QVERIFY(endless.isListening());
        NetworkAccess access;
        const FilesDownloader::Result result = fetchOne(
                &access,
                {endless.url(), withMd5 ? downloadedMd5Of("listed") : QString(), true, 1000});
        // The listed MD5 belongs to other bytes, yet the outcome is a failure and not refused
        // contents: the transfer is cut before there is a whole file to compare.
        QCOMPARE(int(result.outcome), int(FilesDownloader::Result::Failed));
        QVERIFY(result.bodyTooLong);
        // The server goes on sending until it sees the connection close, so its count of bytes is
        // read only after that.
        QTRY_COMPARE_WITH_TIMEOUT(endless.connectionsEnded(), 1, TestTime::scaled(5000));
        // What the server could push into the socket's buffers meanwhile.
        QVERIFY2(endless.bodyBytesSent() < 8 * 1024 * 1024,
                 qPrintable(QString::number(endless.bodyBytesSent())));
    }

    void redirectBodyNeverPrecedesTheAnswer_data()
    {
        QTest::addColumn<int>("redirectBody");
        // Longer than the file's listed size, by more than it may be.
        QTest::newRow("a redirect body of 200 kB") << 200 * 1024;
        QTest::newRow("a redirect body of 3 MB") << 3 * 1024 * 1024;
    }

    // What a redirect carries is no part of the file it leads to, nor
    // counted against the file's listed size.
    void redirectBodyNeverPrecedesTheAnswer()
    {
        QFETCH(int, redirectBody);
        const QByteArray contents = uniqueBody("after the redirect");
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == "/hop") {
                // The redirect is given a body of its own, made of a letter that would stand out
                // at the start of the stored file.
                TestHttpServer::Response response = TestHttpServer::redirect(302, "/file.pdf");
                response.body = QByteArray(redirectBody, 'r');
                return response;
            }
            return TestHttpServer::text(200, contents, "application/pdf");
        });
        NetworkAccess access;
        // The MD5 and the size listed are those of the final contents, about 2 kB. A redirect body
        // written to the file would break the MD5, and one counted against the size would end the
        // transfer as too long.
        const FilesDownloader::Result result
                = fetchOne(&access,
                           {server.url(QStringLiteral("/hop")), downloadedMd5Of(contents), true,
                            contents.size()});
        QVERIFY2(result.outcome == FilesDownloader::Result::Downloaded, qPrintable(result.error));
        QCOMPARE(readFile(result.fileInfo.filePath), contents);
        QFile::remove(result.fileInfo.filePath);
    }

    // A Backoff on the redirect of a file call holds every later call with
    // the key from the moment the redirect is heard, while the answer it
    // leads to is still to come.
    void backoffOnARedirectHoldsAtOnce()
    {
        TestHttpServer::trustTestCertificate();
        TestHttpServer server(true);
        server.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == "/hop") {
                TestHttpServer::Response response = TestHttpServer::redirect(302, "/slow.pdf");
                response.header("Backoff", "3");
                return response;
            }
            TestHttpServer::Response response
                    = TestHttpServer::text(200, "file " + request.path(), "application/pdf");
            // The final answer is held back for 1.5 s, so a wait that is already in force when
            // /slow.pdf is asked for can come only from the redirect.
            response.delayMs = 1500;
            return response;
        });
        const QString key = QStringLiteral("files-key-redirect-at-once");
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setPacingKey(key);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        downloader.downloadFiles({{server.url(QStringLiteral("/hop")), QString(), true}});
        // The request for /slow.pdf is the sign that the redirect has been heard, and it comes
        // well before the answer to it.
        QVERIFY(TestTime::waitFor([&] { return !server.requestsTo("/slow.pdf").isEmpty(); }));
        // Of the 3 seconds named, more than 2 must be left at this point. Reading the wait after
        // the file had ended would not tell which answer had set it.
        QVERIFY2(RequestPacing::waitFor(key) > 2000,
                 qPrintable(QString::number(RequestPacing::waitFor(key))));
        // Lets the list end in the normal way before the server and the downloader go out of
        // scope.
        QVERIFY(finished.wait(TestTime::scaled(10000)));
    }

    void serviceWaitHoldsBackTheNextCall_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::newRow("Backoff on the file's answer") << QByteArray("/a");
        QTest::newRow("Backoff on the redirect to the file") << QByteArray("/hop");
        QTest::newRow("Retry-After on a busy answer, the file given up") << QByteArray("/busy");
    }

    // A Backoff on any answer of a download, and a Retry-After on a busy
    // one, hold back every later call with the key: the next file of the
    // list and the caller's own calls.
    void serviceWaitHoldsBackTheNextCall()
    {
        QFETCH(QByteArray, first);
        TestHttpServer::trustTestCertificate();
        TestHttpServer server(true);
        server.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == "/busy") {
                TestHttpServer::Response response = TestHttpServer::text(503, "Busy");
                response.header("Retry-After", "1");
                return response;
            }
            if (request.path() == "/hop") {
                TestHttpServer::Response response = TestHttpServer::redirect(302, "/c");
                response.header("Backoff", "1");
                return response;
            }
            TestHttpServer::Response response
                    = TestHttpServer::text(200, "file " + request.path(), "application/pdf");
            if (request.path() == "/a")
                response.header("Backoff", "1");
            return response;
        });
        // Each row has its own key, since a wait left over from one row would delay the first file
        // of the next.
        const QString key = QStringLiteral("files-key-") + QString::fromLatin1(first);
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setPacingKey(key);
        // A busy file is asked once only: the wait it named still holds.
        downloader.setContinueAfterFailure(true);
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        // Any later call with the key waits too.
        qint64 waitAfterFirst = -1;
        // The wait is read at the moment the first file ends; once /b has been fetched it would
        // have run out. The test for a negative value keeps the first reading and ignores the
        // signal for /b.
        connect(&downloader, &FilesDownloader::fileFinished, this, [&] {
            if (waitAfterFirst < 0)
                waitAfterFirst = RequestPacing::waitFor(key);
        });
        downloader.downloadFiles({{server.url(QString::fromLatin1(first)), QString(), true},
                                  {server.url(QStringLiteral("/b")), QString(), true}});
        QVERIFY(finished.wait(TestTime::scaled(15000)));
        QCOMPARE(results.count(), 2);
        // The file itself: the wait came with it, or with the redirect
        // just before it.
        const qint64 answered
                = server.requestsTo(first == "/hop" ? QByteArray("/c") : first).value(0).receivedMs;
        // /b is the file after the first one in the list. Its request must reach the server at
        // least about a second after the answer that named the wait.
        const qint64 next = server.requestsTo("/b").value(0).receivedMs;
        QVERIFY2(next - answered >= 950, qPrintable(QString::number(next - answered)));
        // The first result belongs to the first file, because /b was still being held back. It
        // reports the one second even where the file itself was fetched.
        QCOMPARE(results.at(0).at(0).value<FilesDownloader::Result>().waitSeconds, qint64(1));
        // More than half of the one-second wait must still be open at that moment for a later call
        // with the same key.
        QVERIFY2(waitAfterFirst > 500, qPrintable(QString::number(waitAfterFirst)));
    }

    // A wait longer than the caller holds to is neither waited for nor
    // kept: the file ends with it, and so does the list.
    void overlongWaitEndsTheList()
    {
        TestHttpServer::trustTestCertificate();
        TestHttpServer server(true);
        server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(429, "Busy");
            response.header("Retry-After", "100000");
            return response;
        });
        const QString key = QStringLiteral("files-key-overlong");
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setContinueAfterFailure(true);
        downloader.setMaxTries(3);
        downloader.setPacingKey(key);
        // The server asks for 100,000 seconds, far above the 3,600 accepted here. Neither the
        // three tries allowed nor going on after failures changes what follows.
        downloader.setMaxWaitSeconds(3600);
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        downloader.downloadFiles({{server.url(QStringLiteral("/a")), QString(), true},
                                  {server.url(QStringLiteral("/b")), QString(), true}});
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        // Leaves time for a second try or a request for /b to reach the server if one were made.
        QTest::qWait(200);
        // /b gets no result at all, not even a failure, so a caller must not count on one result
        // per file when a list ends this way.
        QCOMPARE(results.count(), 1);
        const auto result = results.at(0).at(0).value<FilesDownloader::Result>();
        QCOMPARE(int(result.outcome), int(FilesDownloader::Result::Failed));
        // The wait is reported in full although it was not kept, so the caller can still learn
        // what the server asked for.
        QCOMPARE(result.waitSeconds, qint64(100000));
        QCOMPARE(server.requestCount(), 1);
        // Keeping the wait would have held back every later call with this key for more than 27
        // hours.
        QCOMPARE(RequestPacing::waitFor(key), qint64(0));
    }

    void slowFileHoldsOnePlace_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("without a length") << false;
        QTest::newRow("with its length") << true;
    }

    // Going on after a failure, a few files come at once: an answer that
    // trickles a few bytes a second holds one place while the files after
    // it arrive, and ends at its deadline as a download stopped at a limit.
    void slowFileHoldsOnePlace()
    {
        QFETCH(bool, announced);
        NetworkReply::RequestLimits limits;
        limits.firstByteMs = TestTime::scaled(5000);
        // Even at one byte every 100 ms about 20 bytes arrive in these 2 seconds, more than the 4
        // required, so the answer never counts as stalled. Only overallMs can end it, as its 1,000
        // bytes would take some 100 seconds at that pace.
        limits.stallMs = 2000;
        limits.stallMinBytes = 4;
        limits.overallMs = TestTime::scaled(6000);
        const ShortDownloadLimits shortLimits(limits);
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &request) {
            return TestHttpServer::text(200, "file " + request.path(), "application/pdf");
        });
        TestHttpServer::Response slow
                = TestHttpServer::text(200, QByteArray(1000, 's'), "application/pdf");
        slow.trickleMs = 100;
        // With its length announced, an answer could be judged by how much is still to come;
        // without it, it could not. Both rows must end in the same way.
        slow.announceLength = announced;
        server.script("/slow", {slow});
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setContinueAfterFailure(true);
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        QList<FilesDownloader::File> files {{server.url(QStringLiteral("/slow")), QString(), true}};
        // With three times as many files as may run at once, the list gets through only if the
        // places beside the slow file are freed and used again.
        for (int i = 0; i < 3 * FilesDownloader::MaxRunning; ++i)
            files.append({server.url(QStringLiteral("/fast%1").arg(i)), QString(), true});
        QElapsedTimer clock;
        clock.start();
        downloader.downloadFiles(files);
        QVERIFY(finished.wait(TestTime::scaled(30000)));
        const qint64 ended = clock.elapsed();

        QCOMPARE(results.count(), files.size());
        using R = FilesDownloader::Result;
        // The slow file is first in the list but must be last among the results, so each earlier
        // position has to hold one of the fast files.
        for (int i = 0; i + 1 < files.size(); ++i) {
            const R result = results.at(i).at(0).value<R>();
            QVERIFY2(result.url != files.first().url, qPrintable(QString::number(i)));
            QCOMPARE(int(result.outcome), int(R::Downloaded));
        }
        const R last = results.last().at(0).value<R>();
        QCOMPARE(last.url, files.first().url);
        QCOMPARE(int(last.outcome), int(R::Failed));
        QVERIFY(last.hitLimit);
        // It was the time that ran out and not the size, and the result must keep the two apart.
        QVERIFY(!last.bodyTooLong);
        // The slow answer must be left its full time: ending sooner would mean that it was cut to
        // make room.
        QVERIFY2(ended >= limits.overallMs, qPrintable(QString::number(ended)));
        // Running beside the slow file must not make any other file be asked for twice.
        for (int i = 1; i < files.size(); ++i)
            QCOMPARE(server.requestsTo(files.at(i).url.path().toUtf8()).size(), 1);
    }

    void stalledAnswersHoldOnePlacePerHost_data()
    {
        QTest::addColumn<bool>("redirected");
        QTest::newRow("answered at once") << false;
        QTest::newRow("after a redirect to the storage host") << true;
    }

    // Answers that stall, one host sending them all: one holds its place
    // until its own deadline, the others end a few seconds into their
    // silence, and the files after them come meanwhile, all of them within
    // seconds of the stall, after the redirect every stored file takes too.
    void stalledAnswersHoldOnePlacePerHost()
    {
        QFETCH(bool, redirected);
        NetworkReply::RequestLimits limits;
        // Two minutes, while the test waits a matter of seconds. A stalled answer that ends within
        // the test was therefore ended because it held a place and not by these limits.
        limits.firstByteMs = 120000;
        limits.stallMs = 120000;
        const ShortDownloadLimits longLimits(limits);
        QElapsedTimer clock;
        clock.start();
        qint64 lastStallMs = -1;
        TestHttpServer storage;
        storage.setHandler([&](const TestHttpServer::Request &request) {
            if (!request.path().startsWith("/stall"))
                return TestHttpServer::text(200, "file " + request.path(), "application/pdf");
            // Overwritten at each stalled request, so in the end it holds the time of the latest
            // one, from which the other files are timed.
            lastStallMs = clock.elapsed();
            TestHttpServer::Response stalled = TestHttpServer::text(200, "x", "application/pdf");
            // One byte of 100,000 is sent and then nothing more, with the connection left open:
            // the answer has begun, so it stalls in its body and not before its headers.
            stalled.contentLength = 100000;
            stalled.keepOpen = true;
            return stalled;
        });
        TestHttpServer api;
        redirectEveryRequest(&api, storage);
        // In both rows it is the storage server that stalls. The row only decides whether the
        // files are asked for there directly or through the server that redirects to it.
        const TestHttpServer &asked = redirected ? api : storage;
        NetworkAccess access;
        auto downloader = std::make_unique<FilesDownloader>(&access);
        downloader->setContinueAfterFailure(true);
        QSignalSpy results(downloader.get(), &FilesDownloader::fileFinished);
        qint64 othersDoneMs = -1;
        connect(downloader.get(), &FilesDownloader::fileFinished, this,
                [&](const FilesDownloader::Result &result) {
                    if (!result.url.path().startsWith(QLatin1String("/stall")))
                        othersDoneMs = clock.elapsed();
                });
        QList<FilesDownloader::File> files;
        // There are as many stalling files as places and they come first, so they can fill every
        // place before a fast file gets one.
        for (int i = 0; i < FilesDownloader::MaxRunning; ++i)
            files.append({asked.url(QStringLiteral("/stall%1").arg(i)), QString(), true});
        for (int i = 0; i < 6 * FilesDownloader::MaxRunning; ++i)
            files.append({asked.url(QStringLiteral("/fast%1").arg(i)), QString(), true});
        downloader->downloadFiles(files);
        // One result fewer than there are files, because one stalled answer goes on holding its
        // place. Waiting for the end of the list would mean waiting for its own deadline.
        QVERIFY(TestTime::waitFor([&] { return results.count() == files.size() - 1; },
                                  TestTime::scaled(20000)));
        using R = FilesDownloader::Result;
        int endedStalls = 0;
        for (const FilesDownloader::File &file : qAsConst(files)) {
            const R result = resultOf(results, file.url);
            if (!file.url.path().startsWith(QLatin1String("/stall"))) {
                QCOMPARE(int(result.outcome), int(R::Downloaded));
                QFile::remove(result.fileInfo.filePath);
            } else if (result.url.isValid()) {
                // A valid address means that a result came in. The one stalled file still running
                // gives the default result, with an empty address, and is passed over.
                ++endedStalls;
                QCOMPARE(int(result.outcome), int(R::Failed));
                QVERIFY(result.hitLimit);
                QVERIFY(!result.bodyTooLong);
            }
        }
        // All but one of the stalled answers were ended. Had the last one gone too, a host that is
        // merely slow would lose every file.
        QCOMPARE(endedStalls, FilesDownloader::MaxRunning - 1);
        // The stalled answers' own deadlines are minutes away.
        QVERIFY(lastStallMs >= 0);
        // The bound grows with the scaled time but stops at 20 seconds, so that it stays well
        // below the two-minute limits.
        QVERIFY2(othersDoneMs - lastStallMs < qMin(TestTime::scaled(10000), 20000),
                 qPrintable(QStringLiteral("the other files done %1 ms after the last stall")
                                    .arg(othersDoneMs - lastStallMs)));
        // Ends the last stalled transfer while the spy and othersDoneMs still exist. They are
        // declared after the downloader, so at the end of the scope they would be gone before it.
        downloader.reset();
    }

    void hostPauseFailsNoFile_data()
    {
        QTest::addColumn<int>("pauseMs");
        // How each answer the pause meets begins, one word per file: "mid"
        // (headers and a part, the rest after the pause) or "slow" (all
        // after the pause); "+hop" after the redirect of a stored file.
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("7 s, every answer mid-body")
                << 7000 << QStringList {"mid", "mid+hop", "mid", "mid+hop"};
        QTest::newRow("7 s, every answer slow to begin")
                << 7000 << QStringList {"slow", "slow+hop", "slow", "slow+hop"};
        QTest::newRow("25 s, mid-body and slow to begin at once")
                << 25000 << QStringList {"mid", "mid+hop", "mid", "slow+hop"};
    }

    // The storage host pauses as a network does: from its first answer on,
    // nothing comes from it for a while, on any connection. Answers that
    // had begun pause mid-body, the others begin only after the pause (and
    // bring their body a moment after their headers); files asked for
    // meanwhile are answered after it. No answer of the host moves, so none
    // is taken for a stall: every file comes, each asked for once.
    void hostPauseFailsNoFile()
    {
        QFETCH(int, pauseMs);
        QFETCH(QStringList, answers);
        // Built without any changes, so the pauses of 7 and 25 seconds are measured against the
        // limits that RequestLimits starts with and not against shortened ones.
        const ShortDownloadLimits defaultLimits {NetworkReply::RequestLimits()};
        QElapsedTimer clock;
        clock.start();
        qint64 pauseEndsMs = -1;
        // The contents follow from the path alone, so the checks at the end can work out what each
        // file should hold.
        const auto contentsOf = [](const QByteArray &path) {
            return "%PDF-1.4 " + path + ' ' + QByteArray(40000, 'p');
        };
        TestHttpServer storage;
        storage.setHandler([&](const TestHttpServer::Request &request) {
            const qint64 now = clock.elapsed();
            // The first request to reach the storage server starts the pause for all. With a pause
            // of 7,000 ms started at 100, it ends at 7,100: a request at 1,600 has 5,500 ms left,
            // and one at 8,000 has 0 and is answered at once.
            if (pauseEndsMs < 0)
                pauseEndsMs = now + pauseMs;
            const int left = int(qMax<qint64>(0, pauseEndsMs - now));
            const QByteArray contents = contentsOf(request.path());
            TestHttpServer::Response response
                    = TestHttpServer::text(200, QByteArray(), "application/pdf");
            if (request.path().startsWith("/mid")) {
                // The first 1,000 bytes go out at once and the rest when the pause is over, so
                // this answer falls silent in the middle of its body.
                response.body = contents.left(1000);
                response.rest = contents.mid(1000);
                response.restAfterMs = left;
            } else if (request.path().startsWith("/slow")) {
                // The headers wait for the end of the pause and the body for another 2.5 seconds,
                // so this transfer is still quiet when others of the same host move again. It must
                // not be taken for a stall then.
                response.delayMs = left;
                response.rest = contents;
                response.restAfterMs = 2500;
            } else {
                response.body = contents;
                response.delayMs = left;
            }
            return response;
        });
        TestHttpServer api;
        redirectEveryRequest(&api, storage);
        NetworkAccess access;
        FilesDownloader downloader(&access);
        downloader.setContinueAfterFailure(true);
        QSignalSpy results(&downloader, &FilesDownloader::fileFinished);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        QList<FilesDownloader::File> files;
        for (int i = 0; i < answers.size(); ++i) {
            // The word before the plus and the file's index make the path: "mid+hop" in second
            // place becomes /mid1, asked for at the redirecting server. The index keeps files with
            // the same word apart.
            const QString path = QStringLiteral("/%1%2").arg(answers.at(i).section('+', 0, 0)).arg(i);
            const bool hop = answers.at(i).endsWith(QLatin1String("+hop"));
            files.append({(hop ? api : storage).url(path), QString(), true});
        }
        // These files find no free place at first, or are asked for during the pause; they reach
        // the storage server by way of the redirect.
        for (int i = 0; i < FilesDownloader::MaxRunning; ++i)
            files.append({api.url(QStringLiteral("/after%1").arg(i)), QString(), true});
        downloader.downloadFiles(files);
        // The time allowed is the pause itself plus 20 seconds for everything after it.
        QVERIFY(finished.wait(TestTime::scaled(pauseMs + 20000)));
        // A list that ended before the pause did would not have been held up by it, and the row
        // would have shown nothing.
        QVERIFY(clock.elapsed() >= pauseEndsMs);

        using R = FilesDownloader::Result;
        QCOMPARE(results.count(), files.size());
        for (const FilesDownloader::File &file : qAsConst(files)) {
            const R result = resultOf(results, file.url);
            const QByteArray path = file.url.path().toUtf8();
            QVERIFY2(result.outcome == R::Downloaded,
                     qPrintable(QStringLiteral("%1: %2").arg(file.url.path(), result.error)));
            QCOMPARE(readFile(result.fileInfo.filePath), contentsOf(path));
            QFile::remove(result.fileInfo.filePath);
            // Counted at the storage server, where each path arrives whether redirected or not.
            // Two requests would mean that the pause had been taken for a failure and the file
            // fetched again.
            QCOMPARE(storage.requestsTo(path).size(), 1);
        }
    }

    // A server that keeps silent holds the files after the first one back
    // for a moment, not for its first-byte deadline; then no more than a
    // few go at once, and the downloader's end abandons them and asks for
    // no other file.
    void silentServersHoldAFewPlacesAtMost()
    {
        NetworkReply::RequestLimits limits;
        // One minute is longer than the waits of this test, so no request ends by this deadline
        // and the order in which they start can be watched.
        limits.firstByteMs = 60000;
        const ShortDownloadLimits shortLimits(limits);
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response hang;
            hang.hang = true;
            return hang;
        });
        NetworkAccess access;
        auto downloader = std::make_unique<FilesDownloader>(&access);
        downloader->setContinueAfterFailure(true);
        QSignalSpy results(downloader.get(), &FilesDownloader::fileFinished);
        QList<FilesDownloader::File> files;
        for (int i = 0; i < 3 * FilesDownloader::MaxRunning; ++i)
            files.append({server.url(QStringLiteral("/silent%1").arg(i)), QString(), true});
        downloader->downloadFiles(files);
        QVERIFY(TestTime::waitFor([&] { return server.requestCount() > 0; }));
        // A third of the time for which the first answer is awaited has passed, so the other files
        // must still be held back.
        QTest::qWait(FilesDownloader::FirstAnswerWaitMs / 3);
        QCOMPARE(server.requestCount(), 1);
        // Once that time is over the others start although the first has not been answered. Twice
        // the time is allowed for this.
        QVERIFY(TestTime::waitFor(
                [&] { return server.requestCount() >= FilesDownloader::MaxRunning; },
                2 * FilesDownloader::FirstAnswerWaitMs));
        // Half a second more for a request beyond the limit to show itself, since reaching the
        // number does not prove that it stops there.
        QTest::qWait(500);
        QCOMPARE(server.requestCount(), FilesDownloader::MaxRunning);
        QVERIFY(results.isEmpty());

        // Destroying the downloader frees all its places at once. The count after the next wait
        // shows that they are not filled again from the rest of the list.
        downloader.reset();
        QTest::qWait(500);
        QCOMPARE(server.requestCount(), FilesDownloader::MaxRunning);
    }

    void emptyListFinishesAtOnce()
    {
        NetworkAccess access;
        FilesDownloader downloader(&access);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        // The end is signalled inside this call, so the count is right without an event loop. A
        // caller has to connect before starting the list, or it misses the signal.
        downloader.download({});
        QCOMPARE(finished.count(), 1);
    }
};

CORVANTA_TEST_CLASS(FileDownloaderTest)
#include "tst_FileDownloader.moc"
