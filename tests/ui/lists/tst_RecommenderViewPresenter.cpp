/*
 * Checks the recommender view from the user's selection to the notice, the listed rows and the
 * logged events, against a scripted HTTP service. A query turns the chosen library documents into
 * catalogue ids, by remembered links, by the id lookup or by a metadata search, posts these ids
 * for recommendations and then fetches the recommended documents. Some fixture fields set the
 * answers, others record the requests. A query test fills the library and the script, shows the
 * window, chooses a collection, runs the query and waits for the notice's final text before
 * comparing the records.
 */
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "ui/CustomViewPresenterFixture.h"

#include "data/CanonicalDocumentCache.h"
#include "data/CanonicalDocumentMapper.h"
#include "data/CanonicalDocumentService.h"
#include "data/CatalogSearchGroup.h"
#include "data/Folder.h"
#include "localData/Event.h"
#include "shared/settings/Settings.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/lists/RecommenderViewPresenter.h"

#include <QPushButton>
#include <QTableView>
#include <QUrlQuery>
#include <QSignalSpy>
#include <QtTest>

// A stand-in of the catalogue's three resources with scripted answers: the
// id lookup, the recommendations and the catalogue documents, and the
// search by metadata. It writes down what it was asked.
struct RecommenderFixture
{
    // The mapper is built on the database of the fixture's own store, so a link that a test makes
    // through canonicalCache belongs to the same library the presenter asks about.
    RecommenderFixture()
        : canonicalMapper(TestLibraryStoreInternals::database(fixture.collections.store.store.data()),
                          nullptr)
        , canonicalCache(&canonicalMapper)
    {
        // The service gets the very cache the tests write to with linkDocument(); that is how a
        // test gives a document a remembered catalogue id.
        canonical.setCanonicalDocumentCache(&canonicalCache);
        canonical.setDataStore(fixture.collections.store.store.data());
        fixture.folders.window.layout()->addWidget(&bar);
        // The tests read the notice after the query has ended, so it has to stay in the bar until
        // they are done.
        bar.setAutoDismissDelay(-1);
        // The lambda keeps a pointer to this fixture, so the fixture must not move while the
        // service can still receive requests.
        service.intercept = [this](const TestHttpServer::Request &request,
                                   TestHttpServer::Response *response) {
            return answer(request, response);
        };
        // The bar and the document service are put into the data before the presenter is
        // constructed from it; the rest comes from the shared fixture.
        CustomDocumentsViewPresenter::Data data = fixture.data();
        data.notificationBar = &bar;
        data.canonicalDocumentService = &canonical;
        presenter.reset(new RecommenderViewPresenter(data, nullptr));
        // This is the log that events() reads. A test that wants no log takes it away again with
        // setEventLog(nullptr).
        presenter->setEventLog(&fixture.folders.log);
        fixture.wireSelection(presenter.data());
    }

    // A catalogue document whose title follows from its id, so the tests can name rows without a
    // table: "c-a" gives "Paper c-a".
    static QVariantMap record(const QString &id)
    {
        return {{"id", id},
                {"stats", QVariantMap {{"readers", 1}}},
                {"title", "Paper " + id},
                {"url", "paper-" + id},
                {"type", "journal"}};
    }

    // The ids of a form-encoded POST.
    static QStringList postedIds(const TestHttpServer::Request &request)
    {
        // Full decoding turns an encoded comma back into a separator, so "a%2Cb" gives two ids.
        // Skipping empty parts makes an empty value an empty list instead of a list with one empty
        // id.
        return QUrlQuery(QString::fromUtf8(request.body))
                .queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    // Answers by path and returns false for a path it has no script for. The request is recorded
    // before the status is chosen, so failed lookups, recommendations and searches count in the
    // records as well.
    bool answer(const TestHttpServer::Request &request, TestHttpServer::Response *response)
    {
        const QByteArray path = request.path();
        if (path == "/document/canonical_ids/") {
            const QStringList ids = postedIds(request);
            lookups.append(ids);
            // An id without an entry in canonicalIdOf is left out of the answer, which is how the
            // script says that the lookup did not resolve it.
            QVariantMap found;
            for (const QString &id : ids)
                if (canonicalIdOf.contains(id))
                    found.insert(id, canonicalIdOf.value(id));
            *response = lookupStatus == 200 ? ApiTestEnvironment::json(200, found)
                                            : TestHttpServer::text(lookupStatus, "");
            // The delay is set after either kind of answer, so failures are held back just like
            // successes.
            response->delayMs = lookupDelayMs;
            return true;
        }
        if (path == "/recommendations/documents/") {
            recommendationInputs.append(postedIds(request));
            if (recommendationsStatus != 200) {
                *response = TestHttpServer::text(recommendationsStatus, "");
                return true;
            }
            // The entries keep the order of the scripted list, and all have the same score, so the
            // score gives no order of its own.
            QVariantList entries;
            for (const QString &id : qAsConst(recommended))
                entries.append(QVariantMap {{"id", id}, {"score", 1}});
            *response = ApiTestEnvironment::json(200, QVariantMap {{"recommendations", entries}});
            return true;
        }
        if (path.startsWith("/document/canonical/")) {
            // The prefix "/document/canonical/" has 20 characters and the path ends in a slash,
            // hence 21 less than the size. For "/document/canonical/c-a,c-b/" with 28 characters,
            // mid(20, 7) gives "c-a,c-b". Decoding comes before the split because the commas may
            // be percent-encoded.
            const QString list = QString::fromUtf8(
                    QByteArray::fromPercentEncoding(path.mid(20, path.size() - 21)));
            const QStringList ids = list.split(',');
            fetched.append(list);
            // The answer has two shapes: a bare record for a single id, and an object with the ids
            // as keys for several.
            if (ids.size() == 1) {
                *response = ApiTestEnvironment::json(200, record(ids.first()));
            } else {
                // QVariantMap sorts by key, so the documents go out in id order and not in the
                // order asked for: "c-c,c-a,c-b" is answered as c-a, c-b, c-c. resultsAndAdding()
                // relies on this.
                QVariantMap documents;
                for (const QString &id : ids)
                    documents.insert(id, record(id));
                *response = ApiTestEnvironment::json(200, documents);
            }
            return true;
        }
        if (path == "/metadata/") {
            const QString title = StatefulWebService::query(request, "title");
            searches.append(title);
            searchTimes.append(request.receivedMs);
            // A title in searchFails gets a server error even if it also has a catalogue id. A
            // title in neither container gets 404, which means no match rather than a failure.
            if (searchFails.contains(title))
                *response = TestHttpServer::text(500, "");
            else if (catalogIdOfTitle.contains(title))
                *response = ApiTestEnvironment::json(
                        200, QVariantMap {{"score", 90}, {"catalog_id", catalogIdOfTitle.value(title)}});
            else
                *response = TestHttpServer::text(404, "");
            response->delayMs = searchDelayMs;
            return true;
        }
        return false;
    }

    // Without a folder the document is in the library but in no collection, so a query on a
    // collection does not take it as input.
    Document::Pointer addDocument(const QString &title, Folder *folder = nullptr)
    {
        const Document::Pointer document = CollectionsFixture::document(title);
        fixture.collections.library->addDocuments({document});
        if (folder)
            folder->addDocument(document);
        return document;
    }

    // Runs a query: the view opens on it.
    bool run(RecommenderViewPresenter::SelectType type)
    {
        // Returns false when no recommender group came up, as well as when the view did not become
        // active. A text that the notice got during this call is not in texts, because the
        // connection is made afterwards.
        presenter->getRecommendedDocuments(type);
        // The signal is connected on the notification shown at this moment; a different one put up
        // later would not be followed.
        if (!presenter->recommenderGroup())
            return false;
        // The notice's later texts are written down.
        if (bar.currentNotification())
            QObject::connect(bar.currentNotification().data(), &Notification::textChanged,
                             [this](const QString &text) { texts.append(text); });
        return presenter->isActive();
    }

    // Waits for "based on", which all the result texts have in common, "No results based on ..."
    // included. The error text lacks it, so a failing query would run into the timeout here and
    // return false; failureAndEvents() waits for its own text instead.
    bool waitForResult()
    {
        const bool ok = TestTime::waitFor(
                [this] {
                    return bar.currentNotification()
                            && bar.currentNotification()->text().contains(QLatin1String("based on"));
                },
                15000);
        // The list's proxy takes the rows in on its next update.
        fixture.documents.ensureUpToDate();
        QCoreApplication::processEvents();
        return ok;
    }

    QString notice() const
    {
        return bar.currentNotification() ? bar.currentNotification()->text() : QString();
    }

    // Gives the events in the order they were logged, so first() is the earliest of the type.
    QList<Event> events(Event::Type type) const
    {
        QList<Event> found;
        for (int i = 0; i < fixture.folders.log.count(); ++i)
            if (fixture.folders.log.fetchEvent(i).type() == type)
                found.append(fixture.folders.log.fetchEvent(i));
        return found;
    }

    // The shown rows' titles by their row number.
    QStringList shownTitles() const
    {
        // The map sorts by row number, which makes the result independent of how the view is
        // sorted at the moment. Two rows with the same number would overwrite each other and show
        // up as a missing title.
        QMap<int, QString> byNumber;
        for (int row = 0; row < fixture.documentsView.rowCount(); ++row) {
            const Document::Pointer shown = fixture.documentsView.documentForRow(row);
            byNumber.insert(shown->fieldValue<int>(DocumentEnums::ExternalSortOrderField),
                            shown->fieldValue<QString>(DocumentEnums::TitleField));
        }
        return byNumber.values();
    }

    // Ctrl-clicks the rows on their widest column, where a click selects.
    void selectRows(const QStringList &titles)
    {
        // A failed check in here leaves this helper alone, not the calling test; callers compare
        // the number of selected documents afterwards to notice an incomplete selection.
        QTableView &table = fixture.table;
        // Ctrl-click toggles a row and keeps the others, so rows left selected from before would
        // stay in the selection.
        table.clearSelection();
        int column = 0;
        for (int c = 0; c < table.model()->columnCount(); ++c)
            if (table.columnWidth(c) > table.columnWidth(column) && !table.isColumnHidden(c))
                column = c;
        for (const QString &title : titles) {
            const int row = fixture.rowOf(title);
            QVERIFY2(row >= 0, qPrintable(title));
            // visualRect() answers in viewport coordinates, therefore the click goes to the
            // viewport and not to the table itself.
            const QRect cell = table.visualRect(table.model()->index(row, column));
            QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
    }

    // Chooses a collection and lets the tree's report of it arrive.
    void choose(Filter *collection)
    {
        fixture.clickFilter(collection);
        QTRY_COMPARE(fixture.folderPresenter()->currentFilter(), collection);
        QTest::qWait(50);
    }

    StatefulWebService service;
    // Stands before canonicalMapper because members are built in the order of declaration and the
    // mapper needs this fixture's database.
    CustomViewPresenterFixture fixture;
    CanonicalDocumentMapper canonicalMapper;
    CanonicalDocumentCache canonicalCache;
    CanonicalDocumentService canonical;
    NotificationBar bar;
    // Declared after the bar and the services it points to, so it is destroyed before them.
    QScopedPointer<RecommenderViewPresenter> presenter;

    QHash<QString, QString> canonicalIdOf; // input id -> catalogue id
    QHash<QString, QString> catalogIdOfTitle; // searched title -> catalogue id
    // Titles whose search is answered with status 500.
    QSet<QString> searchFails;
    QStringList recommended;
    int recommendationsStatus = 200;
    int lookupStatus = 200;
    // Milliseconds by which each lookup answer is held back; a large enough value shows whether
    // requests overlap.
    int lookupDelayMs = 0;
    int searchDelayMs = 0;
    // One entry per request, each with the ids of that batch.
    QList<QStringList> lookups;
    QList<QStringList> recommendationInputs;
    // One entry per request: the decoded id list, still joined by commas.
    QStringList fetched;
    QStringList searches;
    // Arrival times in milliseconds, entry by entry alongside searches.
    QList<qint64> searchTimes;
    QStringList texts;
};

// The tests each build a fixture of their own, so no script, record or library content passes from
// one to the next. The feature setting is global and outlives a fixture, which is why init() and
// cleanup() look after it.
class RecommenderViewPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its data rows. A test that needs
    // the search turns it on afterwards.
    void init() { Settings::global()->setValue(Settings::Feature_RelatedInputSearch, false); }
    // Runs after a failed test too, so a value set by metadataSearch() does not leak into later
    // tests.
    void cleanup() { Settings::global()->remove(Settings::Feature_RelatedInputSearch); }

    void statusTexts_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("results");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("text");
        QTest::newRow("one document, one result")
                << QStringList {"Graphs"} << int(RecommenderViewPresenter::SelectDocuments) << 1
                << true << "One result based on 'Graphs'";
        // More than one selected document is no longer named but counted, together with the
        // collection's name.
        QTest::newRow("three documents, twelve results")
                << QStringList {"Graphs", "Trees", "Paths"}
                << int(RecommenderViewPresenter::SelectDocuments) << 12 << true
                << "12 results based on 3 documents in 'Thesis'";
        QTest::newRow("the collection")
                << QStringList {"Graphs"} << int(RecommenderViewPresenter::SelectCollection) << 2
                << true << "2 results based on all documents in 'Thesis'";
        // An empty selection falls back to the whole collection although the type asks for
        // documents.
        QTest::newRow("nothing selected: the collection")
                << QStringList() << int(RecommenderViewPresenter::SelectDocuments) << 2 << true
                << "2 results based on all documents in 'Thesis'";
        // Three recommendations are scripted here, yet none may appear, as there is no id to ask
        // with.
        QTest::newRow("no catalogue id")
                << QStringList {"Graphs"} << int(RecommenderViewPresenter::SelectDocuments) << 3
                << false << "No results based on 'Graphs'";
    }

    // What the notice says at the end, by what the query was based on.
    void statusTexts()
    {
        QFETCH(QStringList, selected);
        QFETCH(int, type);
        QFETCH(int, results);
        QFETCH(bool, matched);
        QFETCH(QString, text);
        RecommenderFixture f;
        Folder *thesis = f.fixture.collections.addFolder(f.fixture.collections.library,
                                                         QStringLiteral("Thesis"));
        for (const QString title : {"Graphs", "Trees", "Paths", "Cycles"}) {
            const Document::Pointer document = f.addDocument(title, thesis);
            // Without these entries the lookup still answers with 200, but with an empty object,
            // so no document gets a catalogue id.
            if (matched)
                f.canonicalIdOf.insert(f.presenter->inputId(document), "k-" + title);
        }
        // Padded to two digits: 0 gives "r00" and 11 gives "r11".
        for (int i = 0; i < results; ++i)
            f.recommended.append(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(f.fixture.show());
        f.choose(thesis);
        // The four rows must have arrived before the clicks, since selectRows() looks them up by
        // title.
        QTRY_COMPARE(f.fixture.documentsView.rowCount(), 4);
        f.selectRows(selected);
        QTRY_COMPARE(f.fixture.documentsView.selectedDocuments().size(), selected.size());

        QVERIFY(f.run(RecommenderViewPresenter::SelectType(type)));
        QVERIFY(f.waitForResult());
        QCOMPARE(f.notice(), text);
        // The metadata search is off in this test, so unresolved documents are dropped and the
        // query ends before a recommendations request.
        if (!matched) {
            QVERIFY(f.recommendationInputs.isEmpty());
            QCOMPARE(f.fixture.documentsView.rowCount(), 0);
        } else {
            QCOMPARE(f.fixture.documentsView.rowCount(), results);
            // One recommendation is fetched by its id, more in one request.
            QCOMPARE(f.fetched.size(), 1);
            QCOMPARE(f.fetched.first().split(QLatin1Char(',')).size(), results);
        }
        const QList<Event> executed = f.events(Event::RelatedDocsExecuted);
        QCOMPARE(executed.size(), 1);
        QCOMPARE(executed.first().get(Event::Id).toString(), QStringLiteral("1"));
        // The event counts the documents the query was based on, not the ids found for them. With
        // "Graphs" selected it is 4 for the collection and 1 for the selection, also in the row
        // where nothing matched.
        QCOMPARE(executed.first().get(Event::InputCount).toInt(),
                 type == RecommenderViewPresenter::SelectCollection || selected.isEmpty()
                         ? 4
                         : selected.size());
    }

    // No collection in a group and no selection: nothing happens.
    void nothingToAskAbout()
    {
        RecommenderFixture f;
        QVERIFY(f.fixture.show());
        f.fixture.openGroup(nullptr);
        f.presenter->getRecommendedDocuments(RecommenderViewPresenter::SelectDocuments);
        QVERIFY(!f.presenter->recommenderGroup());
        QVERIFY(!f.bar.currentNotification());
        // Gives a lookup sent by mistake the time to arrive; checked at once, the empty list would
        // prove little.
        QTest::qWait(100);
        QVERIFY(f.lookups.isEmpty());
    }

    // 120 documents without remembered ids are looked up 50, 50 and 20, one
    // batch after the other; remembered ids need no lookup.
    void lookupBatches()
    {
        RecommenderFixture f;
        Folder *many = f.fixture.collections.addFolder(f.fixture.collections.library,
                                                       QStringLiteral("Many"));
        QList<Document::Pointer> documents;
        for (int i = 0; i < 122; ++i)
            documents.append(f.addDocument(QStringLiteral("Doc %1").arg(i), many));
        f.fixture.collections.store->commitAutoTransaction();
        // Two of the 122 documents get a remembered id, which leaves 120 for the lookup.
        f.canonicalCache.linkDocument(documents.at(0), CanonicalDocument("known-0"));
        f.canonicalCache.linkDocument(documents.at(1), CanonicalDocument("known-1"));
        // Even numbers from 2 to 120 resolve, 60 documents in all; the odd ones stay unresolved
        // and, with the metadata search off, drop out.
        for (int i = 2; i < 122; i += 2)
            f.canonicalIdOf.insert(f.presenter->inputId(documents.at(i)), QStringLiteral("k%1").arg(i));
        f.recommended = QStringList {"r1", "r2"};
        f.lookupDelayMs = 200;
        QVERIFY(f.fixture.show());
        f.choose(many);

        QVERIFY(f.run(RecommenderViewPresenter::SelectCollection));
        QVERIFY(f.waitForResult());
        QCOMPARE(f.lookups.size(), 3);
        QCOMPARE(f.lookups.at(0).size(), 50);
        QCOMPARE(f.lookups.at(1).size(), 50);
        QCOMPARE(f.lookups.at(2).size(), 20);
        // The set drops duplicates, so 120 distinct ids out of 50 + 50 + 20 mean that no document
        // was asked for twice.
        QSet<QString> asked;
        for (const QStringList &batch : qAsConst(f.lookups))
            for (const QString &id : batch)
                asked.insert(id);
        QCOMPARE(asked.size(), 120);
        QVERIFY(!asked.contains(f.presenter->inputId(documents.at(0))));
        const QList<TestHttpServer::Request> sent
                = f.service.api.server.requestsTo("/document/canonical_ids/");
        // Each answer is held back 200 ms, so batches sent one after the other arrive at least
        // about that far apart; 190 leaves 10 ms for inexact timing.
        QCOMPARE(sent.size(), 3);
        // One batch in flight at a time: the next goes out after the answer.
        QVERIFY(sent.at(1).receivedMs - sent.at(0).receivedMs >= 190);
        QVERIFY(sent.at(2).receivedMs - sent.at(1).receivedMs >= 190);
        QCOMPARE(f.recommendationInputs.size(), 1);
        // 60 resolved by the lookup and 2 remembered, all in a single request.
        QCOMPARE(f.recommendationInputs.first().size(), 62);
        QVERIFY(f.recommendationInputs.first().contains("known-0"));
        QVERIFY(f.recommendationInputs.first().contains("known-1"));
        QCOMPARE(f.notice(), QStringLiteral("2 results based on all documents in 'Many'"));
    }

    void metadataSearch_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    // Documents the lookup does not resolve, also those of a failed batch,
    // are searched by metadata at most five at a time when the feature is
    // on, and dropped when it is off.
    void metadataSearch()
    {
        QFETCH(bool, enabled);
        // Set after init() has turned it off and before the fixture creates the presenter.
        Settings::global()->setValue(Settings::Feature_RelatedInputSearch, enabled);
        RecommenderFixture f;
        Folder *folder = f.fixture.collections.addFolder(f.fixture.collections.library,
                                                         QStringLiteral("Reading"));
        for (int i = 0; i < 8; ++i)
            f.addDocument(QStringLiteral("Title %1").arg(i), folder);
        // Of the eight titles, 3 and 6 are found, 4 fails with a server error and the other five
        // get 404.
        f.catalogIdOfTitle.insert("Title 3", "m3");
        f.catalogIdOfTitle.insert("Title 6", "m6");
        f.searchFails.insert("Title 4");
        // The failure hits the one batch with all eight documents, so each of them is left to the
        // metadata search.
        f.lookupStatus = 500;
        f.searchDelayMs = 300;
        f.recommended = QStringList {"r1", "r2", "r3"};
        QVERIFY(f.fixture.show());
        f.choose(folder);

        QVERIFY(f.run(RecommenderViewPresenter::SelectCollection));
        QVERIFY(f.waitForResult());
        QCOMPARE(f.lookups.size(), 1);
        if (!enabled) {
            QVERIFY(f.searches.isEmpty());
            QVERIFY(f.recommendationInputs.isEmpty());
            QCOMPARE(f.notice(), QStringLiteral("No results based on all documents in 'Reading'"));
            return;
        }
        // Exactly one search per title: the failed one for "Title 4" is not sent again and does
        // not stop the others.
        QCOMPARE(f.searches.size(), 8);
        // Five at once: the sixth search starts only after an answer.
        QList<qint64> times = f.searchTimes;
        std::sort(times.begin(), times.end());
        // Answers take 300 ms, so the sixth search cannot arrive earlier than that after the
        // first; 250 allows for inexact timing. The next check is the other half: the first five
        // arrive without waiting for an answer.
        QVERIFY(times.at(5) - times.at(0) >= 250);
        QVERIFY(times.at(4) - times.at(0) < 250);
        QCOMPARE(f.recommendationInputs.size(), 1);
        // Sorted because the order in which the matches come back is not part of what is tested.
        QStringList inputs = f.recommendationInputs.first();
        inputs.sort();
        QCOMPARE(inputs, (QStringList {"m3", "m6"}));
        // One text from the way down from eight is enough here; the counts before and after it are
        // left open.
        QVERIFY(f.texts.contains(QStringLiteral("Matching documents to catalog - 3 remaining")));
        QCOMPARE(f.notice(), QStringLiteral("3 results based on all documents in 'Reading'"));
    }

    // Rows are numbered in the catalogue's order and marked when a library
    // document is linked to them; an added row links the new library
    // document, so a later query needs no lookup for it and marks the row.
    void resultsAndAdding()
    {
        RecommenderFixture f;
        Folder *folder = f.fixture.collections.addFolder(f.fixture.collections.library,
                                                         QStringLiteral("Reading"));
        const Document::Pointer graphs = f.addDocument(QStringLiteral("Graphs"), folder);
        // In the library but not in the collection, so this document is no input of the query. Its
        // link to "c-b" is what marks the result row.
        const Document::Pointer owned = f.addDocument(QStringLiteral("Owned"));
        f.fixture.collections.store->commitAutoTransaction();
        f.canonicalCache.linkDocument(owned, CanonicalDocument("c-b"));
        f.canonicalIdOf.insert(f.presenter->inputId(graphs), "c-g");
        f.recommended = QStringList {"c-c", "c-a", "c-b"};
        QVERIFY(f.fixture.show());
        f.choose(folder);
        QVERIFY(f.run(RecommenderViewPresenter::SelectCollection));
        QVERIFY(f.waitForResult());
        QCOMPARE(f.shownTitles(), (QStringList {"Paper c-a", "Paper c-b", "Paper c-c"}));
        const auto present = [&f] {
            QStringList titles;
            for (int row = 0; row < f.fixture.documentsView.rowCount(); ++row) {
                const Document::Pointer shown = f.fixture.documentsView.documentForRow(row);
                if (shown->fieldValue<bool>(DocumentEnums::PresentInLibraryField))
                    titles.append(shown->fieldValue<QString>(DocumentEnums::TitleField));
            }
            titles.sort();
            return titles;
        };
        QCOMPARE(present(), QStringList {"Paper c-b"});

        const int row = f.fixture.rowOf(QStringLiteral("Paper c-a"));
        // Emitting the view's signal stands for the user's add action; the event is then waited
        // for, as it need not be logged at once.
        emit f.fixture.documentsView.addDocument(f.fixture.documentsView.documentForRow(row));
        QTRY_COMPARE(f.events(Event::RelatedDocsAdded).size(), 1);
        const Event added = f.events(Event::RelatedDocsAdded).first();
        // Row numbers start at 0, and "Paper c-a" is the first row although it was recommended
        // second.
        QCOMPARE(added.get(Event::Indexes).toString(), QStringLiteral("0"));
        QCOMPARE(added.get(Event::Method).toString(), QStringLiteral("Action"));
        QCOMPARE(added.get(Event::DocumentsAddedCount).toInt(), 1);
        QCOMPARE(f.canonicalCache.hasDocument("c-a"), true);

        // Asked again on the rows shown: their catalogue ids go out as they
        // are, and the added row is marked.
        f.fixture.table.selectAll();
        QTRY_COMPARE(f.fixture.documentsView.selectedDocuments().size(), 3);
        f.texts.clear();
        const int lookupsBefore = f.lookups.size();
        f.recommended = QStringList {"c-a", "c-d"};
        // Called directly because run() would connect to the notice's texts a second time.
        f.presenter->getRecommendedDocuments(RecommenderViewPresenter::SelectDocuments);
        QVERIFY(f.waitForResult());
        QCOMPARE(f.lookups.size(), lookupsBefore);
        QStringList inputs = f.recommendationInputs.last();
        inputs.sort();
        QCOMPARE(inputs, (QStringList {"c-a", "c-b", "c-c"}));
        // "c-a" is linked since the row was added, "c-d" is not. "c-b" is still in the library but
        // no longer among the results.
        QCOMPARE(present(), QStringList {"Paper c-a"});
        // The first query's rows were looked at or added when it ended.
        const QList<Event> examined = f.events(Event::RelatedDocsResultsExamined);
        // One event for two queries: the second query's rows are still shown, so nothing has been
        // reported about them.
        QCOMPARE(examined.size(), 1);
        QCOMPARE(examined.first().get(Event::DocumentsAddedCount).toInt(), 1);
    }

    // A failing recommendations request says so, ends busy with an empty
    // list, and the event names the error; without an event log nothing is
    // recorded and the rest works the same.
    void failureAndEvents_data()
    {
        QTest::addColumn<bool>("withLog");
        QTest::newRow("with log") << true;
        QTest::newRow("without log") << false;
    }

    void failureAndEvents()
    {
        QFETCH(bool, withLog);
        RecommenderFixture f;
        if (!withLog)
            f.presenter->setEventLog(nullptr);
        Folder *folder = f.fixture.collections.addFolder(f.fixture.collections.library,
                                                         QStringLiteral("Reading"));
        const Document::Pointer graphs = f.addDocument(QStringLiteral("Graphs"), folder);
        f.canonicalIdOf.insert(f.presenter->inputId(graphs), "c-g");
        f.recommendationsStatus = 500;
        QVERIFY(f.fixture.show());
        f.choose(folder);
        QVERIFY(f.run(RecommenderViewPresenter::SelectCollection));
        QTest::qWait(2000);
        QTRY_COMPARE_WITH_TIMEOUT(
                f.notice(),
                QStringLiteral("There was an error fetching related documents, please try again."),
                15000);
        QCOMPARE(f.fixture.documentsView.rowCount(), 0);
        QVERIFY(!f.bar.currentNotification()->isBusy());
        // After the failure no catalogue document is requested.
        QVERIFY(f.fetched.isEmpty());
        const QList<Event> executed = f.events(Event::RelatedDocsExecuted);
        if (!withLog) {
            // The whole log is compared, not just one type, so an event of another kind would fail
            // here too.
            QCOMPARE(f.fixture.folders.log.count(), 0);
            return;
        }
        // A failed query is logged as executed like a successful one, with the HTTP status in its
        // message.
        QCOMPARE(executed.size(), 1);
        QCOMPARE(executed.first().get(Event::ErrorMessage).toString(),
                 QStringLiteral("Recommender error CommandFailed http sc: 500"));
    }

    // The notice's close button leaves the view for the collection chosen
    // before; a dismissal by the program leaves it open.
    void closingTheNotice()
    {
        RecommenderFixture f;
        Folder *folder = f.fixture.collections.addFolder(f.fixture.collections.library,
                                                         QStringLiteral("Reading"));
        const Document::Pointer graphs = f.addDocument(QStringLiteral("Graphs"), folder);
        f.canonicalIdOf.insert(f.presenter->inputId(graphs), "c-g");
        f.recommended = QStringList {"c-a", "c-b"};
        QVERIFY(f.fixture.show());
        f.choose(folder);
        QVERIFY(f.run(RecommenderViewPresenter::SelectCollection));
        QVERIFY(f.waitForResult());

        f.bar.currentNotification()->close(Notification::Dismissed);
        // Leaves time for the view to close by mistake before the check that it is still active.
        QTest::qWait(50);
        QVERIFY(f.presenter->isActive());

        // The click below needs a notice in the bar, so it must still be there after the
        // dismissal.
        QVERIFY(f.bar.currentNotification());
        QTest::mouseClick(f.bar.findChild<QPushButton *>(QStringLiteral("notificationBarCloseButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!f.presenter->isActive());
        // The cast gives both sides the same type, which the comparison macro requires.
        QTRY_COMPARE(f.fixture.folderPresenter()->currentFilter(), static_cast<Filter *>(folder));
    }
};

CORVANTA_TEST_CLASS(RecommenderViewPresenterTest)
#include "tst_RecommenderViewPresenter.moc"
