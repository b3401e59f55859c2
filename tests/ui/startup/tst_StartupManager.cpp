/*
 * Drives the start-up manager, the restore dialog and the backup dialog through whole user
 * journeys: start, sign-in, sign-out, reset, backup and restore. StartupSurroundings and
 * StartupSignInService supply the settings, data folder and web service, and StartupWindows hands
 * the manager a maker for recording test windows. A test prepares credentials or settings first,
 * starts the manager, and then reads what the windows, settings and service were left with. Much
 * of the work is queued, so tests wait for conditions and send deferred deletions by hand.
 * Journeys that need the program's own application object run in child processes.
 */
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "ui/OnBoardingParts.h"
#include "ui/StoredGlobalSetting.h"
#include "ui/StartupSurroundings.h"
#include "ui/TextInk.h"

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/QZipWriter.h"
#include "libCorvanta/Uuid.h"
#include "localData/Event.h"
#include "localData/InMemoryEventLog.h"
#include "network/ConnectionTester.h"
#include "remote/OAuth2Authentication.h"
#include "services/backup/BackupService.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/application/CorvantaApplication.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/utils/Singleton.h"
#include "ui/startup/CommandLineOptions.h"
#include "ui/startup/SplashScreen.h"
#include "ui/startup/StartupManager.h"
#include "ui/dialogs/BackupDialog.h"
#include "ui/dialogs/LoginWidget.h"
#include "ui/dialogs/RestoreBackupDialog.h"
#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/widgets/CustomLabelCheckBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {


// A main window as the start-up manager reaches it: the members it calls,
// each writing down what it was given. It deletes itself when closed and
// reports ready after its first show, as the program's window does.
class StartupTestWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StartupTestWindow(ImportExportManager *provider)
        : importExportHandler(provider)
    {
        // Closing therefore deletes the window, and the QPointers that the tests hold turn null.
        // Several tests use that as proof that the old window has gone.
        setAttribute(Qt::WA_DeleteOnClose);
        resize(200, 100);
        connect(this, &StartupTestWindow::mainWindowBecameReady, this, [this] { ++readyReports; });
    }

    // Invokable members and slots can be called by name through the meta-object, so a caller
    // holding a plain QWidget pointer can reach them.
    Q_INVOKABLE EventLog *eventLog() { return &log; }
    Q_INVOKABLE void addDocumentsToAllDocuments(const QList<Document::Pointer> &documents)
    {
        added += documents;
    }

    // Received through the maker: filled in when a wizard came first, since the wizard's import
    // handler is passed on to the window.
    ImportExportManager *importExportHandler;
    InMemoryEventLog log;
    QList<Document::Pointer> added;
    QStringList links;
    QStringList notices;
    int onboardingCompletions = 0;
    int wordPluginAttachments = 0;
    int readyReports = 0;
    // Set on a window that exists already, this stands for a window that some open dialog keeps
    // from closing.
    bool refuseToClose = false;

signals:
    void mainWindowBecameReady();

public slots:
    void handleLink(const QString &link) { links.append(link); }
    void onboardingCompleted() { ++onboardingCompletions; }
    void attachWordPluginDialog() { ++wordPluginAttachments; }
    void showStartupNotice(const QString &text) { notices.append(text); }

protected:
    // Reports ready once, after the first show. The zero timer puts the signal off until the event
    // loop runs, so code that has just shown the window still finds readyReports at 0.
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (m_shown)
            return;
        m_shown = true;
        QTimer::singleShot(0, this, &StartupTestWindow::mainWindowBecameReady);
    }
    // An ignored close event leaves the window open, and delete-on-close does not happen either.
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseToClose)
            event->ignore();
        else
            event->accept();
    }

private:
    bool m_shown = false;
};

// The windows a start-up manager made, and whether the splash was up then.
struct StartupWindows
{
    // The returned function keeps a pointer to this object, so the object must stay at its address
    // for as long as a manager may still make windows.
    StartupManager::MainWindowMaker maker()
    {
        return [this](ImportExportManager *provider) {
            auto *window = new StartupTestWindow(provider);
            // Copied when the window is made; changing the flag here later has no effect on a
            // window that is already open.
            window->refuseToClose = refuseToClose;
            made.append(window);
            // Taken during the making itself, since the splash may be hidden by the time the test
            // gets control back.
            splashShownWhileMaking.append(StartupManager::instance()
                                          && StartupManager::instance()->splashScreen()->isVisible());
            return window;
        };
    }

    // Null in two cases: no window was made yet, or the latest one has been deleted. The size of
    // the list tells them apart.
    StartupTestWindow *last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    // Entries stay in the list after their window is deleted, so its size is the number of windows
    // ever made.
    QList<QPointer<StartupTestWindow>> made;
    QList<bool> splashShownWhileMaking;
    bool refuseToClose = false;
};


// A program start with the application object of the program: the wizard is
// cancelled with Escape, which ends the event loop. 42 when the loop ended
// with no window made.
int startupCancelChild(int &argc, char **argv)
{
    // Needs a process of its own, because this creates an application object and lets the wizard
    // end its event loop.
    std::unique_ptr<CorvantaApplication> application = CorvantaApplication::create(argc, argv);
    StartupSurroundings surroundings;
    StartupWindows windows;
    StartupManager manager(windows.maker());
    manager.start(CommandLineOptions());
    // Runs from inside exec(), when the wizard is up. With no wizard nothing is pressed, and the
    // timer below ends the child with 3.
    QTimer::singleShot(200, &manager, [&manager] {
        if (OnBoardingDialog *wizard = manager.onBoardingDialog())
            QTest::keyClick(wizard, Qt::Key_Escape);
    });
    QTimer::singleShot(20000, application.get(), [] { QCoreApplication::exit(3); });
    const int result = application->exec();
    // A code of its own for success: a child that ended with 0 for some other reason would not
    // pass for a cancelled wizard. If a window was made, the plain result is returned and the test
    // fails.
    return result == 0 && windows.made.isEmpty() ? 42 : result;
}

// Links through the program's application object: the command line's link,
// a link that the system hands over while the wizard shows, and one while a
// window shows. Prints which window got which links.
int startupLinksChild(int &argc, char **argv)
{
    std::unique_ptr<CorvantaApplication> application = CorvantaApplication::create(argc, argv);
    QTextStream out(stdout);
    StartupSurroundings surroundings;
    StartupSignInService service;
    // With stored credentials the manager goes straight to a window, which is what the command
    // line's link needs.
    surroundings.storeCredentials(QStringLiteral("stored-refresh"));
    StartupWindows windows;
    {
        StartupManager manager(windows.maker());
        CommandLineOptions options;
        // The first entry is the program's name, as in a real argument list; the link follows it.
        options.handleOptions(
                {QStringLiteral("dorazer"), QStringLiteral("corvanta://open/command-line")});
        manager.start(options);
        // The codes 2, 3 and 4 tell which step failed: no first window, no wizard after the
        // sign-out, or no second window after signing in.
        if (!windows.last())
            return 2;
        QTest::qWait(100);
        out << "first: " << windows.last()->links.join(QLatin1Char(' ')) << '\n';

        manager.signOutAndRestart(false);
        if (!TestTime::waitFor([&] { return manager.onBoardingDialog() != nullptr; }, 5000))
            return 3;
        // The event that carries an opened URL from the system to a Qt application. It goes to the
        // application object, as the real one would, at a time when no window exists to take the
        // link.
        QFileOpenEvent whileSigningIn(QUrl(QStringLiteral("corvanta://open/while-signing-in")));
        QCoreApplication::sendEvent(application.get(), &whileSigningIn);
        QTest::qWait(100);
        startupSignIn(manager.onBoardingDialog());
        // The size must be 2 because the first window's entry is still counted; last() then makes
        // sure that the second window is alive.
        if (!TestTime::waitFor([&] { return windows.made.size() == 2 && windows.last(); }, 15000))
            return 4;
        QFileOpenEvent whileShown(QUrl(QStringLiteral("corvanta://open/while-shown")));
        QCoreApplication::sendEvent(application.get(), &whileShown);
        QTest::qWait(200);
        out << "second: " << windows.last()->links.join(QLatin1Char(' ')) << '\n';
        out.flush();
    }
    return 0;
}

} // namespace

// Registered as children that receive the raw program arguments, since each creates its
// application object itself. The tests below start them by the first name.
CORVANTA_TEST_APPLICATION_CHILD(StartupCancelChild, startupCancelChild)
CORVANTA_TEST_APPLICATION_CHILD(StartupLinksChild, startupLinksChild)

class StartupManagerTest : public QObject
{
    Q_OBJECT

private:
    // Declared in this order: the manager goes before the service's session,
    // which the wizard's state hangs on.
    std::unique_ptr<StartupSurroundings> m_surroundings;
    std::unique_ptr<StartupSignInService> m_service;
    // The manager's maker points at this member. Assigning a fresh value in init() keeps the
    // address, so that pointer stays good.
    StartupWindows m_windows;
    std::unique_ptr<StartupManager> m_manager;

    // The new manager is built before reset() deletes an old one, so the member should be empty at
    // this point, as cleanup() leaves it.
    void makeManager() { m_manager.reset(new StartupManager(m_windows.maker())); }

private slots:
    // The surroundings come first because the service and the manager work within the settings and
    // folders they set up.
    void init()
    {
        m_surroundings.reset(new StartupSurroundings);
        QVERIFY(m_surroundings->data.isValid());
        m_service.reset(new StartupSignInService);
        m_windows = StartupWindows();
        makeManager();
    }

    // Takes things down in the reverse order of init(). Objects marked for later deletion are
    // deleted while the service is still there, since no event loop would do it between these
    // lines.
    void cleanup()
    {
        m_manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(StartupManager::instance() == nullptr);
        m_service.reset();
        m_surroundings.reset();
    }

    // The rows cover where a start finds its credentials. Either token alone is enough for a
    // window, and a refresh token from the command line wins over the stored one.
    void startOpensWizardOrWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("storedRefreshToken");
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("sessionRefreshToken");
        QTest::addColumn<QString>("sessionAccessToken");
        QTest::newRow("nothing stored") << QStringList() << QString() << false << QString()
                                        << QString();
        QTest::newRow("--refresh-token alone")
                << QStringList {"--refresh-token", "given-refresh"} << QString() << true
                << "given-refresh" << QString();
        QTest::newRow("--access-token alone")
                << QStringList {"--access-token", "given-access"} << QString() << true << QString()
                << "given-access";
        QTest::newRow("refresh token in the account database")
                << QStringList() << "stored-refresh" << true << "stored-refresh" << QString();
        QTest::newRow("command line before the account database")
                << QStringList {"--refresh-token", "given-refresh"} << "stored-refresh" << true
                << "given-refresh" << QString();
    }

    void startOpensWizardOrWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, storedRefreshToken);
        QFETCH(bool, window);
        QFETCH(QString, sessionRefreshToken);
        QFETCH(QString, sessionAccessToken);
        if (!storedRefreshToken.isEmpty())
            m_surroundings->storeCredentials(storedRefreshToken);
        // Copies an older version kept in the global settings.
        Settings *settings = Settings::global();
        settings->setValue(Settings::CorvantaWeb_UserUuid, startupProfile);
        settings->setValue(Settings::CorvantaWeb_UserEmail, startupEmail);
        settings->setValue(Settings::CorvantaWeb_OAuth2RefreshToken, QStringLiteral("old-refresh"));
        CommandLineOptions options;
        // The program's name goes in front, because the options are read from a full argument
        // list.
        QVERIFY(!options.handleOptions(QStringList {QStringLiteral("dorazer")} + arguments));

        m_manager->start(options);
        // Checked without waiting: start() has made its window or wizard by the time it returns.
        // Exactly one of the two must exist.
        QCOMPARE(m_windows.made.size(), window ? 1 : 0);
        QCOMPARE(m_manager->onBoardingDialog() != nullptr, !window);
        // The old copies must be gone from the stored settings in every row, also where the wizard
        // opens. They must not serve as credentials either: the row with nothing stored has
        // "old-refresh" here and still gets the wizard.
        QVERIFY(!storedGlobalSetting("CorvantaWeb/userUuid").isValid());
        QVERIFY(!storedGlobalSetting("CorvantaWeb/userEmail").isValid());
        QVERIFY(!storedGlobalSetting("CorvantaWeb/oauth2RefreshToken").isValid());
        if (!window) {
            QVERIFY(m_manager->onBoardingDialog()->isVisible());
            QVERIFY(!m_manager->splashScreen()->isVisible());
            return;
        }
        QCOMPARE(m_manager->mainWindow(), m_windows.last());
        QVERIFY(m_windows.last()->isVisible());
        QCOMPARE(m_windows.last()->wordPluginAttachments, 1);
        // In the last row "given-refresh" must be in the session although "stored-refresh" is in
        // the database.
        QCOMPARE(ApplicationOAuth2::session().refreshToken(), sessionRefreshToken);
        QCOMPARE(ApplicationOAuth2::session().accessToken(), sessionAccessToken);
        // The splash was up while the window was made and says why, until
        // the window reports ready.
        QCOMPARE(m_windows.splashShownWhileMaking, QList<bool> {true});
        QVERIFY(m_manager->splashScreen()->isVisible());
        QCOMPARE(m_manager->splashScreen()->statusText(), QStringLiteral("Loading main window..."));
        // The event loop has not run since the window was shown, so the ready signal is still
        // pending and the splash has to be up.
        QCOMPARE(m_windows.last()->readyReports, 0);
        QVERIFY(TestTime::waitFor([&] { return m_windows.last()->readyReports == 1; }, 5000));
        QVERIFY(!m_manager->splashScreen()->isVisible());
    }

    // Starting again while a window is open must not make another window or pass on the new
    // options. Clearing out old credentials is the one effect that remains.
    void startWithAWindowOnlyRemovesCredentials()
    {
        m_surroundings->storeCredentials(QStringLiteral("stored-refresh"));
        m_manager->start(CommandLineOptions());
        QCOMPARE(m_windows.made.size(), 1);
        Settings *settings = Settings::global();
        // Written after the first start, which would have removed them; what is gone below was
        // therefore removed by the second start.
        settings->setValue(Settings::CorvantaWeb_UserUuid, startupProfile);
        settings->setValue(Settings::CorvantaWeb_UserEmail, startupEmail);
        settings->setValue(Settings::CorvantaWeb_OAuth2RefreshToken, QStringLiteral("old-refresh"));

        CommandLineOptions options;
        options.m_linkToOpen = QStringLiteral("corvanta://second");
        m_manager->start(options);
        QCOMPARE(m_windows.made.size(), 1);
        QVERIFY(m_windows.last());
        // The second start's link is dropped, not handed to the open window.
        QVERIFY(m_windows.last()->links.isEmpty());
        QVERIFY(!storedGlobalSetting("CorvantaWeb/userUuid").isValid());
        QVERIFY(!storedGlobalSetting("CorvantaWeb/userEmail").isValid());
        QVERIFY(!storedGlobalSetting("CorvantaWeb/oauth2RefreshToken").isValid());
    }

    // With nothing stored the start opens the wizard. Signing in there has to lead to one window
    // that takes over the wizard's import handler and its logged events.
    void acceptedWizardOpensWindowWithItsEvents()
    {
        m_manager->start(CommandLineOptions());
        QPointer<OnBoardingDialog> wizard = m_manager->onBoardingDialog();
        QVERIFY(wizard);
        startupSignIn(wizard);
        QVERIFY(TestTime::waitFor([&] { return !m_windows.made.isEmpty(); }, 15000));
        StartupTestWindow *window = m_windows.last();
        QCOMPARE(m_manager->mainWindow(), window);
        QVERIFY(window->isVisible());
        // The wizard's import handler went to the window; the wizard went.
        QVERIFY(window->importExportHandler);
        QCOMPARE(m_manager->onBoardingDialog(), nullptr);
        // The manager lets go of the wizard at once but the object is deleted later, so the
        // deletion has to be carried out before the pointer can be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!wizard);
        // The onboarding's events are in the window's log now.
        QCOMPARE(window->log.eventsOfType(Event::OnBoardingProgress).size(), 1);
        QCOMPARE(window->log.eventsOfType(Event::OnBoardingProgress)
                         .first()
                         .get(Event::Page)
                         .toString(),
                 QStringLiteral("OnBoardingLoginStep"));
        QVERIFY(TestTime::waitFor([&] { return window->onboardingCompletions == 1; }, 5000));
        // Only the program's start attaches the plug-in dialog.
        QCOMPARE(window->wordPluginAttachments, 0);
        QCOMPARE(ApplicationOAuth2::session().refreshToken(), QStringLiteral("refresh-9"));
        QVERIFY(TestTime::waitFor([&] { return !m_manager->splashScreen()->isVisible(); }, 5000));
    }

    // Signs out without a reset: the window closes, the wizard opens, and no trace of the account
    // may remain in the session or in storage.
    void signOutForgetsTheAccount()
    {
        m_surroundings->storeCredentials(QStringLiteral("stored-refresh"));
        Settings *settings = Settings::global();
        settings->setValue(Settings::CorvantaWeb_OAuth2AccessToken, QStringLiteral("old-access"));
        settings->setValue(Settings::CorvantaWeb_OAuth2RefreshToken, QStringLiteral("old-refresh"));
        m_manager->start(CommandLineOptions());
        QPointer<StartupTestWindow> window = m_windows.last();
        QVERIFY(window);
        // Written a second time because the start removed the first copy. Without it the sign-out
        // would have no old refresh token to clear away.
        settings->setValue(Settings::CorvantaWeb_OAuth2RefreshToken, QStringLiteral("old-refresh"));
        // Noted before the sign-out, so that leftovers can be looked for afterwards under the
        // session that was signed in.
        const QUuid identifier = ApplicationOAuth2::session().identifier();
        QCOMPARE(ApplicationOAuth2::session().refreshToken(), QStringLiteral("stored-refresh"));

        m_manager->signOutAndRestart(false);
        // Queued: the window's own slot that asked returns first.
        QVERIFY(window);
        QVERIFY(TestTime::waitFor([&] { return m_manager->onBoardingDialog() != nullptr; }, 5000));
        QVERIFY(!window);
        QCOMPARE(m_manager->mainWindow(), nullptr);
        QVERIFY(m_manager->onBoardingDialog()->isVisible());
        // An empty list means that nothing was found; otherwise the failure message names what was
        // left.
        QCOMPARE(startupSignInLeftovers(identifier), QStringList());
        QCOMPARE(Account::emailSession(), QString());
    }

    // A window that will not close (a dialog of it refused) stays the only
    // one: no wizard opens under it, and it keeps taking the links.
    void windowThatWillNotCloseStopsTheSignOut()
    {
        m_surroundings->storeCredentials(QStringLiteral("stored-refresh"));
        m_manager->start(CommandLineOptions());
        QPointer<StartupTestWindow> window = m_windows.last();
        QVERIFY(window);
        window->refuseToClose = true;
        // Has to be in place before the sign-out runs, because the message box blocks until
        // somebody answers it.
        StartupBoxAnswer box {QMessageBox::Ok};

        m_manager->signOutAndRestart(false);
        QVERIFY(TestTime::waitFor([&] { return box.count == 1; }, 5000));
        QCOMPARE(box.title, QStringLiteral("Unable to close Corvanta Dorazer"));
        QCOMPARE(box.text, QStringLiteral("Restart could not exit Corvanta Dorazer\n"
                                          "Please exit Corvanta Dorazer and try again."));
        // Delivers whatever is still queued, so a wizard that was only on its way would show up in
        // the checks below.
        QCoreApplication::sendPostedEvents();
        QVERIFY(window && window->isVisible());
        QCOMPARE(m_manager->mainWindow(), window.data());
        QCOMPARE(m_manager->onBoardingDialog(), nullptr);
        QCOMPARE(m_windows.made.size(), 1);
        // The sign-out itself went through: the next start asks again.
        QCOMPARE(Account::emailSession(), QString());

        // Once it closes, the sign-out ends in the wizard.
        window->refuseToClose = false;
        // The second attempt starts with no e-mail in the session and must still close the window
        // and open the wizard.
        m_manager->signOutAndRestart(false);
        QVERIFY(TestTime::waitFor([&] { return m_manager->onBoardingDialog() != nullptr; }, 5000));
        QVERIFY(!window);
        // Still 1: neither the failed attempt nor the successful one made another window.
        QCOMPARE(m_windows.made.size(), 1);
    }

    // The two servers are set for this run only or stored, in three combinations, because a reset
    // has to keep the way a value was set as well as the value.
    void resetKeepsOnlyTheServers_data()
    {
        QTest::addColumn<int>("openApiMode");
        QTest::addColumn<int>("serverMode");
        QTest::newRow("API host for this run only")
                << int(Settings::RunOnlyStorage) << int(Settings::PersistentStorage);
        QTest::newRow("both stored") << int(Settings::PersistentStorage)
                                     << int(Settings::PersistentStorage);
        QTest::newRow("both for this run only")
                << int(Settings::RunOnlyStorage) << int(Settings::RunOnlyStorage);
    }

    void resetKeepsOnlyTheServers()
    {
        QFETCH(int, openApiMode);
        QFETCH(int, serverMode);
        m_surroundings->storeCredentials(QStringLiteral("stored-refresh"));
        Settings *settings = Settings::global();
        // Clears any server value set before, so that in the row for this run only no stored copy
        // remains to upset the check further down.
        settings->remove(Settings::CorvantaWeb_Server);
        settings->setValue(Settings::CorvantaWeb_OpenApiServer, QStringLiteral("api.example.org"),
                           Settings::StorageMode(openApiMode));
        settings->setValue(Settings::CorvantaWeb_Server, QStringLiteral("web.example.org"),
                           Settings::StorageMode(serverMode));
        // An ordinary setting with a value of its own, to show that the reset really cleared the
        // rest.
        settings->setValue(Settings::General_RecentlyAddedDays, 9);
        const QString dataPath = m_surroundings->data.path();
        const QString library = QDir(dataPath).filePath(QStringLiteral("library.sqlite"));
        // The content need not be a database: the test looks at whether the file is moved aside
        // under the name "library.sqlite.backup".
        QFile file(library);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("library");
        file.close();
        m_manager->start(CommandLineOptions());
        QPointer<StartupTestWindow> window = m_windows.last();
        QVERIFY(window);

        // The argument true asks for the reset on top of the sign-out; the tests above pass false.
        m_manager->signOutAndRestart(true);
        QVERIFY(TestTime::waitFor([&] { return m_manager->onBoardingDialog() != nullptr; }, 5000));
        QVERIFY(!window);
        QCOMPARE(settings->value(Settings::CorvantaWeb_OpenApiServer).toString(),
                 QStringLiteral("api.example.org"));
        QCOMPARE(int(settings->storageMode(Settings::CorvantaWeb_OpenApiServer)), openApiMode);
        // A server given for this run only must not turn into a stored setting through the reset,
        // and a stored one must not be lost from the file.
        QCOMPARE(storedGlobalSetting("CorvantaWeb/openApiServer").isValid(),
                 openApiMode == Settings::PersistentStorage);
        QCOMPARE(settings->value(Settings::CorvantaWeb_Server).toString(),
                 QStringLiteral("web.example.org"));
        QCOMPARE(int(settings->storageMode(Settings::CorvantaWeb_Server)), serverMode);
        QCOMPARE(storedGlobalSetting("CorvantaWeb/server").isValid(),
                 serverMode == Settings::PersistentStorage);
        // Every other setting is gone, the libraries set aside.
        QVERIFY(!settings->isCustomized(Settings::General_RecentlyAddedDays));
        // The data path is a setting like the others, so the reset takes it too. That is why the
        // path was copied into dataPath beforehand.
        QVERIFY(!settings->isCustomized(Settings::General_UserDataPath));
        QVERIFY(!QFile::exists(library));
        QVERIFY(QFile::exists(library + QStringLiteral(".backup")));
        QVERIFY(QFile::exists(QDir(dataPath).filePath(QStringLiteral("Settings.sqlite.backup"))));
    }

    // "No" leads to the wizard, where another account can be chosen, and "Yes" goes on to the
    // window with the stored account.
    void developmentBuildAsksBeforeTheLiveAccount_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("window");
        QTest::newRow("No") << int(QMessageBox::No) << false;
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    }

    void developmentBuildAsksBeforeTheLiveAccount()
    {
        QFETCH(int, answer);
        QFETCH(bool, window);
        m_surroundings->storeCredentials(QStringLiteral("stored-refresh"));
        // The default server is the live one.
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        // Must come before start(), where the question is asked.
        m_manager->setDevelopmentBuild(true);
        // Answers the box from within its own event loop; start() does not return before the box
        // is closed.
        StartupBoxAnswer box {QMessageBox::StandardButton(answer)};
        m_manager->start(CommandLineOptions());
        QCOMPARE(box.count, 1);
        QCOMPARE(box.title, QStringLiteral("Use Live Account with Development Client?"));
        // The text names the server between these two parts, so beginning and end are compared and
        // the name is left open.
        QVERIFY(box.text.startsWith(QStringLiteral("Corvanta is about to login to your LIVE account on ")));
        QVERIFY(box.text.endsWith(
                QStringLiteral(" with a DEVELOPMENT build of Corvanta Dorazer.  Are you sure?\n\n"
                               "Clicking No will let you change your account before continuing.")));
        // Pressing Enter without reading must not log in to the live account.
        QCOMPARE(box.defaultButton, QMessageBox::No);
        QCOMPARE(m_windows.made.size(), window ? 1 : 0);
        QCOMPARE(m_manager->onBoardingDialog() != nullptr, !window);
    }

    // Keeps the server that the surroundings set, which is not the live one, so even a development
    // build opens its window without a question.
    void releaseBuildOrOtherServerDoesNotAsk()
    {
        m_surroundings->storeCredentials(QStringLiteral("stored-refresh"));
        m_manager->setDevelopmentBuild(true);
        // If the question did come up, the prepared "No" would also keep the window from opening,
        // so both checks below would notice.
        StartupBoxAnswer box {QMessageBox::No};
        m_manager->start(CommandLineOptions());
        QCOMPARE(box.count, 0);
        QCOMPARE(m_windows.made.size(), 1);
    }

    void cancellingTheWizardQuits()
    {
        QByteArray errors;
        // 42 is what the child returns when its event loop ended normally and no window was made.
        QCOMPARE(TestRegistry::runChild(QStringLiteral("StartupCancelChild"), &errors), 42);
    }

    void linksReachTheWindowMeantForThem()
    {
        QByteArray errors;
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("StartupLinksChild"), &errors, &output), 0);
        // The command line's link only for the first window; the link given
        // while the wizard showed waited for the next one.
        QCOMPARE(QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList {"first: corvanta://open/command-line",
                               "second: corvanta://open/while-signing-in corvanta://open/while-shown"}));
    }
};

// A backup of the signed-in account's library, restored through the
// dialog's own widgets, over a synced library of the account and the web
// service holding its documents.
class RestoreBackupDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StartupSurroundings> m_surroundings;
    std::unique_ptr<StartupSignInService> m_service;
    StartupWindows m_windows;
    std::unique_ptr<StartupManager> m_manager;
    // Held by the database service alone, as the program holds it once the
    // main window is gone.
    QPointer<RemoteDataStore> m_store;
    // The backup holds "Backed up" but not "After the backup", so a list of titles shows which
    // state the library is in.
    QString m_backup;
    // Lives as long as the test class, outside the data folder that is made anew for every test.
    QTemporaryDir m_scratch;

    // Where the signed-in account's library lies (the account is forgotten
    // by a restore).
    QString libraryPath() const { return m_libraryPath; }
    // Worked out in init() while the account is known, because after a restore it could no longer
    // be asked for.
    QString m_libraryPath;

    // The titles in the library file, read with the account's key.
    QStringList libraryTitles(bool commitFirst = true) const
    {
        // The store may hold changes in an open transaction, which a second connection to the file
        // cannot see. Tests pass false after a restore, to read the file as the restore left it.
        if (commitFirst && m_store)
            m_store->commitAutoTransaction();
        // Made from the fixed profile and not from the current account, so the file can be read
        // even after the account was forgotten.
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(startupProfile));
        SqliteDatabase::Pointer database
                = SqliteDatabase::create(libraryPath(), SqliteDatabase::ReadOnly, &key);
        QStringList titles;
        SqliteQuery query(database);
        // The order is fixed by the query, so "After the backup" comes before "Backed up"
        // whichever was added first.
        query.exec(QStringLiteral("SELECT title FROM Documents ORDER BY title"));
        while (query.next())
            titles.append(query.value(0).toString());
        return titles;
    }

    void addDocument(const QString &title)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        m_store->groupFromId(0)->addDocuments({document});
        // Written out at once, so that the document is in the file when the backup or a later read
        // looks at it.
        m_store->commitAutoTransaction();
    }

    // A damaged file yields no timestamp; it is then described by its path alone, so the dialog
    // can still be opened on it. The dialog has no parent, and a test that does not see it close
    // has to delete it.
    RestoreBackupDialog *openDialog(const QString &backup)
    {
        auto *dialog = new RestoreBackupDialog(BackupMetaData::forFileOrPath(backup).timestamp.isNull()
                                                       ? BackupMetaData(backup)
                                                       : BackupMetaData::forFileOrPath(backup));
        dialog->show();
        QApplication::setActiveWindow(dialog);
        return dialog;
    }

    // Finds widgets by object name. A renamed widget gives null here, and the callers use the
    // result without checking.
    static CustomLabelCheckBox *box(QDialog *dialog, const char *name)
    {
        return dialog->findChild<CustomLabelCheckBox *>(QLatin1String(name));
    }
    static QPushButton *button(QDialog *dialog, const char *name)
    {
        return dialog->findChild<QPushButton *>(QLatin1String(name));
    }
    static QString progressText(QDialog *dialog)
    {
        return dialog->findChild<QLabel *>(QStringLiteral("progressLabel"))->text();
    }

    static void tickBoth(QDialog *dialog)
    {
        // The click goes near the left edge, where the box itself is drawn, and not to the middle
        // of a wide widget.
        QTest::mouseClick(box(dialog, "checkBox1")->checkBox(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(box(dialog, "checkBox2")->checkBox(), Qt::LeftButton, {}, QPoint(5, 5));
    }

    // Waits until the dialog is gone; the milliseconds it took.
    static qint64 millisecondsUntilGone(QPointer<RestoreBackupDialog> &dialog, int timeoutMs)
    {
        // The time counts from this call, not from when the message appeared. A dialog that stays
        // gives -1, which fails any check for a minimum time.
        QElapsedTimer timer;
        timer.start();
        if (!TestTime::waitFor([&] { return dialog.isNull(); }, timeoutMs))
            return -1;
        return timer.elapsed();
    }

private slots:
    void initTestCase() { QVERIFY(m_scratch.isValid()); }

    // Builds the state that a restore starts from: a signed-in account, a local library, a backup
    // of it, one later document, and an open main window. The order matters, since the library's
    // path depends on the account and the backup must lie between the two documents.
    void init()
    {
        m_surroundings.reset(new StartupSurroundings);
        m_service.reset(new StartupSignInService);
        // Two documents on the web service; the tests count them to see whether a restore deleted
        // anything there.
        for (const QString &id : {QStringLiteral("w1"), QStringLiteral("w2")})
            m_service->web.putDocument({{"id", id}, {"title", "Web " + id}, {"type", "journal"}});
        Account::setProfileUuidSession(startupProfile);
        Account::setEmailSession(startupEmail);
        m_surroundings->storeCredentials(QStringLiteral("stored-refresh"));
        m_store = new RemoteDataStore(Locations::dataLocation(), Account::fromSettings());
        // The shared pointer handed over is the sole owner, and m_store merely watches. When the
        // service lets the store go, m_store turns null by itself.
        IDatabaseService::instance()->setDataStore(QSharedPointer<DataStore>(m_store.data()));
        m_libraryPath = Locations::localDatabaseFilePath(Locations::dataLocation(),
                                                         Account::fromSettings().newDatabaseKey());
        QVERIFY(QFile::exists(m_libraryPath));
        addDocument(QStringLiteral("Backed up"));

        m_backup = m_scratch.filePath(QStringLiteral("backup.zip"));
        // The same name is used by every test of the class, so the previous test's backup is
        // removed first.
        QFile::remove(m_backup);
        QVERIFY(BackupService::instance()->createUserBackup(m_backup, BackupProgressObserverInfo()));
        // The call above only starts the backup. Adding the next document before it has ended
        // could put that document into the backup.
        QVERIFY(TestTime::waitFor([] { return !BackupService::instance()->isBackupRunning(); },
                                  15000));
        // Shows that the file can be read as a backup, so a failure further on is not due to a bad
        // fixture.
        QVERIFY(!BackupMetaData::forFile(m_backup).timestamp.isNull());
        addDocument(QStringLiteral("After the backup"));
        m_windows = StartupWindows();
        m_manager.reset(new StartupManager(m_windows.maker()));
        // Finds the stored credentials and opens a window, which the restore will have to close.
        m_manager->start(CommandLineOptions());
        QVERIFY(m_windows.last());
    }

    // The manager and its windows go first, while store and service still exist. The handler and
    // store are then taken off the database service, so that nothing of this test reaches the next
    // one.
    void cleanup()
    {
        m_manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IDatabaseService::instance()->setErrorHandler(nullptr);
        IDatabaseService::instance()->setDataStore({});
        m_service.reset();
        m_surroundings.reset();
    }

    void restoreNeedsBothBoxes_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("first only") << QStringList {"checkBox1"} << false;
        QTest::newRow("second only") << QStringList {"checkBox2"} << false;
        QTest::newRow("both") << QStringList {"checkBox1", "checkBox2"} << true;
        // A third click on the same box unticks it, so the button must turn off again and not
        // merely turn on.
        QTest::newRow("both, first unticked")
                << QStringList {"checkBox1", "checkBox2", "checkBox1"} << false;
        QTest::newRow("both, second unticked")
                << QStringList {"checkBox2", "checkBox1", "checkBox2"} << false;
    }

    void restoreNeedsBothBoxes()
    {
        QFETCH(QStringList, clicks);
        QFETCH(bool, enabled);
        QPointer<RestoreBackupDialog> dialog = openDialog(m_backup);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Restore Backup"));
        QVERIFY(dialog->parent() == nullptr);
        // Before the restore starts, the progress part of the dialog stays hidden.
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("progressWidget"))->isVisible());
        for (const QString &name : clicks)
            QTest::mouseClick(box(dialog, name.toLatin1().constData())->checkBox(), Qt::LeftButton,
                              {}, QPoint(5, 5));
        QCOMPARE(button(dialog, "applyButton")->isEnabled(), enabled);
        delete dialog;
    }

    // Before anything goes the dialog says which moment the library goes
    // back to, and that what came after it (here a document added after
    // the backup) will be gone.
    void namesTheBackupsDateAndWhatGoes()
    {
        const QDateTime made = BackupMetaData::forFile(m_backup).timestamp;
        QVERIFY(made.isValid());
        QPointer<RestoreBackupDialog> dialog = openDialog(m_backup);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data(), TestTime::scaled(5000)));
        auto *help = dialog->findChild<QLabel *>(QStringLiteral("helpLabel"));
        QVERIFY(help && help->isVisible());
        QTextDocument shown;
        // The label holds HTML; turning it into plain text lets the sentences be compared without
        // their markup.
        shown.setHtml(help->text());
        const QString text = shown.toPlainText();
        // Written as the dialog should write it: in local time and in the long format of the
        // current locale.
        const QString date = QLocale().toString(made.toLocalTime(), QLocale::LongFormat);
        QVERIFY2(text.startsWith(QStringLiteral("This backup was made on %1.").arg(date)),
                 qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("since then will be gone"))
                         && text.contains(QLatin1String("highlights made after the backup")),
                 qPrintable(text));
        // The rest of the dialog's word stays.
        QVERIFY(text.contains(QLatin1String("This action can not be undone.")));
        QVERIFY2(text.contains(QLatin1String("local backups only restore your library metadata, "
                                             "and not attached PDF files.")),
                 qPrintable(text));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            dialog->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/restore-backup-dialog.png"));
        delete dialog;
    }

    // Both boxes are ticked, so the restore could have been started; cancelling must still leave
    // the web library and the window as they were.
    void cancelLeavesTheWebLibraryAlone()
    {
        QPointer<RestoreBackupDialog> dialog = openDialog(m_backup);
        QSignalSpy rejected(dialog.data(), &QDialog::rejected);
        tickBoth(dialog);
        QTest::mouseClick(button(dialog, "cancelButton"), Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        // Gives a deletion that was wrongly started time to reach the service before the requests
        // are counted.
        QTest::qWait(200);
        QCOMPARE(m_service->deleteRequests(), 0);
        QCOMPARE(m_service->documentsKept(), 2);
        QVERIFY(m_windows.last() && m_windows.last()->isVisible());
    }

    // Each row gets one step further: the zip cannot be unpacked, the details name another
    // account, and the details fit but the database cannot be opened.
    void unusableBackupDeletesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged zip") << "damaged" << "Failed to extract content of backup file.";
        QTest::newRow("another account's backup") << "other account"
                                                    << "Failed to read content of backup file.";
        QTest::newRow("database that the key does not open")
                << "wrong key" << "Failed to restore backup";
    }

    void unusableBackupDeletesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString path = m_scratch.filePath(kind + QStringLiteral(".zip"));
        QFile::remove(path);
        if (kind == QLatin1String("damaged")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Begins with the letters of a zip file but has none of its structure.
            file.write("PK damaged beyond repair");
        } else {
            // The server and the other fields are the same in both rows; the profile decides
            // whether the details are refused or the database is tried.
            const QJsonObject info {{"timestamp", "1765534500"},
                                    {"schema", "86"},
                                    {"documents", "1"},
                                    {"cd_version", "1.19.8"},
                                    {"uuid", kind == QLatin1String("other account")
                                                     ? QStringLiteral("someone-else")
                                                     : startupProfile},
                                    {"server", Account::fromSettings().server()},
                                    {"format", "1"}};
            Corvanta::QZipWriter zip(path);
            zip.addFile(QStringLiteral("info.json"), QJsonDocument(info).toJson());
            // 4096 plain letters have the size of a small database, but no key turns them into
            // one.
            zip.addFile(QStringLiteral("database.sqlite"), QByteArray(4096, 'x'));
            zip.close();
        }
        QPointer<RestoreBackupDialog> dialog = openDialog(path);
        tickBoth(dialog);
        QTest::mouseClick(button(dialog, "applyButton"), Qt::LeftButton);
        // The check has already failed when the click returns, and the dialog must still be up to
        // say so.
        QVERIFY(dialog);
        QVERIFY(progressText(dialog).startsWith(reason));
        QVERIFY(progressText(dialog).endsWith(QStringLiteral("Nothing was deleted.")));
        // The dialog closes by itself, but not before the user has had about 4.5 seconds to read
        // the reason.
        const qint64 closedAfter = millisecondsUntilGone(dialog, 10000);
        QVERIFY(closedAfter >= 4500);
        QCOMPARE(m_service->deleteRequests(), 0);
        QCOMPARE(m_service->documentsKept(), 2);
        QVERIFY(m_windows.last() && m_windows.last()->isVisible());
        // Both documents are still there, so the failed restore did not touch the local library.
        QCOMPARE(libraryTitles(), (QStringList {"After the backup", "Backed up"}));
    }

    // The second column is roughly how long the dialog stays open with its last message, in
    // milliseconds.
    void failedOrCanceledDeletionLeavesEverything_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("closeMs");
        QTest::newRow("deletion failed") << false << 3000;
        QTest::newRow("deletion canceled") << true << 1000;
    }

    void failedOrCanceledDeletionLeavesEverything()
    {
        QFETCH(bool, cancel);
        QFETCH(int, closeMs);
        // Replaces the service's answer to deletion requests. A success that comes 400 ms late
        // leaves time to cancel while the request is under way; the other row answers with an
        // error of the server.
        m_service->deletions = [cancel](const TestHttpServer::Request &,
                                        TestHttpServer::Response *response) {
            if (cancel) {
                *response = TestHttpServer::text(204, QByteArray());
                response->delayMs = 400;
            } else {
                *response = TestHttpServer::text(500, "The library is locked on the server");
            }
            return true;
        };
        QPointer<RestoreBackupDialog> dialog = openDialog(m_backup);
        // Set up before the click, so that it also catches texts that are soon replaced by others.
        StartupLabelTexts shown(dialog->findChild<QLabel *>(QStringLiteral("progressLabel")));
        tickBoth(dialog);
        QTest::mouseClick(button(dialog, "applyButton"), Qt::LeftButton);
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("progressWidget"))->isVisible());
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("confirmWidget"))->isVisible());
        if (cancel) {
            // Waiting for the first request makes sure that the cancel falls into a running
            // deletion and not before it.
            QVERIFY(TestTime::waitFor([&] { return m_service->deleteRequests() > 0; }, 15000));
            QTest::mouseClick(button(dialog, "cancelRestoreButton"), Qt::LeftButton);
            QVERIFY(TestTime::waitFor(
                    [&] { return progressText(dialog) == "Canceled deleting web library."; },
                    15000));
        } else {
            // The service's own words, as the error tells them.
            QVERIFY(TestTime::waitFor(
                    [&] {
                        return !dialog
                                || progressText(dialog).contains(
                                        QStringLiteral("The library is locked on the server"));
                    },
                    15000));
            QVERIFY2(dialog, qPrintable(shown.texts.join(QLatin1Char('|'))));
        }
        // The clock starts when the test notices the message, a little after it appeared, so 300
        // ms are allowed. For 3000 the dialog must go between 2700 and 6000 ms, for 1000 between
        // 700 and 4000.
        const qint64 closedAfter = millisecondsUntilGone(dialog, closeMs + 3000);
        QVERIFY(closedAfter >= closeMs - 300);
        // Still the one window from init(): the program was not restarted.
        QCOMPARE(m_windows.made.size(), 1);
        QVERIFY(m_windows.last() && m_windows.last()->isVisible());
        QCOMPARE(m_manager->onBoardingDialog(), nullptr);
        // The local library is replaced only after the web library was deleted, so both documents
        // must still be there.
        QCOMPARE(libraryTitles(), (QStringList {"After the backup", "Backed up"}));
    }

    // Signed in with "Stay signed in", the user comes back signed in to
    // the restored library, told in its window how the restore went;
    // signed in for the session only, the wizard asks again and says it.
    void restoreKeepsTheWayTheUserSignedIn_data()
    {
        QTest::addColumn<bool>("stayed");
        QTest::newRow("stayed signed in") << true;
        QTest::newRow("signed in for the session") << false;
    }

    void restoreKeepsTheWayTheUserSignedIn()
    {
        QFETCH(bool, stayed);
        // init() signed in with "Stay signed in": the credentials kept for
        // later starts.
        if (!stayed)
            DatabaseSettingStoreEncrypted().writeRefreshToken(QString());
        // Watches the window that init() opened, which the restore has to close.
        QPointer<StartupTestWindow> window = m_windows.last();
        QPointer<RestoreBackupDialog> dialog = openDialog(m_backup);
        QStringList shownWhenAccepted;
        StartupLabelTexts shown(dialog->findChild<QLabel *>(QStringLiteral("progressLabel")));
        // The texts are copied at the moment of acceptance, because the dialog and its label may
        // be deleted before the wait below gets to look at them.
        connect(dialog.data(), &QDialog::accepted, this, [&] {
            shownWhenAccepted = shown.texts;
            shownWhenAccepted.append(progressText(dialog));
        });
        tickBoth(dialog);
        QTest::mouseClick(button(dialog, "applyButton"), Qt::LeftButton);
        QVERIFY(TestTime::waitFor([&] { return !shownWhenAccepted.isEmpty(); }, 30000));
        QCOMPARE(shownWhenAccepted.last(), QStringLiteral("Web Library deleted successfully."));
        QVERIFY(shownWhenAccepted.contains(QStringLiteral("Checking backup...")));
        // The web library is emptied, so that its documents do not mix with those of the backup.
        QCOMPARE(m_service->documentsKept(), 0);
        QVERIFY(!window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        // Opened after the restore, so it shows which credentials are stored now.
        const DatabaseSettingStoreEncrypted store;
        const QString said = OnBoardingMessage::textForMessage(OnBoardingMessage::BackupRestoreSuccess);
        if (stayed) {
            // No password asked: the window of the restored library, with
            // the credentials kept and the good news in it.
            QCOMPARE(m_manager->onBoardingDialog(), nullptr);
            // One window from init() and one opened on the restored library.
            QCOMPARE(m_windows.made.size(), 2);
            QVERIFY(m_windows.last() && m_windows.last()->isVisible());
            QTRY_COMPARE(m_windows.last()->notices, QStringList {said});
            QCOMPARE(store.readRefreshToken(), QStringLiteral("stored-refresh"));
            QCOMPARE(store.readUserUuid(), startupProfile);
            QCOMPARE(ApplicationOAuth2::session().refreshToken(), QStringLiteral("stored-refresh"));
            // The document added after the backup is gone. Passing false reads the file without
            // first writing anything from an open store.
            QCOMPARE(libraryTitles(false), QStringList {"Backed up"});
            return;
        }
        // For a session sign-in the credentials and the session's e-mail must be gone, so the
        // wizard is the one way back in.
        QCOMPARE(store.readRefreshToken(), QString());
        QCOMPARE(store.readUserUuid(), QString());
        QCOMPARE(Account::emailSession(), QString());
        OnBoardingDialog *wizard = m_manager->onBoardingDialog();
        QVERIFY(wizard && wizard->isVisible());
        QCOMPARE(startupWizardMessage(wizard), said);
        // The user signs in again as the same person: the address is there,
        // and the good news is not shown as an error.
        QCOMPARE(wizard->findChild<QLineEdit *>(QStringLiteral("emailEdit"))->text(), startupEmail);
        QVERIFY(!wizard->findChild<QCheckBox *>(QStringLiteral("staySignedInCheckBox"))
                         ->isChecked());
        // Success and errors share one label, so the colour of the drawn text decides: some green
        // and no red at all.
        const TextInk ink = textInkOf(wizard->findChild<QLabel *>(QStringLiteral("errorLabel")));
        QVERIFY2(ink.red == 0 && ink.green > 0,
                 qPrintable(QStringLiteral("red %1, green %2").arg(ink.red).arg(ink.green)));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            wizard->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/sign-in-after-restore.png"));
        // The backup's library, without what came after it.
        QCOMPARE(libraryTitles(false), QStringList {"Backed up"});
    }

    // The restore gets as far as closing the main window and is refused there. It must then give
    // up, say so, and leave the local library as it was.
    void windowThatWillNotCloseStopsTheRestore()
    {
        // Set on the window itself, since it was already made in init().
        m_windows.last()->refuseToClose = true;
        QPointer<StartupTestWindow> window = m_windows.last();
        QPointer<RestoreBackupDialog> dialog = openDialog(m_backup);
        // In place before the click, because the box that reports the refusal blocks until it is
        // answered.
        StartupBoxAnswer box {QMessageBox::Ok};
        tickBoth(dialog);
        QTest::mouseClick(button(dialog, "applyButton"), Qt::LeftButton);
        QVERIFY(TestTime::waitFor([&] { return box.count == 1; }, 30000));
        QCOMPARE(box.title, QStringLiteral("Unable to close Corvanta Dorazer"));
        QCOMPARE(box.text, QStringLiteral("Restore backup could not exit Corvanta Dorazer\n"
                                          "Please exit Corvanta Dorazer and try again."));
        QVERIFY(TestTime::waitFor(
                [&] { return progressText(dialog) == "Failed to restart Corvanta Dorazer"; },
                5000));
        const qint64 closedAfter = millisecondsUntilGone(dialog, 9000);
        QVERIFY(closedAfter >= 4000);
        QVERIFY(window && window->isVisible());
        QCOMPARE(m_manager->onBoardingDialog(), nullptr);
        // Both titles are still there, including the one that the backup does not have.
        QCOMPARE(libraryTitles(), (QStringList {"After the backup", "Backed up"}));
        // Lets the window close normally again when cleanup() takes the manager down.
        window->refuseToClose = false;
    }
};

// The backup dialog as the backup service drives it.
class BackupDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Success and failure are each run twice: once leaving the dialog to close by itself and once
    // clicking OK.
    void followsTheBackupAndCloses_data()
    {
        QTest::addColumn<bool>("withLibrary");
        QTest::addColumn<bool>("clickOk");
        QTest::newRow("backup succeeds") << true << false;
        QTest::newRow("backup fails") << false << false;
        QTest::newRow("backup succeeds, OK clicked") << true << true;
        QTest::newRow("backup fails, OK clicked") << false << true;
    }

    // Whether the backup succeeds is decided by the library: without a RemoteDataStore no library
    // file was created for the account, so there is nothing to back up.
    void followsTheBackupAndCloses()
    {
        QFETCH(bool, withLibrary);
        QFETCH(bool, clickOk);
        StartupSurroundings surroundings;
        Account::setProfileUuidSession(startupProfile);
        Account::setEmailSession(startupEmail);
        QSharedPointer<RemoteDataStore> store;
        if (withLibrary)
            store.reset(new RemoteDataStore(Locations::dataLocation(), Account::fromSettings()));
        QTemporaryDir scratch;
        // The pointer turns null when the dialog deletes itself, so the guard below then deletes
        // nothing.
        QPointer<BackupDialog> dialog = new BackupDialog;
        // A failed check leaves no modal dialog to the tests after it.
        const auto closeAtEnd = qScopeGuard([&dialog] { delete dialog.data(); });
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("messageLabel"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Backup Database"));
        // Empty until the service reports something; the wait further down relies on this to
        // notice the first message.
        QCOMPARE(label->text(), QString());
        QVERIFY(dialog->isModal());
        // The backup cannot be stopped: the button waits for its end.
        QVERIFY(ok && ok->isVisible());
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(!ok->isEnabled());

        QSignalSpy finished(BackupService::instance().data(), &BackupService::backupFinished);
        // The slots are given by name. The same one is passed for both ways a backup can end, so
        // the dialog finishes alike and the message alone tells success from failure.
        const BackupProgressObserverInfo observer {dialog, SLOT(showMessage(QString)),
                                                   SLOT(finishedBackup()),
                                                   SLOT(finishedBackup())};
        BackupService::instance()->createUserBackup(scratch.filePath(QStringLiteral("user.zip")),
                                                    observer);
        QVERIFY(TestTime::waitFor([] { return !BackupService::instance()->isBackupRunning(); },
                                  15000));
        // Starts once the backup has ended, so the limits below measure how long the dialog stays
        // and not how long the backup took.
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        QVERIFY(TestTime::waitFor([&] { return !label->text().isEmpty() && ok->isEnabled(); },
                                  5000));
        QCOMPARE(label->text().contains(QStringLiteral("Failed")), !withLibrary);
        // The whole confirmation shows, its button inside the dialog.
        QVERIFY(dialog->rect().contains(QRect(ok->mapTo(dialog, QPoint(0, 0)), ok->size())));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            dialog->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/backup-confirmation-%1.png")
                                          .arg(withLibrary ? "done" : "failed"));
        if (clickOk) {
            QTest::mouseClick(ok, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(dialog.isNull());
            // Under 4 seconds shows that the click closed the dialog, since left alone it stays
            // for at least 4.5.
            QVERIFY(sinceEnd.elapsed() < 4000);
            store.reset();
            return;
        }
        // After a second the confirmation must still be up; then the dialog has to close without
        // help, but not too early to be read.
        QTest::qWait(1000);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(TestTime::waitFor([&] { return dialog.isNull(); }, 8000));
        QVERIFY(sinceEnd.elapsed() >= 4500);
        store.reset();
    }
};

// The .moc include below is needed because classes with Q_OBJECT are defined in a source file and
// not in a header.
CORVANTA_TEST_CLASS(StartupManagerTest)
CORVANTA_TEST_CLASS(RestoreBackupDialogTest)
CORVANTA_TEST_CLASS(BackupDialogTest)

#include "tst_StartupManager.moc"
