/*
 * Runs a MainWindowController against a RemoteDataStore that syncs with a stateful web service,
 * and checks what the controller asks of its window. ControllerWindow builds the library, two
 * notification bars and callbacks that append to one list of strings, so a test can compare the
 * requests and their order. A document already in the library is selected within the call, while
 * unknown documents and groups start a sync and are replayed during it or at its end. Tests that
 * wait for a sync therefore create their signal spy before triggering it, then let the event loop
 * run.
 */
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "citationFormat/StyleFixtures.h"
#include "data/sync/FreshGroupServices.h"
#include "data/sync/LeavingOutSteps.h"

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "shared/account/Account.h"
#include "citationFormat/StylesFetcher.h"
#include "ui/mainWindow/MainWindowController.h"
#include "ui/links/MainWindowLinkHandler.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// A synced library against the tests' stateful web service, a window with
// its notification bars, and the controller over them. What the controller
// asks of the window is written down in `calls`.
struct ControllerWindow
{
    // The store has to exist before its signal is connected and before the controller is told
    // about it. The callbacks capture `this`, so the fixture must stay at one address for as long
    // as the controller can call them.
    ControllerWindow()
    {
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        // The library has no attached files to transfer and no folders.
        store.reset(new RemoteDataStore(
                dir.path(), account, nullptr, {},
                QSharedPointer<SyncActionFactory>(new LeavingOutSteps(
                        LeavingOutSteps::fileSteps() + LeavingOutSteps::annotationSteps()
                        + LeavingOutSteps::folderSteps()))));
        // Without this a sync the test did not ask for could start, which would spoil the
        // `syncStarts` and request counts that have to be exactly zero in some tests.
        store->suspendAutoHourlySync();

        auto *layout = new QVBoxLayout(&widget);
        libraryBar = new NotificationBar(&widget);
        topBar = new NotificationBar(&widget);
        layout->addWidget(topBar);
        layout->addWidget(libraryBar);
        widget.resize(500, 300);

        MainWindowController::Window parts;
        parts.widget = &widget;
        parts.dataStore = [this] { return store.data(); };
        parts.libraryGroup = [this] {
            return qobject_cast<LibraryGroup *>(store->groupFromId(0));
        };
        parts.libraryNotificationBar = [this] { return libraryBar; };
        parts.notificationBar = [this] { return topBar; };
        // The field is read at the time of the call, so a test can set `viewMode` after
        // construction. Asking is itself logged, because the expected lists include the moment at
        // which the controller looks at the mode.
        parts.viewMode = [this] {
            calls << QStringLiteral("viewMode");
            return viewMode;
        };
        parts.selectFilter = [this](Filter *filter) {
            // A null filter is written down as "select:null" instead of being dereferenced, so
            // such a request would show up as a readable mismatch.
            calls << "select:" + (filter ? filter->data(Qt::DisplayRole).toString() : "null");
        };
        parts.openDocumentFile = [this](const Document::Pointer &, const DocumentFile &file) {
            calls << "open:" + file.hash();
        };
        parts.highlightAndScrollTo = [this](const QList<Document::Pointer> &documents) {
            // Time and call are noted before the result is decided, so failed attempts are counted
            // as well. The title is read from the first document in the list, which must therefore
            // not be empty.
            highlightTimes << clock.elapsed();
            calls << "highlight:" + documents.value(0)->fieldValue<QString>(DocumentEnums::TitleField);
            // Each failure uses up one of the planned ones: with `failingHighlights` at 5, the
            // first five attempts return false and the sixth would succeed.
            if (failingHighlights > 0) {
                --failingHighlights;
                return false;
            }
            return true;
        };
        // The signal also reports the end of a sync with false; adding 0 then keeps `syncStarts` a
        // count of starts alone.
        QObject::connect(store.data(), &RemoteDataStore::synchronising, &widget,
                         [this](bool running) { syncStarts += running ? 1 : 0; });
        controller = new MainWindowController(parts);
        controller->datastoreChanged();
        // Started last, so highlight times count from the finished setup. QElapsedTimer gives no
        // meaningful time before start(), so no highlight may be requested during construction.
        clock.start();
    }

    // Members are destroyed in reverse order of declaration, which would take the widget, the
    // clock and the call list away before the store. Resetting the store here ends it while
    // everything its callbacks and signals touch is still alive.
    ~ControllerWindow() { store.reset(); }

    // The server's documents and groups reach the library through a sync.
    void putServerDocument(const QString &id, const QString &title)
    {
        service.putDocument({{"id", id}, {"title", title}, {"type", "journal"}});
    }

    // Runs a whole sync and waits for its end.
    bool syncAndWait()
    {
        // The spy is in place before the sync begins. QSignalSpy::wait() notices only signals
        // emitted while its own event loop runs, so this relies on the sync ending asynchronously;
        // on a timeout it returns false.
        QSignalSpy finished(store.data(), &RemoteDataStore::syncFinished);
        store->syncAll();
        return finished.wait(TestTime::scaled(30000));
    }

    static QString newId()
    {
        return Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
    }

    // The services are declared before the store and the widget, so they are constructed earlier
    // and outlive both.
    FreshGroupServices::Scope services;
    StatefulWebService service;
    QTemporaryDir dir;
    Account account;
    QScopedPointer<RemoteDataStore> store;
    QWidget widget;
    NotificationBar *libraryBar;
    NotificationBar *topBar;
    MainWindowController *controller;
    QStringList calls;
    QList<qint64> highlightTimes;
    QElapsedTimer clock;
    int syncStarts = 0;
    int failingHighlights = 0;
    int viewMode = 0;
};

class MainWindowControllerTest : public QObject
{
    Q_OBJECT

private:
    // Keeps order and duplicates, so a comparison with the result also catches a request made
    // twice. Tests use it where other kinds of calls may be mixed into the list.
    static QStringList startingWith(const QStringList &calls, const QString &prefix)
    {
        QStringList found;
        for (const QString &call : calls)
            if (call.startsWith(prefix))
                found << call;
        return found;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    // A document the library does not hold yet waits for the sync step
    // that brings documents, and is selected once, after that step.
    void unknownDocumentWaitsForTheDocumentsStep()
    {
        ControllerWindow w;
        const QString id = ControllerWindow::newId();
        w.putServerDocument(id, QStringLiteral("Fresh from the server"));

        // For every progress report: whether the documents step was still
        // to do, and whether the document had been highlighted by then.
        QStringList reports;
        // Qt runs directly connected slots in the order of their connection. This one is added
        // after the fixture has handed the store to the controller, and the last check on the
        // reports depends on the controller having acted first.
        QObject::connect(w.store.data(), &RemoteDataStore::progressChanged, w.controller,
                         [&](QSet<SynchronizeJob::Action>, QSet<SynchronizeJob::Action>,
                             QSet<SynchronizeJob::Action> todo) {
                             reports << QStringLiteral("%1/%2").arg(
                                     todo.contains(SynchronizeJob::GetNewAndModifiedDocuments)
                                             ? "waiting"
                                             : "done",
                                     w.highlightTimes.isEmpty() ? "unseen" : "seen");
                         });
        QSignalSpy finished(w.store.data(), &RemoteDataStore::syncFinished);

        w.controller->selectDocumentById(id, QString(), QString());
        // selectDocumentById() has returned with a sync under way and nothing selected, not even
        // the library that will hold the document.
        QVERIFY(w.calls.isEmpty());
        QVERIFY(w.store->isSyncing());
        QVERIFY(finished.wait(TestTime::scaled(30000)));
        // Leaves time for queued work after the end of the sync, so that a second selection or a
        // second sync would be seen by the counts below.
        QTest::qWait(100);

        QCOMPARE(finished.count(), 1);
        QVERIFY(!w.store->isSyncing());
        QCOMPARE(startingWith(w.calls, "highlight:"),
                 QStringList {"highlight:Fresh from the server"});
        QCOMPARE(startingWith(w.calls, "select:"), QStringList {"select:My Library"});
        // Reports while the step ran left it parked; it was replayed at the
        // first report after the step.
        const int firstDone = reports.indexOf(QRegularExpression("^done/.*"));
        // A result of -1 would mean that no report came after the step, and 0 that none came
        // before it, leaving the waiting untested. With the reports "waiting/unseen waiting/unseen
        // done/seen" the index is 2 and the loop checks entries 0 and 1.
        QVERIFY2(firstDone > 0, qPrintable(reports.join(' ')));
        for (int i = 0; i < firstDone; ++i)
            QCOMPARE(reports.at(i), QStringLiteral("waiting/unseen"));
        // The handler of the report ran after the controller's replay.
        QCOMPARE(reports.at(firstDone), QStringLiteral("done/seen"));

        // Replayed once: a further sync selects nothing again.
        QVERIFY(w.syncAndWait());
        QCOMPARE(startingWith(w.calls, "highlight:").size(), 1);
    }

    void idThatIsNeitherUuidNorNumberStartsNothing()
    {
        ControllerWindow w;
        w.controller->selectDocumentById(QStringLiteral("not-an-id"), QString(), QString());
        // A sync or request started from a queued call would come after the return, so the event
        // loop runs for a while before the zeros are checked.
        QTest::qWait(200);
        QCOMPARE(w.syncStarts, 0);
        QVERIFY(!w.store->isSyncing());
        QVERIFY(w.calls.isEmpty());
        QCOMPARE(w.service.api.server.requestCount(), 0);
    }

    // Two groups that arrive with the same sync are selected in the order
    // they were asked for, on the tab each asked for. The groups step runs
    // apart from the reports, so they wait for the end of the sync.
    void unknownGroupsReplayInTheirOrder()
    {
        ControllerWindow w;
        const QString first = ControllerWindow::newId();
        const QString second = ControllerWindow::newId();
        // The server lists Lab before Reading, while the calls below ask for Reading first. The
        // two orders differ on purpose: replaying in the server's order would give Lab, Reading
        // and fail.
        w.service.groups = {StatefulWebService::groupRecord(first, "Lab", "self-1"),
                            StatefulWebService::groupRecord(second, "Reading", "self-1")};
        QSignalSpy finished(w.store.data(), &RemoteDataStore::syncFinished);
        w.controller->selectGroupById(second, QStringLiteral("members"));
        w.controller->selectGroupById(first, QStringLiteral("overview"));
        QVERIFY(finished.wait(TestTime::scaled(30000)));
        QTest::qWait(100);
        QCOMPARE(startingWith(w.calls, "select:"), QStringList({"select:Reading", "select:Lab"}));
    }

    // Which attached file a document link opens.
    void fileToOpen_data()
    {
        QTest::addColumn<QString>("fileToOpen");
        QTest::addColumn<QStringList>("calls");
        const QStringList viewerTab {"open:bbbb", "select:My Library", "highlight:Paper"};
        // Files are tried in the order they are attached: notes.txt does not match, Paper.PDF
        // matches despite its capitals and gives "bbbb", and copy.pdf is never reached. The hash
        // row below asks for that third file directly.
        QTest::newRow("pdf, any case, first match") << "pdf" << viewerTab;
        QTest::newRow("hash") << "cccc"
                              << QStringList {"open:cccc", "select:My Library", "highlight:Paper"};
        // No viewer tab: the documents view, which leaves a viewer tab for
        // All Documents.
        const QStringList documentsView {"viewMode", "select:All Documents", "select:My Library",
                                         "highlight:Paper"};
        QTest::newRow("no match") << "dddd" << documentsView;
        QTest::newRow("none asked") << "" << documentsView;
    }

    void fileToOpen()
    {
        QFETCH(QString, fileToOpen);
        QFETCH(QStringList, calls);
        ControllerWindow w;
        // Set before the call because the controller asks for the mode while it selects. The lists
        // for the documents view, with their step to All Documents, are written for this value and
        // not for the fixture's default of 0.
        w.viewMode = 1;
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Paper"));
        document->setFiles({DocumentFile("aaaa", QUrl::fromLocalFile("/papers/notes.txt")),
                            DocumentFile("bbbb", QUrl::fromLocalFile("/papers/Paper.PDF")),
                            DocumentFile("cccc", QUrl::fromLocalFile("/papers/copy.pdf"))});
        // Added straight to the local library, so the document is found without the server. That
        // is why no sync may start.
        w.store->groupFromId(0)->addDocuments({document});
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);

        w.controller->selectDocumentById(uuid, QString(), fileToOpen);
        // Compared right after the call, without running the event loop: for a known document the
        // whole sequence happens inside selectDocumentById(). The complete list is compared, so an
        // extra or misplaced request fails too.
        QCOMPARE(w.calls, calls);
        QCOMPARE(w.syncStarts, 0);
    }

    // One more attempt 500 ms after a failed highlight, and no third.
    void failedHighlightIsRetriedOnce()
    {
        ControllerWindow w;
        // More failures than the two expected attempts. With a single failure the second attempt
        // would succeed, and the absence of a third would prove nothing about a limit.
        w.failingHighlights = 5;
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Paper"));
        w.store->groupFromId(0)->addDocuments({document});
        w.controller->selectDocumentById(document->fieldValue<QString>(DocumentEnums::UuidField),
                                         QString(), QString());
        QCOMPARE(w.highlightTimes.size(), 1);
        QTest::qWait(300);
        QCOMPARE(w.highlightTimes.size(), 1);
        QVERIFY(TestTime::waitFor([&] { return w.highlightTimes.size() == 2; }, 3000));
        // The 20 ms below the nominal 500 allow for a timer that fires slightly early. The wait of
        // 1200 ms after it spans more than two further intervals, enough for an unwanted third
        // attempt to show.
        QVERIFY(w.highlightTimes.at(1) - w.highlightTimes.at(0) >= 480);
        QTest::qWait(1200);
        QCOMPARE(w.highlightTimes.size(), 2);
    }

    // A notice over the documents list goes first; the view is shown again
    // once the bar has closed.
    void showDocumentViewDismissesTheLibraryNotice()
    {
        ControllerWindow w;
        w.viewMode = 2;
        w.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.widget, TestTime::scaled(5000)));
        w.libraryBar->addNotification(Notification::Pointer(
                new Notification(QIcon(), QStringLiteral("Syncing"), false)));
        QVERIFY(w.libraryBar->currentNotification());

        w.controller->showDocumentView();
        // The notice stops being current at once, but the view must not be touched yet. Nothing
        // may be selected for the next 250 ms, and then the selection has 2 seconds to arrive.
        QVERIFY(!w.libraryBar->currentNotification());
        QVERIFY(w.calls.isEmpty());
        QTest::qWait(250);
        QVERIFY(w.calls.isEmpty());
        QVERIFY(TestTime::waitFor([&] { return !w.calls.isEmpty(); }, 2000));
        QCOMPARE(w.calls, QStringList({"viewMode", "select:All Documents"}));
    }

    void raiseWindowRestoresAMinimisedWindow()
    {
        ControllerWindow w;
        w.widget.showMinimized();
        // Lets the window system deliver the state change; otherwise the check could run before
        // the window counts as minimised.
        QTest::qWait(50);
        QVERIFY(w.widget.isMinimized());
        w.controller->raiseWindow();
        QVERIFY(!w.widget.isMinimized());
        QVERIFY(w.widget.isVisible());
    }

    // A style link installs the style from the service's repository and
    // selects it; a body that is no style is reported.
    void styleLinkInstallsAndSelectsTheStyle_data()
    {
        QTest::addColumn<bool>("isStyle");
        QTest::addColumn<QString>("notice");
        const QString id = StyleFixtures::fixtureId(QStringLiteral("controller-x"));
        QTest::newRow("installed") << true << "Style selected - Controller Test Style";
        // The two-argument form of arg() fills both markers in one pass, so a percent sequence
        // inside the id or the error text is not taken for another marker.
        QTest::newRow("not a style")
                << false
                << QStringLiteral("Cannot install - %1. Error: %2")
                           .arg(id, StylesFetcher::downloadFromUrlErrorUserString(
                                            StylesFetcher::NotCslFile));
    }

    void styleLinkInstallsAndSelectsTheStyle()
    {
        QFETCH(bool, isStyle);
        QFETCH(QString, notice);
        // Cleared before as well as at the end, because a failing check returns from the test
        // early and would leave an installed style behind for the next row.
        StyleFixtures::clearUserStyles();
        ControllerWindow w;
        const QString id = StyleFixtures::fixtureId(QStringLiteral("controller-x"));
        // Both rows are answered with status 200 and the same content type, so the body alone
        // decides whether the style is accepted.
        const QByteArray body = isStyle ? StyleFixtures::styleXml(StyleFixtures::Style(
                                                  id, QStringLiteral("Controller Test Style")))
                                        : QByteArray("<html><body>Sorry</body></html>");
        QStringList asked;
        w.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *response) {
            if (!request.path().startsWith("/styles/"))
                return false;
            // The 8 characters cut off are "/styles/". Decoding the rest makes an id that was
            // percent-encoded for the URL comparable with the plain one.
            asked << QUrl::fromPercentEncoding(request.path().mid(8));
            *response = TestHttpServer::text(200, body, "application/vnd.citationstyles.style+xml");
            return true;
        };
        MainWindowLinkHandler links(nullptr);
        links.setMainWindowController(w.controller);
        links.setUseQueue(false);
        // Handled says that the link was accepted, not that the style is there. The download ends
        // later, and its outcome shows in the top bar, which the next line waits for.
        QCOMPARE(links.handle("corvanta://csl://" + id), GenericLinkHandler::Handled);
        QVERIFY(TestTime::waitFor([&] { return bool(w.topBar->currentNotification()); }, 15000));
        QCOMPARE(w.topBar->currentNotification()->text(), notice);
        QCOMPARE(asked, QStringList {id});
        // Comparing the result with the flag serves both rows: the style must be selected when it
        // was installed and must not be when the body was rejected.
        QCOMPARE(CslStyles::instance()->selectedStyleId() == id, isStyle);
        // The fetcher is gone once it has reported.
        QTRY_VERIFY(w.controller->findChildren<StylesFetcher *>().isEmpty());
        StyleFixtures::clearUserStyles();
    }

    void slugsSelectTheStandardCollections_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("collection");
        QTest::newRow("favorites") << "favorites" << true << "Favorites";
        QTest::newRow("favourites") << "favourites" << true << "Favorites";
        // Slugs are matched with their case: "favourites" selects Favorites, while the capitalised
        // form is refused.
        QTest::newRow("Favourites") << "Favourites" << false << "";
        QTest::newRow("unsorted") << "unsorted" << true << "Unsorted";
        QTest::newRow("corvanta-suggest") << "corvanta-suggest" << false << "";
    }

    void slugsSelectTheStandardCollections()
    {
        QFETCH(QString, slug);
        QFETCH(bool, selected);
        QFETCH(QString, collection);
        ControllerWindow w;
        QCOMPARE(w.controller->selectFilterBySlug(slug), selected);
        // A refused slug must leave the window alone, so the list has to be empty and not hold a
        // "select:null".
        QCOMPARE(w.calls, selected ? QStringList {"select:" + collection} : QStringList());
    }
};

CORVANTA_TEST_CLASS(MainWindowControllerTest)
#include "tst_MainWindowController.moc"
