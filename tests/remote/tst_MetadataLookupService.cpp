/*
 * Runs a metadata lookup service against a scripted HTTP server and checks the queries it builds,
 * the requests it sends, the signals it emits and what it logs. The network tests share one
 * sequence: script the responses by path, create the service, attach a recorder, start a lookup,
 * then compare the recorded events. The recorder flattens signals into strings in a single list,
 * so one comparison covers content, order and absence of extras. Responses must be scripted and
 * the recorder attached before the lookup starts, or requests and early signals would be missed.
 * Data slots feed enum values as numbers, which the test slots cast back.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "remote/MetadataLookupServiceImpl.h"

#include <QUrlQuery>
#include <QtTest>

namespace {

const QByteArray searchPath = "/metadata/";
// The c-1 here must match the catalog_id in catalogueMatch(), because the service builds its
// second request from the id that the search returned.
const QByteArray cataloguePath = "/document/canonical/c-1/";

// Answers the search request. Its catalog_id sends the service on to cataloguePath, so tests that
// use this response must script that path as well.
TestHttpServer::Response catalogueMatch()
{
    return ApiTestEnvironment::json(200, QVariantMap {{"score", 90}, {"catalog_id", "c-1"}});
}

// One record feeds two events: its id appears in "canonical:c-1" and its title in "documents:Deep
// learning".
TestHttpServer::Response catalogueRecord()
{
    return ApiTestEnvironment::json(200,
                                    QVariantMap {{"id", "c-1"},
                                                 {"stats", QVariantMap {{"readers", 3}}},
                                                 {"title", "Deep learning"},
                                                 {"url", "deep-learning"},
                                                 {"type", "journal"}});
}

// Leaves a request unanswered, so that cancel() meets a lookup that is still running.
TestHttpServer::Response hanging()
{
    TestHttpServer::Response response;
    response.hang = true;
    return response;
}

// The query items of a request, decoded and sorted.
QStringList queryItems(const TestHttpServer::Request &request)
{
    // For "/metadata/?title=T" the mark is 10 and the query text starts at 11. Without a '?'
    // indexOf gives -1 and the list stays empty.
    const int mark = request.target.indexOf('?');
    QStringList items;
    if (mark < 0)
        return items;
    // Full decoding turns "Deep%20learning" back into "Deep learning", so the expected lists can
    // be written as plain text.
    const QUrlQuery query(QString::fromUtf8(request.target.mid(mark + 1)));
    for (const auto &item : query.queryItems(QUrl::FullyDecoded))
        items.append(item.first + QLatin1Char('=') + item.second);
    // Sorting makes the result independent of the order in which the service adds parameters.
    // Expected lists must therefore be written in sorted order.
    items.sort();
    return items;
}

// Everything a lookup service tells, in order.
class LookupRecorder : public QObject
{
public:
    // Passing this as context ends the connections when the recorder is destroyed. The tests
    // declare the recorder after the service, so it goes first and no lambda can outlive the list
    // it appends to.
    explicit LookupRecorder(MetadataLookupService &service)
    {
        connect(&service, &MetadataLookupService::lookupByMetadataFoundCanonicalId, this,
                [this](const QString &id) { events.append("canonicalId:" + id); });
        // lookupCompleted has two overloads, so QOverload has to name the one meant. Several ids
        // are joined with commas; an empty list would be recorded as "canonical:".
        connect(&service,
                QOverload<QList<CanonicalDocument>>::of(&MetadataLookupService::lookupCompleted),
                this, [this](const QList<CanonicalDocument> &documents) {
                    QStringList ids;
                    for (const CanonicalDocument &document : documents)
                        ids.append(document.id());
                    events.append("canonical:" + ids.join(','));
                });
        connect(&service,
                QOverload<QList<Document::Pointer>>::of(&MetadataLookupService::lookupCompleted),
                this, [this](const QList<Document::Pointer> &documents) {
                    QStringList titles;
                    for (const Document::Pointer &document : documents)
                        titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
                    events.append("documents:" + titles.join(','));
                });
        connect(&service, &MetadataLookupService::lookupFailed, this,
                [this](const ApiError &error) { events.append("failed:" + error.errorMessage()); });
        connect(&service, &MetadataLookupService::lookupFinished, this,
                [this] { events.append(QStringLiteral("finished")); });
    }

    // Gives up after 15 seconds, and callers wrap it in QVERIFY. It matches the entry "finished"
    // exactly, and events is never cleared, so each recorder serves one lookup only: a second wait
    // would return at once.
    bool waitForFinish()
    {
        return TestTime::waitFor([this] { return events.contains("finished"); }, 15000);
    }

    // Entries have the form "kind:payload", except for the bare "finished".
    QStringList events;
};

} // namespace

// Qt Test runs the private slots as tests. A slot with a matching _data slot runs once for each
// row defined there.
class MetadataLookupServiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the class is initialised before any test
    // creates a Document.
    void initTestCase() { Document::initClass(); }

    void queryFromDocument_data()
    {
        QTest::addColumn<QStringList>("files"); // path=hash
        QTest::addColumn<QVariantMap>("fields"); // field number -> value
        QTest::addColumn<QVariantMap>("query"); // MetadataLookupService::Field -> text

        using F = DocumentEnums;
        using M = MetadataLookupService;
        // QVariantMap keys are strings, so enum values travel as decimal text and are read back
        // with toInt().
        const auto key = [](int value) { return QString::number(value); };
        // The result for a document without fields: these five keys are present, with a
        // placeholder title, while Pmid, Year and FileHash are missing altogether.
        const QVariantMap emptyTexts {{key(M::ArxivId), ""},
                                      {key(M::Doi), ""},
                                      {key(M::Title), "No Title"},
                                      {key(M::Authors), ""},
                                      {key(M::Source), ""}};

        // The text file is skipped, the upper-case extension counts as a PDF, and the second PDF
        // is ignored, which leaves hash 1111.
        QTest::newRow("first PDF named in capitals")
                << QStringList {"/papers/notes.txt=0000", "/papers/A/PAPER.PDF=1111",
                                "/papers/b/paper.pdf=2222"}
                << QVariantMap()
                << QVariantMap {{key(M::FileHash), "1111"}, {key(M::ArxivId), ""},
                                {key(M::Doi), ""},          {key(M::Title), "No Title"},
                                {key(M::Authors), ""},      {key(M::Source), ""}};
        // A file merely named "pdf" has no extension, so its hash 3333 must not show up in the
        // query.
        QTest::newRow("no PDF, no PubMed id, no year")
                << QStringList {"/papers/notes.txt=0000", "/papers/pdf=3333"} << QVariantMap()
                << emptyTexts;
        // Publication and source type are both set, and Source takes the source type. The numeric
        // PubMed id and year become text, and the author is written last name first.
        QTest::newRow("every field")
                << QStringList()
                << QVariantMap {{key(F::PmidField), quint64(12345678)},
                                {key(F::YearField), 2001},
                                {key(F::ArxivIdField), "1706.03762"},
                                {key(F::DoiField), "10.1/x"},
                                {key(F::TitleField), "Attention"},
                                {key(F::AuthorsField),
                                 QVariant::fromValue(QList<QStringList> {{"Ada", "Lovelace"}})},
                                {key(F::PublicationField), "Journal of X"},
                                {key(F::SourceTypeField), "Conference"}}
                << QVariantMap {{key(M::Pmid), "12345678"},      {key(M::Year), "2001"},
                                {key(M::ArxivId), "1706.03762"}, {key(M::Doi), "10.1/x"},
                                {key(M::Title), "Attention"},    {key(M::Authors), "Lovelace, Ada"},
                                {key(M::Source), "Conference"}};
    }

    void queryFromDocument()
    {
        QFETCH(QStringList, files);
        QFETCH(QVariantMap, fields);
        QFETCH(QVariantMap, query);

        const Document::Pointer document = Document::create();
        QList<DocumentFile> attachments;
        for (const QString &file : files) {
            // "/papers/A/PAPER.PDF=1111" splits into the path at 0 and the hash at 1. Row paths
            // must not contain '=' themselves, and each entry needs one.
            const QStringList pathAndHash = file.split(QLatin1Char('='));
            attachments.append(
                    DocumentFile(pathAndHash.at(1), QUrl::fromLocalFile(pathAndHash.at(0))));
        }
        document->setFiles(attachments);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            document->setFieldValue(DocumentEnums::Field(it.key().toInt()), it.value());

        const MetadataLookupService::Query actual
                = MetadataLookupService::queryFromDocument(document);
        // Copying into the same map type as the expectation lets one comparison tell a missing key
        // from one with empty text, and also catch extra keys.
        QVariantMap actualMap;
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            actualMap.insert(QString::number(it.key()), it.value());
        QCOMPARE(actualMap, query);
    }

    void queryFromNoDocument()
    {
        // A null document pointer gives an empty query, without even the "No Title" placeholder.
        QVERIFY(MetadataLookupService::queryFromDocument(Document::Pointer()).isEmpty());
    }

    void catalogueSearchQuery_data()
    {
        QTest::addColumn<QVariantMap>("query"); // Field -> value
        QTest::addColumn<bool>("byIdentifier"); // lookupIdentifier with the one entry
        QTest::addColumn<QStringList>("sent");

        using M = MetadataLookupService;
        const auto key = [](int value) { return QString::number(value); };
        // Titles and years passed to lookupIdentifier() end up at the general search path, unlike
        // DOI, PubMed and arXiv ids, which have paths of their own.
        QTest::newRow("title as identifier") << QVariantMap {{key(M::Title), "Deep learning"}}
                                             << true << QStringList {"title=Deep learning"};
        QTest::newRow("year as identifier")
                << QVariantMap {{key(M::Year), "2001"}} << true << QStringList {"year=2001"};
        QTest::newRow("every field")
                << QVariantMap {{key(M::ArxivId), "1706.03762"}, {key(M::Doi), "10.1/x"},
                                {key(M::Pmid), "123"},           {key(M::Title), "T"},
                                {key(M::FileHash), "abcd"},      {key(M::Authors), "Lee, Ann"},
                                {key(M::Year), "2001"},          {key(M::Source), "Journal"}}
                << false << QStringList {"arxiv=1706.03762", "authors=Lee, Ann", "doi=10.1/x",
                                         "filehash=abcd",    "pmid=123",         "source=Journal",
                                         "title=T",          "year=2001"};
        // These are the texts queryFromDocument() yields for a document with only a title. Empty
        // ones must be dropped, not sent as "arxiv=" and the like.
        QTest::newRow("empty values left out") << QVariantMap {{key(M::ArxivId), ""},
                                                               {key(M::Doi), ""},
                                                               {key(M::Title), "T"},
                                                               {key(M::Authors), ""},
                                                               {key(M::Source), ""}}
                                               << false << QStringList {"title=T"};
    }

    void catalogueSearchQuery()
    {
        QFETCH(QVariantMap, query);
        QFETCH(bool, byIdentifier);
        QFETCH(QStringList, sent);

        ApiTestEnvironment api;
        // Both stages are scripted, though only the search request is examined, so that the lookup
        // can run through to its end.
        api.server.script(searchPath, {catalogueMatch()});
        api.server.script(cataloguePath, {catalogueRecord()});
        MetadataLookupServiceImpl service;
        LookupRecorder recorder(service);

        MetadataLookupService::Query parameters;
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            parameters.insert(MetadataLookupService::Field(it.key().toInt()),
                              it.value().toString());
        // Rows that look up by identifier must hold exactly one entry, since only the first is
        // used.
        if (byIdentifier)
            service.lookupIdentifier(parameters.cbegin().key(), parameters.cbegin().value());
        else
            service.searchCatalog(parameters);
        QVERIFY(recorder.waitForFinish());

        const QList<TestHttpServer::Request> searches = api.server.requestsTo(searchPath);
        // QCOMPARE leaves the slot on failure, so first() below is never called on an empty list.
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.first().method, QByteArray("GET"));
        QCOMPARE(queryItems(searches.first()), sent);
    }

    void catalogueSearchOrder()
    {
        ApiTestEnvironment api;
        api.server.script(searchPath, {catalogueMatch()});
        api.server.script(cataloguePath, {catalogueRecord()});
        MetadataLookupServiceImpl service;
        LookupRecorder recorder(service);
        QVERIFY(!service.isRunning());
        QVERIFY(!service.isCanceled());

        service.searchCatalog({{MetadataLookupService::Title, QStringLiteral("Deep learning")}});
        // The service counts as running as soon as the call returns, before any response has been
        // handled.
        QVERIFY(service.isRunning());
        QVERIFY(recorder.waitForFinish());

        // The id is announced before the record is fetched, and the record then yields the
        // canonical and document events. The extra parentheses keep the commas in the braces from
        // being read as macro arguments.
        QCOMPARE(recorder.events,
                 (QStringList {"canonicalId:c-1", "canonical:c-1", "documents:Deep learning",
                               "finished"}));
        QCOMPARE(api.server.requestCount(), 2);
        // Index 1 is the second request, so the record is asked for only after the search.
        QCOMPARE(api.server.requests().at(1).path(), cataloguePath);
        QVERIFY(!service.isRunning());
        QVERIFY(!service.isCanceled());
    }

    void identifierLookup_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("logLine");

        QTest::newRow("DOI") << int(MetadataLookupService::Doi) << "10.1/x"
                             << QByteArray("/metadata/doi/") << "LookupIdentifier DOI: 10.1/x";
        QTest::newRow("PubMed") << int(MetadataLookupService::Pmid) << "12345678"
                                << QByteArray("/metadata/pmid/")
                                << "LookupIdentifier PMID: 12345678";
        QTest::newRow("arXiv") << int(MetadataLookupService::ArxivId) << "1706.03762"
                               << QByteArray("/metadata/arxiv/")
                               << "LookupIdentifier ArXiv: 1706.03762";
    }

    void identifierLookup()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QByteArray, path);
        QFETCH(QString, logLine);

        LogCapture log;
        // The level is raised before the lookup because the identifier line is expected in the
        // log, and set back afterwards for later tests.
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        ApiTestEnvironment api;
        api.server.script(path,
                          {ApiTestEnvironment::json(
                                  200, QVariantMap {{"title", "Found"}, {"type", "thesis"}})});
        MetadataLookupServiceImpl service;
        LookupRecorder recorder(service);
        service.lookupIdentifier(MetadataLookupService::Field(field), value);
        QVERIFY(recorder.waitForFinish());
        applicationDebugLog()->setLogLevel(DebugLog::Standard);

        // No canonicalId or canonical event appears: an identifier lookup delivers documents
        // directly from its single response.
        QCOMPARE(recorder.events, (QStringList {"documents:Found", "finished"}));
        const QList<TestHttpServer::Request> sent = api.server.requestsTo(path);
        QCOMPARE(sent.size(), 1);
        // Splitting "/metadata/doi/" gives "", "metadata", "doi" and "", so index 2 names the
        // parameter and the expected item is "doi=10.1/x".
        QCOMPARE(queryItems(sent.first()),
                 QStringList {QString::fromLatin1(path.split('/').at(2)) + '=' + value});
        QVERIFY2(log.text().contains(logLine), qPrintable(log.text()));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("failingPath");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("before"); // events before the failure
        QTest::addColumn<bool>("logged");

        // A 404 from the search just means that nothing matched, so it is not logged. The same
        // status for a catalogue record is, because the search had promised that record.
        QTest::newRow("no match") << searchPath << 404 << QStringList() << false;
        QTest::newRow("search error") << searchPath << 500 << QStringList() << true;
        QTest::newRow("no catalogue record")
                << cataloguePath << 404 << QStringList {"canonicalId:c-1"} << true;
    }

    void failures()
    {
        QFETCH(QByteArray, failingPath);
        QFETCH(int, status);
        QFETCH(QStringList, before);
        QFETCH(bool, logged);

        LogCapture log;
        ApiTestEnvironment api;
        // When the record is what fails, the search has to succeed first, or the service would
        // never reach the failing path.
        if (failingPath != searchPath)
            api.server.script(searchPath, {catalogueMatch()});
        api.server.script(failingPath,
                          {ApiTestEnvironment::json(status, QVariantMap {{"message", "Nothing"}})});
        MetadataLookupServiceImpl service;
        LookupRecorder recorder(service);
        service.searchCatalog({{MetadataLookupService::Title, QStringLiteral("T")}});
        QVERIFY(recorder.waitForFinish());

        // The error text comes from the "message" entry of the response body, and "finished"
        // follows a failure too.
        QCOMPARE(recorder.events, (before + QStringList {"failed:Nothing", "finished"}));
        QVERIFY(!service.isRunning());
        const QString statusLine = QStringLiteral("Status %1").arg(status);
        // Compares both ways: "Status 404" must be in the log for logged rows and absent for the
        // others.
        QVERIFY2(log.text().contains(statusLine) == logged, qPrintable(log.text()));
    }

    void cancel_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("hangingPath");
        QTest::addColumn<QStringList>("before");

        QTest::newRow("during the catalogue search")
                << int(MetadataLookupService::Title) << searchPath << QStringList();
        // The search is answered here, so the id has already been reported when the lookup is
        // cancelled.
        QTest::newRow("while the catalogue record is fetched")
                << int(MetadataLookupService::Title) << cataloguePath
                << QStringList {"canonicalId:c-1"};
        QTest::newRow("during an identifier lookup")
                << int(MetadataLookupService::Doi) << QByteArray("/metadata/doi/") << QStringList();
    }

    void cancel()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, hangingPath);
        QFETCH(QStringList, before);

        ApiTestEnvironment api;
        if (hangingPath != searchPath)
            api.server.script(searchPath, {catalogueMatch()});
        api.server.script(hangingPath, {hanging()});
        MetadataLookupServiceImpl service;
        LookupRecorder recorder(service);
        // The same value serves all rows; the field alone decides whether the lookup goes through
        // the search or an identifier path.
        service.lookupIdentifier(MetadataLookupService::Field(field), QStringLiteral("10.1/x"));
        // Waits until the hanging request has reached the server. Cancelling earlier could hit a
        // previous stage, such as the search when the record fetch is meant.
        QTRY_COMPARE_WITH_TIMEOUT(api.server.requestsTo(hangingPath).size(), 1, 15000);
        QVERIFY(service.isRunning());

        service.cancel();
        QVERIFY(service.isCanceled());
        // Nothing more may follow, also not from the aborted call.
        QTest::qWait(300);
        // Cancelling ends like a failed lookup, with one failure and one "finished". The exact
        // comparison after the wait would expose a second pair from the aborted call.
        QCOMPARE(recorder.events,
                 (before + QStringList {"failed:Lookup returned no documents", "finished"}));
        QVERIFY(!service.isRunning());
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file rather than in a header.
CORVANTA_TEST_CLASS(MetadataLookupServiceTest)

#include "tst_MetadataLookupService.moc"
