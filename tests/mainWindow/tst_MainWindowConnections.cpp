/*
 * Drives real windows through clicks, keys, syncs and local HTTP requests, and checks when and how
 * often one part's signal takes effect in another. Most tests share one shape: fill the library
 * before show(), act, check that nothing has changed yet inside the call, then poll until the
 * queued effect arrives. A short wait afterwards catches an effect that comes twice. Probes
 * connected with Qt::DirectConnection record the window's state at the moment of the signal, which
 * tells a queued hand-over from an immediate one. Where the stored result matters, the window is
 * closed first and the library is opened again.
 */
#include "common/TestRegistry.h"
#include "mainWindow/DocumentCommandsFixture.h"
#include "mainWindow/MainWindowImportFixture.h"
#include "mainWindow/MainWindowFixture.h"
#include "mainWindow/MainWindowModalAnswer.h"

#include "citationFormat/CslStyles.h"
#include "data/ZoteroApiSyncJob.h"
#include "data/sync/SyncNotification.h"
#include "localData/EventLog.h"
#include "localData/EventLog.h"
#include "ui/deduplication/DeduplicationFilterPresenter.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentDetailsReviewPanel.h"
#include "ui/details/DocumentEditor.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FiltersView.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/details/LookupWidget.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/startup/StartupManager.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/lists/RecommenderViewPresenter.h"
#include "ui/mainWindow/UpdateCheckController.h"
#include "ui/chrome/WidgetSelectorBar.h"
#include "ui/jobs/JobTracker.h"
#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/widgets/LabelWithElide.h"
#include "ui/QuestionAnswerer.h"
#include "wordProcessorIntegration/PluginServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QUndoStack>
#include <QtTest>

// Collects Qt's complaints about arguments it cannot queue while it lives.
class ConnectionWarnings
{
public:
    // Qt takes a plain function as message handler, so the collected state has to be static. That
    // allows one living instance at a time: a second would save record() itself as s_previous, and
    // record() would then call itself without end.
    ConnectionWarnings()
    {
        s_messages.clear();
        s_previous = qInstallMessageHandler(record);
    }
    ~ConnectionWarnings() { qInstallMessageHandler(s_previous); }

    QStringList messages() const { return s_messages; }

private:
    // Keeps the matching messages and passes every message on to the earlier handler, so the test
    // log loses nothing while the collector is installed.
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(QLatin1String("Cannot queue arguments")))
            s_messages.append(message);
        s_previous(type, context, message);
    }

    // Cleared by the constructor and not by the destructor, so each new collector starts empty
    // whatever the last one gathered.
    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

// A folder with a paper and two copies of another, for Delete in the
// documents list and in the duplicates view.
struct ConnectionsDeleteLibrary : DocumentCommandsLibrary
{
    // Both copies carry the title "Twin", so a title cannot tell them apart. The loop therefore
    // stores their uuids under two keys of its own, "Twin" and "Other twin", while both titles
    // stay the same for the duplicates views.
    ConnectionsDeleteLibrary()
    {
        Group *personal = fixture.personal();
        Folder *reading = fixture.addFolder(personal, QStringLiteral("Reading"));
        add(personal, QStringLiteral("Alpha"))->addToFolder(reading);
        for (const char *key : {"Twin", "Other twin"}) {
            const Document::Pointer twin = fixture.addDocument(personal, QStringLiteral("Twin"));
            twin->addToFolder(reading);
            uuids.insert(QLatin1String(key), twin->fieldValue<QString>(DocumentEnums::UuidField));
        }
    }

    // Looks the document up afresh in the window's current store, so it needs the window to be
    // open. After reopen() the tests go through the store that call returns instead.
    Document::Pointer live(const QString &key)
    {
        return fixture.window->dataStore()->documentFromUuid(uuids.value(key));
    }
};

// The window's parts talking to one another: queued hand-overs that reach the
// window after the sender has finished, sync notices, the filter view's usage
// event, the details pane's confirmation and the undoable metadata lookup.
class MainWindowConnectionsTest : public QObject
{
    Q_OBJECT

    static QStringList filterViewEvents(MainWindow *window)
    {
        // Keeps the order in which the log returns the events, so callers can compare whole lists,
        // such as the earlier entries plus "Hide" and "Show".
        QStringList actions;
        for (const Event &event : window->eventLog()->eventsOfType(Event::FilterVisibility))
            actions.append(event.get(Event::Action).toString());
        return actions;
    }

    static QString title(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::TitleField);
    }

private slots:
    // Emits the signals from outside their senders, which works because Qt signals are public
    // member functions. No real download, import or file opening has to be set in motion to reach
    // these connections.
    void noQueuedRowWarnsAboutItsArguments()
    {
        MainWindowFixture fixture;
        const Document::Pointer document
                = fixture.addDocument(fixture.personal(), QStringLiteral("Paper"));
        // The collector is installed before the window is built, because Qt can complain about an
        // argument type already when the connection is made.
        ConnectionWarnings warnings;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        DetailsNotesPane *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        DocumentEditor *editor = pane->documentEditor();

        // Every signal of the tables that carries arguments, as its sender
        // would emit it: a queued connection copies the arguments at once,
        // and complains then about a type it cannot copy.
        emit fixture.find<WidgetSelectorBar>("widgetSelectorBarFilter")->visibilityChange(true);
        emit window->jobTracker()->displaySummary(QStringLiteral("Done"), 10);
        emit fixture.find<QTabBar>("mainTabBar")->currentChanged(0);
        emit window->propertiesContextMapper()->activeDocumentsChanged({document});
        MainWindowTabViewController *tabs = window->tabViewController();
        // Default-constructed values and null pointers are enough from here on: queuing needs a
        // type that can be copied, not a value that means something.
        emit tabs->requestForOpeningTabSignal(DocumentFile(), document);
        emit tabs->showAnnotationsInViewer(QList<Annotation::Pointer>());
        emit tabs->showBookmarkInViewer(PdfLinkTarget());
        emit fixture.find<GroupSettingsWidget>("headerWidget")->selectFilter(nullptr);
        auto *duplicates = fixture.find<DeduplicationView>("deduplicationView");
        emit duplicates->openFile(document);
        emit duplicates->updateStatusMessage(QStringLiteral("2 duplicates"));
        emit duplicates->deleteKeyPressed(true, false);
        emit duplicates->customContextMenuRequested(QPoint(1, 1));
        DocumentsView *documents = window->documentsView();
        emit documents->documentContextMenuRequested(QPoint(1, 1), nullptr, document);
        emit documents->openFile(document);
        emit documents->deleteKeyPressed(false, true);
        emit editor->openFolderRequested(document, DocumentFile());
        emit CslStyles::instance()->downloadStyleId(QStringLiteral("apa"),
                                                    CslStyles::ActionPostDownload(0));
        emit window->updateCheckController()->downloadStarted(WorkerJob::Pointer());
        emit editor->fileOpenRequested(document, DocumentFile(),
                                       DocumentFileFetcher::ViewerType(0));
        emit editor->automaticFieldChange(DocumentEnums::TitleField, QStringLiteral("Paper"));
        emit fixture.find<QSplitter>("rightPaneSplitter")->splitterMoved(10, 1);
        emit fixture.find<GroupSettingsWidget>("headerWidget")->settingsVisibilityChanged(true);
        emit duplicates->userSelectionChanged(QItemSelection(), QItemSelection());
        PluginServer *plugins = window->pluginServer();
        emit plugins->requestDocuments({QStringLiteral("uuid")});
        emit plugins->requestCitationStyle(QStringLiteral("apa"));
        emit plugins->importDocuments({document}, nullptr);
        DeduplicationFilterPresenter *duplicatesPresenter = window->deduplicationFilterPresenter();
        emit duplicatesPresenter->enableSearchAndFilter(false);
        emit duplicatesPresenter->deduplicationVisible(true);
        emit duplicatesPresenter->selectedDocuments({document});
        RecommenderViewPresenter *related = window->recommenderViewPresenter();
        emit related->enableSearchAndFilter(false);
        emit related->attachmentCopyRequested({{document, document}});
        auto *folders = window->findChild<FolderPresenter *>();
        emit folders->filterSelected(nullptr);
        emit folders->selectedGroupPermissionsChanged(nullptr);
        // These two slots are called by name, so the compiler checks neither that they exist nor
        // that the type names in Q_ARG match their declarations. A renamed slot or a changed
        // parameter type shows up only when this runs.
        QMetaObject::invokeMethod(
                window, "showSyncNotification", Qt::QueuedConnection,
                Q_ARG(QSharedPointer<SyncNotification>,
                      QSharedPointer<SyncNotification>(new SyncNotification(
                              SyncNotification::Unknown, QStringLiteral("Sync failed"), QString(),
                              SyncNotification::Info, SyncNotification::CorvantaProvider))));
        QMetaObject::invokeMethod(
                window, "zoteroApiSynchronising", Qt::QueuedConnection, Q_ARG(bool, false),
                Q_ARG(QExplicitlySharedDataPointer<ZoteroApiSyncJob>, ZoteroApiSyncJob::Pointer()));

        // What the window would do with these made-up arguments is not the
        // point here.
        QCoreApplication::removePostedEvents(nullptr, QEvent::MetaCall);
        // The complaints were gathered while the signals were emitted, so throwing away the queued
        // calls loses none of them. The null pointer as receiver above means the calls of all
        // objects are dropped, not just the window's.
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Checks the order between the filter bar and the usage log: the bar finishes hiding first,
    // and the window records the event in a later turn of the event loop.
    void filterViewEventComesAfterTheBarsOwnHandling()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        window->addStatusBarButtonsQuickshareSwitch();
        auto *bar = fixture.find<WidgetSelectorBar>("widgetSelectorBarFilter");
        auto *button = fixture.find<QPushButton>("statusBarFiltersButton");
        QVERIFY(button);
        // The pane's last state persists: open it first when it was left shut.
        if (!bar->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(bar->isVisible());
        // Lets an event from the opening click be recorded now, so that it counts as part of the
        // starting list and not as a result of the click under test.
        QTest::qWait(20);
        const QStringList before = filterViewEvents(window);

        // Whatever the window records, it has not yet when the bar is done.
        QStringList seenByTheBar {QStringLiteral("unset")};
        // The probe is connected after the window's own connections, and Qt calls slots in the
        // order of connection. A window slot that ran directly would already have logged "Hide" by
        // then. The starting value "unset" makes the comparison fail if the probe is never called.
        QMetaObject::Connection probe = connect(
                bar, &WidgetSelectorBar::visibilityChange, bar,
                [&]() { seenByTheBar = filterViewEvents(window); }, Qt::DirectConnection);
        QTest::mouseClick(button, Qt::LeftButton);
        disconnect(probe);
        QVERIFY(!bar->isVisible());
        QCOMPARE(seenByTheBar, before);
        // Still unchanged after the click has returned, so the recording waits for the event loop
        // and not just for the end of the signal.
        QCOMPARE(filterViewEvents(window), before);

        QTRY_COMPARE(filterViewEvents(window), before + QStringList {QStringLiteral("Hide")});
        // A second connection to the same signal would log "Hide" again; the pause gives it time
        // to do so before the count is compared.
        QTest::qWait(50);
        QCOMPARE(filterViewEvents(window).size(), before.size() + 1);

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(filterViewEvents(window),
                     (before + QStringList {QStringLiteral("Hide"), QStringLiteral("Show")}));
        QVERIFY(bar->isVisible());
    }

    // Clicks the review panel's confirm button and follows the result through the document, the
    // panel, the undo stack and finally the stored library.
    void confirmingInTheDetailsPaneConfirmsAndHidesTheReview()
    {
        MainWindowFixture fixture;
        const QString uuid = fixture.addDocument(fixture.personal(), QStringLiteral("Unreviewed"))
                                     ->fieldValue<QString>(DocumentEnums::UuidField);
        MainWindow *window = fixture.show();
        QVERIFY(window);
        // The uuid links the stages of the test: the document was created before the window
        // opened, and is fetched here from the window's own store.
        const Document::Pointer document = window->dataStore()->documentFromUuid(uuid);
        QVERIFY(document);
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::ConfirmedField));

        // The pane shows the document as it does for a selected one.
        PropertiesContextMapper *mapper = window->propertiesContextMapper();
        // Sets the document on the mapper directly, which spares the test from selecting a row in
        // the list.
        mapper->setDocument(0, document);
        DocumentDetailsReviewPanel *review
                = fixture.find<DetailsNotesPane>("detailsNotesPane")->detailsReviewPanel();
        QTRY_VERIFY(review->isVisible());
        auto *confirm = review->findChild<QPushButton *>(QStringLiteral("confirmButton"));
        QVERIFY(confirm);
        // Counted after the document is shown, so only the confirmation can account for the one
        // extra command expected below.
        const int commands = mapper->undoStack()->count();

        QTest::mouseClick(confirm, Qt::LeftButton);
        // Handed over: nothing has changed inside the click.
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::ConfirmedField));
        QVERIFY(review->isVisible());

        QTRY_VERIFY(document->fieldValue<bool>(DocumentEnums::ConfirmedField));
        QTRY_VERIFY(!review->isVisible());
        QCOMPARE(mapper->undoStack()->count(), commands + 1);

        // The flag seen so far lives in the window's store. Closing the window and opening the
        // library again proves that it was also saved.
        fixture.close();
        fixture.library.open();
        QVERIFY(fixture.library.store->documentFromUuid(uuid)->fieldValue<bool>(
                DocumentEnums::ConfirmedField));
    }

    void syncNoticeSignInButtonByService_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("signsOut");
        // The same notice leads to two outcomes: for the web service its button signs the user
        // out, for Zotero it opens the preferences and leaves the session alone.
        QTest::newRow("web service") << int(SyncNotification::CorvantaProvider) << true;
        QTest::newRow("Zotero") << int(SyncNotification::ZoteroProvider) << false;
    }

    // Uses a StartupManager instead of the fixture's show(), since the sign-out case ends in the
    // manager's onboarding dialog. The fixture still supplies the library and the signed-in
    // account.
    void syncNoticeSignInButtonByService()
    {
        QFETCH(int, provider);
        QFETCH(bool, signsOut);
        MainWindowFixture fixture;
        // Signing out hands the window back to the start-up flow.
        QPointer<MainWindow> window;
        // The manager builds its window through this function. The QPointer outside keeps sight of
        // it without owning it and turns null when the window is destroyed, which is what the
        // sign-out case waits for.
        StartupManager manager([&](ImportExportManager *) -> QWidget * {
            window = new MainWindow(nullptr);
            return window;
        });
        QVERIFY(manager.createAndShowMainWindow(false));
        QVERIFY(window);
        // Without a session at the start, the empty session checked after signing out would prove
        // nothing.
        QVERIFY(!Account::emailSession().isEmpty());

        QSharedPointer<SyncNotification> notice(new SyncNotification(
                SyncNotification::WrongLogin, QStringLiteral("Wrong password"), QString(),
                SyncNotification::UserWarning, SyncNotification::ApiProvider(provider)));
        window->showSyncNotification(notice);
        // The handler is what the button in the bar relies on, so it is checked before the button
        // is looked for.
        QVERIFY(notice->linkHandler());

        auto *bar = window->findChild<NotificationBar *>(QStringLiteral("notificationBar"));
        QPushButton *signIn = nullptr;
        // The inner function runs again on every poll, because the button may be created or shown
        // only after the notice has been handed over. Hidden buttons with the same text are passed
        // over.
        QTRY_VERIFY((signIn = [bar]() -> QPushButton * {
            for (QPushButton *button : bar->findChildren<QPushButton *>())
                if (button->text() == QLatin1String("Change Account Settings")
                    && button->isVisible())
                    return button;
            return nullptr;
        }()));
        QString shownPage;
        // Set up for both rows: in the Zotero row it notes the current page and closes the dialog,
        // in the other its count has to stay at 0. It must exist before the click, which does not
        // return while the dialog is open.
        MainWindowModalAnswer preferences("PreferencesDialog", [&](QWidget *dialog) {
            auto *tabs = dialog->findChild<QTabWidget *>();
            shownPage = tabs ? tabs->tabText(tabs->currentIndex()) : QStringLiteral("no pages");
            static_cast<QDialog *>(dialog)->reject();
        });
        QTest::mouseClick(signIn, Qt::LeftButton);

        if (signsOut) {
            // Signing out takes several steps outside this call, hence the long wait for the
            // onboarding dialog. After that the window has to be gone and the stored session
            // empty.
            QTRY_VERIFY_WITH_TIMEOUT(manager.onBoardingDialog() != nullptr, 30000);
            QTRY_VERIFY(window.isNull());
            QCOMPARE(Account::emailSession(), QString());
            QCOMPARE(preferences.seen, 0);
        } else {
            // The dialog ran inside the click: the button reaches the window
            // at once.
            QCOMPARE(preferences.seen, 1);
            QCOMPARE(shownPage, QStringLiteral("Zotero"));
            // Gives a wrongly started sign-out time to take the window away before the checks that
            // it is still there.
            QTest::qWait(50);
            QVERIFY(window);
            QCOMPARE(Account::emailSession(), fixture.email);
            QVERIFY(!manager.onBoardingDialog() || manager.onBoardingDialog()->isHidden());
        }
    }

    // Both views hand their Delete to the one removal command, with the
    // key's Shift and Ctrl as they were, after the view's key handling.
    void deleteInEitherViewReachesTheRemovalWithItsFlags_data()
    {
        // The last three columns describe the document after the library is reopened: kept says it
        // still exists, trashed that its deletion is pending, inFolder that "Reading" still holds
        // it. Plain Delete in the documents list gives kept, not trashed and not in the folder;
        // Shift+Ctrl+Delete gives none of the three.
        QTest::addColumn<bool>("duplicatesView");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("trashed");
        QTest::addColumn<bool>("inFolder");
        const int ctrl = Qt::ControlModifier;
        const int shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
        QTest::newRow("documents, Delete: out of the folder")
                << false << 0 << false << true << false << false;
        QTest::newRow("documents, Ctrl+Delete: trashed")
                << false << ctrl << false << true << true << true;
        QTest::newRow("documents, Shift+Ctrl+Delete: asked, gone")
                << false << shiftCtrl << true << false << false << false;
        QTest::newRow("duplicates, Delete: trashed")
                << true << 0 << false << true << true << true;
        QTest::newRow("duplicates, Shift+Delete: trashed")
                << true << int(Qt::ShiftModifier) << false << true << true << true;
        QTest::newRow("duplicates, Shift+Ctrl+Delete: asked, gone")
                << true << shiftCtrl << true << false << false << false;
    }

    void deleteInEitherViewReachesTheRemovalWithItsFlags()
    {
        QFETCH(bool, duplicatesView);
        QFETCH(int, modifiers);
        QFETCH(bool, asked);
        QFETCH(bool, kept);
        QFETCH(bool, trashed);
        QFETCH(bool, inFolder);
        ConnectionsDeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Twin", "Twin"}));

        // "Alpha" is the one title that occurs once in the documents list, so selecting it there
        // is unambiguous. The duplicates view needs a member of the set, which is found by its
        // uuid.
        const QString key = duplicatesView ? QStringLiteral("Twin") : QStringLiteral("Alpha");
        QWidget *view = nullptr;
        if (duplicatesView) {
            QVERIFY(library.showDuplicates({library.live("Twin"), library.live("Other twin")}));
            DeduplicationView *duplicates = library.duplicates();
            const QModelIndex twin = library.duplicateRow(library.uuids.value(key));
            QVERIFY(twin.isValid());
            duplicates->scrollTo(twin);
            // The click point comes from the row's rectangle, which lies inside the viewport only
            // after scrollTo(). The check that follows makes sure a document was hit and not a row
            // that stands for something else.
            QTest::mouseClick(duplicates->viewport(), Qt::LeftButton, Qt::NoModifier,
                              duplicates->visualRect(twin).center());
            QVERIFY(duplicates->isRealDocument());
            view = duplicates;
        } else {
            QVERIFY(library.select({key}));
            view = library.table();
        }
        const int commands = library.undoStack()->count();

        // Ready before the key is pressed, because the question would otherwise stay open with
        // nobody to answer it. Its shown count also proves that the other rows ask nothing.
        RemovalConfirmation confirmation(QMessageBox::Ok);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        // Handed over: the view is done with the key before anything goes.
        QCOMPARE(confirmation.shown, 0);
        QVERIFY(!library.live(key)->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(library.undoStack()->count(), commands);

        // Each outcome has its own first sign to wait for: the question, the pending flag, or the
        // row leaving the folder's list. In the last case "Alpha" goes and the two twins remain.
        if (asked)
            QTRY_COMPARE(confirmation.shown, 1);
        else if (trashed)
            QTRY_VERIFY(library.live(key)->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        else
            QTRY_COMPARE(library.listed(), (QStringList {"Twin", "Twin"}));
        QTest::qWait(100);
        // Reached once: a second call would ask again or stack a second undo.
        QCOMPARE(confirmation.shown, asked ? 1 : 0);
        // Only trashing adds an undo command. Taking the document out of the folder and deleting
        // it for good both leave the stack at its earlier size.
        QCOMPARE(library.undoStack()->count(), commands + (trashed ? 1 : 0));

        // From here on the documents come from the reopened store, so what is compared is what was
        // saved. A document deleted for good gives a null pointer, which bool() turns into false.
        LocalDataStore *store = library.reopen();
        const Document::Pointer document = store->documentFromUuid(library.uuids.value(key));
        QCOMPARE(bool(document), kept);
        if (document) {
            QCOMPARE(document->fieldValue<bool>(DocumentEnums::DeletionPendingField), trashed);
            QCOMPARE(DocumentCommandsLibrary::folderNames(document),
                     inFolder ? QStringList {"Reading"} : QStringList());
        }
        // The copy beside it is untouched.
        const Document::Pointer other = store->documentFromUuid(library.uuids.value("Other twin"));
        QVERIFY(other);
        QVERIFY(!other->fieldValue<bool>(DocumentEnums::DeletionPendingField));
    }

    // A link a second start of the program hands over reaches the window
    // once: it asks once before importing the file.
    void linkFromASecondStartIsHandledOnce()
    {
        MainWindowImportFixture f;
        const QString pdf = f.writePdf(QStringLiteral("handed.pdf"));
        MainWindow *window = f.show();
        QVERIFY(window);
        // Read once the window is up, as the request has to go to the server that belongs to it. A
        // port of 0 would leave nothing to connect to.
        const int port = Settings::global()->value(Settings::General_HttpServerPort).toInt();
        QVERIFY(port > 0);

        // Answers each question with No and keeps its text, so the test can count the questions
        // and no import follows.
        QuestionAnswerer answerer {QMessageBox::No};
        QNetworkAccessManager network;
        // The request goes to the local machine, and a proxy set up on the system must not get
        // hold of it.
        network.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/open").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // QNetworkAccessManager leaves deleting the reply to its caller. As the pointer is
        // declared after the manager, the reply is deleted first when the function ends.
        QScopedPointer<QNetworkReply> reply(network.post(
                request, QJsonDocument(QJsonObject {{"link", pdf}}).toJson()));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->error(), QNetworkReply::NoError);

        // The HTTP answer and the question are awaited one after the other, so the test does not
        // depend on which comes first.
        QTRY_COMPARE(answerer.asked.size(), 1);
        QVERIFY2(answerer.asked.first().contains(QFileInfo(pdf).filePath()),
                 qPrintable(answerer.asked.first()));
        // Time for a second delivery of the same link to ask its question, which would raise the
        // count to 2.
        QTest::qWait(200);
        QCOMPARE(answerer.asked.size(), 1);
    }

    // The Citation Style menu's entries open the style dialog on their page;
    // the page travels through a queued call.
    void citationStyleMenuOpensTheDialogOnItsPage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("page");
        QTest::newRow("more styles") << "More Styles..." << int(CitationStyleDialog::InstalledTab);
        QTest::newRow("abbreviations")
                << "Journal Abbreviations..." << int(CitationStyleDialog::AbbreviationsTab);
    }

    void citationStyleMenuOpensTheDialogOnItsPage()
    {
        QFETCH(QString, entry);
        QFETCH(int, page);
        MainWindowFixture fixture;
        // In place before the window connects anything, so a page type that cannot be queued is
        // reported and fails the check at the end.
        ConnectionWarnings warnings;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *menu = fixture.find<QMenu>("menuCitationStyle");
        QVERIFY(menu);
        QAction *action = nullptr;
        // Goes through the whole menu and does not stop at a match; an entry that is missing
        // leaves the pointer null and fails the check below.
        for (QAction *candidate : menu->actions())
            if (candidate->text() == entry)
                action = candidate;
        QVERIFY(action);

        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(menu->isVisible());
        action->trigger();
        menu->hide();
        // The dialog pointer may stay null until the queued call has run, so each poll tests it
        // before asking for visibility.
        QTRY_VERIFY(window->citationStyleDialog() && window->citationStyleDialog()->isVisible());
        auto *pages = window->citationStyleDialog()->findChild<QTabWidget *>(
                QStringLiteral("tabWidget"));
        QVERIFY(pages);
        // Comparing the index proves that the page argument arrived with its value, not merely
        // that the dialog opened.
        QCOMPARE(pages->currentIndex(), page);
        QCOMPARE(warnings.messages(), QStringList());
        window->citationStyleDialog()->close();
    }

    // A document without files opens its details instead, in a pane that
    // was shut, after the list has finished with the click.
    void doubleClickOnAFilelessDocumentShowsItsDetails()
    {
        ConnectionsDeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Twin", "Twin"}));
        auto *pane = library.fixture.find<DetailsNotesPane>("detailsNotesPane");
        // Two states count as shut here: a hidden pane, and one that is visible but squeezed to no
        // width.
        auto paneOpen = [pane]() { return pane->isVisible() && pane->width() > 0; };
        QTRY_VERIFY(paneOpen());
        QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(!paneOpen());
        // The pane is left on its notes, so ending on DetailsView below shows that the page was
        // switched as well.
        pane->setCurrentView(DetailsNotesPane::NotesView);
        // Catches the list's request directly, apart from what the window makes of it later.
        QSignalSpy editorAsked(window->documentsView(), &DocumentsView::showDocumentEditor);

        // A double click as the platform delivers it: a click, then the
        // second press.
        const QPoint alpha = library.rowPoint(library.rowOf(QStringLiteral("Alpha")));
        QTest::mouseClick(library.table()->viewport(), Qt::LeftButton, Qt::NoModifier, alpha);
        QTest::mouseDClick(library.table()->viewport(), Qt::LeftButton, Qt::NoModifier, alpha);
        // The request has already gone out once while the pane is still shut. The window's part
        // follows in the event loop, after the list has dealt with the mouse event.
        QCOMPARE(editorAsked.size(), 1);
        QVERIFY(!paneOpen());
        QTRY_VERIFY(paneOpen());
        QCOMPARE(pane->currentView(), DetailsNotesPane::DetailsView);
    }

    // The import button of the empty My Publications page starts the
    // window's file import, naming the page as where it came from.
    void myPublicationsImportButtonStartsTheFileImport()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *page = window->findChild<MyPublicationsDragDropDialog *>();
        QVERIFY(page);
        auto *button = page->findChild<QPushButton *>(QStringLiteral("importPushButton"));
        QVERIFY(button);
        // Counts the log entries that match in both action and location, so an import started from
        // another place would not be taken for this one.
        auto imports = [window]() {
            int count = 0;
            for (const Event &event : window->eventLog()->eventsOfType(Event::UserInteraction))
                if (event.get(Event::Action).toString() == QLatin1String("AddDocument")
                    && event.get(Event::Location).toString()
                            == QLatin1String("MyPublicationsDragDropDialog"))
                    ++count;
            return count;
        };
        QCOMPARE(imports(), 0);

        button->click();
        // Still 0 straight after the click: the page has only passed the request on, and the
        // window acts on it later.
        QCOMPARE(imports(), 0);
        QTRY_COMPARE(imports(), 1);
        QTest::qWait(50);
        QCOMPARE(imports(), 1);
    }

    // Finding duplicates with the details pane shut: the duplicates
    // presenter opens the pane, turns the search off and hands the rows the
    // user picks in its view to the window; closing its notice undoes all of
    // it. Each step reaches the window after the presenter's own change.
    void duplicatesPresenterDrivesPaneSearchAndSelection()
    {
        ConnectionsDeleteLibrary library;
        // The same paper typed twice, as the duplicates search finds it.
        for (const char *key : {"Twin", "Other twin"}) {
            // Edited in the synced store before the window opens. Year and author become equal for
            // both copies, while "Alpha" gets neither and so stays out of the set.
            const Document::Pointer twin
                    = library.fixture.synced()->documentFromUuid(library.uuids.value(key));
            twin->setFieldValue(DocumentEnums::YearField, 2001);
            twin->setFieldValue(DocumentEnums::AuthorsField,
                                QList<QStringList> {{QStringLiteral("Ann"), QStringLiteral("Lee")}});
        }
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Twin", "Twin"}));
        auto *pane = library.fixture.find<DetailsNotesPane>("detailsNotesPane");
        auto paneOpen = [pane]() { return pane->isVisible() && pane->width() > 0; };
        QTRY_VERIFY(paneOpen());
        QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(!paneOpen());
        // This action stands for the window's search in the checks below: enabled means the search
        // can be used.
        QAction *find = window->windowAction(QStringLiteral("findAction"));
        QVERIFY(find->isEnabled());
        // Asks the state the window's actions depend on, which can lag behind the selection in the
        // view.
        const auto selected = [window]() {
            return window->actionStateManager().stateEnabled(ActionStateManager::DocumentsSelected);
        };

        // What the window shows at the moment the presenter tells it.
        QStringList seen;
        // The probe object is the context of the three connections and is declared after the list
        // they write to. It is destroyed first, which cuts the connections while everything they
        // refer to still exists.
        QObject probe;
        DeduplicationFilterPresenter *presenter = window->deduplicationFilterPresenter();
        connect(
                presenter, &DeduplicationFilterPresenter::toggleDocumentDetailsVisible, &probe,
                [&] { seen << (paneOpen() ? "pane open" : "pane shut"); }, Qt::DirectConnection);
        connect(
                presenter, &DeduplicationFilterPresenter::enableSearchAndFilter, &probe,
                [&] { seen << (find->isEnabled() ? "find on" : "find off"); },
                Qt::DirectConnection);
        connect(
                presenter, &DeduplicationFilterPresenter::selectedDocuments, &probe,
                [&] { seen << QStringLiteral("selected %1").arg(int(selected())); },
                Qt::DirectConnection);

        QAction *findDuplicates = library.fixture.find<QAction>("actionDeduplication");
        // The command may become available only some time after the window opens, so its state is
        // polled before it is triggered.
        QTRY_VERIFY(findDuplicates->isEnabled());
        findDuplicates->trigger();
        DeduplicationView *duplicates = library.duplicates();
        QTRY_VERIFY_WITH_TIMEOUT(duplicates->isVisible(), 20000);
        QTRY_VERIFY(paneOpen());
        QTRY_VERIFY(!find->isEnabled());
        // Both entries show the state before the change: the pane was still shut when told to
        // open, and the search still on when told to stop. Each changed only after the presenter's
        // signal had returned.
        QCOMPARE(seen, (QStringList {"pane shut", "find on"}));

        // A document picked in the duplicates view is the window's selection.
        duplicates->expandAll();
        const QModelIndex twin = library.duplicateRow(library.uuids.value("Twin"));
        QVERIFY(twin.isValid());
        // A row inside a collapsed branch has no rectangle, and one outside the viewport cannot be
        // clicked. Hence the tree is expanded and scrolled before visualRect() supplies the point.
        duplicates->scrollTo(twin);
        QTest::mouseClick(duplicates->viewport(), Qt::LeftButton, Qt::NoModifier,
                          duplicates->visualRect(twin).center());
        QTRY_COMPARE(window->selectedDocumentsOfWindow(),
                     QList<Document::Pointer> {library.live("Twin")});
        QVERIFY(selected());

        // Picking the document can add entries of its own; the list starts afresh so that it holds
        // just what closing the notice causes.
        seen.clear();
        auto *bar = library.fixture.find<NotificationBar>("libraryNotificationBar");
        auto *close = bar->findChild<QPushButton *>(QStringLiteral("notificationBarCloseButton"));
        QVERIFY(close);
        QTRY_VERIFY(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(duplicates->isHidden());
        QTRY_VERIFY(!paneOpen());
        QTRY_VERIFY(find->isEnabled());
        QTRY_COMPARE(window->selectedDocumentsOfWindow(), QList<Document::Pointer>());
        QVERIFY(!selected());
        // The same lag on the way back, in the order of the signals: pane, selection, search.
        // "selected 1" means that the window still had its selection when the presenter reported
        // the empty one.
        QCOMPARE(seen, (QStringList {"pane open", "selected 1", "find off"}));
    }

    // "Not a Duplicate" in the duplicates view's menu takes the clicked
    // document out of its set and keeps that decision in the library.
    void notADuplicateFromTheMenuTakesTheDocumentOut()
    {
        ConnectionsDeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Twin", "Twin"}));
        // Hands the two copies to the view as a set, so the test does not depend on the duplicates
        // search finding them.
        QVERIFY(library.showDuplicates({library.live("Twin"), library.live("Other twin")}));
        DeduplicationView *duplicates = library.duplicates();
        const QString uuid = library.uuids.value("Twin");
        const QModelIndex twin = library.duplicateRow(uuid);
        QVERIFY(twin.isValid());
        const QPoint point = duplicates->visualRect(twin).center();
        // The left click makes the row current first, so the menu opens on a document that is
        // already selected.
        QTest::mouseClick(duplicates->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        library.rightClick(duplicates, point);
        QMenu *menu = window->duplicatesContextMenu();
        QTRY_VERIFY(menu->isVisible());
        QAction *entry = library.entry(menu, QStringLiteral("actionNotDuplicates"));
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        // Counts the logged decisions, which tells one handling of the menu entry from two.
        auto decisions = [window]() {
            return window->eventLog()->eventsOfType(Event::DocumentNotADuplicate).size();
        };
        QCOMPARE(decisions(), 0);

        // Clicks the entry where the menu draws it, so the menu closes and triggers it as it would
        // for a user.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        QTRY_VERIFY(!library.duplicateRow(uuid).isValid());
        QCOMPARE(decisions(), 1);
        QTest::qWait(50);
        QCOMPARE(decisions(), 1);

        library.fixture.close();
        // The window is closed before the table is read. At least one row has to name the clicked
        // document as uuid1; how many rows a decision writes is left open.
        QVERIFY(library.fixture.library.one(QStringLiteral("SELECT count(*) FROM NotDuplicates "
                                                           "WHERE uuid1 = '%1'")
                                                    .arg(uuid))
                        .toInt()
                > 0);
    }

    // The review panel's Search saves what was typed into the details, then
    // searches the catalogue for it; the panel shows the search running until
    // the catalogue has answered.
    void reviewSearchSavesTheEditAndSearchesTheCatalogue()
    {
        MainWindowFixture fixture;
        const QString uuid = fixture.addDocument(fixture.personal(), QStringLiteral("Unreviewed"))
                                     ->fieldValue<QString>(DocumentEnums::UuidField);
        QStringList searchedTitles;
        // Stands in for the catalogue: requests for /metadata/ are noted and answered here, and
        // returning false leaves the others to the test service.
        fixture.service.intercept = [&searchedTitles](const TestHttpServer::Request &request,
                                                      TestHttpServer::Response *response) {
            if (request.path() != "/metadata/")
                return false;
            searchedTitles.append(StatefulWebService::query(request, QStringLiteral("title")));
            *response = ApiTestEnvironment::json(404, QVariantMap {{"message", "no match"}});
            // The delay keeps the search running long enough for the polls below to see the
            // Retrieving state and the disabled button. An instant answer could end it between two
            // polls.
            response->delayMs = 300;
            return true;
        };
        MainWindow *window = fixture.show();
        QVERIFY(window);
        const Document::Pointer document = window->dataStore()->documentFromUuid(uuid);
        QVERIFY(document);
        auto *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        // The mapper and the pane are both told about the document, as each keeps its own idea of
        // what is being shown.
        window->propertiesContextMapper()->setDocuments(0, {document});
        pane->setSelectedDocuments({document});
        DocumentDetailsReviewPanel *review = pane->detailsReviewPanel();
        QTRY_VERIFY(review->isVisible());
        auto *search = review->findChild<QPushButton *>(QStringLiteral("searchButton"));
        auto *lookup = review->findChild<LookupWidget *>(QStringLiteral("searchLookupWidget"));
        QVERIFY(search && lookup);
        QTRY_VERIFY(search->isEnabled());
        QWidget *title = pane->documentEditor()->fieldEditor(DocumentEnums::TitleField);
        QVERIFY(title);
        QTRY_VERIFY(title->isVisible());
        title->setFocus(Qt::MouseFocusReason);
        // Ctrl+A selects the old title so that typing replaces it; without it the new text would
        // be mixed into "Unreviewed".
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(title, QStringLiteral("Typed title"));

        QTest::mouseClick(search, Qt::LeftButton);
        // Handed over: the panel is done with the click first.
        QCOMPARE(lookup->state(), LookupWidget::Idle);
        QTRY_COMPARE(lookup->state(), LookupWidget::Retrieving);
        QVERIFY(!search->isEnabled());
        // Already saved when the search is seen running, so the catalogue is asked about the typed
        // title and not the old one.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Typed title"));
        // Comparing the whole list also proves that the catalogue was asked exactly once up to
        // this point.
        QTRY_COMPARE(searchedTitles, QStringList {"Typed title"});
        // The catalogue's answer ends the search in the panel.
        QTRY_VERIFY(search->isEnabled());
        QVERIFY(lookup->state() != LookupWidget::Retrieving);
    }

    // Removing the selected folder moves the tree's selection while the
    // folder is being taken out; the window hears of each move only after
    // it, and ends on All Documents.
    void removingTheSelectedFolderReachesTheWindowAfterwards()
    {
        ConnectionsDeleteLibrary library;
        // Belongs to no folder, so the two lists differ: "Reading" shows three documents and All
        // Documents four. A list that was not refreshed would be noticed.
        library.add(library.fixture.personal(), QStringLiteral("Loose"));
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Twin", "Twin"}));
        auto selections = [window]() {
            QStringList names;
            for (const Event &event : window->eventLog()->eventsOfType(Event::SelectLibrary))
                names.append(event.get(Event::Name).toString());
            return names;
        };
        // value() gives an empty string for an index out of range, so the poll also works while
        // nothing has been logged and the index is -1.
        QTRY_COMPARE(selections().value(selections().size() - 1), QStringLiteral("Reading"));
        // Lets any late selection event settle into the starting list, because the comparisons
        // below depend on its exact contents and length.
        QTest::qWait(50);
        const QStringList before = selections();

        // What the window had recorded each time the tree's presenter told it.
        QList<QStringList> seen;
        QObject probe;
        // Notes the window's log at each signal of the tree. A window slot called directly could
        // already have added its entry by then.
        connect(
                window->findChild<FolderPresenter *>(), &FolderPresenter::filterSelected, &probe,
                [&] { seen.append(selections()); }, Qt::DirectConnection);
        auto *tree = library.fixture.find<FiltersView>("foldersView");
        // Yes is the answer here, where the removal of documents was confirmed with Ok.
        RemovalConfirmation confirmation(QMessageBox::Yes);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Delete);
        QTRY_COMPARE(confirmation.shown, 1);
        QTRY_VERIFY(!MainWindowFixture::findCollection(tree->model(), QStringLiteral("Reading"))
                             .isValid());
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Loose", "Twin", "Twin"}));
        QTRY_COMPARE(selections().value(selections().size() - 1), QStringLiteral("All Documents"));
        QVERIFY(!seen.isEmpty());
        // At the first signal the window had recorded nothing new, so it learned of the move only
        // after the tree's presenter had finished.
        QCOMPARE(seen.first(), before);
        // mid() skips the entries from before the removal, which do contain "Reading"; among the
        // new ones the removed folder must not appear again.
        QVERIFY(!selections().mid(before.size()).contains(QStringLiteral("Reading")));
    }

    // A sync that deletes the selected document takes its row out of the
    // list, which changes the list's selection in the middle of the
    // removal; the window follows once the list is whole again.
    void syncDeletingTheSelectedDocumentReachesTheWindowAfterwards()
    {
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
        // A failing check returns from the middle of the function, so the setting is removed by a
        // guard. Declared before the library, the guard runs after the library has been destroyed.
        const auto syncOnStartup = qScopeGuard(
                [] { Settings::global()->remove(Settings::Debug_DisableSyncOnStartup); });
        DocumentCommandsLibrary library;
        library.add(library.fixture.personal(), QStringLiteral("Kept"));
        library.add(library.fixture.personal(), QStringLiteral("Gone"));
        MainWindow *window = library.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        // The first sync puts both documents on the service, so that one of them can be deleted
        // there later. The store has to be idle again before the selection is made.
        window->synchronize();
        QTRY_COMPARE_WITH_TIMEOUT(library.fixture.service.documents().size(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed(), (QStringList {"Gone", "Kept"}));
        QVERIFY(library.select({"Gone"}));
        // Reads the selection the window holds, which is not the same as the selection in the list
        // while a change is on its way.
        const auto selectedTitles = [window]() {
            QStringList titles;
            for (const Document::Pointer &document : window->selectedDocumentsOfWindow())
                titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
            return titles;
        };
        QTRY_COMPARE(selectedTitles(), QStringList {"Gone"});

        QList<QStringList> seen;
        QObject probe;
        connect(
                window->documentsView(), &DocumentsView::documentSelectionChanged, &probe,
                [&] { seen.append(selectedTitles()); }, Qt::DirectConnection);
        QString goneId;
        const auto &stored = library.fixture.service.documents();
        // The service files documents under ids of its own, so the one to delete is found by its
        // title.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (it.value().record.value(QStringLiteral("title")).toString() == "Gone")
                goneId = it.key();
        }
        QVERIFY(!goneId.isEmpty());
        library.fixture.service.deleteDocument(goneId);
        window->synchronize();
        // Waits for the sync to start before waiting for its end. Otherwise the second condition
        // would already hold before the sync had begun, and the checks would run too early.
        QTRY_VERIFY_WITH_TIMEOUT(store->isSyncing(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        QTRY_COMPARE(library.listed(), QStringList {"Kept"});
        QTRY_VERIFY(!selectedTitles().contains(QStringLiteral("Gone")));
        QVERIFY(!seen.isEmpty());
        // When the list first reported a change, the window still held the old selection: it had
        // not yet been drawn into the removal.
        QCOMPARE(seen.first(), QStringList {"Gone"});
    }

    // Calls the window's slot directly, as a Zotero pass would through its signal, and watches
    // what the job tracker counts and shows.
    void zoteroProgressReachesTheTrackerOnlyWithAJob()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        JobTracker *tracker = window->jobTracker();

        window->zoteroApiSynchronising(true, ZoteroApiSyncJob::Pointer());
        // Handles whatever the call without a job may have queued, so the 0 below is not merely an
        // early reading.
        QCoreApplication::processEvents();
        QCOMPARE(tracker->activeJobs(), 0);
        QVERIFY(!tracker->isVisible());

        const QList<ZoteroApiSyncJob::Action> steps {
                ZoteroApiSyncJob::GetCollections, ZoteroApiSyncJob::GetItems,
                ZoteroApiSyncJob::CopyFiles, ZoteroApiSyncJob::GetFiles};
        const ZoteroApiSyncJob::Pointer job = ZoteroApiSyncJob::create(steps);
        job->setCurrentAction(ZoteroApiSyncJob::GetItems);
        job->setCurrentActionProgress(50, 120);
        window->zoteroApiSynchronising(true, job);
        QCOMPARE(tracker->activeJobs(), 1);
        QTRY_VERIFY(tracker->isVisible());
        auto *label = tracker->findChild<LabelWithElide *>();
        QVERIFY(label);
        // One job alone shows its own step text.
        const QString itemsText
                = QStringLiteral("Downloading Zotero items (50 of 120 items - 41% done)");
        // The label shortens its text to the width it has, so the expected text is passed through
        // the same shortening before the two are compared.
        QTRY_COMPARE(label->text(), label->elidedText(itemsText));
        // Each step change reports the same job again: it is tracked once.
        window->zoteroApiSynchronising(true, job);
        QCOMPARE(tracker->activeJobs(), 1);

        // Beside another pass, the tracker shows the title it was given.
        const ZoteroApiSyncJob::Pointer second = ZoteroApiSyncJob::create(steps);
        // A different job object counts as a further job even though its steps are the same, which
        // takes the tracker from 1 to 2.
        window->zoteroApiSynchronising(true, second);
        QCOMPARE(tracker->activeJobs(), 2);
        const QString titleText = QStringLiteral("Synchronizing Zotero - Step 1 of 2");
        QTRY_COMPARE(label->text(), label->elidedText(titleText));

        // Both jobs have to report their end, as each is tracked separately; only then does the
        // count return to 0.
        job->syncFinished();
        second->syncFinished();
        QTRY_COMPARE(tracker->activeJobs(), 0);
    }

    // Looks up three documents at once and checks that all their changes sit in a single undo
    // command, and that undoing it also reaches the stored library.
    void metadataLookupIsOneUndoableCommand()
    {
        MainWindowFixture fixture;
        QStringList uuids;
        for (const char *key : {"a", "b", "c"}) {
            // The key letter runs through the whole test: "draft a" has the DOI 10.1/a, which
            // leads to the catalogue id c-a and the title "Found a".
            Document::Pointer document = fixture.addDocument(
                    fixture.personal(), QStringLiteral("draft %1").arg(QLatin1String(key)));
            document->setFieldValue(DocumentEnums::DoiField,
                                    QStringLiteral("10.1/%1").arg(QLatin1String(key)));
            uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
        }
        // The service knows each DOI and its catalogue entry.
        fixture.service.intercept = [](const TestHttpServer::Request &request,
                                       TestHttpServer::Response *response) {
            const QByteArray path = request.path();
            if (path == "/metadata/") {
                // The last character of the DOI makes the id, so 10.1/b is answered with c-b.
                const QString doi = StatefulWebService::query(request, QStringLiteral("doi"));
                *response = ApiTestEnvironment::json(
                        200, QVariantMap {{"score", 90}, {"catalog_id", "c-" + doi.right(1)}});
                return true;
            }
            if (path.startsWith("/document/canonical/c-")) {
                // The prefix "/document/canonical/c-" is 22 characters long, so the character at
                // index 22 is the key letter.
                const QString key = QString::fromLatin1(path.mid(22, 1));
                *response = ApiTestEnvironment::json(
                        200,
                        QVariantMap {{"id", "c-" + key},
                                     {"stats", QVariantMap {{"readers", 3}}},
                                     {"title", "Found " + key},
                                     {"url", "found-" + key},
                                     {"type", "journal"}});
                return true;
            }
            return false;
        };

        MainWindow *window = fixture.show();
        QVERIFY(window);
        QList<Document::Pointer> documents;
        for (const QString &uuid : qAsConst(uuids))
            documents.append(window->dataStore()->documentFromUuid(uuid));
        // Follows the order in which the documents were added, a to c, and therefore needs no
        // sorting.
        auto titles = [&documents]() {
            QStringList texts;
            for (const Document::Pointer &document : qAsConst(documents))
                texts.append(title(document));
            return texts;
        };
        // The window lists the documents with the titles of the documents.
        auto listed = [window]() {
            QStringList texts;
            DocumentsView *view = window->documentsView();
            for (int row = 0; row < view->rowCount(); ++row)
                texts.append(title(view->documentForRow(row)));
            // Sorted because the order of the rows is not under test; the titles have to match as
            // a set.
            texts.sort();
            return texts;
        };
        const QStringList drafts {"draft a", "draft b", "draft c"};
        QTRY_COMPARE(listed(), drafts);

        // The citations list is the document table.
        window->findChild<QAction *>(QStringLiteral("actionViewAsCitations"))->trigger();
        auto *table = fixture.find<DocumentsTableView>("documentsTableView");
        QTRY_VERIFY(table->isVisible());
        QTRY_COMPARE(table->model()->rowCount(), 3);
        // All three rows have to be selected, as the lookup acts on the selection; the polls after
        // it wait until the view and the action have caught up.
        MainWindowFixture::clickRows(table, 3);
        QTRY_COMPARE(window->documentsView()->selectedDocuments().size(), 3);
        QAction *lookup = window->windowAction(QStringLiteral("lookupMetadataAction"));
        QVERIFY(lookup);
        QTRY_VERIFY(lookup->isEnabled());
        QUndoStack *stack = window->propertiesContextMapper()->undoStack();
        const int commands = stack->count();

        lookup->trigger();
        // The command is on the stack as soon as the trigger returns, before the answers are
        // awaited.
        QCOMPARE(stack->count(), commands + 1);
        QTRY_COMPARE_WITH_TIMEOUT(titles(), QStringList({"Found a", "Found b", "Found c"}), 15000);
        QTRY_COMPARE(listed(), QStringList({"Found a", "Found b", "Found c"}));
        // The count is still the same after three answers, so each title was filled in under the
        // one command already there.
        QCOMPARE(stack->count(), commands + 1);

        stack->undo();
        // The documents have their old titles as soon as undo() returns, while the list may need
        // the event loop to catch up and is polled.
        QCOMPARE(titles(), drafts);
        QTRY_COMPARE(listed(), drafts);

        // The undo must have been saved too: the titles are read again from the reopened library,
        // in the order of the uuids.
        fixture.close();
        fixture.library.open();
        QStringList stored;
        for (const QString &uuid : qAsConst(uuids))
            stored.append(title(fixture.library.store->documentFromUuid(uuid)));
        QCOMPARE(stored, drafts);
    }
};

CORVANTA_TEST_CLASS(MainWindowConnectionsTest)

#include "tst_MainWindowConnections.moc"
