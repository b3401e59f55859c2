/*
 * Runs whole sync passes against local test servers that play a web library's API and its storage
 * host, then checks the pass's summary, the attached documents and the download folder. Each test
 * fills the web library and takes the server's working handler. It then sets a wrapper that passes
 * requests on to that handler and spoils chosen answers. The wrapper has to be in place before the
 * pass runs, or the pass would meet a well-behaved server. Wrappers capture the test's locals by
 * reference, so passes must run inside the test function.
 */
#include "common/PackedBody.h"
#include "common/TestRegistry.h"
#include "importExport/ZoteroSyncLibrary.h"

#include "shared/settings/Locations.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// The files of a web library pass against a storage host that misbehaves:
// busy at every few calls, packing what it sends, refusing, redirecting.
// Whatever it does, no file is lost that could be had, none is kept that
// was refused, and the pass says why a file is missing.
class ZoteroApiSyncFilesTest : public QObject
{
    Q_OBJECT

    static QVariantMap article(const QString &title)
    {
        return {{"itemType", "journalArticle"}, {"title", title}};
    }

    // Lists names only, not sizes or contents, and leaves out subfolders. Hidden files count too,
    // so a leftover with a dot name would show up as a difference.
    static QStringList downloadFolderFiles()
    {
        return QDir(Locations::downloadLocation()).entryList(QDir::Files | QDir::Hidden);
    }

private slots:
    void busyStorageLosesNoFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("503 at every fourth storage call") << 503;
    }

    // A storage host busy at every fourth call: each file told to wait is
    // asked again in its turn, and the pass has every file.
    void busyStorageLosesNoFile()
    {
        QFETCH(int, status);
        // A key of its own: the service's waits are kept per key.
        ZoteroWebLibrary web(QStringLiteral("busyKey%1").arg(status), QStringLiteral("77"));
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Many files"));
        QStringList md5s;
        // Every file has its own contents and so its own MD5. One file attached twice in place of
        // another can't pass for a full set.
        for (int i = 0; i < 10; ++i) {
            const QByteArray contents = "%PDF-1.4 file " + QByteArray::number(i);
            web.addStoredFile(item, contents);
            md5s.append(ZoteroSyncLibrary::md5(contents));
        }
        // Counts every storage request, repeats included, so the count and not the file decides
        // who is told to wait. If each file takes one request and a refused one is asked again,
        // ten files need 13 calls: 4, 8 and 12 are refused and ten are served.
        int calls = 0;
        const TestHttpServer::Handler storage = web.storage.handler();
        web.storage.setHandler([&](const TestHttpServer::Request &request) {
            if (++calls % 4 == 0)
                return ZoteroWebLibrary::retryAfter(status, 1);
            return storage(request);
        });

        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        // Both lists are sorted because the order in which files arrive is not under test.
        // Comparing whole lists catches a lost, doubled or altered file alike.
        QStringList had = ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item));
        had.sort();
        md5s.sort();
        QCOMPARE(had, md5s);
    }

    void refusedFilesLeaveNothingBehind_data()
    {
        // The fault picks the branch in the storage wrapper, and the cause is a fragment looked
        // for in the pass's summary. A fault the wrapper doesn't know falls into its last branch,
        // so a mistyped one would run the "longer" case.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("other bytes than the listed MD5") << "other bytes"
                                                         << "MD5";
        QTest::newRow("packed in a way that cannot be unpacked") << "unknown packing"
                                                                 << "sent a packed answer";
        QTest::newRow("longer than listed") << "longer"
                                            << "more than the file's listed size";
    }

    // A refused file stays nowhere: after three passes of refusals the
    // download folder holds what it held before, and every pass names why.
    void refusedFilesLeaveNothingBehind()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Refused"));
        QList<QByteArray> refusedPaths;
        for (int i = 0; i < 4; ++i) {
            const QString key = web.addStoredFile(item, "%PDF-1.4 listed " + QByteArray::number(i));
            refusedPaths.append("/files/" + key.toUtf8());
        }
        // A fifth file whose path is not among the refused ones. It shows that four refusals don't
        // cost the document a file that could be had.
        web.addStoredFile(item, "%PDF-1.4 good");
        const TestHttpServer::Handler storage = web.storage.handler();
        web.storage.setHandler([&](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = storage(request);
            if (!refusedPaths.contains(request.path()))
                return response;
            // "%PDF-1.4 listed 0" becomes "%PDF-1.4 LISTED 0": still 17 bytes, so a check of the
            // size alone would let it through and the MD5 has to tell. This works only while the
            // contents hold lower-case letters.
            if (fault == QLatin1String("other bytes"))
                response.body = response.body.toUpper(); // as long as listed
            else if (fault == QLatin1String("unknown packing"))
                response.header("Content-Encoding", "br");
            else
                response.body += QByteArray(2 * 1024 * 1024, 'x'); // beyond any slack
            return response;
        });

        ZoteroSyncLibrary library(web);
        // Taken before the first pass, since the folder may already hold files from elsewhere and
        // need not be empty.
        const QStringList before = downloadFolderFiles();
        // The later passes show that refused files are still reported, four each time, and that
        // the good file is not fetched into a second copy.
        for (int pass = 0; pass < 3; ++pass) {
            const QString result = library.pass();
            QVERIFY2(result.startsWith(QLatin1String("error: "))
                             && result.contains(QStringLiteral("4 file(s) could not be downloaded"))
                             && result.contains(cause),
                     qPrintable(result));
            // The good file is kept, attached; nothing else came.
            const QList<DocumentFile> attached = library.documentsByKey().value(item)->files();
            // A failed comparison leaves the test here, so first() below is not called on an empty
            // list.
            QCOMPARE(attached.size(), 1);
            const QString good = QFileInfo(attached.first().localFilePath()).fileName();
            // Built afresh from the first listing in every pass, so names can't pile up and hide a
            // leftover. The good file's name is added only if it wasn't there before, as a folder
            // lists a name once.
            QStringList expected = before;
            if (!expected.contains(good))
                expected.append(good);
            expected.sort();
            QCOMPARE(downloadFolderFiles(), expected);
        }
        // The folder check above compares names alone; this one proves that the attached file
        // holds the good bytes.
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(library.documentsByKey().value(item)),
                 QStringList {ZoteroSyncLibrary::md5("%PDF-1.4 good")});
    }

    void packedAnswersAreUnpacked_data()
    {
        // The first column picks which server is wrapped and which of its answers are packed, the
        // second how they are packed.
        QTest::addColumn<QString>("packed");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("a file, gzip") << "file" << QByteArray("gzip");
        QTest::newRow("a file, deflate") << "file" << QByteArray("deflate");
        QTest::newRow("the items listing, gzip") << "listing" << QByteArray("gzip");
    }

    // A server that packs its answers though the program asks for them as
    // they are: a packed file is attached as its unpacked bytes, a packed
    // listing read as its unpacked text.
    void packedAnswersAreUnpacked()
    {
        QFETCH(QString, packed);
        QFETCH(QByteArray, encoding);
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Packed"));
        // 20009 bytes, nearly all one letter, so the packed form is far shorter than the file.
        // Packed bytes saved as they came would differ in both length and MD5.
        const QByteArray contents = "%PDF-1.4 " + QByteArray(20000, 'p');
        web.addStoredFile(item, contents);
        // Packs the body and names the packing in the header together, as one without the other
        // would be a broken answer. In HTTP "deflate" means the zlib format, hence zlibDeflate.
        const auto pack = [encoding](TestHttpServer::Response &response) {
            response.body = encoding == "gzip" ? PackedBody::gzip(response.body)
                                               : PackedBody::zlibDeflate(response.body);
            response.header("Content-Encoding", encoding);
        };
        // A reference, so that the handler is set on the web library's own server.
        TestHttpServer &server = packed == QLatin1String("file") ? web.storage : web.api;
        const TestHttpServer::Handler handler = server.handler();
        server.setHandler([&, handler](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = handler(request);
            // Only the answer under test is packed; other requests to the same server get theirs
            // unchanged. The listing's path must match exactly, so longer paths below it stay
            // plain.
            const bool file = request.path().startsWith("/files/");
            const bool listing = request.path() == "/users/77/items";
            if ((packed == QLatin1String("file") && file)
                || (packed == QLatin1String("listing") && listing))
                pack(response);
            return response;
        });

        ZoteroSyncLibrary library(web);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        const Document::Pointer document = library.documentsByKey().value(item);
        // Stops here if the listing gave no such item, before the document is used below.
        QVERIFY(document);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Packed"));
        QCOMPARE(ZoteroSyncLibrary::fileMd5s(document),
                 QStringList {ZoteroSyncLibrary::md5(contents)});
    }

    void failuresNameTheirCause_data()
    {
        // Causes such as "(403" leave the bracket open on purpose: the status must be named, but
        // what follows it may vary.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("storage 403") << "403"
                                     << "refused access to the file (403";
        QTest::newRow("storage 404") << "404"
                                     << "does not have the file (404";
        QTest::newRow("storage redirects https to http")
                << "to http"
                << "Refused a redirect from an encrypted (https) address";
        QTest::newRow("storage answers 308") << "308"
                                             << "a redirect (308";
        QTest::newRow("listing redirected to a host that answers 403") << "listing 403"
                                                                       << "answered 403";
        QTest::newRow("listing answers 308") << "listing 308"
                                             << "a redirect (308";
        QTest::newRow("listing packed in a way that cannot be unpacked") << "listing br"
                                                                         << "sent a packed answer";
    }

    // A pass that fails says why, as the user can act on it: in its summary
    // and in the log; another host's refusal is no word on the key.
    void failuresNameTheirCause()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        const LogCapture log;
        ZoteroWebLibrary web;
        const ZoteroApiHost host(web);
        const QString item = web.addItem(article("Cause"));
        const QString key = web.addStoredFile(item, "%PDF-1.4 cause");
        // A host apart from the API, reached only through the redirected listing. Its 403 is
        // therefore not the API's own answer about the key.
        TestHttpServer elsewhere(true);
        elsewhere.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(403, "Request has expired");
        });
        // Serves the very bytes of the stored file. If the redirect to it were followed, the
        // download would succeed and nothing but the checks below would tell.
        TestHttpServer plain(false);
        plain.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "%PDF-1.4 cause", "application/pdf");
        });
        const TestHttpServer::Handler storage = web.storage.handler();
        // Rows about the listing match none of these faults, so storage then answers as usual and
        // the failure can come only from the API side.
        web.storage.setHandler([&](const TestHttpServer::Request &request) {
            if (fault == QLatin1String("403") || fault == QLatin1String("404"))
                return TestHttpServer::text(fault.toInt(), "No");
            if (fault == QLatin1String("to http"))
                return TestHttpServer::redirect(302, plain.url("/file.pdf").toEncoded());
            if (fault == QLatin1String("308"))
                return TestHttpServer::redirect(308, "/files/elsewhere");
            return storage(request);
        });
        const TestHttpServer::Handler api = web.api.handler();
        web.api.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == "/users/77/items" && fault == QLatin1String("listing 403"))
                return TestHttpServer::redirect(302, elsewhere.url("/items").toEncoded());
            if (request.path() == "/users/77/items" && fault == QLatin1String("listing 308"))
                return TestHttpServer::redirect(308, "/users/77/items/moved");
            // The listing itself is intact and readable; only its header claims a packing. The
            // pass has to go by the header and report it.
            TestHttpServer::Response response = api(request);
            if (request.path() == "/users/77/items" && fault == QLatin1String("listing br"))
                response.header("Content-Encoding", "br");
            return response;
        });
        Q_UNUSED(key)

        ZoteroSyncLibrary library(web);
        const QString result = library.pass();
        QVERIFY2(result.startsWith(QLatin1String("error: ")) && result.contains(cause),
                 qPrintable(result));
        // That advice would send the user to change a key that was not at fault, which matters
        // most in the rows answering 403.
        QVERIFY2(!result.contains(QStringLiteral("check the permissions")), qPrintable(result));
        QVERIFY2(!result.contains(QStringLiteral("Unknown error")), qPrintable(result));
        QVERIFY2(log.text().contains(cause), qPrintable(cause));
        // Holds in every row, as only "to http" hands out this address. There it proves the
        // redirect was refused before a request went out unencrypted.
        QCOMPARE(plain.requestCount(), 0);
    }
};

// The moc include comes after the class because the class is defined in this source file and the
// generated code needs its full definition.
CORVANTA_TEST_CLASS(ZoteroApiSyncFilesTest)
#include "tst_ZoteroApiSyncFiles.moc"
