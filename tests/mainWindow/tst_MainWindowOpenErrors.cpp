/*
 * Locks, damages or ages a library file, opens a window over it and checks what the user is told
 * and which requests leave the program. There are two outcomes: for most kinds of damage
 * StartupManager replaces the window with the sign-in wizard, while a newer schema leaves the
 * window running over a temporary database after a modal error dialog. That dialog blocks while
 * the window is being built, so a test has to start a timer before it opens the window and answer
 * the dialog from there. The tests change static and global settings, and put them back before
 * they end.
 */
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/DataCleaner.h"
#include "network/ConnectionTester.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteUtils.h"
#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/startup/StartupManager.h"
#include "ui/dialogs/ErrorDialog.h"
#include "ui/webViews/JSErrorDetails.h"
#include "ui/notifications/NotificationBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTextDocument>
#include <QPushButton>
#include <QTimer>

#include <QtTest>

// The web engine draws the error dialog's page in software on the offscreen
// platform; it decides when it first starts, so this is set up front for the
// whole area.
static void useSoftwareRenderingForMainWindowTests()
{
    // A value given from outside wins, so a run can still choose another backend.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}
// Runs during static initialization, before main(), and so for each test linked into the program
// and not only for the class below.
Q_CONSTRUCTOR_FUNCTION(useSoftwareRenderingForMainWindowTests)

// A library file that does not open: what the window tells the user, and
// that the window keeps away from the server what it cannot keep.
class MainWindowOpenErrorsTest : public QObject
{
    Q_OBJECT

    // Marks the closed library file as written by a newer program.
    static void makeNewerSchema(MainWindowFixture &fixture)
    {
        fixture.library.close();
        const SqliteDatabase::Pointer file = fixture.library.connection();
        // The versions are written after this call, so the 99s are what stays in the file whatever
        // the call itself records.
        DataCleaner().markAsUpToDate(file);
        DataCleaner::setSchemaVersion(file, QStringLiteral("schemaVersion"), 99);
        DataCleaner::setSchemaVersion(file, QStringLiteral("compatibleSchemaVersion"), 99);
    }

    // The requests of the sync steps that reached the service.
    struct SyncRequests
    {
        explicit SyncRequests(StatefulWebService &service)
        {
            // This takes the service's one intercept slot, so it replaces a handler set earlier.
            service.intercept
                    = [this](const TestHttpServer::Request &request, TestHttpServer::Response *) {
                          const QByteArray path = request.path();
                          // Other requests, such as those for signing in, do not count:
                          // "/documents?limit=20" is recorded, "/profiles/me" is not. None of the
                          // prefixes is the beginning of another, so a request is recorded once.
                          for (const char *prefix : {"/groups", "/documents", "/folders", "/files",
                                                     "/annotations", "/trashed", "/deleted"}) {
                              if (path.startsWith(prefix))
                                  paths.append(QString::fromLatin1(path));
                          }
                          // False leaves the answer to the service, so recording does not change
                          // what the window gets back.
                          return false;
                      };
        }
        QStringList paths;
    };

    // Watches for the modal error dialog that the window runs while it is
    // built, and hands it to the test's routine once.
    struct ErrorDialogWatch
    {
        explicit ErrorDialogWatch(std::function<void(ErrorDialog *)> routine)
        {
            // A timer still fires while the dialog runs its own event loop, and that is how a test
            // gets hold of a dialog that blocks its caller. The timer is a member, so the
            // connection, and with it the captured pointer, ends with the watch.
            QObject::connect(&timer, &QTimer::timeout, [this, routine] {
                auto *dialog = qobject_cast<ErrorDialog *>(QApplication::activeModalWidget());
                if (!dialog || seen)
                    return;
                // Set before the routine runs, so that a later tick returns early, even one that
                // comes from an event loop the routine turns itself.
                seen = true;
                routine(dialog);
            });
            timer.start(20);
        }
        QTimer timer;
        bool seen = false;
    };

    // Starts the clock when an error dialog is shown.
    struct ShowClock : QObject
    {
        explicit ShowClock(QElapsedTimer *clock) : m_clock(clock)
        {
            // A filter on the application sees an event before its receiver does. Qt drops the
            // filter by itself when this object is destroyed.
            qApp->installEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Only the first show counts: a clock that is already valid is not started again.
            if (event->type() == QEvent::Show && qobject_cast<ErrorDialog *>(watched)
                && !m_clock->isValid())
                m_clock->start();
            // True would swallow the Show event, and the dialog would never get to handle it.
            return false;
        }
        QElapsedTimer *m_clock;
    };

    // What the sign-in wizard's message line says, as the user reads it.
    static QString wizardMessage(OnBoardingDialog *dialog)
    {
        // Going through a QTextDocument removes tags and resolves entities, so "<b>Try</b> again"
        // becomes "Try again". The expected text takes the same way, which keeps differences in
        // markup out of the comparison.
        QTextDocument document;
        document.setHtml(dialog->findChild<QLabel *>(QStringLiteral("errorLabel"))->text());
        return document.toPlainText();
    }

private slots:
    void openErrorRestartsWithItsMessage_data()
    {
        // The damage column picks the branch that prepares the file. Both migration rows end in
        // the last branch and differ only in whether the connection test finds a server that
        // answers.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("message");
        QTest::newRow("locked") << "locked" << int(OnBoardingMessage::DatabaseLocked);
        QTest::newRow("failed repair") << "repair" << int(OnBoardingMessage::DatabaseUnwritable);
        QTest::newRow("unreadable") << "unreadable" << int(OnBoardingMessage::DatabaseUnreadable);
        QTest::newRow("migration, service answers")
                << "migration" << int(OnBoardingMessage::ConnectionNeededToUpdateLocalDatabase);
        QTest::newRow("migration, no answer")
                << "migration unreachable" << int(OnBoardingMessage::ConnectionNeeded);
    }

    // The window is built whole over the failed store; only then does the
    // start-up manager close it and show the wizard with the message.
    void openErrorRestartsWithItsMessage()
    {
        QFETCH(QString, damage);
        QFETCH(int, message);
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Kept safe"));
        fixture.library.close();
        const QString path = fixture.library.path();
        // Declared out here so that the connection outlives the branch that opens it: the lock has
        // to hold until the wizard is up.
        SqliteDatabase::Pointer lock;
        const QList<QUrl> testUrls = ConnectionTester::testUrls();
        // The busy timeout and the test addresses are static, so the old values are read before a
        // branch can change them.
        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        if (damage == "locked") {
            lock = fixture.library.connection();
            // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, and
            // keeps it until the rollback further down.
            QVERIFY(SqliteUtils::exec(lock, QStringLiteral("BEGIN IMMEDIATE")));
            // Connections made from now on give up after 100 ms, so the open fails soon and does
            // not sit out the usual wait.
            SqliteDatabase::setDefaultBusyTimeout(100);
        } else if (damage == "repair") {
            const SqliteDatabase::Pointer file = fixture.library.connection();
            DataCleaner().markAsUpToDate(file);
            // The file now claims to be up to date but lacks a table, and the setting below asks
            // for a repair; this row expects that repair to fail.
            QVERIFY(SqliteUtils::exec(file, QStringLiteral("DROP TABLE DocumentContributors")));
            Settings::global()->setValue(Settings::General_RepairDatabase, true,
                                         Settings::RunOnlyStorage);
        } else if (damage == "unreadable") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The size of 16 takes in the text's 15 characters and the zero that ends it, which
            // together form SQLite's file signature. With the 4080 filler bytes the file is 4096
            // bytes long: it starts like a database, and the rest of its header makes no sense.
            file.write(QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5a'));
            file.close();
            // SQLite could play a leftover write-ahead log back over the damaged file and bring
            // good pages back, so the log and its index go too.
            QFile::remove(path + "-wal");
            QFile::remove(path + "-shm");
        } else {
            // Sync rows of an older library, known to the server by number
            // only, whose migration the service refuses.
            const SqliteDatabase::Pointer file = fixture.library.connection();
            DataCleaner().markAsUpToDate(file);
            // Lowered after the file is marked as up to date, so that the online data is the part
            // left to migrate.
            DataCleaner::setSchemaVersion(file, QStringLiteral("onlineDataVersion"), 1);
            // Gives local ids 1001 to 1003, paired with remote ids 2001 to 2003.
            for (int i = 1; i <= 3; ++i)
                QVERIFY(SqliteUtils::exec(
                        file,
                        QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteId, "
                                       "remoteUuid, groupId, status, inTrash) VALUES "
                                       "(%1, %2, NULL, 0, 'x', 0)")
                                .arg(1000 + i)
                                .arg(2000 + i)));
            // Each new sync row gets its document, such as id 1001 with the uuid 'document-1001'.
            // The condition leaves out the rows of lower ids, whose documents already exist.
            QVERIFY(SqliteUtils::exec(file,
                                      QStringLiteral("INSERT INTO Documents (id, uuid) "
                                                     "SELECT documentId, 'document-' || "
                                                     "documentId FROM RemoteDocuments "
                                                     "WHERE documentId > 1000")));
            fixture.service.intercept = [](const TestHttpServer::Request &request,
                                           TestHttpServer::Response *response) {
                // Only the lookup under /ids is refused; other requests fall through to the
                // service's normal answers, so the failure stays with the migration.
                if (!request.path().startsWith("/ids"))
                    return false;
                *response = ApiTestEnvironment::json(500, QVariantMap {{"message", "refused"}});
                return true;
            };
            QUrl unreachable(QStringLiteral("http://127.0.0.1/"));
            unreachable.setPort(MainWindowFixture::freePort());
            // One row sends the connection test to the running test service, the other to a port
            // on which no server was started. That alone decides which of the two messages is
            // expected.
            ConnectionTester::setTestUrls(
                    {damage == "migration" ? fixture.service.api.server.url(QStringLiteral("/"))
                                           : unreachable});
        }

        // A QPointer turns null when its window is deleted, which is how the test sees later that
        // the manager has closed it. What has to be known about the window is therefore copied out
        // while the factory runs.
        QPointer<MainWindow> made;
        bool builtWhole = false;
        int openError = -1;
        StartupManager manager([&](ImportExportManager *) -> QWidget * {
            made = new MainWindow(nullptr);
            openError = qobject_cast<RemoteDataStore *>(made->dataStore())->openError().code;
            builtWhole = made->findChild<QObject *>(QStringLiteral("FolderPresenter")) != nullptr
                    && made->pluginServer() != nullptr;
            return made;
        });
        manager.createAndShowMainWindow(false);
        // The result is only stored here. A failing QVERIFY returns from the function, and the
        // restoring steps that follow would then be skipped.
        const bool waited
                = TestTime::waitFor([&] { return manager.onBoardingDialog() != nullptr; }, 30000);

        // Only the locked row has a transaction to end. The settings after it are restored for
        // each row, as setting an unchanged value again does no harm.
        if (lock)
            SqliteUtils::exec(lock, QStringLiteral("ROLLBACK"));
        lock.reset();
        SqliteDatabase::setDefaultBusyTimeout(busyTimeout);
        Settings::global()->remove(Settings::General_RepairDatabase);
        ConnectionTester::setTestUrls(testUrls);

        QVERIFY(builtWhole);
        // If the wizard did not come, the failure text carries the store's error code; -1 means
        // that the window was never made.
        QVERIFY2(waited, qPrintable(QString::number(openError)));
        QVERIFY(made.isNull());
        QTextDocument expected;
        expected.setHtml(OnBoardingMessage::textForMessage(OnBoardingMessage::Message(message)));
        QCOMPARE(wizardMessage(manager.onBoardingDialog()), expected.toPlainText());
    }

    void newerSchemaShowsTheTemporaryDatabaseNotice()
    {
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Kept safe"));
        makeNewerSchema(fixture);
        QString summary;
        QString details;
        bool lockedAtFirst = false;
        qint64 unlockedAfter = -1;
        // The lock counts from the dialog's show, seen here before the
        // dialog itself handles it.
        QElapsedTimer shown;
        ShowClock showClock(&shown);
        ErrorDialogWatch watch([&](ErrorDialog *dialog) {
            summary = dialog->errorDetails()->summary();
            details = dialog->errorDetails()->details();
            lockedAtFirst = !dialog->closeButton()->isEnabled();
            // Escape does not close it while the button is locked.
            QTest::keyClick(dialog, Qt::Key_Escape);
            // qWait keeps the event loop turning, so the dialog's own timer can unlock the button.
            // The loop gives up 20 seconds after the show, and the upper bound checked below then
            // fails the test.
            while (!dialog->closeButton()->isEnabled() && shown.elapsed() < 20000)
                QTest::qWait(20);
            unlockedAfter = shown.elapsed();
            // Closing the dialog ends its modal loop, and only then can the open() call below
            // return.
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        });
        MainWindow *window = fixture.open();

        QVERIFY(watch.seen);
        QVERIFY(lockedAtFirst);
        // The lower bound leaves a little room for a timer that fires early, the upper one a lot
        // for a slow machine.
        QVERIFY2(unlockedAfter >= 4990 && unlockedAfter < 15000,
                 qPrintable(QString::number(unlockedAfter)));
        // The summary is checked at its beginning and at its end, so what stands between the two
        // may change freely.
        QVERIFY2(summary.startsWith(
                         QStringLiteral(
                                 "Your local database could not be loaded because it was created "
                                 "with a "
                                 "newer version of Corvanta (you are currently using version %1)")
                                 .arg(QCoreApplication::applicationVersion())),
                 qPrintable(summary));
        QVERIFY(summary.endsWith(
                "A temporary empty database has been created instead. Any changes made will not "
                "be saved. Your existing data has been left intact."));
        QVERIFY(!details.isEmpty());

        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QVERIFY(store);
        // The window works, but its store does not count as open; the next check shows that the
        // error code keeps the reason.
        QVERIFY(!store->isOpen());
        QCOMPARE(store->openError().code, int(DatabaseLoader::OpenError::NewerSchemaError));
        auto *bar = fixture.find<NotificationBar>("notificationBar");
        QVERIFY(bar->currentNotification());
        QVERIFY2(bar->currentNotification()->text().startsWith(
                         "There was a problem opening your database. A temporary database was "
                         "created instead. Please note that <b>changes will not be saved</b>."),
                 qPrintable(bar->currentNotification()->text()));
        // The window is otherwise whole.
        QVERIFY(fixture.find("foldersView"));
        QCOMPARE(fixture.find<QAction>("actionSignOut")->text(),
                 QStringLiteral("Sign Out (reader@example.org)"));
    }

    // Neither the push timer after an edit nor a sync command reaches the
    // server from the temporary database; an opened library does sync.
    void temporaryDatabaseNeverSyncs_data()
    {
        // The opened library is the control: it proves that the recorder sees sync requests at
        // all. Without it, an empty list in the other row would say nothing.
        QTest::addColumn<bool>("newerSchema");
        QTest::newRow("opened library") << false;
        QTest::newRow("temporary database") << true;
    }

    void temporaryDatabaseNeverSyncs()
    {
        QFETCH(bool, newerSchema);
        Settings::global()->setValue(Settings::Feature_PushSync, true, Settings::RunOnlyStorage);
        MainWindowFixture fixture;
        fixture.addDocument(fixture.personal(), QStringLiteral("Kept safe"));
        if (newerSchema)
            makeNewerSchema(fixture);
        // In place before the window opens, so a sync begun at start-up would be caught as well.
        SyncRequests requests(fixture.service);
        // Accepting the dialog directly saves the wait for its close button. With the opened
        // library no error dialog is expected, and the watch just keeps polling.
        ErrorDialogWatch watch([](ErrorDialog *dialog) { dialog->accept(); });
        MainWindow *window = fixture.open();
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QCOMPARE(store->isOpen(), !newerSchema);

        // An edit schedules the push sync, 2 to 10 seconds later.
        Document::Pointer added = Document::create();
        added->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Not kept"));
        window->libraryGroup()->addDocuments({added});
        // Goes a little past the shorter end of that delay, so that a push has had time to start.
        QTest::qWait(2600);
        if (newerSchema)
            QCOMPARE(requests.paths, QStringList());

        store->syncAll();
        // That nothing is sent can only be shown by waiting for a fixed time; that something is
        // sent can be polled for and ends as soon as it is seen.
        if (newerSchema) {
            QTest::qWait(1500);
            QCOMPARE(requests.paths, QStringList());
            QVERIFY(!store->isSyncing());
        } else {
            QTRY_VERIFY(!requests.paths.isEmpty());
        }
        Settings::global()->remove(Settings::Feature_PushSync);
    }
};

CORVANTA_TEST_CLASS(MainWindowOpenErrorsTest)
#include "tst_MainWindowOpenErrors.moc"
