/*
 * Drives the catalog search view from typed text to the rows, status line and event log it leaves
 * behind. CatalogSearchFixture holds the presenter with its widgets and a local web service that
 * answers from a list of pages. A test fills that list, sets a spy on a presenter signal and types
 * a search; the service notes the query and sends the next page, and the test waits for the result
 * before it reads rows. Hit ids carry the number of the request that brought them, which ties a
 * row to its answer.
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
#include "ui/lists/CatalogSearchInstructions.h"
#include "ui/lists/CatalogSearchViewPresenter.h"
#include "ui/details/DocumentSimpleActionPanel.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/SearchField_qt.h"
#include "ui/lists/SpecialActionRowDelegate.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

// One scripted answer of the catalog search resource.
struct CatalogPage
{
    // The defaults describe an empty last page, so CatalogPage {3} is a successful answer with
    // three hits, no further page and no count header.
    CatalogPage(int hits = 0, bool next = false, QByteArray countHeader = {},
                QByteArray countValue = {})
        : hits(hits), next(next), countHeader(std::move(countHeader)),
          countValue(std::move(countValue))
    {
    }

    int hits = 0;
    bool next = false;
    QByteArray countHeader; // name, as the server spells it; none when empty
    QByteArray countValue;
    int status = 200;
    // How long the service holds the answer back. Tests use it to act while a request is still
    // running.
    int delayMs = 0;
};

// Lets a page be a column of test data. It has to stand at file scope, and the type must be
// default constructible, which the constructor's default arguments provide.
Q_DECLARE_METATYPE(CatalogPage)

// The catalog search over the custom view fixture, its search field in a
// frame, with the tests' web service answering the catalog resource from a
// script of pages and counting the requests it gets.
struct CatalogSearchFixture
{
    // Members are initialized in the order of their declaration, which this relies on: the mapper
    // takes the database out of fixture, and the cache takes the mapper.
    CatalogSearchFixture()
        : canonicalMapper(TestLibraryStoreInternals::database(fixture.collections.store.store.data()),
                          nullptr)
        , canonicalCache(&canonicalMapper)
    {
        canonical.setCanonicalDocumentCache(&canonicalCache);
        canonical.setDataStore(fixture.collections.store.store.data());
        // Adding a widget to a layout gives it the window as parent, though the widgets here are
        // members of this struct. They are declared after fixture and so destroyed before the
        // window, which then no longer has them as children to delete.
        fixture.folders.window.layout()->addWidget(&frame);
        auto *frameLayout = new QVBoxLayout(&frame);
        frameLayout->addWidget(&searchField);
        fixture.folders.window.layout()->addWidget(&bar);
        fixture.folders.window.layout()->addWidget(&instructions);
        service.intercept = [this](const TestHttpServer::Request &request,
                                   TestHttpServer::Response *response) {
            if (request.path() != "/search/catalog/")
                return false;
            // The target holds a path and query without a host, so a dummy one is put in front to
            // let QUrl split it.
            requests.append(QUrlQuery(QUrl::fromEncoded(QByteArray("http://x") + request.target)));
            // With the script used up, a further request still gets an empty last page and is
            // still listed in requests, so a test can notice it by the count.
            const CatalogPage page = pages.isEmpty() ? CatalogPage() : pages.takeFirst();
            *response = answer(page, requests.count());
            return true;
        };
        CustomDocumentsViewPresenter::Data data(
                &fixture.model, &fixture.documentsView, &fixture.viewAs,
                fixture.folderPresenter(), &fixture.documents, &fixture.pane,
                &fixture.folders.header, &fixture.folders.views, &bar, &instructions,
                &fixture.folders.policy, &canonical);
        presenter.reset(new CatalogSearchViewPresenter(data, &frame, &searchField));
        presenter->setEventLog(&fixture.folders.log);
        fixture.wireSelection(presenter.data());
    }

    TestHttpServer::Response answer(const CatalogPage &page, int requestNumber)
    {
        QVariantList hits;
        for (int i = 0; i < page.hits; ++i) {
            // The first request has number 1 and hits count from 0, so c1-2 is the third hit of
            // the first answer.
            const QString id = QStringLiteral("c%1-%2").arg(requestNumber).arg(i);
            hits.append(QVariantMap {{QStringLiteral("id"), id},
                                     {QStringLiteral("title"), QStringLiteral("Hit ") + id},
                                     {QStringLiteral("link"),
                                      QStringLiteral("https://catalog.example/") + id}});
        }
        TestHttpServer::Response response = page.status == 200
                ? ApiTestEnvironment::json(200, hits, "application/vnd.corvanta-document.1+json")
                : ApiTestEnvironment::json(page.status,
                                           QVariantMap {{QStringLiteral("message"),
                                                         QStringLiteral("broken")}});
        if (page.next) {
            // The marker is the number of the request being answered: after the first page the
            // follow-up asks for marker=1. The path stays the same, so that request lands in the
            // intercept again.
            const QUrl next = service.api.server.url(
                    QStringLiteral("/search/catalog/?query=page&marker=%1").arg(requestNumber));
            response.header("Link", "<" + next.toEncoded() + ">; rel=\"next\"");
        }
        if (!page.countHeader.isEmpty())
            response.header(page.countHeader, page.countValue);
        response.delayMs = page.delayMs;
        return response;
    }

    bool show()
    {
        if (!fixture.show())
            return false;
        fixture.openGroup(presenter->catalogSearchGroup());
        return true;
    }

    void search(const QString &text)
    {
        QLineEdit *edit = searchField.findChild<QLineEdit *>();
        QVERIFY(edit);
        // Clears what an earlier search left, then sends key events ending with Return, so the
        // field's own input path is tested rather than a setter.
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Waits until the presenter has taken in n more answers (or failures).
    bool waitForAnswers(QSignalSpy &spy, int count = 1)
    {
        // count is the spy's total since it was created, not the number still to come, so the wait
        // for a second page passes 2. It gives up with false after 10 seconds.
        const bool arrived = TestTime::waitFor([&] { return spy.count() >= count; }, 10000);
        // Brings the documents up to date before the caller counts rows, which could otherwise
        // still be the old ones.
        fixture.documents.ensureUpToDate();
        QCoreApplication::processEvents();
        return arrived;
    }

    // Includes the special row: 25 hits with more to load give 26.
    int rows() const { return fixture.documentsView.rowCount(); }

    // Null for an ordinary hit, whose row has no delegate of this type; the tests tell the two
    // kinds of row apart by that.
    SpecialActionRowDelegate *specialRow(int row) const
    {
        return qobject_cast<SpecialActionRowDelegate *>(
                fixture.table.itemDelegateForRow(row));
    }

    QList<Event> events(Event::Type type) const
    {
        QList<Event> found;
        for (int i = 0; i < fixture.folders.log.count(); ++i)
            if (fixture.folders.log.fetchEvent(i).type() == type)
                found.append(fixture.folders.log.fetchEvent(i));
        return found;
    }

    // The order of the members matters, as they are destroyed in reverse: the presenter goes
    // before the widgets, the documents and the service it works with.
    StatefulWebService service;
    CustomViewPresenterFixture fixture;
    // Which catalogue documents the library holds, in the library's file.
    CanonicalDocumentMapper canonicalMapper;
    CanonicalDocumentCache canonicalCache;
    CanonicalDocumentService canonical;
    QFrame frame;
    SearchField_qt searchField;
    NotificationBar bar;
    CatalogSearchInstructions instructions;
    QScopedPointer<CatalogSearchViewPresenter> presenter;
    // Answers still to give, taken from the front, one for each catalog request.
    QList<CatalogPage> pages;
    QList<QUrlQuery> requests;
};

class CatalogSearchViewPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    // The search text's year and open-access terms become their own
    // parameters; the rest is sent as typed, 25 hits a page.
    void queryReachesTheService_data()
    {
        // A null QString for year or openAccess means the parameter is absent from the request,
        // which isNull() tells from an empty value.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("openAccess");

        QTest::newRow("terms followed by a space")
                << "cell biology year: 2019 open_access: yes " << "cell biology " << "2019"
                << "true";
        QTest::newRow("year still being typed") << "cell biology year: 2019"
                                                << "cell biology year: 2019" << QString()
                                                << QString();
    }
    void queryReachesTheService()
    {
        QFETCH(QString, typed);
        QFETCH(QString, query);
        QFETCH(QString, year);
        QFETCH(QString, openAccess);

        CatalogSearchFixture f;
        QVERIFY(f.show());
        f.pages = {CatalogPage {3}};
        QSignalSpy answers(f.presenter.data(), &CustomDocumentsViewPresenter::viewUpdated);
        f.search(typed);
        QVERIFY(f.waitForAnswers(answers));

        QCOMPARE(f.requests.count(), 1);
        const QUrlQuery &sent = f.requests.first();
        QCOMPARE(sent.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), query);
        QCOMPARE(sent.queryItemValue(QStringLiteral("limit")), QStringLiteral("25"));
        // queryItemValue gives an empty text for a missing item as well, so presence is checked on
        // its own.
        QCOMPARE(sent.hasQueryItem(QStringLiteral("min_year")), !year.isNull());
        // One year becomes a range of one: 2019 is sent as both min_year and max_year.
        QCOMPARE(sent.queryItemValue(QStringLiteral("min_year")), year);
        QCOMPARE(sent.queryItemValue(QStringLiteral("max_year")), year);
        QCOMPARE(sent.hasQueryItem(QStringLiteral("open_access")), !openAccess.isNull());
        QCOMPARE(sent.queryItemValue(QStringLiteral("open_access")), openAccess);
    }

    // What one page of the service shows: its hits, the special row when
    // there is more to load or nothing was found, and the status line.
    void pages_data()
    {
        QTest::addColumn<CatalogPage>("page");
        QTest::addColumn<int>("hitRows");
        QTest::addColumn<QString>("specialText");
        QTest::addColumn<QString>("status");

        // The total after "of" comes from the count header where a row has one. Without it, a last
        // page counts its own hits, 7 of 7, while a page with a successor shows 0.
        QTest::newRow("last page of 7") << CatalogPage {7} << 7 << QString()
                                        << "Showing 7 search results of 7";
        QTest::newRow("full page with next, no count")
                << CatalogPage {25, true} << 25 << "Load more results..."
                << "Showing 25 search results of 0";
        QTest::newRow("nothing found") << CatalogPage {0} << 0
                                       << "No results found for \"graphene\""
                                       << "No search results.";
        QTest::newRow("count header, lower case")
                << CatalogPage {25, true, "corvanta-count", "312"} << 25 << "Load more results..."
                << "Showing 25 search results of 312";
        QTest::newRow("count header, upper case")
                << CatalogPage {1, false, "CORVANTA-COUNT", "1"} << 1 << QString()
                << "Showing 1 search result of 1";
    }
    void pages()
    {
        QFETCH(CatalogPage, page);
        QFETCH(int, hitRows);
        QFETCH(QString, specialText);
        QFETCH(QString, status);

        CatalogSearchFixture f;
        QVERIFY(f.show());
        QVERIFY(f.instructions.isVisible());
        f.pages = {page};
        QSignalSpy answers(f.presenter.data(), &CustomDocumentsViewPresenter::viewUpdated);
        f.search(QStringLiteral("graphene"));
        QVERIFY(f.waitForAnswers(answers));

        QVERIFY(!f.instructions.isVisible());
        // A special text adds one row below the hits: 25 and "Load more results..." make 26, and
        // an empty result has the special row alone.
        QCOMPARE(f.rows(), hitRows + (specialText.isEmpty() ? 0 : 1));
        for (int row = 0; row < hitRows; ++row) {
            QCOMPARE(f.fixture.documentsView.documentForRow(row)->fieldValue<int>(
                             DocumentEnums::ExternalSortOrderField),
                     row);
            QVERIFY(!f.specialRow(row));
        }
        if (!specialText.isEmpty()) {
            SpecialActionRowDelegate *special = f.specialRow(hitRows);
            QVERIFY(special);
            QCOMPARE(special->text(), specialText);
        }
        QCOMPARE(f.presenter->statusMessage(), status);
    }

    // A failed request tells why in the notification bar and ends the
    // spinner; the event log notes the failure.
    void failedRequest()
    {
        CatalogSearchFixture f;
        QVERIFY(f.show());
        CatalogPage failing;
        failing.status = 500;
        f.pages = {failing};
        QSignalSpy ended(f.presenter.data(), &CustomDocumentsViewPresenter::endBusy);
        f.search(QStringLiteral("graphene"));
        // Waits for the notification itself, not for viewUpdated as the other tests do.
        QVERIFY(TestTime::waitFor([&] { return f.bar.currentNotification(); }, 10000));
        QVERIFY(f.bar.currentNotification()->text().startsWith(QStringLiteral(
                "There was an error during the search, please try again. Detail: ")));
        QVERIFY(f.bar.isVisible());
        QVERIFY(ended.count() >= 1);
        QCOMPARE(f.rows(), 0);
        const QList<Event> executed = f.events(Event::CatalogSearchExecuted);
        QCOMPARE(executed.count(), 1);
    }

    // Clicking the special row alone loads the next page once, however
    // quickly it is clicked again, and leaves nothing selected.
    void specialRowLoadsTheNextPage()
    {
        CatalogSearchFixture f;
        QVERIFY(f.show());
        CatalogPage second {3};
        // Holds the second page back for 300 ms, so the click that follows about 20 ms after the
        // first comes while the request is still running.
        second.delayMs = 300;
        f.pages = {CatalogPage {25, true}, second};
        QSignalSpy answers(f.presenter.data(), &CustomDocumentsViewPresenter::viewUpdated);
        f.search(QStringLiteral("graphene"));
        QVERIFY(f.waitForAnswers(answers));
        QCOMPARE(f.rows(), 26);

        f.fixture.table.scrollToBottom();
        // Hits fill rows 0 to 24, so 25 is the special row; it must be scrolled into view before a
        // click can reach it.
        f.fixture.clickRow(25);
        QTest::qWait(20);
        f.fixture.clickRow(25);
        QVERIFY(f.waitForAnswers(answers, 2));
        // Gives a surplus request time to reach the service before the count is checked.
        QTest::qWait(100);

        QCOMPARE(f.requests.count(), 2);
        QCOMPARE(f.requests.at(1).queryItemValue(QStringLiteral("marker")), QStringLiteral("1"));
        // 25 and 3 hits make 28. The second page names no successor, so the special row is gone,
        // and the last hit carries 27: the numbering runs on over the pages.
        QCOMPARE(f.rows(), 28);
        QVERIFY(f.fixture.documentsView.selectedDocuments().isEmpty());
        QCOMPARE(f.fixture.documentsView.documentForRow(27)->fieldValue<int>(
                         DocumentEnums::ExternalSortOrderField),
                 27);
        QCOMPARE(f.events(Event::CatalogSearchMoreResults).count(), 1);
    }

    // Selected together with hits, the special row only leaves the
    // selection.
    void specialRowWithHitsLeavesTheSelection()
    {
        CatalogSearchFixture f;
        QVERIFY(f.show());
        f.pages = {CatalogPage {2, true}};
        QSignalSpy answers(f.presenter.data(), &CustomDocumentsViewPresenter::viewUpdated);
        f.search(QStringLiteral("graphene"));
        QVERIFY(f.waitForAnswers(answers));
        QCOMPARE(f.rows(), 3);

        f.fixture.clickRow(1);
        // Rows 0 and 1 are hits and row 2 is the special one. The range from 1 to 2 shrinks to the
        // hit by itself, which the wait below allows time for.
        f.fixture.clickRow(2, Qt::ShiftModifier);
        QVERIFY(TestTime::waitFor(
                [&] { return f.fixture.documentsView.selectedDocuments().count() == 1; }, 2000));
        QCOMPARE(f.fixture.documentsView.selectedDocuments().first()->fieldValue<int>(
                         DocumentEnums::ExternalSortOrderField),
                 1);
        QTest::qWait(200);
        QCOMPARE(f.requests.count(), 1);
    }

    // A new search while one runs cancels it: only the new one's hits show.
    void newSearchCancelsTheRunningOne()
    {
        CatalogSearchFixture f;
        QVERIFY(f.show());
        CatalogPage slow {5};
        slow.delayMs = 800;
        f.pages = {slow, CatalogPage {2}};
        QSignalSpy answers(f.presenter.data(), &CustomDocumentsViewPresenter::viewUpdated);
        f.search(QStringLiteral("first"));
        // Pages are handed out in the order requests arrive. Without this wait the second search
        // could be the first to arrive and take the slow page.
        QVERIFY(TestTime::waitFor([&] { return f.requests.count() == 1; }, 5000));
        f.search(QStringLiteral("second"));
        QVERIFY(f.waitForAnswers(answers));
        // Longer than the 800 ms of the first answer, so one that was not cancelled would have
        // shown up in the checks below.
        QTest::qWait(1200);
        f.fixture.documents.ensureUpToDate();

        QCOMPARE(answers.count(), 1);
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.presenter->statusMessage(), QStringLiteral("Showing 2 search results of 2"));
    }

    // How a hit reached the library is recorded with it: by the action
    // panel's button or by the row's own action.
    void addingRecordsHow()
    {
        CatalogSearchFixture f;
        QVERIFY(f.show());
        f.pages = {CatalogPage {3}};
        QSignalSpy answers(f.presenter.data(), &CustomDocumentsViewPresenter::viewUpdated);
        f.search(QStringLiteral("graphene"));
        QVERIFY(f.waitForAnswers(answers));

        f.fixture.clickRow(1);
        QVERIFY(TestTime::waitFor([&] { return f.fixture.pane.simpleActionPanel()->isVisible(); },
                                  2000));
        QPushButton *button = f.fixture.pane.simpleActionPanel()->findChild<QPushButton *>(
                QStringLiteral("actionButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);

        // Emits the view's signal directly in place of a click on the row's own action.
        emit f.fixture.documentsView.addDocument(f.fixture.documentsView.documentForRow(2));

        const QList<Event> added = f.events(Event::CatalogSearchAddedDocument);
        QCOMPARE(added.count(), 2);
        QCOMPARE(added.at(0).get(Event::Method).toString(), QStringLiteral("Panel"));
        QCOMPARE(added.at(0).get(Event::Index).toInt(), 1);
        QCOMPARE(added.at(0).get(Event::Id).toString(), QStringLiteral("c1-1"));
        QCOMPARE(added.at(0).get(Event::SearchQuery).toString(), QStringLiteral("graphene"));
        QCOMPARE(added.at(1).get(Event::Method).toString(), QStringLiteral("Action"));
        QCOMPARE(added.at(1).get(Event::Index).toInt(), 2);
    }

    // Hits added to the library while the view was closed (a library
    // document now linked to their catalogue id) are marked on reopening.
    void reopeningMarksHitsAddedMeanwhile()
    {
        CatalogSearchFixture f;
        QVERIFY(f.show());
        f.pages = {CatalogPage {3}};
        QSignalSpy answers(f.presenter.data(), &CustomDocumentsViewPresenter::viewUpdated);
        f.search(QStringLiteral("graphene"));
        QVERIFY(f.waitForAnswers(answers));
        const auto marked = [&f] {
            QStringList ids;
            for (int row = 0; row < f.rows(); ++row) {
                const Document::Pointer hit = f.fixture.documentsView.documentForRow(row);
                if (hit->fieldValue<bool>(DocumentEnums::PresentInLibraryField))
                    ids.append(hit->fieldValue<QString>(DocumentEnums::TitleField));
            }
            return ids;
        };
        QCOMPARE(marked(), QStringList());

        f.fixture.folderPresenter()->selectAllDocuments();
        // The document must be added while the view is closed, so the test waits until the
        // presenter is no longer active.
        QTRY_VERIFY(!f.presenter->isActive());
        const Document::Pointer saved = CollectionsFixture::document(QStringLiteral("Saved"));
        f.fixture.collections.library->addDocuments({saved});
        // The link is by catalogue id: the library document is titled "Saved", yet the hit c1-2 is
        // the one that gets marked.
        f.canonicalCache.linkDocument(saved, CanonicalDocument(QStringLiteral("c1-2")));

        f.fixture.openGroup(f.presenter->catalogSearchGroup());
        QTRY_VERIFY(f.presenter->isActive());
        // The title still carries request number 1, so these are the hits of the first search and
        // not newly fetched ones.
        QTRY_COMPARE(marked(), QStringList {QStringLiteral("Hit c1-2")});
    }

    // A hit dragged from the results onto a library folder is added to the
    // library and recorded as a drag, with its row.
    void draggedHitIsRecordedAsDrag()
    {
        CatalogSearchFixture f;
        Folder *folder = f.fixture.collections.addFolder(f.fixture.collections.library,
                                                         QStringLiteral("Reading"));
        QVERIFY(f.show());
        f.pages = {CatalogPage {3}};
        QSignalSpy answers(f.presenter.data(), &CustomDocumentsViewPresenter::viewUpdated);
        f.search(QStringLiteral("graphene"));
        QVERIFY(f.waitForAnswers(answers));

        const Document::Pointer hit = f.fixture.documentsView.documentForRow(1);
        // mimeData hands over an object that the caller owns, as is usual for Qt models; the
        // scoped pointer frees it at the end.
        QScopedPointer<QMimeData> dragged(
                f.fixture.documents.mimeData({f.fixture.documents.index(1, 0)}));
        QVERIFY(dragged);
        // Row and column -1 mean a drop onto the folder itself rather than between its children.
        QVERIFY(f.fixture.model.dropMimeData(dragged.data(), Qt::CopyAction, -1, -1,
                                             f.fixture.model.index(folder)));

        QTRY_COMPARE(f.events(Event::CatalogSearchAddedDocument).count(), 1);
        const Event added = f.events(Event::CatalogSearchAddedDocument).first();
        QCOMPARE(added.get(Event::Method).toString(), QStringLiteral("Drag"));
        QCOMPARE(added.get(Event::Index).toInt(), 1);
        QCOMPARE(added.get(Event::SearchQuery).toString(), QStringLiteral("graphene"));
        QVERIFY(hit->fieldValue<bool>(DocumentEnums::PresentInLibraryField));
        const QString title = hit->fieldValue<QString>(DocumentEnums::TitleField);
        // Exactly one row of that title shows that the hit was stored, and stored once.
        QCOMPARE(f.fixture.collections.store
                         .one(QStringLiteral("SELECT COUNT(*) FROM Documents WHERE title = '%1'")
                                      .arg(title))
                         .toInt(),
                 1);
    }
};


CORVANTA_TEST_CLASS(CatalogSearchViewPresenterTest)
#include "tst_CatalogSearchViewPresenter.moc"
