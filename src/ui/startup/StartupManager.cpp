#include "ui/startup/StartupManager.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "data/DataRescue.h"
#include "data/LocalDataStore.h"
#include "localData/InMemoryEventLog.h"
#include "remote/ApplicationOAuth2.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/account/OAuth2Session.h"
#include "shared/application/BuildConfiguration.h"
#include "shared/application/CorvantaApplication.h"
#include "shared/eventloop/StatusMessage.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/sqlite/SqlErrorHandler.h"
#include "ui/startup/RestoreBackupExecutor.h"
#include "ui/startup/SplashScreen.h"
#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/onboarding/OnBoardingDialogFactory.h"
#include "ui/onboarding/OnBoardingState.h"
#include "wordProcessorIntegration/PluginServer.h"

namespace {

StartupManager *startupManagerInstance = nullptr;

CorvantaApplication *startupManagerApplication()
{
    return qobject_cast<CorvantaApplication *>(QCoreApplication::instance());
}

bool startupWindowHas(QWidget *window, const char *signature)
{
    return window && window->metaObject()->indexOfMethod(signature) >= 0;
}

} // namespace

StartupManager::StartupManager(MainWindowMaker mainWindowMaker, QObject *parent)
    : QObject(parent)
    , m_mainWindowMaker(std::move(mainWindowMaker))
    , m_splashScreen(new SplashScreen)
    , m_eventLog(new InMemoryEventLog)
    , m_developmentBuild(BuildConfiguration::isDevelopmentBuild())
{
    startupManagerInstance = this;
    IStartupManager::setInstance(this);
}

StartupManager::~StartupManager()
{
    closeMainWindow(true);
    clear();
    if (startupManagerInstance == this)
        startupManagerInstance = nullptr;
    if (IStartupManager::instance() == this)
        IStartupManager::setInstance(nullptr);
}

StartupManager *StartupManager::instance()
{
    return startupManagerInstance;
}

void StartupManager::start(const CommandLineOptions &options)
{
    // Credentials live in the encrypted account database only; copies an
    // older version left in the global settings go at every start.
    Account::deleteCredentialsFromSettings(Settings::global());
    if (m_mainWindow)
        return;
    m_options = options;
    restart();
}

void StartupManager::restart()
{
    if (m_resetOnRestart) {
        resetCorvantaDorazer();
        return;
    }
    // A window that stays (one of the program's dialogs refused to close)
    // keeps its library open and shown: the next window, or the wizard's,
    // would put another library in its place under it.
    if (!closeMainWindow(true)) {
        showErrorCantCloseCorvantaDorazer(tr("Restart could not exit Corvanta Dorazer"));
        return;
    }
    if (!isSafeToOpen() || isOnBoardingNeeded()) {
        commenceOnboarding();
        return;
    }
    OAuth2Session &session = ApplicationOAuth2::session();
    session.setRefreshToken(activeRefreshToken());
    session.setAccessToken(
            Settings::global()->value(Settings::CorvantaWeb_OAuth2AccessTokenCommandLine).toString());
    createAndShowMainWindow(true);
}

QString StartupManager::activeRefreshToken() const
{
    const QString given
            = Settings::global()->value(Settings::CorvantaWeb_OAuth2RefreshTokenCommandLine).toString();
    if (!given.isEmpty())
        return given;
    return DatabaseSettingStoreEncrypted().readRefreshToken();
}

bool StartupManager::isOnBoardingNeeded() const
{
    if (m_forceOnboarding)
        return true;
    if (!activeRefreshToken().isEmpty())
        return false;
    return Settings::global()
            ->value(Settings::CorvantaWeb_OAuth2AccessTokenCommandLine)
            .toString()
            .isEmpty();
}

bool StartupManager::isSafeToOpen()
{
    if (!m_developmentBuild || !Account::fromSettings().isLiveAccount()
        || Settings::global()->value(Settings::General_SkipLiveAccountDevClientWarning).toBool())
        return true;
    const QString liveHost = DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Web);
    QMessageBox box(QMessageBox::Warning, tr("Use Live Account with Development Client?"),
                    tr("Corvanta is about to login to your LIVE account on ") + liveHost
                            + tr(" with a DEVELOPMENT build of Corvanta Dorazer.  Are you sure?")
                            + QStringLiteral("\n\n")
                            + tr("Clicking No will let you change your account before continuing."),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void StartupManager::commenceOnboarding()
{
    // The main window's first show lets the application quit again.
    QApplication::setQuitOnLastWindowClosed(false);
    const auto built = OnBoardingDialogFactory::build(m_onBoardingMessage, m_eventLog,
                                                      m_onBoardingEmail, m_onBoardingStaySignedIn);
    m_onBoardingMessage = OnBoardingMessage::NoMessage;
    m_onBoardingEmail.clear();
    m_onBoardingStaySignedIn = false;
    m_onBoardingDialog.reset(built.first);
    m_onBoardingState.reset(built.second);
    connect(built.first, &QDialog::accepted, this, &StartupManager::completeOnboarding,
            Qt::QueuedConnection);
    connect(built.first, &QDialog::rejected, QCoreApplication::instance(), &QCoreApplication::quit,
            Qt::QueuedConnection);
    built.first->show();
}

bool StartupManager::createAndShowMainWindow(bool attachWordPluginDialog)
{
    ImportExportManager *provider
            = m_onBoardingState ? m_onBoardingState->importExportHandler() : nullptr;
    m_splashScreen->show();
    const StatusMessage status(QCoreApplication::translate("", "Loading main window..."));

    m_mainWindow = m_mainWindowMaker ? m_mainWindowMaker(provider) : nullptr;
    if (m_mainWindow) {
        connect(m_mainWindow, SIGNAL(mainWindowBecameReady()), m_splashScreen.data(),
                SLOT(close()));
        connect(m_mainWindow, SIGNAL(mainWindowBecameReady()), this, SLOT(mainWindowReady()));
        // The command line's link is for the first window only.
        if (!m_options.m_linkToOpen.isEmpty()) {
            QMetaObject::invokeMethod(m_mainWindow, "handleLink", Qt::DirectConnection,
                                      Q_ARG(QString, m_options.m_linkToOpen));
            m_options = CommandLineOptions();
        }
    }
    QCoreApplication::processEvents();

    if (!m_mainWindow) {
        m_splashScreen->close();
        return false;
    }
    if (attachWordPluginDialog)
        QMetaObject::invokeMethod(m_mainWindow, "attachWordPluginDialog", Qt::DirectConnection);
    if (CorvantaApplication *application = startupManagerApplication()) {
        connect(application, SIGNAL(handleLink(QString)), m_mainWindow, SLOT(handleLink(QString)),
                Qt::QueuedConnection);
        application->setUseLinksQueue(false);
    }
    PluginServer *pluginServer = nullptr;
    if (startupWindowHas(m_mainWindow, "pluginServer()"))
        QMetaObject::invokeMethod(m_mainWindow, "pluginServer", Qt::DirectConnection,
                                  Q_RETURN_ARG(PluginServer*, pluginServer));
    QWidget *citationEditor = pluginServer ? pluginServer->citationEditorWidget() : nullptr;
    // A word processor's citation editor stands on its own: the window
    // stays hidden behind it.
    if (citationEditor && citationEditor->isVisible())
        m_splashScreen->close();
    else
        m_mainWindow->show();
    return true;
}

void StartupManager::completeOnboarding()
{
    if (!createAndShowMainWindow(false) || !m_onBoardingState)
        return;
    EventLog *windowLog = nullptr;
    if (startupWindowHas(m_mainWindow, "eventLog()"))
        QMetaObject::invokeMethod(m_mainWindow, "eventLog", Qt::DirectConnection,
                                  Q_RETURN_ARG(EventLog*, windowLog));
    if (windowLog)
        m_onBoardingState->eventLog()->transferTo(windowLog);
    else
        LOG << "The main window has no event log; onboarding events stay behind";
    const QList<Document::Pointer> documents = m_onBoardingState->documentsToImport();
    if (!documents.isEmpty())
        QMetaObject::invokeMethod(m_mainWindow, "addDocumentsToAllDocuments",
                                  Qt::DirectConnection,
                                  Q_ARG(QList<Document::Pointer>, documents));
    m_onBoardingDialog.take()->deleteLater();
    m_onBoardingState.take()->deleteLater();
    QMetaObject::invokeMethod(m_mainWindow, "onboardingCompleted", Qt::QueuedConnection);
}

void StartupManager::mainWindowReady()
{
    // The line a look at the log (and the program's smoke run) starts from.
    LOG << "Main window ready:" << (m_mainWindow ? m_mainWindow->metaObject()->className() : "none");
}

bool StartupManager::closeMainWindow(bool closeAllWindows)
{
    // Links arriving from now on wait for the next window.
    if (CorvantaApplication *application = startupManagerApplication())
        application->setUseLinksQueue(true);
    QApplication::setQuitOnLastWindowClosed(false);
    // Only the user's cancel of the wizard ends the program, not its closing
    // along with every other window here.
    if (m_onBoardingDialog)
        disconnect(m_onBoardingDialog.data(), SIGNAL(rejected()), QCoreApplication::instance(),
                   nullptr);
    if (closeAllWindows)
        QApplication::closeAllWindows();
    // A window that refuses to close (it is busy and says so) stays; one
    // that refused closeAllWindows() is not asked again.
    bool closes = true;
    if (m_mainWindow && m_mainWindow->isVisible())
        closes = !closeAllWindows && m_mainWindow->close();
    if (m_mainWindow && closes) {
        // The database service's reference decides when the store goes.
        const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
        if (store)
            store->setParent(nullptr);
        delete m_mainWindow.data();
    }
    QApplication::setQuitOnLastWindowClosed(true);
    // The window that stays takes the links again.
    if (m_mainWindow) {
        if (CorvantaApplication *application = startupManagerApplication())
            application->setUseLinksQueue(false);
    }
    return m_mainWindow.isNull();
}

void StartupManager::signOutAndRestart(bool reset)
{
    deleteOAuth2Credentials();
    Account::deleteSession();
    deleteOnBoarding();
    m_forceOnboarding = true;
    m_resetOnRestart = reset;
    m_onBoardingMessage = OnBoardingMessage::NoMessage;
    queueRestart();
}

void StartupManager::restartWithWarning(OnBoardingMessage::Message message, bool reset)
{
    deleteOnBoarding();
    m_forceOnboarding = true;
    m_resetOnRestart = reset;
    m_onBoardingMessage = message;
    queueRestart();
}

bool StartupManager::restoreBackup(RestoreBackupExecutor &executor)
{
    deleteOnBoarding();
    m_forceOnboarding = true;
    m_resetOnRestart = false;
    // Other windows (the restore dialog among them) stay open.
    if (!closeMainWindow(false)) {
        showErrorCantCloseCorvantaDorazer(tr("Restore backup could not exit Corvanta Dorazer"));
        return false;
    }
    releaseLibrary();
    // The user signs in again after a restore, as the same person: the
    // sign-in page offers the address the credentials go with.
    const QString email = Account::fromSettings().email();
    // Credentials kept for later starts are what "Stay signed in" stores.
    const bool stayed = !DatabaseSettingStoreEncrypted().readRefreshToken().isEmpty();
    m_onBoardingMessage = executor.executeRestoreBackup();
    if (stayed) {
        // "Stay signed in" holds through a restore: the restored library
        // opens as at any start with kept credentials, and says there how
        // the restore went. Where no window opens the wizard says it.
        m_forceOnboarding = false;
        const QString result = OnBoardingMessage::textForMessage(m_onBoardingMessage);
        restart();
        if (m_mainWindow) {
            m_onBoardingMessage = OnBoardingMessage::NoMessage;
            if (startupWindowHas(m_mainWindow, "showStartupNotice(QString)"))
                QMetaObject::invokeMethod(m_mainWindow, "showStartupNotice",
                                          Qt::QueuedConnection, Q_ARG(QString, result));
        }
        return true;
    }
    deleteOAuth2Credentials();
    Account::deleteSession();
    m_onBoardingEmail = email;
    m_onBoardingStaySignedIn = stayed;
    commenceOnboarding();
    return true;
}

void StartupManager::resetCorvantaDorazer()
{
    if (!closeMainWindow(true)) {
        showErrorCantCloseCorvantaDorazer(tr("Reset could not exit Corvanta Dorazer"));
        return;
    }
    struct KeptServer
    {
        Settings::Key key;
        QVariant value;
        Settings::StorageMode mode;
        bool set;
    };
    Settings *settings = Settings::global();
    QList<KeptServer> kept;
    for (Settings::Key key : {Settings::CorvantaWeb_OpenApiServer, Settings::CorvantaWeb_Server}) {
        const Settings::StorageMode mode = settings->storageMode(key);
        // An unset key keeps following its default rather than pinning it.
        const bool set = mode == Settings::RunOnlyStorage || settings->storedValue(key).isValid();
        kept.append({key, settings->value(key), mode, set});
    }
    DataRescue::reset(Locations::dataLocation());
    m_resetOnRestart = false;
    for (const KeptServer &server : qAsConst(kept)) {
        if (server.set)
            settings->setValue(server.key, server.value, server.mode, Settings::SyncLater);
    }
    commenceOnboarding();
}

void StartupManager::showErrorCantCloseCorvantaDorazer(const QString &reason)
{
    QMessageBox::critical(nullptr, tr("Unable to close Corvanta Dorazer"),
                          reason + QLatin1Char('\n')
                                  + tr("Please exit Corvanta Dorazer and try again."),
                          QMessageBox::Ok);
}

void StartupManager::clear()
{
    deleteOnBoarding();
    m_forceOnboarding = false;
    m_resetOnRestart = false;
}

void StartupManager::deleteOnBoarding()
{
    m_onBoardingDialog.reset();
    m_onBoardingState.reset();
}

void StartupManager::deleteOAuth2Credentials()
{
    Settings *settings = Settings::global();
    Account::deleteCredentialsFromSettings(settings);
    settings->remove(Settings::CorvantaWeb_OAuth2AccessToken);
    settings->remove(Settings::CorvantaWeb_OAuth2RefreshToken);
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    if (auto *local = qobject_cast<LocalDataStore *>(store.data())) {
        if (const QSharedPointer<DatabaseSettingStore> settingStore = local->settingStore())
            settingStore->doSync();
    }
    ApplicationOAuth2::session().clear();
    DatabaseSettingStoreEncrypted().deleteAllFromDatabase();
}

void StartupManager::releaseLibrary()
{
    // The open library would go on writing into the file the restore puts
    // in its place; it is closed before, not left to the next window.
    const IDatabaseService::Pointer service = IDatabaseService::instance();
    const QSharedPointer<DataStore> store = service->dataStore();
    if (store && service->errorHandler() == dynamic_cast<SqlErrorHandler *>(store.data()))
        service->setErrorHandler(nullptr);
    service->setDataStore({});
    service->setDatabase({});
}

void StartupManager::queueRestart()
{
    // The caller (often a slot of the main window) returns before the
    // restart deletes the window.
    QMetaObject::invokeMethod(this, [this] { restart(); }, Qt::QueuedConnection);
}

#include "moc_StartupManager.cpp"
