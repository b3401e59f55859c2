#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"
#include "remote/PagedListing.h"

#include "network/NetworkAccess.h"
#include "remote/ApiClearPersonalGroupTasklet.h"
#include "remote/ApiDeleteMultipleDocumentsTasklet.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The personal library on the server: listings of the library, the trash
// and the folders, and deletions that answer after a delay; the deletion of
// the record named failing is refused.
struct PersonalLibrary
{
    PagedListing documents;
    PagedListing trash;
    PagedListing folders;
    QString failing;
    int delayMs = 0;

    TestHttpServer::Response handle(const TestHttpServer::Request &request) const
    {
        const QByteArray path = request.path();
        if (request.method == "GET") {
            if (path == "/documents/")
                return documents.page(request);
            if (path == "/trash/")
                return trash.page(request);
            if (path == "/folders/")
                return folders.page(request);
            return TestHttpServer::text(404, "");
        }
        TestHttpServer::Response response = TestHttpServer::text(204, "");
        if (!failing.isEmpty() && path.contains("/" + failing.toUtf8() + "/"))
            response = ApiTestEnvironment::json(
                    500, QVariantMap {{QStringLiteral("message"), QStringLiteral("refused")}});
        response.delayMs = delayMs;
        return response;
    }
};

QStringList deletions(const TestHttpServer &server)
{
    QStringList paths;
    for (const TestHttpServer::Request &request : server.requests()) {
        if (request.method == "DELETE")
            paths << QString::fromUtf8(request.path());
    }
    return paths;
}

// Deletions whose reply is still under way in the process.
int runningDeletions()
{
    int count = 0;
    const auto replies = NetworkAccess::sharedNetworkAccess()->findChildren<QNetworkReply *>();
    for (const QNetworkReply *reply : replies) {
        if (reply->operation() == QNetworkAccessManager::DeleteOperation && reply->isRunning())
            ++count;
    }
    return count;
}

struct ClearingLog
{
    explicit ClearingLog(ApiClearPersonalGroupTasklet &tasklet)
        : cleared(&tasklet, &ApiClearPersonalGroupTasklet::clearedPersonalGroup)
        , failed(&tasklet, &ApiClearPersonalGroupTasklet::clearPersonalFailed)
        , canceled(&tasklet, &ApiClearPersonalGroupTasklet::clearPersonalCanceled)
    {
        QObject::connect(&tasklet, &ApiClearPersonalGroupTasklet::clearedPersonalStatus,
                         [this](const QString &message) { statuses << message; });
    }

    bool waitForEnd(int timeoutMs = 30000)
    {
        return TestTime::waitFor(
                [this] { return cleared.count() + failed.count() + canceled.count() > 0; },
                timeoutMs);
    }

    QSignalSpy cleared;
    QSignalSpy failed;
    QSignalSpy canceled;
    QStringList statuses;
};

} // namespace

class ApiDeletionTaskletsTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyLibraryOnlyLists()
    {
        ApiTestEnvironment api;
        const PersonalLibrary library;
        api.server.setHandler([&](const TestHttpServer::Request &r) { return library.handle(r); });

        QSharedPointer<ApiClearPersonalGroupTasklet> tasklet(
                new ApiClearPersonalGroupTasklet(nullptr), &QObject::deleteLater);
        ClearingLog log(*tasklet);
        tasklet->run();
        QVERIFY(log.waitForEnd());
        QCOMPARE(log.cleared.count(), 1);
        QCOMPARE(log.statuses,
                 (QStringList {QStringLiteral("Retrieving list of documents (0)"),
                               QStringLiteral("Retrieving list of documents from trash (0)"),
                               QStringLiteral("Retrieving list of folders (0)")}));
        QVERIFY(deletions(api.server).isEmpty());
    }

    void deletesDocumentsTrashAndTopLevelFolders()
    {
        ApiTestEnvironment api;
        PersonalLibrary library;
        library.documents = PagedListing::documents(2);
        library.trash = PagedListing::documents(1, QStringLiteral("trashed-"));
        library.folders.records = {PagedListing::folder(QStringLiteral("A")),
                                   PagedListing::folder(QStringLiteral("B"), QStringLiteral("A")),
                                   PagedListing::folder(QStringLiteral("C"), QStringLiteral("B")),
                                   PagedListing::folder(QStringLiteral("D"), QString(""))};
        api.server.setHandler([&](const TestHttpServer::Request &r) { return library.handle(r); });

        QSharedPointer<ApiClearPersonalGroupTasklet> tasklet(
                new ApiClearPersonalGroupTasklet(nullptr), &QObject::deleteLater);
        ClearingLog log(*tasklet);
        tasklet->run();
        QVERIFY(log.waitForEnd());
        QCOMPARE(log.cleared.count(), 1);
        QCOMPARE(log.failed.count(), 0);

        QStringList deleted = deletions(api.server);
        std::sort(deleted.begin(),
                  deleted.begin() + 2); // the two documents in any order
        QCOMPARE(deleted,
                 (QStringList {QStringLiteral("/documents/doc-1/"),
                               QStringLiteral("/documents/doc-2/"),
                               QStringLiteral("/trash/trashed-1/"), QStringLiteral("/folders/A/"),
                               QStringLiteral("/folders/D/")}));
        QVERIFY(log.statuses.contains(QStringLiteral("Retrieving list of documents (2)")));
        QVERIFY(log.statuses.contains(QStringLiteral("Deleting documents (2)")));
        QVERIFY(log.statuses.contains(
                QStringLiteral("Retrieving list of documents from trash (1)")));
        QVERIFY(log.statuses.contains(QStringLiteral("Retrieving list of folders (4)")));
        QCOMPARE(log.statuses.last(), QStringLiteral("Deleting folders (2)"));
    }

    void atMostAHundredDeletionsAtOnce()
    {
        ApiTestEnvironment api;
        PersonalLibrary library;
        library.delayMs = 20;
        api.server.setHandler([&](const TestHttpServer::Request &r) { return library.handle(r); });

        QStringList uuids;
        for (int i = 1; i <= 250; ++i)
            uuids << QStringLiteral("doc-%1").arg(i);
        QSharedPointer<ApiDeleteMultipleDocumentsTasklet> tasklet(
                new ApiDeleteMultipleDocumentsTasklet(nullptr), &QObject::deleteLater);
        tasklet->setParameters(uuids, ApiDeleteDocumentTasklet::Documents);
        QSignalSpy progress(tasklet.data(), &ApiDeleteMultipleTasklet::progress);
        QSignalSpy success(tasklet.data(), &ApiDeleteMultipleTasklet::success);
        int peak = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { peak = qMax(peak, runningDeletions()); });
        sampler.start(1);
        tasklet->run();
        QVERIFY(success.wait(TestTime::scaled(60000)));
        sampler.stop();

        QCOMPARE(success.count(), 1);
        QCOMPARE(progress.count(), 250);
        QCOMPARE(progress.last().at(0).toULongLong(), 250ULL);
        QCOMPARE(progress.last().at(1).toULongLong(), 250ULL);
        QCOMPARE(peak, 100);
        QCOMPARE(deletions(api.server).size(), 250);
        QVERIFY(!tasklet->isCanceled());
    }

    void failureStopsThePendingDeletions()
    {
        ApiTestEnvironment api;
        PersonalLibrary library;
        library.documents = PagedListing::documents(250);
        library.failing = QStringLiteral("doc-3");
        library.delayMs = 20;
        api.server.setHandler([&](const TestHttpServer::Request &r) { return library.handle(r); });

        QSharedPointer<ApiClearPersonalGroupTasklet> tasklet(
                new ApiClearPersonalGroupTasklet(nullptr), &QObject::deleteLater);
        ClearingLog log(*tasklet);
        tasklet->run();
        QVERIFY(log.waitForEnd());
        QTest::qWait(300);
        QCOMPARE(log.cleared.count(), 0);
        QVERIFY(log.failed.count() >= 1);
        QCOMPARE(log.failed.first().first().value<ApiError>().networkError().httpStatus(), 500);
        const int sent = deletions(api.server).size();
        QVERIFY2(sent < 250, qPrintable(QString::number(sent)));
        QCOMPARE(runningDeletions(), 0);
        // Nothing after the failure: no trash listing, no further deletion.
        QVERIFY(api.server.requestsTo("/trash/").isEmpty());
    }

    void cancelEndsTheClearing()
    {
        ApiTestEnvironment api;
        PersonalLibrary library;
        library.documents = PagedListing::documents(40);
        library.delayMs = 100;
        api.server.setHandler([&](const TestHttpServer::Request &r) { return library.handle(r); });

        QSharedPointer<ApiClearPersonalGroupTasklet> tasklet(
                new ApiClearPersonalGroupTasklet(nullptr), &QObject::deleteLater);
        ClearingLog log(*tasklet);
        tasklet->run();
        QVERIFY(TestTime::waitFor([&] { return !deletions(api.server).isEmpty(); }, 15000));
        tasklet->cancel();
        QCOMPARE(log.statuses.last(), QStringLiteral("Operation was canceled by user."));
        QCOMPARE(log.canceled.count(), 1);
        QTest::qWait(500);
        // Those not yet under way are never sent; nothing follows.
        QVERIFY(deletions(api.server).size() < 40);
        QVERIFY(api.server.requestsTo("/trash/").isEmpty());
        QCOMPARE(runningDeletions(), 0);
        QCOMPARE(log.cleared.count(), 0);
        QCOMPARE(log.failed.count(), 0);
        QCOMPARE(log.statuses.last(), QStringLiteral("Operation was canceled by user."));
    }
};

CORVANTA_TEST_CLASS(ApiDeletionTaskletsTest)
#include "tst_ApiDeletionTasklets.moc"
