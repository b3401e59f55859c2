/*
 * Drives uploads, downloads and deletions of files through RemoteFilesProxy, and in one case a
 * bare upload tasklet, against an HTTP server run by the test itself. A typical test sets up an
 * ApiTestEnvironment, scripts the server's answers for a path, attaches signal spies, starts the
 * transfer and waits for success or failure. It then compares the signal arguments, the files left
 * in a temporary directory and the requests the server recorded. Answers have to be scripted and
 * spies attached before the transfer starts, since a spy sees nothing emitted earlier. Tests share
 * the OAuth2Authentication singleton, so each must let it come to rest before the next begins.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "libCorvanta/JsonUtils.h"
#include "remote/ApiDeleteFileTasklet.h"
#include "remote/ApiDownloadFileFromCatalogTasklet.h"
#include "remote/ApiUploadFileTasklet.h"
#include "remote/OApiRequestFiles.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/utils/SecureHash.h"
#include "shared/utils/Singleton.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The leading %PDF is what earns the .pdf suffix where no name comes from the server. The content
// is 50 bytes long, and tests that count or pad bytes take its size from here.
const QByteArray pdfFile = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
const QByteArray htmlBytes = "<!DOCTYPE html><html><head><title>t</title></head></html>";

// These fields show up in expected strings: saved files are called "Smith - 2010 - Deep learning"
// plus a suffix, and the upload limit message quotes the title. A change here has to be carried
// into those literals.
Document::Pointer paper()
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Deep learning"));
    document->setFieldValue(DocumentEnums::YearField, 2010);
    document->setFieldValue(DocumentEnums::AuthorsField,
                            QList<QStringList> {{QStringLiteral("Ann"), QStringLiteral("Smith")}});
    return document;
}

QString sha1Hex(const QByteArray &bytes)
{
    return SecureHash(QCryptographicHash::Sha1).hash(bytes);
}

// The hash is the one of pdfFile unless another is given.
RemoteFile fileWithId(const QString &id, const QString &hash = QString())
{
    // An empty id leaves the file without a remote identity, which is what uploads and catalogue
    // lookups start from.
    RemoteFile file;
    file.setRemoteFileUuid(id);
    // isNull() and not isEmpty(): leaving the argument out selects the hash of pdfFile, while an
    // explicit "" would be kept as an empty hash.
    file.hash = hash.isNull() ? sha1Hex(pdfFile) : hash;
    file.document = paper();
    // Uploads name this document in their Link header, so "doc-1" reappears in the expected header
    // value.
    file.setRemoteDocumentUuid(QStringLiteral("doc-1"));
    return file;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker text keeps an unreadable file from passing for an empty one: comparing it with
    // the expected bytes fails and shows the reason.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns the full path, or a null string when the file can't be opened or is written short. The
// QFile is closed on return, so the content is on hand for whoever opens the path next.
QString writeFile(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A proxy's download, waited for.
struct Download
{
    // Construct this before calling get() on the proxy, and use a new one for each download:
    // path() and error() look at the first recorded signal, so a reused object would go on
    // reporting the earlier result. getFailed is overloaded, hence the qOverload.
    explicit Download(RemoteFilesProxy &proxy)
        : got(&proxy, &RemoteFilesProxy::got)
        , failed(&proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::getFailed))
    { }

    // True as soon as either outcome has been signalled, so it doesn't mean success; callers check
    // the sizes of got and failed afterwards. False means that neither came in time.
    bool wait()
    {
        return TestTime::waitFor([this] { return got.size() + failed.size() > 0; }, 15000);
    }
    // Null when nothing was received, so that a failed download doesn't read from an empty spy.
    QString path() const
    {
        return got.isEmpty() ? QString() : got.first().at(0).value<RemoteFile>().url.toLocalFile();
    }
    // A default ApiError when nothing failed; argument 0 of the signal is the file, argument 1 the
    // error.
    ApiError error() const
    {
        return failed.isEmpty() ? ApiError() : failed.first().at(1).value<ApiError>();
    }

    QSignalSpy got;
    QSignalSpy failed;
};

} // namespace

// QtTest runs the private slots as tests, and a slot with the suffix _data fills the table for the
// slot of the same name, which then runs once per row. QVERIFY and QCOMPARE return from the slot
// when they fail, so later lines may rely on what was checked before them.
class FileTransfersTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test and every data row. The authentication object outlives a
    // single test, so a run still under way would carry over into the next environment and its
    // request counts.
    void cleanup()
    {
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
    }

    void downloadNamesAndKeepsTheFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("fileName");

        // With no Content-Disposition the content decides: application/octet-stream says nothing,
        // yet the file becomes a .pdf.
        QTest::newRow("pdf content, no header")
                << pdfFile << QByteArray("application/octet-stream") << QByteArray()
                << QStringLiteral("Smith - 2010 - Deep learning.pdf");
        QTest::newRow("html content, no header")
                << htmlBytes << QByteArray("text/html") << QByteArray()
                << QStringLiteral("Smith - 2010 - Deep learning.html");
        // The dot stays even though no suffix follows it.
        QTest::newRow("neither: no suffix")
                << QByteArray("just words") << QByteArray("text/plain") << QByteArray()
                << QStringLiteral("Smith - 2010 - Deep learning.");
        // The content is a PDF and typed as one, but the suffix of the announced name wins. Just
        // the suffix is taken; "notes" gives way to the name built from the document.
        QTest::newRow("the server's name gives the suffix")
                << pdfFile << QByteArray("application/pdf")
                << QByteArray("attachment; filename=\"notes.txt\"")
                << QStringLiteral("Smith - 2010 - Deep learning.txt");
        // Typed as JSON by the server, still a file to keep as it came.
        QTest::newRow("a .json attachment is saved whole")
                << QByteArray(R"({"id":"x","items":[1,2,3]})") << QByteArray("application/json")
                << QByteArray("attachment; filename=\"data.json\"")
                << QStringLiteral("Smith - 2010 - Deep learning.json");
        // 296 letters and ".pdf" make 300 characters. The suffix has to survive however the long
        // name is shortened.
        QTest::newRow("a 300-character name")
                << pdfFile << QByteArray("application/pdf")
                << "attachment; filename=\"" + QByteArray(296, 'a') + ".pdf\""
                << QStringLiteral("Smith - 2010 - Deep learning.pdf");
        // U+00E9 takes two bytes in UTF-8, so the name is 300 characters but 2 * 296 + 4 = 596
        // bytes. This tells a limit in characters from one in bytes, and would show a cut through
        // the middle of a letter.
        QTest::newRow("a 300-character name of multi-byte letters")
                << pdfFile << QByteArray("application/pdf")
                << "attachment; filename=\"" + QString(296, QChar(0xe9)).toUtf8() + ".pdf\""
                << QStringLiteral("Smith - 2010 - Deep learning.pdf");
        // Everything after the dot counts as suffix here, 297 letters of it, and 111 are kept.
        // With the 29 characters of "Smith - 2010 - Deep learning." the saved name comes to 140.
        QTest::newRow("a 300-character name with an early dot")
                << pdfFile << QByteArray("application/pdf")
                << "attachment; filename=\"v1." + QByteArray(297, 'b') + "\""
                << "Smith - 2010 - Deep learning." + QString(111, QLatin1Char('b'));
    }

    void downloadNamesAndKeepsTheFile()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, disposition);
        QFETCH(QString, fileName);
        ApiTestEnvironment api;
        TestHttpServer::Response answer = TestHttpServer::text(200, body, contentType);
        // Rows with an empty disposition send no such header at all, which is a different case
        // from sending an empty one.
        if (!disposition.isEmpty())
            answer.header("Content-Disposition", disposition);
        api.server.script("/files/fi-1/", {answer});
        QTemporaryDir dir;
        // Neither "library" nor "files" exists yet, so the download has to create both levels.
        const QDir destination(dir.filePath(QStringLiteral("library/files")));

        RemoteFilesProxy proxy;
        Download download(proxy);
        // The hash is that of this row's body; the default one of pdfFile would have the other
        // bodies refused for their checksum.
        proxy.get(fileWithId(QStringLiteral("fi-1"), sha1Hex(body)), destination);
        QVERIFY(download.wait());
        QCOMPARE(download.failed.size(), 0);
        QCOMPARE(QFileInfo(download.path()).fileName(), fileName);
        QCOMPARE(QFileInfo(download.path()).absolutePath(), destination.absolutePath());
        QCOMPARE(readAll(download.path()), body);
        QCOMPARE(api.server.requestsTo("/files/fi-1/").first().method, QByteArray("GET"));
    }

    void sameFileTwiceGetsACountedName()
    {
        ApiTestEnvironment api;
        // A handler answers every request alike, so the same file can be fetched repeatedly
        // without a scripted answer for each try.
        api.server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, pdfFile, "application/pdf");
        });
        QTemporaryDir dir;
        RemoteFilesProxy proxy;
        QStringList paths;
        for (int i = 0; i < 2; ++i) {
            // A new Download per round, so that path() gives the file of this round and not that
            // of the first.
            Download download(proxy);
            proxy.get(fileWithId(QStringLiteral("fi-1")), QDir(dir.path()));
            QVERIFY(download.wait());
            QCOMPARE(download.failed.size(), 0);
            paths.append(download.path());
        }
        // The second download must neither reuse nor overwrite the first file: both paths are read
        // back, and the directory has to hold exactly two files.
        QVERIFY(paths.at(0) != paths.at(1));
        QCOMPARE(readAll(paths.at(0)), pdfFile);
        QCOMPARE(readAll(paths.at(1)), pdfFile);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void forbiddenDownloadKeepsItsError()
    {
        ApiTestEnvironment api;
        api.server.script(
                "/files/fi-1/",
                {ApiTestEnvironment::json(
                        403, QVariantMap {{QStringLiteral("message"), QStringLiteral("Denied")}})});
        QTemporaryDir dir;
        RemoteFilesProxy proxy;
        Download download(proxy);
        const RemoteFile file = fileWithId(QStringLiteral("fi-1"));
        proxy.get(file, QDir(dir.path()));
        QVERIFY(download.wait());
        QCOMPARE(download.got.size(), 0);
        const ApiError error = download.error();
        // The error keeps three things apart: the HTTP status, the message from the JSON body, and
        // a sentence for the user that is worded on the client side and doesn't contain "Denied".
        QCOMPARE(error.networkError().httpStatus(), 403);
        QCOMPARE(error.errorMessage(), QStringLiteral("Denied"));
        QCOMPARE(error.friendlyMessage(),
                 QStringLiteral("Sorry, we do not have permission to make this file downloadable"));
        // The failure carries the file it belongs to, so a receiver can match it to its request.
        QCOMPARE(download.failed.first().at(0).value<RemoteFile>().remoteFileUuid(),
                 QStringLiteral("fi-1"));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    // Content that is not what the service announced is neither saved nor
    // reported as received; asked again, the right content is kept. A hash
    // in capitals is the same hash.
    void contentOtherThanAnnouncedIsRefused_data()
    {
        QTest::addColumn<bool>("upperCaseHash");
        QTest::newRow("hash as sent") << false;
        QTest::newRow("hash in capitals") << true;
    }

    void contentOtherThanAnnouncedIsRefused()
    {
        QFETCH(bool, upperCaseHash);
        ApiTestEnvironment api;
        // replace() changes the array in place, so it works on a copy. "endobj" becomes "endObj":
        // same length, same %PDF start, one letter different, which leaves the hash as the one
        // thing that gives it away.
        const QByteArray tampered = QByteArray(pdfFile).replace("endobj", "endObj");
        // The answers are handed out in order: the altered content to the first request, the right
        // one to the second.
        api.server.script("/files/fi-1/", {TestHttpServer::text(200, tampered, "application/pdf"),
                                           TestHttpServer::text(200, pdfFile, "application/pdf")});
        QTemporaryDir dir;
        const QDir destination(dir.filePath(QStringLiteral("files")));
        RemoteFilesProxy proxy;
        const QString hash = upperCaseHash ? sha1Hex(pdfFile).toUpper() : sha1Hex(pdfFile);

        {
            // The block ends the first Download before the second begins, so each counts just its
            // own signals.
            Download download(proxy);
            proxy.get(fileWithId(QStringLiteral("fi-1"), hash), destination);
            QVERIFY(download.wait());
            QCOMPARE(download.got.size(), 0);
            QCOMPARE(download.failed.size(), 1);
            QCOMPARE(download.error().errorMessage(),
                     QStringLiteral("The downloaded file does not match its checksum and was not "
                                    "saved"));
            QCOMPARE(download.failed.first().at(0).value<RemoteFile>().remoteFileUuid(),
                     QStringLiteral("fi-1"));
            // Hidden files are listed too, so that a partial file under a dot name would also be
            // noticed.
            QVERIFY(destination.entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
        Download download(proxy);
        // Same proxy, same file and same hash as before: an earlier refusal must not stand in the
        // way of a new try.
        proxy.get(fileWithId(QStringLiteral("fi-1"), hash), destination);
        QVERIFY(download.wait());
        QCOMPARE(download.failed.size(), 0);
        QCOMPARE(readAll(download.path()), pdfFile);
        QCOMPARE(destination.entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A download over HTTPS that the service redirects elsewhere than to
    // another HTTPS address fails, says why, and keeps nothing: a plain
    // HTTP answer would arrive unchecked, a file: address would read a
    // local file.
    void redirectsAwayFromHttpsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("location"); // "plain" for the plain HTTP service
        QTest::addColumn<QString>("message");
        QTest::newRow("to plain HTTP")
                << QByteArray("plain")
                << "Refused a redirect from an encrypted (https) address to an unencrypted "
                   "(http) one";
        QTest::newRow("to a local file")
                << QByteArray("file:///etc/hostname") << "Refused a redirect to a \"file:\" address";
        QTest::newRow("to another scheme")
                << QByteArray("ftp://127.0.0.1/x") << "Refused a redirect to a \"ftp:\" address";
    }

    void redirectsAwayFromHttpsAreRefused()
    {
        QFETCH(QByteArray, location);
        QFETCH(QString, message);
        ApiTestEnvironment api;
        // Without HTTPS on the first hop the refusals below would not be put to the test, so this
        // is checked up front.
        QVERIFY(api.server.url().scheme() == QLatin1String("https"));
        TestHttpServer plain;
        // The plain server would deliver content that matches the expected hash. If the redirect
        // were followed, the download would succeed, so a failure here can't come from the
        // checksum.
        plain.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, pdfFile, "application/pdf");
        });
        // The address of the second server is known only once it runs, so the row holds a
        // placeholder that is replaced here.
        if (location == "plain")
            location = plain.url(QStringLiteral("/files/fi-1/")).toEncoded();
        api.server.script("/files/fi-1/", {TestHttpServer::redirect(302, location)});
        QTemporaryDir dir;
        RemoteFilesProxy proxy;
        Download download(proxy);
        proxy.get(fileWithId(QStringLiteral("fi-1")), QDir(dir.path()));
        QVERIFY(download.wait());
        QCOMPARE(download.got.size(), 0);
        QVERIFY2(download.error().errorMessage().contains(message),
                 qPrintable(download.error().errorMessage()));
        // No request arrived at all: the redirect is refused before the other address is
        // contacted, not after its answer has been read.
        QCOMPARE(plain.requestCount(), 0);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // An answer above the size limit is refused as it arrives, whether or
    // not its length was announced: the download fails and says why, no
    // part of it is left, and the next try keeps a file within the limit.
    // A file of exactly the limit is kept.
    void downloadsAboveTheSizeLimitAreRefused_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<bool>("refused");
        // 256 * 1024 = 262144 bytes, the number quoted in the expected message. It has to agree
        // with the limit set in the test function. The rows sit on both sides of the boundary:
        // 262145 is refused, 262144 is kept.
        const int limit = 256 * 1024;
        QTest::newRow("length announced above the limit") << limit + 1 << true << true;
        QTest::newRow("no length announced, body above the limit") << limit + 1 << false << true;
        QTest::newRow("many times the limit, no length announced") << 8 * limit << false << true;
        QTest::newRow("exactly the limit, no length announced") << limit << false << false;
    }

    void downloadsAboveTheSizeLimitAreRefused()
    {
        QFETCH(int, size);
        QFETCH(bool, announceLength);
        QFETCH(bool, refused);
        const qint64 limit = 256 * 1024;
        ApiTestEnvironment api;
        QByteArray body = pdfFile;
        // Pads the 50 bytes of pdfFile with newlines up to the wanted size, for example 262145 -
        // 50 = 262095 of them. The start stays that of a PDF.
        body.append(QByteArray(size - body.size(), '\n'));
        TestHttpServer::Response large = TestHttpServer::text(200, body, "application/pdf");
        // Without an announced length the client can't refuse on the header and has to count the
        // bytes as they come in.
        large.announceLength = announceLength;
        api.server.script("/files/fi-1/",
                          {large, TestHttpServer::text(200, pdfFile, "application/pdf")});
        QTemporaryDir dir;
        const QDir destination(dir.filePath(QStringLiteral("files")));
        RemoteFilesProxy proxy;
        // Set once for the proxy, so it applies to the second try as well.
        proxy.setDownloadSizeLimit(limit);

        {
            Download download(proxy);
            // The hash fits the whole large body, so the size is the sole reason for a refusal.
            proxy.get(fileWithId(QStringLiteral("fi-1"), sha1Hex(body)), destination);
            QVERIFY(download.wait());
            // The row at exactly the limit ends here, and the second scripted answer goes unused.
            if (!refused) {
                QCOMPARE(download.failed.size(), 0);
                QCOMPARE(readAll(download.path()), body);
                return;
            }
            QCOMPARE(download.got.size(), 0);
            QCOMPARE(download.failed.size(), 1);
            QVERIFY2(download.error().errorMessage().contains(
                             QStringLiteral("larger than the limit of 262144 bytes")),
                     qPrintable(download.error().errorMessage()));
            QVERIFY(destination.entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
        Download download(proxy);
        // The second answer is the small pdfFile, so the default hash of fileWithId() is the right
        // one.
        proxy.get(fileWithId(QStringLiteral("fi-1")), destination);
        QVERIFY(download.wait());
        QCOMPARE(download.failed.size(), 0);
        QCOMPARE(readAll(download.path()), pdfFile);
        QCOMPARE(destination.entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The bytes reach a file in the destination while the answer is still
    // coming, not at its end; a download that does not finish leaves none.
    void downloadedBytesGoToTheFileAsTheyArrive()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response partial = TestHttpServer::text(200, pdfFile, "application/pdf");
        // Announces 200 bytes but sends 50, so the client goes on waiting for the other 150.
        partial.contentLength = 4 * pdfFile.size(); // the rest never comes
        // The connection has to stay open; closing it would end the transfer and turn this into a
        // failed download instead of an unfinished one.
        partial.keepOpen = true;
        api.server.script("/files/fi-1/", {partial});
        QTemporaryDir dir;
        const QDir destination(dir.filePath(QStringLiteral("files")));
        RemoteFilesProxy proxy;
        Download download(proxy);
        proxy.get(fileWithId(QStringLiteral("fi-1")), destination);

        // Gives -1 unless there is exactly one file, so that "no file yet" can't be taken for an
        // empty file. Hidden files count, as the name used during the transfer is left open.
        const auto partialSize = [&destination] {
            const QFileInfoList files = destination.entryInfoList(QDir::Files | QDir::Hidden);
            return files.size() == 1 ? files.first().size() : qint64(-1);
        };
        // Polls, because the bytes arrive through the event loop. All 50 bytes must be in the file
        // although the answer is incomplete.
        QTRY_COMPARE_WITH_TIMEOUT(partialSize(), qint64(pdfFile.size()), 15000);
        // Neither signal yet: the file seen above belongs to a download still in progress.
        QCOMPARE(download.got.size() + download.failed.size(), 0);

        proxy.cancel();
        // Polled as well, so the removal may take place some time after cancel() has returned.
        QTRY_VERIFY_WITH_TIMEOUT(destination.entryList(QDir::Files | QDir::Hidden).isEmpty(),
                                 15000);
        QCOMPARE(download.got.size(), 0);
    }

    void unwritableDestinationFails()
    {
        ApiTestEnvironment api;
        api.server.script("/files/fi-1/", {TestHttpServer::text(200, pdfFile, "application/pdf")});
        QTemporaryDir dir;
        // The destination is a plain file: nothing can be written under it.
        const QString plainFile = writeFile(QDir(dir.path()), QStringLiteral("files"), "x");
        QVERIFY(!plainFile.isEmpty());
        RemoteFilesProxy proxy;
        Download download(proxy);
        proxy.get(fileWithId(QStringLiteral("fi-1")), QDir(plainFile));
        QVERIFY(download.wait());
        QCOMPARE(download.got.size(), 0);
        QCOMPARE(download.failed.size(), 1);
        // The file that stands in the way of the directory must keep its content, not be replaced
        // to make room.
        QCOMPARE(readAll(plainFile), QByteArray("x"));
    }

    void catalogDownloads()
    {
        ApiTestEnvironment api;
        const QByteArray listing = R"([{"id":"fi-9","filehash":"other"}])";
        // Two answers for the catalogue lookup, used up in order by the second and third block
        // below; the first block sends nothing and so takes none. The first listing has a foreign
        // hash, the second that of pdfFile.
        api.server.script("/files/",
                          {TestHttpServer::text(200, listing, "application/json"),
                           TestHttpServer::text(200,
                                                R"([{"id":"fi-7","filehash":")"
                                                        + sha1Hex(pdfFile).toLatin1() + R"("}])",
                                                "application/json")});
        api.server.script("/files/fi-7/", {TestHttpServer::text(200, pdfFile, "application/pdf")});
        QTemporaryDir dir;
        RemoteFilesProxy proxy;

        // Neither a file id nor a catalogue id: failed, nothing asked.
        {
            Download download(proxy);
            RemoteFile file = fileWithId(QString());
            proxy.get(file, QDir(dir.path()));
            QVERIFY(download.wait());
            QCOMPARE(download.error().errorType(), ApiError::ResourceNotFound);
            QCOMPARE(download.error().errorMessage(),
                     QStringLiteral("Unable to download file from Corvanta catalog. The catalog "
                                    "ID is missing."));
            // Still zero, which also means the first scripted listing is left for the next block.
            QCOMPARE(api.server.requestCount(), 0);
        }
        // The catalogue document lists no file of this hash: no download of
        // an empty id.
        {
            Download download(proxy);
            RemoteFile file = fileWithId(QString());
            file.setCatalogDocumentId(QStringLiteral("cat-1"));
            proxy.get(file, QDir(dir.path()));
            QVERIFY(download.wait());
            QCOMPARE(download.got.size(), 0);
            QCOMPARE(download.error().errorType(), ApiError::ResourceNotFound);
            QCOMPARE(download.error().errorMessage(), QStringLiteral("Cannot retrieve fileUuid"));
            // One request, the listing. A second would be an attempt to fetch a file without an
            // id.
            QCOMPARE(api.server.requestCount(), 1);
            const QByteArray query = api.server.requests().first().target;
            QVERIFY2(query.contains("catalog_id=cat-1") && query.contains("limit=1")
                             && query.contains("include_trashed=false"),
                     query.constData());
        }
        // Found by hash: the file id is filled in and the file fetched.
        {
            Download download(proxy);
            RemoteFile file = fileWithId(QString());
            file.setCatalogDocumentId(QStringLiteral("cat-1"));
            proxy.get(file, QDir(dir.path()));
            QVERIFY(download.wait());
            QCOMPARE(download.failed.size(), 0);
            // The file went in without an id, so "fi-7" can only stem from the listing.
            QCOMPARE(download.got.first().at(0).value<RemoteFile>().remoteFileUuid(),
                     QStringLiteral("fi-7"));
            QCOMPARE(readAll(download.path()), pdfFile);
        }
    }

    void uploadSizeLimit_data()
    {
        // QtTest compares the type of each value with that of its column, hence the explicit
        // qint64 and int conversions in the rows.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("errorType");
        // At the limit the file is read and checked: its hash then differs.
        QTest::newRow("exactly 250 MB")
                << qint64(262144000) << int(ApiError::ClientFileContentChanged);
        // 250 * 1024 * 1024 = 262144000 is the largest size accepted, so one byte more is the
        // first to be refused.
        QTest::newRow("one byte more") << qint64(262144001) << int(ApiError::FileSizeLimitExceeded);
        // An empty file is reported as a missing one, not as a separate kind of error.
        QTest::newRow("empty") << qint64(0) << int(ApiError::ClientResourceNotFound);
    }

    void uploadSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(int, errorType);
        ApiTestEnvironment api;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.pdf"));
        {
            // The block closes the file before the upload opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size)); // sparse: no disk space taken
        }
        // The wrong hash stops the row at the limit after the file has been read, so no 250 MB are
        // sent, and the error shows that the size check was passed.
        RemoteFile file = fileWithId(QString(), QStringLiteral("not-the-hash"));
        file.url = QUrl::fromLocalFile(path);

        RemoteFilesProxy proxy;
        QSignalSpy failed(&proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::uploadFailed));
        proxy.upload(file);
        // Twice the time allowed elsewhere, as a file of 250 MB is read and hashed before the
        // failure comes.
        QVERIFY(failed.wait(TestTime::scaled(30000)));
        const ApiError error = failed.first().at(1).value<ApiError>();
        QCOMPARE(int(error.errorType()), errorType);
        QCOMPARE(failed.first().at(0).value<RemoteFile>().url, file.url);
        if (errorType == ApiError::FileSizeLimitExceeded)
            QCOMPARE(error.errorMessage(),
                     QStringLiteral("A file attached to a document entitled 'Deep learning' is "
                                    "larger than the maximum file size of 250MB and has not been "
                                    "synced. - upload progress: 0 of 0"));
        // The progress text is appended even to an empty message, which is why it starts with the
        // separator.
        if (errorType == ApiError::ClientResourceNotFound)
            QCOMPARE(error.errorMessage(), QStringLiteral(" - upload progress: 0 of 0"));
        // Holds for every row: each of these refusals happens on the client, before anything is
        // sent.
        QCOMPARE(api.server.requestCount(), 0);
    }

    void missingFileIsNotSent()
    {
        ApiTestEnvironment api;
        QTemporaryDir dir;
        RemoteFile file = fileWithId(QString());
        // filePath() just builds the name; no such file is ever created.
        file.url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.pdf")));
        ApiUploadFileTasklet tasklet;
        tasklet.setRemoteFile(file);
        QSignalSpy failed(&tasklet, &ApiUploadFileTasklet::uploadFailed);
        QSignalSpy finished(&tasklet, &ApiTasklet::taskFinished);
        // The tasklet is run directly, without proxy or event loop, so both signals must have been
        // emitted by the time run() returns.
        tasklet.run();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).value<ApiError>().errorType(),
                 ApiError::ClientResourceNotFound);
        // taskFinished follows a failure too, and exactly once.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(api.server.requestCount(), 0);
    }

    void uploadSendsNameTypeAndDocument_data()
    {
        QTest::addColumn<QString>("localName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QByteArray>("contentType");
        // The local name has no suffix, so it is completed from the content: "paper" is sent as
        // "paper.pdf" with the matching type.
        QTest::newRow("pdf without suffix") << QStringLiteral("paper") << pdfFile
                                            << QByteArray("attachment; filename*=UTF-8''paper.pdf")
                                            << QByteArray("application/pdf");
        // Here the type follows the suffix: PDF content named .txt goes out as text/plain.
        QTest::newRow("a suffix stays whatever the content")
                << QStringLiteral("notes.txt") << pdfFile
                << QByteArray("attachment; filename*=UTF-8''notes.txt") << QByteArray("text/plain");
        // The name is sent as percent-encoded UTF-8: "é" is the two bytes C3 A9 and becomes
        // %C3%A9, a space becomes %20.
        QTest::newRow("spaces and letters beyond ASCII")
                << QStringLiteral("résumé final.pdf") << pdfFile
                << QByteArray("attachment; filename*=UTF-8''r%C3%A9sum%C3%A9%20final.pdf")
                << QByteArray("application/pdf");
    }

    void uploadSendsNameTypeAndDocument()
    {
        QFETCH(QString, localName);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, disposition);
        QFETCH(QByteArray, contentType);
        ApiTestEnvironment api;
        api.server.script("/files/",
                          {TestHttpServer::text(201, R"({"id":"fi-new","filehash":"server-hash"})",
                                                "application/json")});
        QTemporaryDir dir;
        // The hash has to match the content, or the upload would end with ClientFileContentChanged
        // before any request.
        RemoteFile file = fileWithId(QString(), sha1Hex(content));
        file.url = QUrl::fromLocalFile(writeFile(QDir(dir.path()), localName, content));

        RemoteFilesProxy proxy;
        QSignalSpy uploaded(&proxy, &RemoteFilesProxy::uploaded);
        QSignalSpy failed(&proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::uploadFailed));
        proxy.upload(file);
        QVERIFY(TestTime::waitFor([&] { return uploaded.size() + failed.size() > 0; }, 15000));
        QCOMPARE(failed.size(), 0);
        const RemoteFile result = uploaded.first().at(0).value<RemoteFile>();
        QCOMPARE(result.remoteFileUuid(), QStringLiteral("fi-new"));
        // The hash in the server's answer replaces the local one in the reported file, while the
        // local url below is kept.
        QCOMPARE(result.hash, QStringLiteral("server-hash"));
        QCOMPARE(result.url, file.url);

        const TestHttpServer::Request sent = api.server.requestsTo("/files/").first();
        QCOMPARE(sent.method, QByteArray("POST"));
        // The body is the bare file content; name, type and document travel in headers.
        QCOMPARE(sent.body, content);
        QCOMPARE(sent.header("Content-Disposition"), disposition);
        QCOMPARE(sent.header("Content-Type"), contentType);
        QCOMPARE(sent.header("Link"),
                 QByteArray("<https://127.0.0.1/documents/doc-1>; rel=\"document\""));
    }

    void refusedUploadCarriesItsProgress()
    {
        ApiTestEnvironment api;
        api.server.script(
                "/files/",
                {ApiTestEnvironment::json(
                        507, QVariantMap {{QStringLiteral("message"), QStringLiteral("Quota")}})});
        QTemporaryDir dir;
        RemoteFile file = fileWithId(QString(), sha1Hex(pdfFile));
        file.url = QUrl::fromLocalFile(
                writeFile(QDir(dir.path()), QStringLiteral("a.pdf"), pdfFile));
        RemoteFilesProxy proxy;
        QSignalSpy failed(&proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::uploadFailed));
        proxy.upload(file);
        QVERIFY(failed.wait(TestTime::scaled(15000)));
        const QString message = failed.first().at(1).value<ApiError>().errorMessage();
        // Compares the beginning alone, since the numbers after it depend on how much had been
        // sent when the refusal arrived.
        QVERIFY2(message.startsWith(QStringLiteral("Quota - upload progress: ")),
                 qPrintable(message));
        // The file comes back equal to the one handed in, still without a remote id.
        QCOMPARE(failed.first().at(0).value<RemoteFile>(), file);
    }

    void deletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unlinked");
        QTest::newRow("deleted") << 204 << true;
        // A file the server no longer has counts as unlinked, since the wanted state is reached.
        QTest::newRow("gone already") << 404 << true;
        QTest::newRow("server error") << 500 << false;
        // Success is tied to particular statuses and not to the 2xx range.
        QTest::newRow("200 is not the answer of a deletion") << 200 << false;
    }

    void deletion()
    {
        QFETCH(int, status);
        QFETCH(bool, unlinked);
        ApiTestEnvironment api;
        api.server.script("/files/fi-1/", {TestHttpServer::text(status, "")});
        RemoteFilesProxy proxy;
        QSignalSpy done(&proxy, &RemoteFilesProxy::unlinked);
        QSignalSpy failed(&proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::unlinkFailed));
        proxy.unlink(fileWithId(QStringLiteral("fi-1")));
        QVERIFY(TestTime::waitFor([&] { return done.size() + failed.size() > 0; }, 15000));
        QCOMPARE(done.size(), unlinked ? 1 : 0);
        QCOMPARE(failed.size(), unlinked ? 0 : 1);
        // first() needs a non-empty spy; the two size checks above have made sure that the one
        // chosen here holds a signal.
        const QVariantList arguments = unlinked ? done.first() : failed.first();
        QCOMPARE(arguments.at(0).value<RemoteFile>().remoteFileUuid(), QStringLiteral("fi-1"));
        QCOMPARE(api.server.requestsTo("/files/fi-1/").first().method, QByteArray("DELETE"));
    }

    void cancelDropsPendingWorkSilently()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response slow = TestHttpServer::text(204, "");
        // The server takes the request but holds back its answer, which leaves time to cancel
        // while it is out.
        slow.hang = true;
        api.server.setHandler([slow](const TestHttpServer::Request &) { return slow; });
        RemoteFilesProxy proxy;
        QSignalSpy done(&proxy, &RemoteFilesProxy::unlinked);
        QSignalSpy failed(&proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::unlinkFailed));
        // Cancelled before they start: never sent, never reported.
        proxy.unlink(fileWithId(QStringLiteral("fi-1")));
        proxy.unlink(fileWithId(QStringLiteral("fi-2")));
        // Called without returning to the event loop after the two unlink() calls, so both are
        // still waiting to start.
        proxy.cancel();
        // Runs the event loop for a while, so that anything left in the queue would have had the
        // chance to be sent.
        QTest::qWait(300);
        QCOMPARE(api.server.requestCount(), 0);

        // Cancelled while out: it stops without a result.
        proxy.unlink(fileWithId(QStringLiteral("fi-3")));
        // Waits until the server has seen the request; cancelling sooner would repeat the case
        // above.
        QVERIFY(TestTime::waitFor([&] { return api.server.requestCount() == 1; }, 15000));
        proxy.cancel();
        QTest::qWait(300);
        QCOMPARE(done.size(), 0);
        QCOMPARE(failed.size(), 0);
        // Still the single request for "fi-3": cancelling neither repeats it nor brings back the
        // two dropped earlier.
        QCOMPARE(api.server.requestCount(), 1);
    }
};

CORVANTA_TEST_CLASS(FileTransfersTest)

#include "tst_FileTransfers.moc"
