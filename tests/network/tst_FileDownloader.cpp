#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"

#include "common/TestHttpServer.h"
#include "network/FileDownloader.h"
#include "network/FilesDownloader.h"
#include "network/NetworkAccess.h"
#include "shared/utils/SecureHash.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList temporaryDownloads()
{
    return QDir(QDir::tempPath())
            .entryList({QStringLiteral("corvanta-url-download*")}, QDir::Files);
}

QByteArray uniqueBody(const char *tag)
{
    return QByteArray(tag) + ' ' + QByteArray::number(QDateTime::currentMSecsSinceEpoch())
            + QByteArray(2000, 'x');
}

} // namespace

class FileDownloaderTest : public QObject
{
    Q_OBJECT

private slots:
    void namesFromServerHints_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("fileNameHeader");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("storedSuffix");
        QTest::newRow("pdf by type")
                << "/get/abc" << QByteArray("application/pdf; name=paper") << QByteArray() << "abc"
                << ".pdf";
        QTest::newRow("site root") << "/" << QByteArray("TEXT/HTML") << QByteArray() << "index"
                                   << ".html";
        QTest::newRow("filename header") << "/x/y" << QByteArray("application/pdf")
                                         << QByteArray("report.tar.gz") << "report.tar.gz"
                                         << ".gz";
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
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        QCOMPARE(completed.count(), 1);
        const FileDownloader::FileInfo info = downloader.fileInfo();
        const QString hash = SecureHash(QCryptographicHash::Sha1).hash(body);
        QCOMPARE(info.fileName, fileName);
        QCOMPARE(info.hash, hash);
        QCOMPARE(info.contentType, QString::fromLatin1(contentType));
        QCOMPARE(info.url, server.url(path));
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
        for (int i = 0; i < 2; ++i) {
            FileDownloader downloader(&access);
            QSignalSpy completed(&downloader, &FileDownloader::downloadCompleted);
            downloader.download(server.url(QStringLiteral("/doc")));
            QVERIFY(completed.wait(TestTime::scaled(10000)));
            paths.append(completed.at(0).at(0).value<FileDownloader::FileInfo>().filePath);
        }
        QCOMPARE(paths.at(0), paths.at(1));
        QCOMPARE(readFile(paths.at(0)), body);
        QFile::remove(paths.at(0));
    }

    void destroyedMidTransferRemovesTemporaryFile()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response
                    = TestHttpServer::text(200, "first part", "application/pdf");
            response.contentLength = 100000;
            response.keepOpen = true;
            return response;
        });
        NetworkAccess access;
        const QStringList before = temporaryDownloads();
        auto *downloader = new FileDownloader(&access);
        downloader->download(server.url(QStringLiteral("/big.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 10000);
        QTest::qWait(200); // the first part arrives
        QVERIFY2(downloader->error().isEmpty(), qPrintable(downloader->error()));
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
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        ScopedEnvironment environment;
        environment.set("TMPDIR", notAFolder.toUtf8());
        FileDownloader downloader(&access);
        QSignalSpy failed(&downloader, &FileDownloader::downloadFailed);
        QSignalSpy finished(&downloader, &FileDownloader::finished);
        downloader.download(server.url(QStringLiteral("/a.pdf")));
        QTest::qWait(300); // the cancelled transfer ends meanwhile
        QCOMPARE(failed.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(downloader.error(), QStringLiteral("Unable to create temporary file"));
    }

    void extraHeadersStayWithTheirHost()
    {
        TestHttpServer other;
        TestHttpServer server;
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
        QCOMPARE(other.requestCount(), 1);
        QVERIFY(!other.requests().at(0).headers.contains("zotero-api-key"));
        const QList<TestHttpServer::Request> requests = server.requests();
        QCOMPARE(requests.count(), 3); // /away, /near, /file
        for (const auto &request : requests)
            QCOMPARE(request.header("Zotero-API-Key"), QByteArray("key-123"));
    }

    void bodyCaptureStillFillsTheFile()
    {
        QByteArray body = uniqueBody("captured");
        for (int i = 0; i < 9; ++i)
            body += body; // about a megabyte, in many blocks
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, body, "application/pdf");
        });
        NetworkAccess access;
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
        downloader.download({server.url(QStringLiteral("/one")), server.url(QStringLiteral("/two")),
                             server.url(QStringLiteral("/three"))});
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        QTest::qWait(200);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.at(0).at(0).value<FileDownloader::FileInfo>().url,
                 server.url(QStringLiteral("/one")));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toUrl(), server.url(QStringLiteral("/two")));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(server.requestCount(), 2);
    }

    void emptyListFinishesAtOnce()
    {
        NetworkAccess access;
        FilesDownloader downloader(&access);
        QSignalSpy finished(&downloader, &FilesDownloader::finished);
        downloader.download({});
        QCOMPARE(finished.count(), 1);
    }
};

CORVANTA_TEST_CLASS(FileDownloaderTest)
#include "tst_FileDownloader.moc"
