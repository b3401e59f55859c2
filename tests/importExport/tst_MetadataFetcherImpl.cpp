/*
 * Drives a real fetcher and lookup service over HTTP against a scripted server and checks three
 * things: the queries sent, the results signalled and the log text. Each test builds the service
 * first, then the fetcher, then the recorder listening to its signal, so they are torn down in the
 * opposite order. Results arrive through the event loop, so tests wait for the reports before
 * comparing queries or documents. The expected order of steps per document is DOI, then arXiv
 * number, then a catalogue search, stopping at the first hit.
 */
#include "common/LogCapture.h"
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"

#include "importExport/MetadataFetcherImpl.h"
#include "remote/MetadataLookupServiceImpl.h"

#include <QScopeGuard>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>

// Online lookups of imported documents against the tests' web service: its
// metadata search knows one DOI and one arXiv identifier.
class MetadataFetcherImplTest : public QObject
{
    Q_OBJECT

    // What the service was asked: its query items, sorted, joined by "&".
    static QString metadataQuery(const TestHttpServer::Request &request)
    {
        // Without a "?" the index is -1 and mid(0) keeps the whole target, so "/metadata/" alone
        // would come back as "/metadata/=".
        const int mark = request.target.indexOf('?');
        // Full decoding turns "doi=10.1%2Ffound" into "doi=10.1/found", so expectations can be
        // written in plain text.
        const QUrlQuery query(QString::fromUtf8(request.target.mid(mark + 1)));
        QStringList items;
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            items.append(item.first + QLatin1Char('=') + item.second);
        // Sorting makes the result independent of the order in which the client adds its query
        // items.
        items.sort();
        return items.join(QLatin1Char('&'));
    }

    // Answers a lookup in two stages: the metadata search yields a catalogue id, and that id names
    // the document whose details are fetched next. The handler captures this, so an instance must
    // stay where it was constructed.
    struct Service
    {
        explicit Service(int delayMs = 0)
        {
            web.intercept = [this, delayMs](const TestHttpServer::Request &request,
                                            TestHttpServer::Response *response) {
                if (request.path() == "/metadata/") {
                    const QString asked = metadataQuery(request);
                    // Recorded on arrival, before any delay, so a test can tell that a request is
                    // pending while its answer is still held back. Only metadata searches are
                    // listed; the follow-up request for c-1 adds no entry.
                    queries.append(asked);
                    if (asked == QLatin1String("doi=10.1/found")
                        || asked == QLatin1String("arxiv=1706.03762"))
                        *response = ApiTestEnvironment::json(
                                200, QVariantMap {{"score", 90}, {"catalog_id", "c-1"}});
                    else
                        *response
                                = ApiTestEnvironment::json(404, QVariantMap {{"message", "None"}});
                } else if (request.path() == "/document/canonical/c-1/") {
                    *response = ApiTestEnvironment::json(
                            200,
                            QVariantMap {{"id", "c-1"},
                                         {"stats", QVariantMap {{"readers", 3}}},
                                         {"title", "Deep learning"},
                                         {"url", "deep-learning"},
                                         {"type", "journal"}});
                } else {
                    // Other paths are declined with the response untouched and no delay set.
                    return false;
                }
                // The delay applies to the 404 answers as well as to the hits.
                response->delayMs = delayMs;
                return true;
            };
        }

        StatefulWebService web;
        QStringList queries;
    };

    static Document::Pointer paper(const QString &title, const QString &doi,
                                   const QString &arxivId = QString(), bool confirmed = false)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFieldValue(DocumentEnums::DoiField, doi);
        document->setFieldValue(DocumentEnums::ArxivIdField, arxivId);
        document->setFieldValue(DocumentEnums::ConfirmedField, confirmed);
        return document;
    }

    // The processed documents' titles with their results, in order.
    struct Reports : QObject
    {
        explicit Reports(MetadataFetcher *fetcher)
        {
            // The title is read when the signal fires, so a successful lookup shows the fetched
            // title: a document given as "deep" is reported as "Deep learning true". Passing this
            // as context ends the connection when the recorder is destroyed.
            connect(fetcher, &MetadataFetcher::processed, this,
                    [this](const Document::Pointer &document,
                           MetadataFetcher::LookupResult result) {
                        entries.append(document->fieldValue<QString>(DocumentEnums::TitleField)
                                       + (result.success ? QStringLiteral(" true")
                                                         : QStringLiteral(" false")));
                    });
        }
        QStringList entries;
    };

private slots:
    // Qt Test runs this once before the test functions, so the class is initialised before paper()
    // creates a document.
    void initTestCase() { Document::initClass(); }

    void aResolvableDoiIsOneLookup()
    {
        Service service;
        MetadataFetcherImpl fetcher(
                QSharedPointer<MetadataLookupService>(new MetadataLookupServiceImpl));
        Reports reports(&fetcher);
        // The arXiv number would be found too, so a single recorded query proves that the DOI hit
        // ended the search.
        const Document::Pointer document = paper(
                QStringLiteral("deep"), QStringLiteral("10.1/found"), QStringLiteral("1706.03762"));
        fetcher.process({document});
        QVERIFY(fetcher.isActive());
        QTRY_COMPARE(reports.entries, QStringList({"Deep learning true"}));
        QCOMPARE(service.queries, QStringList({"doi=10.1/found"}));
        QVERIFY(document->fieldValue<bool>(DocumentEnums::ConfirmedField));
        QVERIFY(!fetcher.isActive());
    }

    void aFailedDoiFallsBackToTheArxivNumber()
    {
        Service service;
        MetadataFetcherImpl fetcher(
                QSharedPointer<MetadataLookupService>(new MetadataLookupServiceImpl));
        Reports reports(&fetcher);
        // The service knows only the bare number. If the "ArXiv:" prefix were sent along, this
        // step would get a 404 as well.
        const Document::Pointer document
                = paper(QStringLiteral("deep"), QStringLiteral("10.1/missing"),
                        QStringLiteral("ArXiv:1706.03762"));
        fetcher.process({document});
        QTRY_COMPARE(reports.entries, QStringList({"Deep learning true"}));
        QCOMPARE(service.queries, QStringList({"doi=10.1/missing", "arxiv=1706.03762"}));
    }

    void aDocumentFailingEveryStep_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("summary");
        // Each document once in each count, however many requests failed.
        QTest::newRow("unconfirmed")
                << false << true << "returned no results"
                << "0 succeeded, 1 returned no results, 1 had a lookup request fail";
        // A document already confirmed goes through the same steps and is counted the same way.
        QTest::newRow("confirmed before")
                << true << true << "returned no results"
                << "0 succeeded, 1 returned no results, 1 had a lookup request fail";
        // Here the text in the third column must be absent from the log, since the checks compare
        // its presence with the verbose flag.
        QTest::newRow("standard log")
                << false << false << "returned no results"
                << "0 succeeded, 1 returned no results, 1 had a lookup request fail";
    }

    void aDocumentFailingEveryStep()
    {
        QFETCH(bool, confirmed);
        QFETCH(bool, verbose);
        QFETCH(QString, logged);
        QFETCH(QString, summary);
        const DebugLog::LogLevel level = applicationDebugLog()->logLevel();
        applicationDebugLog()->setLogLevel(verbose ? DebugLog::Verbose : DebugLog::Standard);
        // The log level is shared by the whole application. The guard restores it even when a
        // failing check returns early, so later tests don't inherit a verbose log.
        const auto restore = qScopeGuard([level] { applicationDebugLog()->setLogLevel(level); });
        LogCapture log;
        Service service;
        MetadataFetcherImpl fetcher(
                QSharedPointer<MetadataLookupService>(new MetadataLookupServiceImpl));
        Reports reports(&fetcher);
        // All three requests get a 404, yet the summary counts one document, once under each
        // heading. The prefix is dropped for the arXiv step but kept in the catalogue search.
        fetcher.process({paper(QStringLiteral("Lost paper"), QStringLiteral("10.1/missing"),
                               QStringLiteral("arxiv:0000.0000"), confirmed)});
        QTRY_COMPARE(reports.entries, QStringList({"Lost paper false"}));
        // The identifier steps ask with the identifier alone, the catalogue
        // search with everything the document tells.
        QCOMPARE(service.queries,
                 QStringList({"doi=10.1/missing", "arxiv=0000.0000",
                              "arxiv=arxiv:0000.0000&doi=10.1/missing&title=Lost paper"}));
        // One line for the lot; the document's own lines only when the log
        // is verbose.
        QTRY_VERIFY2(log.text().contains(
                             QStringLiteral("Automated metadata lookup of 1 documents: ") + summary),
                     qPrintable(log.text()));
        // Comparing with the flag checks both presence and absence. It comes after the wait for
        // the summary, so an absent line isn't merely one that is still to be written.
        QCOMPARE(log.text().contains(QStringLiteral("Automated metadata lookup for Lost paper ")
                                     + logged),
                 verbose);
        QCOMPARE(log.text().contains(QLatin1String("Metadata lookup failed Lost paper DoiLookup")),
                 verbose);
    }

    // A file of many records leaves one line in the standard log, not one
    // or more per record.
    void manyDocumentsLeaveOneLine()
    {
        LogCapture log;
        Service service;
        MetadataFetcherImpl fetcher(
                QSharedPointer<MetadataLookupService>(new MetadataLookupServiceImpl));
        Reports reports(&fetcher);
        QList<Document::Pointer> documents;
        for (int i = 0; i < 20; ++i)
            documents.append(paper(QStringLiteral("Paper %1").arg(i), QString()));
        // No level is set here, so the test relies on the log not being verbose; otherwise each
        // document would add lines of its own.
        fetcher.process(documents);
        QTRY_COMPARE(reports.entries.size(), 20);
        // The summary is awaited separately because the last report may be seen before that line
        // is logged.
        QTRY_VERIFY(log.text().contains(QLatin1String("Automated metadata lookup of 20 documents")));
        const QStringList lines = log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const auto lookupLines = std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) {
            // Leaving out the first letter matches both "Metadata lookup" and "metadata lookup",
            // so per-document lines would be counted too.
            return line.contains(QLatin1String("etadata lookup"));
        });
        QCOMPARE(int(lookupLines), 1);
    }

    void documentsGivenDuringALookupFollowInOrder()
    {
        Service service;
        MetadataFetcherImpl fetcher(
                QSharedPointer<MetadataLookupService>(new MetadataLookupServiceImpl));
        Reports reports(&fetcher);
        fetcher.process({paper(QStringLiteral("Fourth"), QStringLiteral("10.1/d4"))});
        QVERIFY(fetcher.isActive());
        // Called while the first document is still being looked up, so these three must queue
        // behind it without replacing or restarting it. "Two" before "Three" also rules out
        // alphabetical order.
        fetcher.process({paper(QStringLiteral("One"), QString()),
                         paper(QStringLiteral("Two"), QString()),
                         paper(QStringLiteral("Three"), QString())});
        QTRY_COMPARE(reports.entries.size(), 4);
        QCOMPARE(reports.entries,
                 QStringList({"Fourth false", "One false", "Two false", "Three false"}));
        // Absent identifiers skip their step: "Fourth" takes a DOI query and a search, the others
        // one search each, which makes five.
        QCOMPARE(service.queries,
                 QStringList({"doi=10.1/d4", "doi=10.1/d4&title=Fourth", "title=One", "title=Two",
                              "title=Three"}));
    }

    void cancelDropsEveryQueuedDocument()
    {
        // Answers come late: after the cancel.
        Service service(300);
        MetadataFetcherImpl fetcher(
                QSharedPointer<MetadataLookupService>(new MetadataLookupServiceImpl));
        Reports reports(&fetcher);
        // Both documents carry the DOI that can be found, so an answer accepted after the cancel
        // would show up as a new title or a report.
        const Document::Pointer first
                = paper(QStringLiteral("first"), QStringLiteral("10.1/found"));
        const Document::Pointer second
                = paper(QStringLiteral("second"), QStringLiteral("10.1/found"));
        fetcher.process({first, second});
        // Waits until the first request has reached the service, so the cancel falls between the
        // request and its answer.
        QTRY_COMPARE(service.queries.size(), 1);

        fetcher.cancel();
        QVERIFY(!fetcher.isActive());
        // Outlasts the 300 ms delay, giving the held answer time to arrive and a wrongly started
        // second lookup time to be recorded.
        QTest::qWait(700);
        QVERIFY(reports.entries.isEmpty());
        QVERIFY(!fetcher.isActive());
        QCOMPARE(service.queries.size(), 1);
        QCOMPARE(first->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("first"));
        QVERIFY(!first->fieldValue<bool>(DocumentEnums::ConfirmedField));
    }
};

CORVANTA_TEST_CLASS(MetadataFetcherImplTest)

#include "tst_MetadataFetcherImpl.moc"
