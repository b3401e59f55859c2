/*
 * Drives a real main window, built by MainWindowFixture, through its first show, its use and its
 * close, and checks what it starts, stores and restores. Tests open or show a window, change it,
 * and then look at it directly, or close it and examine the stored settings, the library or the
 * next window over the same library. Window state is global to the process, so it is forgotten
 * before and after each test. The quit option needs an application with its own arguments, so that
 * case runs as a child process whose printed lines the test matches.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowFixture.h"
#include "ui/StoredGlobalSetting.h"

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/jobs/WorkerJob.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/lists/DocumentsView.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/chrome/SearchField.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/chrome/StatusBar.h"
#include "ui/mainWindow/UpdateCheckController.h"
#include "ui/dialogs/UpdateFoundDialog.h"
#include "ui/jobs/JobTracker.h"
#include "ui/menus/WordMenus.h"
#include "wordPluginInstaller/WordPluginInstaller.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QUndoStack>
#include <QtTest>

// Counts how often the start-up's plug-in update asked it, and when.
class WindowStateTestWordInstaller : public WordPluginInstaller
{
public:
    // The clock is borrowed and read at the moment of a call, so it may be started after
    // construction but must outlive this object.
    explicit WindowStateTestWordInstaller(const QElapsedTimer *clock)
        : WordPluginInstaller(nullptr, nullptr)
        , m_clock(clock)
    { }

    bool compatibleVersionOfWordInstalled() override { return true; }
    bool checkWordVersionAndInstall() override { return false; }
    bool checkWordVersionAndUpdate(FeedbackMode) override { return false; }
    void uninstall(FeedbackMode) override { }
    QString latestInstalledWordPluginVersion() override { return QString(); }
    QString pluginVersionReadyForInstall() override
    {
        // Milliseconds since the test started its clock. The list's size gives the number of
        // calls, so one list answers both how often and when.
        askedAt.append(m_clock->elapsed());
        return QString();
    }
    void removeOldWordPluginVersions() override { }
    QString minimumSupportedWordVersion() override { return QStringLiteral("16"); }

    QList<qint64> askedAt;

private:
    const QElapsedTimer *m_clock;
};

// A job that runs until it is cancelled.
class WindowStateTestJob : public WorkerJob
{
public:
    // Returns at once and reports nothing, so the one state the test reads from this job, whether
    // it is cancelled, is changed from outside.
    void run() override { }
};

// Shows a window in an application started with "--quit" and reports
// whether the event loop ended by itself, and whether the quit was asked for
// right after the show: before the loop had done more than what the show
// left pending, however long that took on a busy machine.
int runWindowStateQuitChild(int &argc, char **argv)
{
    // QApplication keeps using the argument array it is given, so the vector and the option's
    // characters are locals that live as long as the application does.
    QVector<char *> arguments(argv, argv + argc);
    char quitOption[] = "--quit";
    arguments.append(quitOption);
    // Counted before the closing null is added: with two arguments from the caller, count is 3 and
    // the vector ends with 4 entries. QApplication takes this count by reference, so it needs a
    // variable that stays alive.
    int count = arguments.size();
    arguments.append(nullptr);
    QApplication application(count, arguments.data());
    bool quitBySafetyTimer = false;
    int readySignals = 0;
    bool quitAskedAtTheShow = false;
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.open();
        // The counters are declared outside the inner block, so they are still valid if the window
        // signals while the fixture is torn down, and can be printed after it.
        QObject::connect(window, &MainWindow::mainWindowBecameReady, [&] { ++readySignals; });
        QEventLoop loop;
        // Ends the loop if the option does not, so a failure shows as safetyTimer=1 instead of a
        // child that hangs. With the loop as context, the timer is dropped once the loop is gone.
        QTimer::singleShot(TestTime::scaled(10000), &loop, [&] {
            quitBySafetyTimer = true;
            QCoreApplication::quit();
        });
        window->show();
        // Runs after what the show queued (a quit asked for at once
        // included), before any of the work the show delays by seconds.
        QTimer afterTheShow;
        // A zero timeout fires once the events already pending have been handled. By then
        // isRunning() is false if a quit has told the loop to exit, and true if the loop would go
        // on.
        afterTheShow.setSingleShot(true);
        QObject::connect(&afterTheShow, &QTimer::timeout,
                         [&] { quitAskedAtTheShow = !loop.isRunning(); });
        afterTheShow.start(0);
        loop.exec();
    }
    // quitOptionQuitsRightAfterTheFirstShow matches these lines as one piece of text, so their
    // names, order and line breaks must change together with it.
    std::printf("ready=%d\nsafetyTimer=%d\nquitAskedAtTheShow=%d\n", readySignals,
                int(quitBySafetyTimer), int(quitAskedAtTheShow));
    // Output to a pipe is buffered in full; flushing hands it to the parent without depending on
    // how the process ends.
    std::fflush(stdout);
    return 0;
}

// The name registered here is the one the test passes to runChild as a string.
CORVANTA_TEST_APPLICATION_CHILD(windowStateQuitChild, runWindowStateQuitChild)

// The window's life from its first show to its close, and the state it
// keeps across runs: geometry, splitters and the document list's view.
class MainWindowWindowStateTest : public QObject
{
    Q_OBJECT

    // Closes the window as the user does, then builds the next one over the
    // same library, as the next start does.
    static MainWindow *reopen(MainWindowFixture &fixture)
    {
        // The window's own close comes first, because that is where it saves its state;
        // fixture.close() then ends the old one. Pointers to the old window and its widgets must
        // not be used afterwards, so callers take the returned window and look widgets up again.
        fixture.window->close();
        fixture.close();
        MainWindow *window = fixture.open();
        window->show();
        // A null result makes the caller's QVERIFY fail there, before the window is used.
        if (!QTest::qWaitForWindowExposed(window, TestTime::scaled(5000)))
            return nullptr;
        QCoreApplication::processEvents();
        return window;
    }

    // The default rectangle as the window takes it: the offscreen screen is
    // narrower than the form's minimum width.
    static QRect shownDefault(MainWindow *window)
    {
        // expandedTo takes the larger value for width and height separately and the corner stays
        // put: a default of 800 x 600 with a minimum of 1010 x 500 is expected as 1010 x 600.
        const QRect rect = window->defaultGeometry();
        return QRect(rect.topLeft(), rect.size().expandedTo(window->minimumSizeHint()));
    }

    // Shows the window's document in the details pane and types a new title
    // over the old one, leaving the edit pending in the field.
    static bool typeTitleInDetails(MainWindowFixture &fixture, const Document::Pointer &shown,
                                   const QString &text)
    {
        auto *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        fixture.window->propertiesContextMapper()->setDocuments(0, {shown});
        pane->setSelectedDocuments({shown});
        // False means that the title has no editor or that it did not become visible in time;
        // nothing has been typed then.
        QWidget *title = pane->documentEditor()->fieldEditor(DocumentEnums::TitleField);
        if (!title || !TestTime::waitFor([title] { return title->isVisible(); }))
            return false;
        title->setFocus(Qt::MouseFocusReason);
        // Select all first, so that the typed text replaces the title: "Draft" becomes "Final",
        // not a mix of both. The focus stays in the field afterwards, which is what keeps the edit
        // pending for the callers.
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(title, text);
        return true;
    }

private slots:
    // Done on both sides of a test: before, so that state left by an earlier run cannot decide the
    // result, and after, so that this test leaves none.
    void init() { MainWindowFixture::forgetWindowState(); }
    void cleanup() { MainWindowFixture::forgetWindowState(); }

    void firstShowStartsTheDelayedWorkOnce_data()
    {
        QTest::addColumn<bool>("syncDisabled");
        QTest::newRow("sync on start-up") << false;
        QTest::newRow("debug/disableSyncOnStartup") << true;
    }

    void firstShowStartsTheDelayedWorkOnce()
    {
        QFETCH(bool, syncDisabled);
        MainWindowFixture fixture;
        QList<qint64> syncAt;
        QElapsedTimer clock;
        // Returns false and leaves the response alone, so the interception just notes the time of
        // group and document requests.
        fixture.service.intercept = [&](const TestHttpServer::Request &request,
                                        TestHttpServer::Response *) {
            if (request.path().startsWith("/groups") || request.path().startsWith("/documents"))
                syncAt.append(clock.elapsed());
            return false;
        };
        // The update check stays on this machine.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("127.0.0.1:%1").arg(MainWindowFixture::freePort()),
                                     Settings::RunOnlyStorage);
        if (syncDisabled)
            Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                         Settings::RunOnlyStorage);

        const QStringList updateFolders {QStringLiteral("corvantaDorazerUpdateDownload-*")};
        // Folders left by other runs may already be there, so the list is compared with itself
        // later instead of being expected to be empty.
        const QStringList foldersBefore = QDir::temp().entryList(updateFolders, QDir::Dirs);
        MainWindow *window = fixture.open();
        auto *installer = new WindowStateTestWordInstaller(&clock);
        // Replaced before the show, since the show is what starts the delayed plug-in check that
        // asks the installer.
        window->wordMenus()->setInstaller(installer);
        QSignalSpy ready(window, &MainWindow::mainWindowBecameReady);

        // Started directly before the show, so the times below leave out the time it took to build
        // the window.
        clock.start();
        window->show();
        // Checked without running the event loop: the signal has to come from within show()
        // itself.
        QCOMPARE(ready.count(), 1);
        // Watched until all three have started (a busy machine fires timers
        // late, never early) and, without a sync, well past its time.
        qint64 updateCheckAt = -1;
        // With the sync disabled there is no third start to wait for, so an empty syncAt must not
        // hold up the loop.
        const auto started = [&] {
            return !installer->askedAt.isEmpty() && updateCheckAt >= 0
                    && (syncDisabled || !syncAt.isEmpty());
        };
        // Ends when both 3800 ms have passed and everything has started, or at 30000 ms. If the
        // last start is at 3100 ms it goes on to 3800; if the sync comes at 5200 ms it ends
        // shortly after that. The lower limit gives an unwanted sync time to appear.
        while ((clock.elapsed() < 3800 || !started()) && clock.elapsed() < 30000) {
            QTest::qWait(10);
            // The check is noticed by polling for its downloader, so the recorded time can be a
            // little late but not early, which suits the lower bounds below.
            if (updateCheckAt < 0 && window->updateCheckController()->downloader())
                updateCheckAt = clock.elapsed();
        }

        // Single shots may fire up to 5 % early (coarse timers).
        QCOMPARE(installer->askedAt.size(), 1);
        // The bounds are 95 % of round delays: 1425 of 1500, 1900 of 2000 and 2850 of 3000. There
        // are no upper bounds, as a busy machine may be late.
        const qint64 wordAt = installer->askedAt.first();
        QVERIFY2(wordAt >= 1425, qPrintable(QString::number(wordAt)));
        QVERIFY2(updateCheckAt >= 1900 && updateCheckAt > wordAt,
                 qPrintable(QStringLiteral("%1 after %2").arg(updateCheckAt).arg(wordAt)));
        // A check alone leaves no download folder behind.
        QCOMPARE(QDir::temp().entryList(updateFolders, QDir::Dirs), foldersBefore);
        if (syncDisabled) {
            QVERIFY(syncAt.isEmpty());
        } else {
            QVERIFY(!syncAt.isEmpty());
            QVERIFY2(syncAt.first() >= 2850, qPrintable(QString::number(syncAt.first())));
        }

        // Shown again: only the base handling. Counted once the first sync
        // has ended: on a busy machine its last requests come late.
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QVERIFY(store);
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), 20000);
        const int syncRequests = syncAt.size();
        window->hide();
        window->show();
        // Longer than the 2850 ms bound of the slowest delayed start, so a second round begun by
        // this show would be seen in the counts.
        QTest::qWait(3300);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(installer->askedAt.size(), 1);
        QCOMPARE(syncAt.size(), syncRequests);
    }

    void quitOptionQuitsRightAfterTheFirstShow()
    {
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("windowStateQuitChild"), nullptr, &output), 0);
        QVERIFY2(output.contains("ready=1\nsafetyTimer=0\nquitAskedAtTheShow=1"),
                 output.constData());
    }

    void defaultGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // Four fifths of the available size, centred: 1280 gives 1024 and a left edge of (1280 -
        // 1024) / 2 = 128; 800 gives 640 and a top edge of 80.
        QTest::newRow("1280 x 800 at the origin") << QRect(0, 0, 1280, 800) << QRect(128, 80, 1024, 640);
        // Four fifths would be 720 x 560, so both sides are raised to 800 x 600 before centring,
        // which leaves 50 on either side.
        QTest::newRow("900 x 700: the minimum size") << QRect(0, 0, 900, 700) << QRect(50, 50, 800, 600);
        // The area's own corner is added: 70 + (1210 - 968) / 2 = 191. Vertically 25 + 155 / 2 is
        // 102.5, and 102 is expected.
        QTest::newRow("beside a dock") << QRect(70, 25, 1210, 775) << QRect(191, 102, 968, 620);
        // The minimum wins over the available area, so centring gives negative edges: (640 - 800)
        // / 2 = -80 and (480 - 600) / 2 = -60.
        QTest::newRow("smaller than the minimum") << QRect(0, 0, 640, 480) << QRect(-80, -60, 800, 600);
    }

    void defaultGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(MainWindow::defaultGeometryIn(available), expected);
    }

    void windowWithoutStoredGeometryTakesTheDefault()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.open();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, TestTime::scaled(5000)));
        QTRY_COMPARE(window->geometry(), shownDefault(window));
    }

    void storedGeometryComesBack()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QCoreApplication::processEvents();
        const QRect chosen(100, 50, 1000, 650);
        window->setGeometry(chosen);
        // Lets the new geometry reach the window before the close stores it.
        QCoreApplication::processEvents();

        window = reopen(fixture);
        QVERIFY(window);
        QCOMPARE(storedGlobalSetting("geometry/maximised").toBool(), false);
        QTRY_COMPARE(window->geometry(), chosen);
    }

    void maximisedWindowComesBackMaximisedOverTheDefault()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());

        window = reopen(fixture);
        QVERIFY(window);
        QCOMPARE(storedGlobalSetting("geometry/maximised").toBool(), true);
        QTRY_VERIFY(window->isMaximized());
        // The window was not moved before it was maximised, so the rectangle it would return to is
        // still the default one.
        QCOMPARE(window->normalGeometry(), shownDefault(window));
    }

    void rejectedGeometryLeavesTheWindowAlone()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        // Set after the window is shown, so the explicit restoreGeometry() below is the call that
        // meets the unreadable value.
        Settings::global()->setValue(Settings::MainWindow_Geometry, QByteArray("not a geometry"),
                                     Settings::RunOnlyStorage);
        const QRect before(120, 90, 1010, 620);
        window->setGeometry(before);
        window->restoreGeometry();
        QCOMPARE(window->geometry(), before);
    }

    void splittersComeBack()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QCoreApplication::processEvents();
        QList<QSplitter *> splitters {fixture.find<QSplitter>("leftPaneSplitter"),
                                      fixture.find<QSplitter>("rightPaneSplitter"),
                                      fixture.find<QSplitter>("verticalSplitter")};
        QList<QList<int>> moved;
        for (QSplitter *splitter : splitters) {
            QList<int> sizes = splitter->sizes();
            QVERIFY(sizes.size() >= 2);
            const int total = sizes.value(0) + sizes.value(1);
            // The second part takes the remainder, so integer division loses no pixel: a total of
            // 1000 gives 333 and 667. Further panes keep their sizes.
            sizes[0] = total / 3;
            sizes[1] = total - total / 3;
            splitter->setSizes(sizes);
            // Read back instead of keeping the requested sizes, because a splitter may adjust them
            // to its widgets' minimum sizes.
            moved.append(splitter->sizes());
        }

        window = reopen(fixture);
        QVERIFY(window);
        // Reads the settings file through a separate QSettings object, so the check is about what
        // was stored there and not about values the window holds.
        QSettings plain(GlobalSettingStore::fileName(), QSettings::NativeFormat);
        for (const char *key : {"geometry/newLibrarySplitter", "geometry/horizontalSplitter",
                                "geometry/verticalSplitter"})
            QVERIFY2(!plain.value(QLatin1String(key)).toByteArray().isEmpty(), key);
        // The earlier pointers belong to the window that was closed; the same names now lead to
        // the new one's splitters.
        splitters = {fixture.find<QSplitter>("leftPaneSplitter"),
                     fixture.find<QSplitter>("rightPaneSplitter"),
                     fixture.find<QSplitter>("verticalSplitter")};
        // The reopened window may give a splitter a few pixels more or less
        // (notices, status texts), which the splitter spreads in proportion.
        const auto firstShare = [](const QList<int> &sizes) {
            // Shares are compared instead of pixels: 300 of 900 and 309 of 927 both give 0.333,
            // well within the tolerance of 0.01.
            return double(sizes.value(0)) / double(sizes.value(0) + sizes.value(1));
        };
        for (int i = 0; i < splitters.size(); ++i)
            QTRY_VERIFY2(qAbs(firstShare(splitters.at(i)->sizes()) - firstShare(moved.at(i)))
                                 < 0.01,
                         qPrintable(QString::number(i)));
    }

    void storedViewStartsTheList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // The stored name is matched without regard to case, and "TableView" is expected to start
        // the list as EntryDocView.
        QTest::newRow("TableView") << "TableView" << int(DocumentsView::EntryDocView);
        QTest::newRow("tableview") << "tableview" << int(DocumentsView::EntryDocView);
        QTest::newRow("TABLEVIEW") << "TABLEVIEW" << int(DocumentsView::EntryDocView);
        QTest::newRow("CitationsView") << "CitationsView" << int(DocumentsView::CitationsView);
        QTest::newRow("citationsview") << "citationsview" << int(DocumentsView::CitationsView);
        // The search view is not a view to start in, so its stored name falls back to the entries
        // just as an unknown name does.
        QTest::newRow("SearchView") << "SearchView" << int(DocumentsView::EntryDocView);
        QTest::newRow("unknown") << "ListView" << int(DocumentsView::EntryDocView);
        QTest::newRow("empty") << "" << int(DocumentsView::EntryDocView);
    }

    void storedViewStartsTheList()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // Stored before the fixture exists, so the value is in place when the window is built and
        // first shown.
        Settings::global()->setValue(Settings::View_SelectedView, stored, Settings::RunOnlyStorage);
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QTRY_COMPARE(int(window->documentsView()->viewMode()), expected);
    }

    void listLeftInTheSearchViewIsSavedAsEntries_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("saved");
        // Written on close as the entries view, so the next start does not open a list of search
        // results without its search.
        QTest::newRow("search") << int(DocumentsView::SearchView) << "EntryDocView";
        QTest::newRow("citations") << int(DocumentsView::CitationsView) << "CitationsView";
        QTest::newRow("entries") << int(DocumentsView::EntryDocView) << "EntryDocView";
    }

    void listLeftInTheSearchViewIsSavedAsEntries()
    {
        QFETCH(int, left);
        QFETCH(QString, saved);
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QCoreApplication::processEvents();
        window->documentsView()->setViewMode(DocumentsView::ViewMode(left));
        // The setting is read straight after this call, with the fixture still open, so it has to
        // be written by the close itself.
        window->close();
        QCOMPARE(storedGlobalSetting("view/selectedView").toString(), saved);
    }

    void escape_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("fullScreenAfter");
        // Escape does one thing at a time: with text in the field it clears the text and full
        // screen stays; with nothing to clear it leaves full screen.
        QTest::newRow("search text in full screen") << "darwin" << true << true;
        QTest::newRow("search text") << "darwin" << false << false;
        QTest::newRow("empty field in full screen") << "" << true << false;
        QTest::newRow("empty field") << "" << false << false;
    }

    void escape()
    {
        QFETCH(QString, search);
        QFETCH(bool, fullScreen);
        QFETCH(bool, fullScreenAfter);
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        QCoreApplication::processEvents();
        SearchField *field = window->mainToolBar()->searchField();
        field->setText(search);
        if (fullScreen)
            window->setFullScreen(true);
        // The window system may apply the state late, so the key is not sent until the window has
        // reported it.
        QTRY_COMPARE(window->windowState().testFlag(Qt::WindowFullScreen), fullScreen);
        const QRect geometry = window->geometry();

        QTest::keyClick(window, Qt::Key_Escape);
        QCoreApplication::processEvents();

        QCOMPARE(field->text(), QString());
        QTRY_COMPARE(window->windowState().testFlag(Qt::WindowFullScreen), fullScreenAfter);
        QCOMPARE(window->isViewerFullScreen(), fullScreenAfter);
        // In the full-screen rows the recorded rectangle is the screen's, so comparing it makes
        // sense only for a window that was not full screen.
        if (!fullScreen)
            QCOMPARE(window->geometry(), geometry);
    }

    void fullScreenHidesTheChrome()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *menuBar = fixture.find<QMenuBar>("menubar");
        auto *statusBar = fixture.find<QWidget>("statusBar");
        // Without these two checks, the hidden state below could also pass for widgets that had
        // not been visible at all.
        QVERIFY(menuBar->isVisible());
        QVERIFY(statusBar->isVisible());

        window->setFullScreen(true);
        QTRY_VERIFY(window->windowState().testFlag(Qt::WindowFullScreen));
        QVERIFY(!menuBar->isVisible());
        QVERIFY(!statusBar->isVisible());
        // Hover tracking belongs to full screen: it is expected on here and off again once the
        // window is back to normal.
        QVERIFY(window->testAttribute(Qt::WA_Hover));

        window->setFullScreen(false);
        QTRY_VERIFY(!window->windowState().testFlag(Qt::WindowFullScreen));
        QVERIFY(menuBar->isVisible());
        QVERIFY(statusBar->isVisible());
        QVERIFY(!window->testAttribute(Qt::WA_Hover));
    }

    void closeSavesThePendingDetailsEdit()
    {
        MainWindowFixture fixture;
        Document::Pointer paper = fixture.addDocument(fixture.personal(), QStringLiteral("Draft"));
        const QString uuid = paper->fieldValue<QString>(DocumentEnums::UuidField);
        // The document is looked up again by its uuid, so the test holds no pointer from the
        // fixture's side while the window opens the library.
        paper.reset();
        MainWindow *window = fixture.show();
        QVERIFY(window);

        Document::Pointer shown = window->dataStore()->documentFromUuid(uuid);
        QVERIFY(typeTitleInDetails(fixture, shown, QStringLiteral("Final")));
        // Shows that the typed title is still waiting in the field; otherwise the check after the
        // close would prove nothing.
        QCOMPARE(shown->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("Draft"));

        // The close itself writes the edit, before the window goes.
        window->close();
        QCOMPARE(shown->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("Final"));
        // Given up before the fixture closes, so that no document is held beyond the store it came
        // from.
        shown.reset();

        fixture.close();
        // Reading through a reopened store shows that the title reached the library, not just the
        // object in memory.
        LocalDataStore *store = fixture.library.reopen();
        QVERIFY(store->isOpen());
        QCOMPARE(store->documentFromUuid(uuid)->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Final"));
    }

    void closeCancelsRunningJobs()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        // The test's shared pointer keeps the job alive, so its state can still be read after the
        // window has closed and let go of it.
        WorkerJob::Pointer job(new WindowStateTestJob);
        window->jobTracker()->addJob(job);
        QVERIFY(!job->isCanceled());
        window->close();
        QVERIFY(job->isCanceled());
    }

    void firstShowAppliesTheLibraryMode()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.open();
        // No mode has been applied yet. The comparison is made on integers because -1 is not one
        // of the named modes.
        QCOMPARE(int(window->viewMode()), -1);
        window->show();
        QCOMPARE(window->viewMode(), MainWindow::LibraryMode);
        QVERIFY(window->actionStateManager().stateEnabled(ActionStateManager::LibraryView));
    }

    // The File menu's sync: the details pane's pending edit is written, the
    // edits before it can no longer be undone, and the sync reaches the
    // service.
    void synchronizeSavesUndoesNothingAndSyncs()
    {
        MainWindowFixture fixture;
        QList<QByteArray> requests;
        fixture.service.intercept = [&](const TestHttpServer::Request &request,
                                        TestHttpServer::Response *) {
            requests.append(request.path());
            return false;
        };
        // Without this the start-up sync could send requests by itself, and the check that none
        // came before the trigger would not hold.
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
        Document::Pointer paper = fixture.addDocument(fixture.personal(), QStringLiteral("Draft"));
        const QString uuid = paper->fieldValue<QString>(DocumentEnums::UuidField);
        paper.reset();
        MainWindow *window = fixture.show();
        QVERIFY(window);
        Document::Pointer shown = window->dataStore()->documentFromUuid(uuid);
        QVERIFY(typeTitleInDetails(fixture, shown, QStringLiteral("Final")));
        QCOMPARE(shown->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("Draft"));
        // An earlier edit that could still be undone.
        window->findChild<QUndoStack *>()->push(new QUndoCommand(QStringLiteral("Earlier")));
        QAction *undo = nullptr;
        // Undo is found by its shortcut, whereas the sync action below is found by its object
        // name.
        for (QAction *action : fixture.find<QMenu>("menuEdit")->actions())
            if (action->shortcut() == QKeySequence(QKeySequence::Undo))
                undo = action;
        QVERIFY(undo && undo->isEnabled());
        QVERIFY(requests.isEmpty());

        QAction *sync = nullptr;
        for (QAction *action : fixture.find<QMenu>("menuFile")->actions())
            if (action->objectName() == QLatin1String("synchronizeAction"))
                sync = action;
        QVERIFY(sync);
        sync->trigger();
        // The title and the undo state are checked directly after the trigger, so both must be
        // settled within it; the request goes out later and is waited for.
        QCOMPARE(shown->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("Final"));
        QVERIFY(!undo->isEnabled());
        QTRY_VERIFY(!requests.isEmpty());
    }

    // Activation changes are recorded as focus usage events until the
    // window starts closing.
    void focusChangesAreRecordedUntilTheClose()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        EventLog *log = window->eventLog();
        QVERIFY(log);
        // Showing and activating the window may already have been recorded, so the test counts
        // from here instead of from zero.
        const int focusIn = log->eventsOfType(Event::CorvantaFocusIn).size();
        const int focusOut = log->eventsOfType(Event::CorvantaFocusOut).size();

        // The application loses and regains the focus, as Qt tells the window.
        QApplication::setActiveWindow(nullptr);
        QTRY_COMPARE(log->eventsOfType(Event::CorvantaFocusOut).size(), focusOut + 1);
        QApplication::setActiveWindow(window);
        QTRY_COMPARE(log->eventsOfType(Event::CorvantaFocusIn).size(), focusIn + 1);

        window->close();
        QApplication::setActiveWindow(nullptr);
        // Sent by hand so that the closed window does get an activation change; the unchanged
        // counts then show that it ignored it, not that no event came. The window object still
        // exists here, as close() does not delete it.
        QEvent change(QEvent::ActivationChange);
        QCoreApplication::sendEvent(window, &change);
        QCOMPARE(log->eventsOfType(Event::CorvantaFocusOut).size(), focusOut + 1);
        QCOMPARE(log->eventsOfType(Event::CorvantaFocusIn).size(), focusIn + 1);
    }

    void leavingTheApplicationCancelsAPendingCitation()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *cancel = window->findChild<QAction *>(QStringLiteral("cancelCitationAction"));
        QVERIFY(cancel);
        QSignalSpy triggered(cancel, &QAction::triggered);

        // Nothing pending: leaving triggers nothing.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::setActiveWindow(nullptr);
        QCoreApplication::sendEvent(window, &deactivate);
        QCOMPARE(triggered.count(), 0);

        // A plug-in waits for a citation: the action shows, and so is enabled.
        window->actionStateManager().setStateEnabled(ActionStateManager::PluginActionsVisible,
                                                     true);
        QVERIFY(cancel->isEnabled());
        QCoreApplication::sendEvent(window, &deactivate);
        QCOMPARE(triggered.count(), 1);
    }
};

CORVANTA_TEST_CLASS(MainWindowWindowStateTest)
#include "tst_MainWindowWindowState.moc"
