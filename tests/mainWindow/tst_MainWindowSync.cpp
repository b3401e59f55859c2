/*
 * Runs the real main window against the fixture's test web service and checks what a sync changes
 * in it: commands, spinners, tracker text, notices, conflict dialogs, proxy and account. The work
 * finishes through the event loop, so the tests start an action and then poll the store or the
 * window with the QTRY macros. A modal dialog holds up the code that opened it, so the timer that
 * will answer it is armed beforehand. init() turns the start-up sync off, which leaves each test
 * to start its own. Quitting after a sync is checked in a child process, because it needs an
 * application whose event loop may end.
 */
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/FiltersModel.h"
#include "data/sync/StickyNoteConflictResolver.h"
#include "data/AnnotationService.h"
#include "localData/PdfNote.h"
#include "shared/account/Account.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "ui/deduplication/DocumentConflictResolutionDialog.h"
#include "ui/lists/FiltersView.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/startup/StartupManager.h"
#include "ui/deduplication/StickyNoteConflictResolutionDialog.h"
#include "ui/delegates/FolderItemActionDelegate.h"
#include "ui/jobs/JobTracker.h"
#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/widgets/LabelWithElide.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QtTest>

// Started with "--sync-then-quit": reports whether the program ended by
// itself once the first sync had ended.
static int runSyncThenQuitChild(int &argc, char **argv)
{
    // QApplication keeps a reference to the count and uses the argument array for as long as it
    // lives, so these locals are declared before it and outlive it. The count is taken before the
    // closing null is appended: with argc 1 it is 2, while the vector holds 3 entries.
    QVector<char *> arguments(argv, argv + argc);
    char option[] = "--sync-then-quit";
    arguments.append(option);
    int count = arguments.size();
    arguments.append(nullptr);
    QApplication application(count, arguments.data());
    // The test class's init() does not run for this function, so the child has to make the setting
    // itself.
    Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                 Settings::RunOnlyStorage);
    bool quitBySafetyTimer = false;
    int ends = 0;
    // Starts as true so that a run in which aboutToQuit never arrives prints 1 and fails the
    // parent's check for 0.
    bool syncingAtQuit = true;
    {
        // The inner block destroys the fixture while the application still exists; the flags live
        // outside it so that they can be printed afterwards.
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Synced"));
        MainWindow *window = fixture.open();
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        // The signal reports both start and end; just the ends are counted. The parent expects
        // exactly 1, so a second sync that ended before the quit would show as 2.
        QObject::connect(store, &RemoteDataStore::synchronising, [&](bool running) {
            if (!running)
                ++ends;
        });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                         [&] { syncingAtQuit = store->isSyncing(); });
        // If the option did not end the program, exec() would go on running. After 30 seconds this
        // timer ends it and leaves a mark, so that a forced end cannot pass for the program's own.
        QTimer::singleShot(30000, [&] {
            quitBySafetyTimer = true;
            QCoreApplication::quit();
        });
        window->show();
        // Queued rather than called, so that the sync starts inside exec(). A quit() made before
        // the loop runs has no effect.
        QTimer::singleShot(0, window, &MainWindow::synchronize);
        QApplication::exec();
    }
    // The parent searches for these three lines as one string, so their names, order and line
    // breaks must match the text in syncThenQuitEndsTheProgramAfterTheFirstSync().
    std::printf("safetyTimer=%d\nends=%d\nsyncingAtQuit=%d\n", int(quitBySafetyTimer), ends,
                int(syncingAtQuit));
    std::fflush(stdout);
    // The result is 0 whatever was measured: the exit code says just that the child came to its
    // end, and the printed lines carry the verdict.
    return 0;
}

CORVANTA_TEST_APPLICATION_CHILD(syncThenQuitChild, runSyncThenQuitChild)

// The sticky-note conflicts of one sync, as the annotation sync hands them
// over: the answerer writes the kept text into the local note.
class MainWindowSyncNoteConflicts : public StickyNoteConflictResolver
{
public:
    QStringList conflictingUuids() const override { return m_data.keys(); }
    // The record is returned by value, but its note pointers lead to the same notes as the stored
    // record. That is how text written by the answerer can be read back from m_data.
    ConflictData conflictData(const QString &uuid) const override { return m_data.value(uuid); }
    void setResolved(const QString &uuid) override { m_resolved.insert(uuid); }
    // A difference of two sizes, right as long as setResolved() gets uuids that were added.
    // Resolving one uuid twice counts once, since m_resolved is a set: one note added gives 1, and
    // 0 after it is resolved.
    int unresolvedConflicts() const override { return m_data.size() - m_resolved.size(); }
    QSet<QString> resolvedConflicts() const override { return m_resolved; }

    // Makes both sides of one conflict under the same uuid; adding that uuid again replaces the
    // earlier conflict.
    void add(const QString &uuid, const QString &local, const QString &remote,
             const Document::Pointer &document)
    {
        ConflictData data;
        // Goes over the addresses of the two pointers so that each side gets a note object of its
        // own. With a shared object the second setNote() would overwrite the first text.
        for (PdfNote::Pointer *note : {&data.localNote, &data.remoteNote}) {
            *note = PdfNote::create(PdfPoint(), QStringLiteral("hash"), QStringLiteral("Reader"),
                                    QDateTime::currentDateTimeUtc(),
                                    QDateTime::currentDateTimeUtc(), uuid, QString(),
                                    Qt::yellow, Annotation::LinkStatus(0));
        }
        data.localNote->setNote(local);
        data.remoteNote->setNote(remote);
        data.document = document;
        m_data.insert(uuid, data);
    }

    QMap<QString, ConflictData> m_data;
    QSet<QString> m_resolved;
};

// The window while the library syncs with the web service: what it shows,
// the conflicts it lets the user settle, and the account commands.
class MainWindowSyncTest : public QObject
{
    Q_OBJECT

    // Labels of the collections whose row shows the busy spinner.
    static QStringList busyCollections(MainWindow *window)
    {
        // Asks the delegate which actions it would lay out for each row instead of looking at
        // painted pixels. The size and rectangle are arbitrary but fixed, so the rows need not be
        // visible or expanded.
        auto *view = window->findChild<FiltersView *>(QStringLiteral("foldersView"));
        auto *delegate = window->findChild<FolderItemActionDelegate *>();
        QStringList labels;
        // A non-empty answer, so that a comparison with the empty list fails when the view or the
        // delegate is not found, instead of passing as "nothing busy".
        if (!view || !delegate)
            return {"no tree"};
        QAbstractItemModel *model = view->model();
        // A std::function because the walk calls itself by name, which a lambda held in an auto
        // variable cannot do. It visits column 0 of each row, parents before children.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                const QList<ViewAction> actions
                        = delegate->layoutActions(index, QSize(200, 20), QRect(0, 0, 200, 20));
                for (const ViewAction &action : actions) {
                    // Labels may carry markup, which is cut out so that tests can compare plain
                    // names: "<b>Trash</b>" becomes "Trash".
                    if (action.type == FolderItemActionDelegate::SpinnerAction)
                        labels.append(index.data().toString().remove(QRegularExpression("<[^>]*>")));
                }
                walk(index);
            }
        };
        walk(QModelIndex());
        return labels;
    }

    static QString trackerText(MainWindow *window)
    {
        auto *label = window->jobTracker()->findChild<LabelWithElide *>();
        if (!label)
            return QStringLiteral("no label");
        // The prefix keeps a hidden tracker apart from a visible one with the same text, so
        // showing or hiding it also counts as a change for whoever records these texts.
        return window->jobTracker()->isVisible() ? label->text()
                                                 : QStringLiteral("hidden: ") + label->text();
    }

    static QAction *syncAction(MainWindow *window)
    {
        return window->windowAction(QStringLiteral("synchronizeAction"));
    }
    static QAction *emptyTrashAction(MainWindow *window)
    {
        return window->windowAction(QStringLiteral("emptyTrashAction"));
    }

    // Holds every answer to the documents listing for a while, so that the
    // sync is seen running.
    static void slowDocuments(MainWindowFixture &fixture, int delayMs)
    {
        // The prefix test takes in each request whose path starts with "/documents", uploads
        // included; for others the function returns false. The answer is worked out at once and
        // only its delivery is delayed, so the service already holds an uploaded document while
        // the client still waits. The lambda refers to the fixture and must not be called after it
        // is gone.
        fixture.service.intercept = [&fixture, delayMs](const TestHttpServer::Request &request,
                                                        TestHttpServer::Response *response) {
            if (!request.path().startsWith("/documents"))
                return false;
            *response = ApiTestEnvironment::response(
                    fixture.service.WebServiceLibrary::answer(ApiTestEnvironment::call(request)));
            response->delayMs = delayMs;
            return true;
        };
    }

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for each data row,
    // so the setting does not outlast the test.
    void init()
    {
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
    }
    void cleanup() { Settings::global()->remove(Settings::Debug_DisableSyncOnStartup); }

    void runningSyncDisablesCommandsAndShowsProgress()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Paper"));
        fixture.addDocument(fixture.personal(), QStringLiteral("Binned"), true);
        fixture.addSharedGroup(QStringLiteral("Lab"));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QVERIFY(syncAction(window) && emptyTrashAction(window));
        QVERIFY(syncAction(window)->isEnabled());
        // "Empty Trash" is offered while the trash is shown.
        const auto emptyTrashEnabledInTrash = [window] {
            // Leaves the window in library mode, whatever mode it was in, so the checks around it
            // see the same view each time.
            window->setViewMode(MainWindow::TrashMode);
            const bool enabled = emptyTrashAction(window)->isEnabled();
            window->setViewMode(MainWindow::LibraryMode);
            return enabled;
        };
        QVERIFY(emptyTrashEnabledInTrash());
        QCOMPARE(busyCollections(window), QStringList());

        // What the tracker shows while the sync runs.
        QStringList trackerTexts;
        // Short-lived texts would slip between the checks below, so a timer samples the tracker
        // every 10 ms while they wait.
        QTimer trackerWatch;
        connect(&trackerWatch, &QTimer::timeout, [&] {
            const QString text = trackerText(window);
            // Records a text only when it differs from the last one: A, A, B, A becomes A, B, A.
            // On the empty list value(-1) yields an empty string, so the first sample needs no
            // special case.
            if (trackerTexts.value(trackerTexts.size() - 1) != text)
                trackerTexts.append(text);
        });
        trackerWatch.start(10);
        // The delay keeps the sync running long enough for the checks made in the middle of it.
        slowDocuments(fixture, 700);
        window->synchronize();
        QTRY_VERIFY(store->isSyncing());
        QTRY_VERIFY(!syncAction(window)->isEnabled());
        QVERIFY(!emptyTrashEnabledInTrash());
        QVERIFY(!syncAction(window)->isEnabled());
        // Other state changes while it runs (a row selected) keep them off.
        window->actionStateManager().setStateEnabled(ActionStateManager::DocumentsSelected, true);
        window->actionStateManager().setStateEnabled(ActionStateManager::DocumentsSelected, false);
        QVERIFY(!syncAction(window)->isEnabled());
        QVERIFY(!emptyTrashEnabledInTrash());
        const QStringList busy = busyCollections(window);
        for (const char *label : {"My Library", "External Library", "Groups", "Trash"})
            QVERIFY2(busy.contains(QLatin1String(label)), qPrintable(busy.join('|')));
        // The collections at the top, not what is inside them.
        for (const char *label : {"All Documents", "Lab"})
            QVERIFY2(!busy.contains(QLatin1String(label)), qPrintable(busy.join('|')));

        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        QTRY_VERIFY(syncAction(window)->isEnabled());
        QVERIFY(emptyTrashEnabledInTrash());
        QTRY_COMPARE(busyCollections(window), QStringList());
        trackerWatch.stop();
        // More than three entries means the tracker changed at least three times while it was
        // watched.
        QVERIFY2(trackerTexts.size() > 3, qPrintable(trackerTexts.join('|')));
        QTRY_VERIFY(!window->jobTracker()->isVisible());

        // A single sync shows its own step message; two at once (the library
        // and a group, say) show the window's title with the step count.
        const SynchronizeJob::Pointer first = SynchronizeJob::create();
        const SynchronizeJob::Pointer second = SynchronizeJob::create();
        // The window is told of the syncs directly, with jobs made here, so the step count can be
        // checked without real requests or timing.
        window->synchronising(true, first);
        window->synchronising(true, second);
        QTRY_COMPARE(trackerText(window), QStringLiteral("Synchronizing - Step 1 of 2"));
        emit first->finished();
        QTRY_COMPARE(trackerText(window), QStringLiteral("Synchronizing - Step 2 of 2"));
        emit second->finished();
        // One end, reported without a job, closes both starts: the tracker, the spinners and the
        // sync command must all be back at rest after it.
        window->synchronising(false, {});
        QTRY_VERIFY(!window->jobTracker()->isVisible());
        QTRY_COMPARE(busyCollections(window), QStringList());
        QVERIFY(syncAction(window)->isEnabled());
    }

    void noticesMarkedForSyncGoWhenItStarts_data()
    {
        QTest::addColumn<bool>("dismissWhenSync");
        QTest::newRow("a sign-in notice waiting for the sync") << true;
        QTest::newRow("any other notice") << false;
    }

    void noticesMarkedForSyncGoWhenItStarts()
    {
        QFETCH(bool, dismissWhenSync);
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *bar = fixture.find<NotificationBar>("notificationBar");
        Notification::Pointer notice(
                new Notification(QIcon(), QStringLiteral("Please sign in again"), false));
        notice->setDismissWhenSync(dismissWhenSync);
        bar->addNotification(notice);
        QTRY_COMPARE(bar->currentNotification(), notice);

        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        // Set up before the sync starts, so that its start cannot be missed. Waiting just for
        // isSyncing() to be false could succeed before anything had begun.
        QSignalSpy started(store, &RemoteDataStore::synchronising);
        window->synchronize();
        QTRY_VERIFY(!started.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        // Delivers what is still queued after the sync. The row that expects the notice to stay is
        // checked once, without waiting, so a late dismissal has to arrive before that check.
        QCoreApplication::processEvents();
        if (dismissWhenSync)
            QTRY_VERIFY(bar->currentNotification() != notice);
        else
            QCOMPARE(bar->currentNotification(), notice);
    }

    void syncThenQuitEndsTheProgramAfterTheFirstSync()
    {
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("syncThenQuitChild"), nullptr, &output), 0);
        QVERIFY2(output.contains("safetyTimer=0\nends=1\nsyncingAtQuit=0"), output.constData());
    }

    // The user sets a proxy in the preferences; the next requests of the
    // sync, started at once, go through it.
    void changedProxyIsAppliedAndStartsASync()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QTcpServer proxy;
        QVERIFY(proxy.listen(QHostAddress::LocalHost));
        QByteArray proxyRequest;
        connect(&proxy, &QTcpServer::newConnection, [&] {
            QTcpSocket *socket = proxy.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, [&proxyRequest, socket] {
                proxyRequest += socket->readAll();
            });
        });
        QSignalSpy syncs(store, &RemoteDataStore::synchronising);

        bool edited = false;
        // Fires inside the event loop that showProxySettings() runs for the dialog, and so has to
        // be armed before that call. The flag is checked as soon as the call returns.
        QTimer::singleShot(0, window, [&] {
            auto *dialog = window->preferencesDialog();
            if (!dialog || !dialog->isVisible())
                return;
            auto *type = dialog->findChild<QComboBox *>(QStringLiteral("proxyTypeField"));
            auto *server = dialog->findChild<QLineEdit *>(QStringLiteral("serverField"));
            auto *port = dialog->findChild<QSpinBox *>(QStringLiteral("portField"));
            if (!type || !server || !port) {
                // Closes the dialog so that showProxySettings() can return; the flag stays false
                // and the test fails there.
                dialog->reject();
                return;
            }
            type->setCurrentIndex(type->findText(QStringLiteral("HTTP Proxy")));
            server->setText(QStringLiteral("127.0.0.1"));
            port->setValue(proxy.serverPort());
            edited = true;
            auto *box = dialog->findChild<QDialogButtonBox *>();
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        window->showProxySettings();
        QVERIFY(edited);

        const QNetworkProxy applied = QNetworkProxy::applicationProxy();
        QCOMPARE(applied.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(applied.hostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(int(applied.port()), int(proxy.serverPort()));
        QTRY_VERIFY(!syncs.isEmpty());
        // The program's next requests go through the proxy.
        QTRY_VERIFY2(proxyRequest.startsWith("CONNECT "), proxyRequest.constData());

        // Requests sent to the silent proxy get no reply, so the sync is cancelled rather than
        // waited for. The saved settings and the application proxy, which holds for the whole
        // process, are then reset for the tests that follow.
        window->cancelSync();
        for (Settings::Key key : {Settings::CorvantaWeb_ProxyType, Settings::CorvantaWeb_ProxyServer,
                                  Settings::CorvantaWeb_ProxyPort})
            Settings::global()->remove(key);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // A title edited here and on the server: the dialog opens during the
    // sync, and the side the user keeps is what both hold afterwards.
    void documentConflictIsSettledByTheUsersChoice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kept");
        QTest::newRow("Keep Local") << "Keep Local"
                                    << "Edited here";
        QTest::newRow("Keep Cloud") << "Keep Cloud"
                                    << "Edited on the server";
    }

    void documentConflictIsSettledByTheUsersChoice()
    {
        QFETCH(QString, button);
        QFETCH(QString, kept);
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Base"));
        window->libraryGroup()->addDocuments({document});
        window->synchronize();
        // Waits for the upload itself before waiting for the end of the sync; the second condition
        // alone could hold before the sync had started.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.service.documents().size() == 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        const QString id = fixture.service.documents().firstKey();

        // Both sides now differ from the title "Base" they last agreed on, and from each other,
        // which makes the conflict.
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Edited here"));
        fixture.service.changeDocument(id, {{"title", "Edited on the server"}});

        int shown = 0;
        QString shownTitle;
        QTimer watch;
        // The timer keeps firing inside the dialog's own event loop, so it can answer while
        // synchronising code waits for the user. Each tick that finds the dialog adds one to the
        // count.
        connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<DocumentConflictResolutionDialog *>(
                    QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            shownTitle = dialog->windowTitle();
            for (QAbstractButton *candidate : dialog->findChildren<QAbstractButton *>()) {
                if (candidate->text() == button && candidate->isVisible()) {
                    QTest::mouseClick(candidate, Qt::LeftButton);
                    return;
                }
            }
            // Without a visible button of that text the dialog is dismissed, so the wait does not
            // go on for ever and the later checks report the failure.
            dialog->reject();
        });
        watch.start(50);
        window->synchronize();
        QTRY_VERIFY_WITH_TIMEOUT(shown > 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        // The kept local title goes out with the next sync.
        window->synchronize();
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        watch.stop();
        // The watch also ran through the second sync, so a count of 1 shows that one click closed
        // the dialog and that the conflict did not come up again.
        QCOMPARE(shown, 1);
        QVERIFY(window->findChildren<DocumentConflictResolutionDialog *>().isEmpty());

        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField), kept);
        QCOMPARE(fixture.service.documents().value(id).record.value("title").toString(), kept);
        // The database is read after the window has closed. group_concat joins the titles of all
        // rows, so a duplicate would show up as "Edited here|Edited here" and fail the comparison.
        fixture.close();
        QCOMPARE(fixture.library.one("SELECT group_concat(title, '|') FROM Documents").toString(),
                 kept);
    }

    // The program quits while its sync uploads the library: the next start
    // opens the library without a repair pass, and the next sync sends
    // what the first had not, each document once.
    void quitDuringSyncLeavesNoRepairForTheNextStart()
    {
        MainWindowFixture fixture;
        QStringList titles;
        for (int i = 0; i < 12; ++i) {
            // Two digits make the text order equal the order of creation, "Paper 00" to "Paper
            // 11". Unpadded, "Paper 10" would sort before "Paper 2" and the sorted list compared
            // at the end would not match.
            titles.append(QStringLiteral("Paper %1").arg(i, 2, 10, QLatin1Char('0')));
            fixture.addDocument(fixture.personal(), titles.last());
        }
        // The server takes each document but answers late: the quit comes
        // while the upload runs.
        slowDocuments(fixture, 1500);
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QVERIFY(store);
        syncAction(window)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.service.documents().isEmpty(), 30000);
        QVERIFY(store->isSyncing());
        // Some documents but fewer than twelve have arrived, which shows that the quit falls in
        // the middle of the upload.
        QVERIFY(fixture.service.documents().size() < titles.size());
        // Quit as the program does: the window closes, then goes.
        window->close();
        fixture.close();

        const auto repairMark = [&fixture] {
            return fixture.library
                    .one(QStringLiteral(
                            "SELECT value FROM SchemaVersion WHERE key = 'needsRepair'"))
                    .toInt();
        };
        const auto runsSinceCleanup = [&fixture] {
            return fixture.library.one(QStringLiteral("SELECT COUNT(*) FROM RunsSinceLastCleanup"))
                    .toInt();
        };
        QCOMPARE(repairMark(), 0);
        const int runs = runsSinceCleanup();
        // Needed for the last check to mean anything. A repaired library would have an emptied
        // list plus the new run, that is 1, which is not more than an earlier count of 1 or above
        // but would be more than 0.
        QVERIFY(runs > 0);

        fixture.service.intercept = nullptr;
        window = fixture.show();
        QVERIFY(window);
        store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QVERIFY(store && store->isOpen());
        syncAction(window)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(store->isSyncing(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 30000);
        QStringList sent;
        for (const auto &document : fixture.service.documents())
            sent.append(document.record.value(QStringLiteral("title")).toString());
        sent.sort();
        // Comparing whole sorted lists catches both a title that was never sent and one that was
        // sent twice as two documents.
        QCOMPARE(sent, titles);
        fixture.close();
        // A repair pass empties the runs' list; the open adds a run to it.
        QVERIFY2(runsSinceCleanup() > runs, "the library was repaired on the second start");
    }

    void stickyNoteConflictOpensItsOwnDialog()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Annotated"));
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        MainWindowSyncNoteConflicts conflicts;
        conflicts.add(QStringLiteral("note-1"), QStringLiteral("Mine"), QStringLiteral("Theirs"),
                      *window->libraryGroup()->documents().cbegin());

        QString shownClass;
        // Armed before the signal is emitted, because the emit below does not return until the
        // dialog has closed.
        QTimer::singleShot(100, window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            shownClass = modal ? QString::fromLatin1(modal->metaObject()->className()) : QString();
            for (QAbstractButton *candidate : modal ? modal->findChildren<QAbstractButton *>()
                                                    : QList<QAbstractButton *>()) {
                if (candidate->text() == QLatin1String("Keep Cloud") && candidate->isVisible()) {
                    QTest::mouseClick(candidate, Qt::LeftButton);
                    return;
                }
            }
            if (modal)
                modal->close();
        });
        // A fallback: if the dialog is still open after 20 seconds it is closed, so that the emit
        // returns and the checks can fail.
        QTimer::singleShot(20000, window, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        // The resolver is a local object passed by address, so the dialog has to be done with it
        // before this call returns; the checks straight after depend on that too.
        emit store->annotationService()->conflictResolutionRequested(&conflicts);

        QCOMPARE(shownClass, QStringLiteral("StickyNoteConflictResolutionDialog"));
        QCOMPARE(conflicts.unresolvedConflicts(), 0);
        // Keeping the cloud side means that the remote text was written into the local note.
        QCOMPARE(conflicts.m_data.value("note-1").localNote->note(), QStringLiteral("Theirs"));
        QVERIFY(window->findChildren<StickyNoteConflictResolutionDialog *>().isEmpty());
    }

    // Signing out forgets the account's credentials and shows the sign-in
    // of the start-up flow in place of the window.
    void signOutForgetsTheCredentialsAndRestartsTheStartUp()
    {
        MainWindowFixture fixture;
        DatabaseSettingStoreEncrypted().writeRefreshToken(QStringLiteral("refresh-of-the-reader"));
        // Reading the token back first gives the empty result at the end its meaning: there was
        // something to forget.
        QCOMPARE(DatabaseSettingStoreEncrypted().readRefreshToken(),
                 QStringLiteral("refresh-of-the-reader"));
        // Turns null when the window is destroyed, which is how the test sees that signing out
        // deletes the window and does not just hide it.
        QPointer<MainWindow> made;
        StartupManager manager([&](ImportExportManager *) -> QWidget * {
            made = new MainWindow(nullptr);
            return made;
        });
        QVERIFY(manager.createAndShowMainWindow(false));
        QVERIFY(made);
        QVERIFY(!Account::emailSession().isEmpty());

        made->findChild<QAction *>(QStringLiteral("actionSignOut"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(manager.onBoardingDialog() != nullptr, 30000);
        QTRY_VERIFY(made.isNull());
        QCOMPARE(Account::emailSession(), QString());
        QCOMPARE(DatabaseSettingStoreEncrypted().readRefreshToken(), QString());
        QVERIFY(!manager.onBoardingDialog()->isHidden());
    }
};

CORVANTA_TEST_CLASS(MainWindowSyncTest)
#include "tst_MainWindowSync.moc"
