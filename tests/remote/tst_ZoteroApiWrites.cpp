#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"

#include "network/NetworkAccess.h"
#include "network/NetworkFileLogger.h"
#include "remote/ZoteroApiRequestCollections.h"
#include "remote/ZoteroApiRequestDeleteditems.h"
#include "remote/ZoteroApiRequestItems.h"
#include "remote/ZoteroApiRequestTypes.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/Settings.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Arrival times, in milliseconds, of the requests the server received.
QList<qint64> zoteroArrivals(const QList<TestHttpServer::Request> &requests)
{
    QList<qint64> times;
    // The list's order is kept, so the difference between neighbouring times is the gap between
    // two successive requests.
    for (const TestHttpServer::Request &request : requests)
        times.append(request.receivedMs);
    return times;
}

// Builds the array for one write. A name's position matters: the answer refers to objects by
// index, so for {"A", "B", "C"} the entry "1" speaks of B.
ZoteroApiCreateCollections zoteroTestCollections(const QStringList &names)
{
    ZoteroApiCreateCollections collections;
    for (const QString &name : names) {
        ZoteroApiCreateCollection collection;
        collection.setName(name);
        collections.append(collection);
    }
    return collections;
}

} // namespace

// Writes to the stand-in Zotero library: partial failures, write tokens, the
// service's pacing, file uploads, and the API key kept out of every log.
class ZoteroApiWritesTest : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores arguments as QVariants and can do so only for types known to the meta-type
    // system. Without this the ApiError carried by the failure signals could not be read back.
    void initTestCase() { qRegisterMetaType<ApiError>("ApiError"); }

    // One write of three collections in which the server refuses the middle one. The call as a
    // whole still counts as a result, not a failure, and the caller has to look at the outcome of
    // each index.
    void partialFailureReportsEachObject()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        // Index 1 is B, so A and C must be stored and reported under "0" and "2", while "1"
        // appears among the failures with code 409.
        library.refuseInNextWrite(1, 409, QStringLiteral("Conflict"));
        ZoteroApiRequestCollections request;
        request.setUserId(library.userId());
        request.setApiKey(library.apiKey());
        QSignalSpy results(&request, &ZoteroApiRequestCollections::postCollectionsResult);
        request.postCollections(zoteroTestCollections({"A", "B", "C"}));
        QTRY_COMPARE(results.count(), 1);
        const auto answer = results.at(0).at(0).value<ZoteroApiMultiCreateCollectionResponse>();
        QCOMPARE(answer.success().keys(), (QStringList {"0", "2"}));
        QCOMPARE(answer.failed().value("1").code(), 409);
        QCOMPARE(answer.successful().value("2").data().name(), QStringLiteral("C"));
        QCOMPARE(library.collections().size(), 2);
        // The version is checked in three places that must agree: the stored object, the library
        // itself and the Last-Modified-Version header passed along as the signal's second
        // argument.
        const int version = answer.successful().value("0").version();
        QCOMPARE(version, library.libraryVersion());
        QCOMPARE(results.at(0)
                         .at(1)
                         .value<ApiRequest::ReplyHeaders>()
                         .value(Corvanta::CaseInsensitiveString("Last-Modified-Version"))
                         .toByteArray(),
                 QByteArray::number(version));
    }

    void retryAfterResendsTheSameWriteOnce()
    {
        // No other test in this class uses this key, so a wait that the client ties to a key
        // cannot spill over from one test into the next.
        ZoteroWebLibrary library(QStringLiteral("retryKeyA0000000000000"));
        const ZoteroApiHost host(library);
        // The first two requests get these scripted refusals, each asking for a wait of one
        // second. The third finds the script used up and is answered by the library.
        library.api.script(
                "/users/77/items",
                {ZoteroWebLibrary::retryAfter(429, 1), ZoteroWebLibrary::retryAfter(503, 1)});
        ZoteroApiRequestItems request;
        request.setUserId(library.userId());
        request.setApiKey(library.apiKey());
        QSignalSpy results(&request, &ZoteroApiRequestItems::postItemsResult);
        QSignalSpy failed(&request, &ZoteroApiRequestItems::postItemsFailed);
        QSignalSpy finished(&request, &ApiRequest::finished);
        request.postItems({QVariantMap {{"itemType", "book"}, {"title", "Once"}}});
        // Two waits of one second plus the transfers come too close to the five seconds that
        // QTRY_COMPARE allows by default, hence the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        // The refusals in between stay hidden from the caller: one finished, one result and no
        // failure for three requests on the wire.
        QCOMPARE(results.count(), 1);
        QCOMPARE(failed.count(), 0);
        const auto sent = library.api.requestsTo("/users/77/items");
        QCOMPARE(sent.size(), 3);
        // The token has to be present and identical on all three sends. It is what lets the server
        // recognise a resend, and a fresh token per attempt could store the same item twice.
        QVERIFY(!sent.at(0).header("Zotero-Write-Token").isEmpty());
        QCOMPARE(sent.at(1).header("Zotero-Write-Token"), sent.at(0).header("Zotero-Write-Token"));
        QCOMPARE(sent.at(2).header("Zotero-Write-Token"), sent.at(0).header("Zotero-Write-Token"));
        const QList<qint64> times = zoteroArrivals(sent);
        // Retry-After counts in seconds, so the value 1 means a gap of at least 1000 ms between
        // arrivals.
        QVERIFY2(times.at(1) - times.at(0) >= 1000,
                 qPrintable(QString::number(times.at(1) - times.at(0))));
        QVERIFY(times.at(2) - times.at(1) >= 1000);
        QCOMPARE(library.items().size(), 1);
    }

    void retryAfterGivesUpAfterThreeResends()
    {
        ZoteroWebLibrary library(QStringLiteral("retryKeyB0000000000000"));
        const ZoteroApiHost host(library);
        // Five refusals are scripted but four requests are expected: the first and three resends.
        // The spare one matters, since a client that went on resending would meet another refusal
        // and show up as a fifth request, not as a success.
        library.api.script(
                "/users/77/collections",
                {ZoteroWebLibrary::retryAfter(429, 1), ZoteroWebLibrary::retryAfter(429, 1),
                 ZoteroWebLibrary::retryAfter(503, 1), ZoteroWebLibrary::retryAfter(429, 1),
                 ZoteroWebLibrary::retryAfter(429, 1)});
        ZoteroApiRequestCollections request;
        request.setUserId(library.userId());
        request.setApiKey(library.apiKey());
        QSignalSpy failed(&request, &ZoteroApiRequestCollections::getCollectionsFailed);
        QSignalSpy finished(&request, &ApiRequest::finished);
        QSignalSpy retried(&request, &ApiRequest::retried);
        // A read this time, which shows that the resending is not limited to writes.
        request.getCollections(0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<ApiError>().errorMessage(),
                 QStringLiteral("ZoteroAPI unexpected response"));
        // The retried signal counts the resends and not the first send, so it is one less than the
        // number of requests.
        QCOMPARE(retried.count(), 3);
        const QList<qint64> times = zoteroArrivals(library.api.requestsTo("/users/77/collections"));
        QCOMPARE(times.size(), 4);
        for (int i = 1; i < times.size(); ++i)
            QVERIFY(times.at(i) - times.at(i - 1) >= 1000);
    }

    // The write is stored, but its answer is replaced by a 503. The client resends with the same
    // token, the server refuses it as used, and the caller is told of a failure although the
    // collection exists. A failure signal after a resend therefore does not prove that nothing was
    // written.
    void usedTokenIsRefusedAndNothingTwice()
    {
        ZoteroWebLibrary library(QStringLiteral("retryKeyC0000000000000"));
        const ZoteroApiHost host(library);
        // Applied, but the answer lost: the resend with the same token is refused.
        library.loseNextWriteAnswer(503, 1);
        ZoteroApiRequestCollections request;
        request.setUserId(library.userId());
        request.setApiKey(library.apiKey());
        QSignalSpy results(&request, &ZoteroApiRequestCollections::postCollectionsResult);
        QSignalSpy failed(&request, &ZoteroApiRequestCollections::postCollectionsFailed);
        QSignalSpy finished(&request, &ApiRequest::finished);
        request.postCollections(zoteroTestCollections({"Only once"}));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(results.count(), 0);
        QCOMPARE(failed.count(), 1);
        // Compared as int so that a mismatch prints both values.
        QCOMPARE(int(failed.at(0).at(0).value<ApiError>().errorType()),
                 int(ApiError::CommandFailed));
        QCOMPARE(failed.at(0).at(0).value<ApiError>().errorMessage(),
                 QStringLiteral("ZoteroAPI unexpected response"));
        // Two requests and one collection: the resend did arrive, and it added nothing.
        QCOMPARE(library.api.requestCount(), 2);
        QCOMPARE(library.collections().size(), 1);

        // A new call has a new token and is applied.
        request.postCollections(zoteroTestCollections({"Second"}));
        QTRY_COMPARE(results.count(), 1);
        QCOMPARE(library.collections().size(), 2);
    }

    void backoffHoldsBackTheSameKeyOnly()
    {
        ZoteroWebLibrary library(QStringLiteral("backoffKey000000000000"));
        const ZoteroApiHost host(library);
        // The next answer succeeds but asks for two seconds of quiet, which is why the first call
        // finishes normally and the following one has to wait.
        library.sendBackoffOnce(2);
        ZoteroApiRequestTypes request;
        request.setApiKey(library.apiKey());
        ZoteroApiRequestTypes other;
        other.setApiKey(QStringLiteral("anotherKey000000000000"));
        QSignalSpy finished(&request, &ApiRequest::finished);
        QSignalSpy otherFinished(&other, &ApiRequest::finished);
        request.getItemTypes();
        QTRY_COMPARE(finished.count(), 1);
        // Made at once, so it falls into the hold and must not reach the server yet.
        request.getItemTypes();
        // Another key is not held back (the stand-in refuses it: 403).
        QElapsedTimer clock;
        clock.start();
        other.getItemTypes();
        QTRY_COMPARE(otherFinished.count(), 1);
        // Well inside the held key's two seconds on a machine at speed; what
        // holds everywhere is that it finished while that key still waits.
        QVERIFY(clock.elapsed() < TestTime::scaled(1500));
        QCOMPARE(finished.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
        const QList<qint64> times = zoteroArrivals(library.api.requestsTo("/itemTypes"));
        // The refused call is recorded too. In order of arrival they are the first call, the other
        // key's call and the held one, so index 2 is the request that waited.
        QCOMPARE(times.size(), 3);
        // The client learns of the hold from the first answer, which is later than the first
        // arrival. Measured between arrivals, the gap can therefore not be shorter than the full
        // 2000 ms.
        QVERIFY2(times.at(2) - times.at(0) >= 2000,
                 qPrintable(QString::number(times.at(2) - times.at(0))));
        QVERIFY(times.at(1) - times.at(0) < 1500);
    }

    // Walks through the whole exchange: ask for authorisation, send the bytes to the storage host,
    // register the upload, then ask again with the same bytes for a second attachment, and
    // download the file.
    void fileUploadFromAuthorisationToRegistration()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        const QString attachment = library.addItem({{"itemType", "attachment"}});
        const QString other = library.addItem({{"itemType", "attachment"}});
        const QByteArray contents = "%PDF-1.4 the file's bytes";
        const QByteArray md5 = QCryptographicHash::hash(contents, QCryptographicHash::Md5).toHex();
        // Hash and size are derived from the contents, so they describe the bytes sent later. The
        // size here is 25.
        const QByteArray form = "md5=" + md5 + "&filename=paper.pdf&filesize="
                + QByteArray::number(contents.size()) + "&mtime=1700000000000";
        // Shared by the request object and the test's own transfers. It is declared before the
        // request, which holds a pointer to it, and so outlives it.
        NetworkAccess access;
        ZoteroApiRequestItems request(&access);
        request.setUserId(library.userId());
        request.setApiKey(library.apiKey());
        QSignalSpy authorised(&request, &ZoteroApiRequestItems::postFileAuthorizationResult);
        QSignalSpy registered(&request, &ZoteroApiRequestItems::postFileUploadFinishedResult);
        request.postFileAuthorization(attachment, form);
        QTRY_COMPARE(authorised.count(), 1);
        const auto answer = authorised.at(0).at(0).value<ZoteroApiMultiCreateFileResponse>();
        // For bytes the library does not have yet, the answer carries a url and an upload key and
        // no exists value. The second authorisation below gives the reverse.
        QVERIFY(!answer.existsHasValue());
        QVERIFY(answer.urlHasValue() && answer.uploadkeyHasValue());

        // The caller's own upload, to the storage host.
        QNetworkRequest upload((QUrl(answer.url())));
        upload.setHeader(QNetworkRequest::ContentTypeHeader, answer.contenttype());
        // The answer dictates the body's frame: its prefix, the raw bytes, then its suffix, sent
        // with its content type.
        QNetworkReply *reply = access.post(
                upload, answer.prefix().toUtf8() + contents + answer.suffix().toUtf8());
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        reply->deleteLater();

        // The upload key from the authorisation ties the stored bytes to this attachment. After
        // this step the library gives them out as the attachment's file.
        request.postFileUploadFinished(attachment, "upload=" + answer.uploadkey().toUtf8());
        QTRY_COMPARE(registered.count(), 1);
        QCOMPARE(registered.at(0).at(0).toByteArray(), QByteArray());
        QCOMPARE(library.file(attachment), contents);

        // The same bytes again: the library holds them already.
        request.postFileAuthorization(other, form);
        // The spy still holds the first answer, so the new one is at index 1.
        QTRY_COMPARE(authorised.count(), 2);
        const auto exists = authorised.at(1).at(0).value<ZoteroApiMultiCreateFileResponse>();
        QVERIFY(exists.existsHasValue());
        QCOMPARE(exists.exists(), 1);
        QVERIFY(!exists.urlHasValue());

        // Downloads come from the storage host, through a redirect.
        QNetworkRequest download(library.api.url("/users/77/items/" + attachment + "/file"));
        download.setRawHeader("Zotero-API-Key", library.apiKey().toUtf8());
        // Set explicitly because Qt versions differ in whether they follow redirects by default.
        // Unfollowed, the reply would end with the redirect and without the file.
        download.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *fetched = access.get(download);
        QTRY_VERIFY(fetched->isFinished());
        QCOMPARE(fetched->readAll(), contents);
        // After a redirect the reply's url is the final one, so the port proves which server
        // delivered the bytes.
        QCOMPARE(fetched->url().port(), library.storage.serverPort());
        fetched->deleteLater();
    }

    // Runs the same nine calls with the right key and with a wrong one at the most talkative log
    // settings, then searches the application log, the network log and the error texts for both
    // keys.
    void apiKeyNeverLogged()
    {
        ZoteroWebLibrary library(QStringLiteral("neverLoggedKey7777777"));
        const ZoteroApiHost host(library);
        const QString wrongKey = QStringLiteral("wrongLoggedKey8888888");
        library.addCollection(QStringLiteral("F"));
        const QString attachment = library.addItem({{"itemType", "attachment"}});
        Settings::global()->setValue(Settings::General_VerboseLogging, true,
                                     Settings::RunOnlyStorage);
        LogCapture log;
        applicationFileDebugLog()->setLogLevel(DebugLog::Verbose);
        QTemporaryDir dir;
        const QString networkLogPath = dir.filePath(QStringLiteral("network.log"));
        QStringList errorTexts;
        {
            // The network log is read after this block has ended. By then the logger is destroyed,
            // and before it the requests that used the NetworkAccess; being declared after that
            // object, the logger also goes first of the two.
            NetworkAccess access;
            NetworkFileLogger networkLog(&access, networkLogPath);
            for (const QString &key : {library.apiKey(), wrongKey}) {
                ZoteroApiRequestCollections collections(&access);
                ZoteroApiRequestDeleteditems deleted(&access);
                ZoteroApiRequestItems items(&access);
                ZoteroApiRequestTypes types(&access);
                collections.setUserId(library.userId());
                deleted.setUserId(library.userId());
                items.setUserId(library.userId());
                // The casts give the braced list a single element type, so key and error handler
                // are set through the base class. The user id is set separately above, as the item
                // type calls need none.
                for (ZoteroApiRequest *request : {static_cast<ZoteroApiRequest *>(&collections),
                                                  static_cast<ZoteroApiRequest *>(&deleted),
                                                  static_cast<ZoteroApiRequest *>(&items),
                                                  static_cast<ZoteroApiRequest *>(&types)}) {
                    request->setApiKey(key);
                    connect(request, &ApiRequest::callFailed, this,
                            [&errorTexts](const QUrl &, const ApiError &error) {
                                errorTexts << error.toString() << error.errorMessage()
                                           << error.friendlyMessage();
                            });
                }
                // The calls overlap and may end in any order, so the test waits for the sum: 2 for
                // collections, 1 for deleted items, 4 for items and 2 for types make 9. Failed
                // calls count as well, since finished follows either outcome.
                QSignalSpy done[] = {{&collections, &ApiRequest::finished},
                                     {&deleted, &ApiRequest::finished},
                                     {&items, &ApiRequest::finished},
                                     {&types, &ApiRequest::finished}};
                collections.getCollections(0);
                collections.postCollections(zoteroTestCollections({"Logged"}));
                deleted.deletedItems(0);
                items.getItems(0, 1);
                items.postItems({QVariantMap {{"itemType", "book"}}});
                items.postFileAuthorization(attachment, "md5=0&filename=a&filesize=1");
                items.postFileUploadFinished(attachment, "upload=none");
                types.getItemTypes();
                types.getItemTypeFields(QStringLiteral("book"));
                QTRY_COMPARE(done[0].count() + done[1].count() + done[2].count() + done[3].count(),
                             9);
            }
            // Both keys' calls failed somewhere, and succeeded somewhere.
            QVERIFY(errorTexts.contains(QStringLiteral("ZoteroAPI authentication failed")));
            QVERIFY(errorTexts.contains(QStringLiteral("ZoteroAPI unexpected response")));
        }
        // Log level and setting belong to the whole process, and verbose values left behind would
        // change what later tests log.
        applicationFileDebugLog()->setLogLevel(DebugLog::Standard);
        Settings::global()->remove(Settings::General_VerboseLogging);

        const QString logText = log.text();
        QFile networkFile(networkLogPath);
        QVERIFY(networkFile.open(QIODevice::ReadOnly));
        const QString networkText = QString::fromUtf8(networkFile.readAll());
        // The logs did record these calls, headers and all.
        QVERIFY(logText.contains(QStringLiteral("ZoteroAPI response:")));
        QVERIFY(networkText.contains(QStringLiteral("Zotero-API-Key")));
        // The checks for recorded content come first because an empty log would pass this search
        // without proving anything.
        for (const QString &key : {library.apiKey(), wrongKey}) {
            QVERIFY2(!logText.contains(key), qPrintable(logText));
            QVERIFY2(!networkText.contains(key), qPrintable(networkText));
            QVERIFY(!errorTexts.join(QLatin1Char('\n')).contains(key));
        }
    }
};

CORVANTA_TEST_CLASS(ZoteroApiWritesTest)

#include "tst_ZoteroApiWrites.moc"
