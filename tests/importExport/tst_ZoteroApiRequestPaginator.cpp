#include "common/TestRegistry.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"

#include "importExport/ZoteroApiRequestPaginator.h"
#include "network/NetworkAccess.h"
#include "remote/ZoteroApiRequestCollections.h"
#include "remote/ZoteroApiRequestItems.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {

using ZoteroItemPaginator = ZoteroApiRequestPaginator<ZoteroApiRequestItems, ZoteroApiItemList>;
using ZoteroCollectionPaginator
        = ZoteroApiRequestPaginator<ZoteroApiRequestCollections, ZoteroApiCollectionList>;

// A paginator over the items of the stand-in library, its credentials set,
// with spies on what its owner hears.
struct ZoteroItemPaging
{
    // The initialisers depend on the order in which the members are declared: access comes before
    // the paginator that takes its address, and the paginator before the spies that connect to its
    // notifier and its request. Moving a field up or down would hand an object not yet constructed
    // to the ones after it. The spies listen before a test starts the listing, so they hear it
    // from its first signal.
    explicit ZoteroItemPaging(const ZoteroWebLibrary &library)
        : paginator(&access, &ZoteroApiRequestItems::getItemsResult)
        , progress(paginator.notifier().data(), &PageNotifier::pageProgress)
        , finished(paginator.notifier().data(), &PageNotifier::finished)
        , failed(paginator.request(), &ZoteroApiRequestItems::getItemsFailed)
        , refused(paginator.notifier().data(), &PageNotifier::failed)
    {
        paginator.request()->setUserId(library.userId());
        paginator.request()->setApiKey(library.apiKey());
    }

    QList<QPair<int, int>> progressSeen() const
    {
        QList<QPair<int, int>> seen;
        for (const QList<QVariant> &arguments : progress)
            seen.append({arguments.at(0).toInt(), arguments.at(1).toInt()});
        return seen;
    }

    // Keeps the order of the results, so a comparison with the list from zoteroPagingAddItems also
    // catches pages joined in the wrong order and objects collected twice.
    QStringList keys() const
    {
        QStringList keys;
        for (const ZoteroApiItem &item : paginator.results())
            keys.append(item.key());
        return keys;
    }

    NetworkAccess access;
    ZoteroItemPaginator paginator;
    QSignalSpy progress;
    QSignalSpy finished;
    // There are two ways to fail. This spy hears the request's getItemsFailed, for a page that
    // came back as an error or could not be parsed; refused hears the notifier, for a listing the
    // paginator gave up following although its pages were readable. Tests check both, so one kind
    // cannot pass for the other.
    QSignalSpy failed;
    QSignalSpy refused;
};

QStringList zoteroPagingAddItems(ZoteroWebLibrary &library, int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(library.addItem({{"itemType", "book"}, {"title", QString::number(i)}}));
    return keys;
}

// The answer without its Link and Total-Results headers.
void zoteroPagingDropHeaders(TestHttpServer::Response &response)
{
    QList<QPair<QByteArray, QByteArray>> kept;
    for (const auto &header : response.headers) {
        if (header.first != "Link" && header.first != "Total-Results")
            kept.append(header);
    }
    response.headers = kept;
}

// The stand-in's answers to the first listing, with its Link and
// Total-Results headers replaced (a null value drops the header).
void zoteroPagingRewriteHeaders(ZoteroWebLibrary &library, const QByteArray &link,
                                const QByteArray &total)
{
    // The handler in place is copied before setHandler replaces it, and the lambda holds copies of
    // it and of both headers, so it stays valid after this function returns. Any request to the
    // items path gets the same replaced headers, whatever its query says; other paths keep their
    // own.
    const TestHttpServer::Handler original = library.api.handler();
    library.api.setHandler([original, link, total](const TestHttpServer::Request &request) {
        TestHttpServer::Response response = original(request);
        if (request.path() != "/users/77/items")
            return response;
        zoteroPagingDropHeaders(response);
        if (!link.isNull())
            response.header("Link", link);
        if (!total.isNull())
            response.header("Total-Results", total);
        return response;
    });
}

QUrlQuery zoteroPagingQuery(const TestHttpServer::Request &request)
{
    const int mark = request.target.indexOf('?');
    return QUrlQuery(mark < 0 ? QString() : QString::fromUtf8(request.target.mid(mark + 1)));
}

} // namespace

// Long Zotero listings read page by page through the "Link" header, against
// the stand-in library over HTTPS.
class ZoteroApiRequestPaginatorTest : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy stores signal arguments as QVariants, so the error type carried by getItemsFailed
    // must be known to the meta-type system before a spy is set on that signal.
    void initTestCase() { qRegisterMetaType<ApiError>("ApiError"); }

    void itemPagesCollectedInOrder()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        const QStringList keys = zoteroPagingAddItems(library, 60);
        ZoteroItemPaging paging(library);

        paging.paginator.request()->getItems(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(paging.finished.count(), 1, 20000);

        // 60 items at 25 a page arrive as 25, 25 and 10. The first two pages report 25 and 50 of
        // 60; the third has no page after it and ends in finished, without a progress signal of
        // its own.
        const QList<QPair<int, int>> expected {{25, 60}, {50, 60}};
        QCOMPARE(paging.progressSeen(), expected);
        QCOMPARE(paging.failed.count(), 0);
        QCOMPARE(paging.keys(), keys);
        const QList<TestHttpServer::Request> sent = library.api.requestsTo("/users/77/items");
        QCOMPARE(sent.size(), 3);
        for (int i = 0; i < sent.size(); ++i) {
            // Every page goes with the key and the first call's parameters.
            QCOMPARE(sent.at(i).header("Zotero-API-Key"), library.apiKey().toUtf8());
            QCOMPARE(sent.at(i).header("limit"), QByteArray("25"));
            const QUrlQuery query = zoteroPagingQuery(sent.at(i));
            QCOMPARE(query.queryItemValue("since"), QStringLiteral("0"));
            QCOMPARE(query.queryItemValue("includeTrashed"), QStringLiteral("1"));
            // The first request has no start, and an absent parameter reads as an empty string.
            // The later two carry 25 and 50, taken from the next link of the page before them.
            QCOMPARE(query.queryItemValue("start"), i == 0 ? QString() : QString::number(25 * i));
        }
    }

    // Uses the template with the other request and list types, so paging is shown not to depend on
    // items. 30 collections make two pages: one progress signal with 25 of 30, then finished once
    // the last five are in.
    void collectionPagesCollected()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        QStringList names;
        for (int i = 0; i < 30; ++i) {
            names.append(QStringLiteral("Shelf %1").arg(i));
            library.addCollection(names.last());
        }
        NetworkAccess access;
        ZoteroCollectionPaginator paginator(&access,
                                            &ZoteroApiRequestCollections::getCollectionsResult);
        paginator.request()->setUserId(library.userId());
        paginator.request()->setApiKey(library.apiKey());
        QSignalSpy progress(paginator.notifier().data(), &PageNotifier::pageProgress);
        QSignalSpy finished(paginator.notifier().data(), &PageNotifier::finished);

        paginator.request()->getCollections(0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.at(0), (QList<QVariant> {25, 30}));
        QStringList received;
        for (const ZoteroApiCollection &collection : paginator.results())
            received.append(collection.data().name());
        QCOMPARE(received, names);
    }

    void lastPageEndsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::newRow("no Link header") << QByteArray();
        QTest::newRow("no next link")
                << QByteArray("<https://127.0.0.1:1/users/77/items?start=0>; rel=\"first\"");
        // A next link that leaves https is treated like no link at all: the listing ends normally
        // with the objects of the first page, and nothing is sent to the http address.
        QTest::newRow("next link over http")
                << QByteArray("<http://127.0.0.1:1/users/77/items?start=25>; rel=\"next\"");
    }

    void lastPageEndsAtOnce()
    {
        QFETCH(QByteArray, link);
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        const QStringList keys = zoteroPagingAddItems(library, 30);
        zoteroPagingRewriteHeaders(library, link, "30");
        ZoteroItemPaging paging(library);

        paging.paginator.request()->getItems(0, 0);
        QTRY_COMPARE(paging.finished.count(), 1);

        // The answer announces 30 objects and 25 have come, yet the listing counts as finished.
        // The end is decided by the lack of a usable next link, not by the announced total.
        QCOMPARE(paging.progress.count(), 0);
        QCOMPARE(paging.keys(), keys.mid(0, 25));
        QCOMPARE(library.api.requestCount(), 1);
    }

    void nextAddressGivesPathAndParameters()
    {
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        zoteroPagingAddItems(library, 3);
        // The next page is named on another host: only its path and query
        // count, and the request stays on the API host with its key.
        zoteroPagingRewriteHeaders(
                library,
                "<https://elsewhere.invalid:9/users/77/items/top?since=9&format=json%26more>; "
                "rel=\"next\"",
                QByteArray());
        // The rewritten link applies to the items path alone, so this scripted answer for the next
        // path comes without one. It adds no objects either, which leaves the three from the first
        // page.
        TestHttpServer::Response lastPage = ZoteroWebLibrary::withVersion(200, "3");
        library.api.script("/users/77/items/top", {lastPage});
        ZoteroItemPaging paging(library);

        paging.paginator.request()->getItems(1, 1);
        QTRY_COMPARE(paging.finished.count(), 1);

        // A missing total counts as 0.
        QCOMPARE(paging.progressSeen(), (QList<QPair<int, int>> {{3, 0}}));
        QCOMPARE(paging.paginator.results().size(), 3);
        const QList<TestHttpServer::Request> next = library.api.requestsTo("/users/77/items/top");
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.at(0).method, QByteArray("GET"));
        QCOMPARE(next.at(0).header("Zotero-API-Key"), library.apiKey().toUtf8());
        QCOMPARE(next.at(0).header("limit"), QByteArray("25"));
        const QUrlQuery query = zoteroPagingQuery(next.at(0));
        QCOMPARE(query.queryItemValue("since"), QStringLiteral("9"));
        // The value travels as json%26more. If it were decoded before the query is split, the
        // ampersand would start a parameter of its own and the count of three below would not
        // hold.
        QCOMPARE(query.queryItemValue("format", QUrl::FullyDecoded), QStringLiteral("json&more"));
        // The next address does not name this parameter, so it comes from the first call,
        // getItems(1, 1). since was 1 in that call and 9 in the address, and the address wins.
        QCOMPARE(query.queryItemValue("includeTrashed"), QStringLiteral("1"));
        QCOMPARE(query.queryItems().size(), 3);
    }

    void endlessListingsStop_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        // The first page is asked for again once, and brings nothing new.
        QTest::newRow("next link back to the first page")
                << QByteArray("<https://127.0.0.1:1/users/77/items?since=0&includeTrashed=0>; "
                              "rel=\"next\"")
                << 30 << 2 << "(page 2) that repeats objects it had sent already";
        // The first request has no start, so start=25 is a new address and is followed. The second
        // page names start=25 again, the address just read, and the listing stops there after two
        // requests.
        QTest::newRow("next link to the same page")
                << QByteArray("<https://127.0.0.1:1/users/77/items?start=25>; rel=\"next\"") << 30
                << 2 << "one already read";
        // Every page names a new address, each the first page again.
        QTest::newRow("always the first page under a new address")
                << QByteArray("first") << 30 << 2
                << "(page 2) that repeats objects it had sent already";
        // Pages of new objects beyond the 30 announced: two pages, and one
        // more for a library that grew.
        QTest::newRow("more pages than the total") << QByteArray("onwards") << 100 << 3
                                                   << "more pages of a listing than the 30 objects";
    }

    // A listing whose pages go round or never end stops with a failure
    // after a few requests.
    void endlessListingsStop()
    {
        QFETCH(QByteArray, link);
        QFETCH(int, items);
        QFETCH(int, requests);
        QFETCH(QString, message);
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        zoteroPagingAddItems(library, items);
        const TestHttpServer::Handler original = library.api.handler();
        int served = 0;
        library.api.setHandler([&](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = original(request);
            zoteroPagingDropHeaders(response);
            // Counting before the link is built makes the first answer of the onwards row name
            // start=25 (1 * 25), the second 50 and the third 75. The words first and onwards are
            // markers from the data rows; other rows send their link unchanged.
            ++served;
            QByteArray next = link;
            if (link == "first")
                next = "<https://127.0.0.1:1/users/77/items?start=0&page="
                        + QByteArray::number(served) + ">; rel=\"next\"";
            else if (link == "onwards")
                next = "<https://127.0.0.1:1/users/77/items?start="
                        + QByteArray::number(served * 25) + ">; rel=\"next\"";
            response.header("Link", next);
            response.header("Total-Results", "30");
            return response;
        });
        ZoteroItemPaging paging(library);

        paging.paginator.request()->getItems(0, 0);
        QTRY_COMPARE(paging.refused.count(), 1);
        // A page asked for after the failure was reported would arrive during this wait and show
        // up in the request count.
        QTest::qWait(200);
        QCOMPARE(library.api.requestCount(), requests);
        QVERIFY2(paging.refused.at(0).at(0).toString().contains(message),
                 qPrintable(paging.refused.at(0).at(0).toString()));
        QCOMPARE(paging.finished.count(), 0);
        QCOMPARE(paging.failed.count(), 0);
        QVERIFY(paging.paginator.results().size() >= 25);
    }

    void listingEndsAtAnEmptyPage_data()
    {
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<int>("reported");
        QTest::newRow("no total") << QByteArray() << 0;
        QTest::newRow("the true total") << QByteArray("30") << 30;
        QTest::newRow("not a number") << QByteArray("abc") << 0;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negative") << QByteArray("-1") << 0;
        // This is the largest 32-bit signed integer, so rounding the total up to whole pages by
        // adding to it as an int would overflow. It has to come through unchanged.
        QTest::newRow("largest number") << QByteArray("2147483647") << 2147483647;
    }

    // Empty pages that keep naming a new next page end the listing at the
    // first of them, whatever total the pages announce, instead of being
    // followed for ever; a total that is no positive number counts as none.
    void listingEndsAtAnEmptyPage()
    {
        QFETCH(QByteArray, total);
        QFETCH(int, reported);
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        const QStringList added = zoteroPagingAddItems(library, 30);
        const TestHttpServer::Handler original = library.api.handler();
        library.api.setHandler([&](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = original(request);
            zoteroPagingDropHeaders(response);
            // A request without start reads as 0, so the answers name 25, 50 and 75 in turn. Each
            // address is new, which means a check for addresses already read cannot be what ends
            // this listing.
            const int start = zoteroPagingQuery(request).queryItemValue("start").toInt();
            response.header("Link",
                            "<https://127.0.0.1:1/users/77/items?start="
                                    + QByteArray::number(start + 25) + ">; rel=\"next\"");
            if (!total.isNull())
                response.header("Total-Results", total);
            return response;
        });
        ZoteroItemPaging paging(library);

        paging.paginator.request()->getItems(0, 0);
        // Waiting for either ending lets a listing that was refused fail at the comparisons below
        // instead of running into the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(paging.finished.count() + paging.refused.count(), 1, 10000);
        QTest::qWait(200);
        // 25 and 5 objects, then the empty page.
        QCOMPARE(library.api.requestCount(), 3);
        QCOMPARE(paging.finished.count(), 1);
        QCOMPARE(paging.progressSeen(), (QList<QPair<int, int>> {{25, reported}, {30, reported}}));
        QCOMPARE(paging.refused.count(), 0);
        QCOMPARE(paging.failed.count(), 0);
        QStringList keys = paging.keys();
        keys.sort();
        QStringList expected = added;
        expected.sort();
        QCOMPARE(keys, expected);
    }

    void failedPageKeepsWhatWasRead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("errorType");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << 500 << QByteArray("[]") << int(ApiError::CommandFailed)
                                      << QStringLiteral("ZoteroAPI unexpected response");
        // The list has one good object and one without a key, and the 1 in the message is the
        // index of the bad one. The page is dropped as a whole: AAAA2222 does not appear among the
        // keys compared below.
        QTest::newRow("not a list of items")
                << 200 << QByteArray(R"([{"key":"AAAA2222","version":1},{"version":1}])")
                << int(ApiError::CLIENTPARSEFAILED)
                << QStringLiteral("ZoteroApiItemList.1:ZoteroApiItem.Missing-required:key");
    }

    void failedPageKeepsWhatWasRead()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, errorType);
        QFETCH(QString, message);
        ZoteroWebLibrary library;
        const ZoteroApiHost host(library);
        const QStringList keys = zoteroPagingAddItems(library, 60);
        const TestHttpServer::Handler original = library.api.handler();
        library.api.setHandler([original, status, body](const TestHttpServer::Request &request) {
            // The first page is requested without a start, so it is served as usual and the second
            // page is the one that breaks.
            if (!request.target.contains("start=25"))
                return original(request);
            TestHttpServer::Response broken = ZoteroWebLibrary::withVersion(status, "3");
            broken.body = body;
            return broken;
        });
        ZoteroItemPaging paging(library);

        paging.paginator.request()->getItems(0, 0);
        QTRY_COMPARE(paging.failed.count(), 1);

        const ApiError error = paging.failed.at(0).at(0).value<ApiError>();
        QCOMPARE(int(error.errorType()), errorType);
        QCOMPARE(error.errorMessage(), message);
        QCOMPARE(paging.keys(), keys.mid(0, 25));
        QCOMPARE(paging.progressSeen(), (QList<QPair<int, int>> {{25, 60}}));
        QCOMPARE(paging.finished.count(), 0);
        QCOMPARE(library.api.requestCount(), 2);
    }
};

CORVANTA_TEST_CLASS(ZoteroApiRequestPaginatorTest)
#include "tst_ZoteroApiRequestPaginator.moc"
