// The entry point of the program: every step runs on the main thread, in an
// order the later steps rely on (the user agent needs the application's name,
// the log needs the command line, crash handling starts only in the instance
// that holds the lock).

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QThreadPool>
#include <QTranslator>
#include <QtWebEngine/qtwebengineglobal.h>

#include <memory>

#include "citationFormat/CslEngine.h"
#include "crashReports/BreakpadCrashHandler.h"
#include "crashReports/CrashHandler.h"
#include "crashReports/CrashRecoveryManager.h"
#include "data/CorvantaLinkHandlerInstaller.h"
#include "data/Document.h"
#include "network/NetworkAccess.h"
#include "shared/application/CorvantaApplication.h"
#include "shared/application/TerminationSignalHandler.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/log/LogMessageProcessor.h"
#include "shared/lock/LibraryLock.h"
#include "shared/log/SignalSlotConnectVerifier.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "ui/startup/CommandLineOptions.h"
#include "ui/startup/ErrorDialogOnFatal.h"
#include "ui/widgets/PictureResources.h"
#include "ui/startup/ProgramStartup.h"
#include "ui/startup/SingleInstanceLock.h"
#include "ui/startup/StartupManager.h"

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, true);
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton, true);

    const QString bundledPluginPath = QString::fromUtf8(qgetenv("CORVANTA_BUNDLED_QT_PLUGIN_PATH"));
    if (!bundledPluginPath.isEmpty())
        QCoreApplication::setLibraryPaths(QStringList{bundledPluginPath});

    QFont::insertSubstitution(QStringLiteral(".Lucida Grande UI"), QStringLiteral("Lucida Grande"));

    // Before the application object: the web engine shares its OpenGL
    // context with the application's, which takes it at construction.
    QtWebEngine::initialize();
    std::unique_ptr<CorvantaApplication> application = CorvantaApplication::create(argc, argv);

    // The pictures are compiled into the program; each window finds them
    // whenever it is made.
    PictureResources::registerAll();
    CslEngine::keepProcessorPriority();
    Document::initClass();
    ProgramStartup::registerMetaTypes();
    const QString userAgent = NetworkAccess::userAgent();
    Q_UNUSED(userAgent)
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    ErrorDialogOnFatal::errorDialogOnFatal();

    const QString localeName = QLocale::system().name();
    QTranslator qtTranslator;
    qtTranslator.load(QStringLiteral("qt_") + localeName,
                      QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    QCoreApplication::installTranslator(&qtTranslator);
    QTranslator appTranslator;
    appTranslator.load(QStringLiteral("corvanta.") + localeName,
                       QCoreApplication::applicationDirPath());
    QCoreApplication::installTranslator(&appTranslator);

    ProgramStartup::importLegacyPreferences();

    std::unique_ptr<CommandLineOptions> options(new CommandLineOptions);
    if (options->handleOptions(QCoreApplication::arguments()))
        return 0;

    FileDebugLog *log = applicationFileDebugLog();
    log->setLogFilePath(Locations::logFilePath());
    log->setLogLevel(Settings::global()->value(Settings::General_VerboseLogging).toBool()
                             ? DebugLog::Verbose
                             : DebugLog::Standard);
    LogMessageProcessor::instance()->addHandler(&SignalSlotConnectVerifier::verify);
    LogMessageProcessor::install();

    std::unique_ptr<SingleInstanceLock> lock(new SingleInstanceLock);
    if (!lock->tryLock()) {
        LOG << "Another instance holds the lock; handing over to it";
        lock->activateExistingInstance(options->m_linkToOpen);
        return 1;
    }

    // One program per library. The lock above is per cache folder: a second
    // home, or another cache folder, has one of its own but may share this
    // data folder, by a link or a setting. Refused before anything of this
    // run reads or writes the libraries or the crash state.
    std::unique_ptr<LibraryLock> libraryLock(new LibraryLock(Locations::dataLocation()));
    const LibraryLock::Result libraryLocked = libraryLock->tryLock();
    if (libraryLocked == LibraryLock::HeldElsewhere) {
        LOG << "The library in" << libraryLock->folder()
            << "is open in another program; this one does not start";
        QMessageBox::critical(
                nullptr, QCoreApplication::translate("main", "Library In Use"),
                QCoreApplication::translate(
                        "main",
                        "The library in '%1' is open in another Corvanta Dorazer, started from "
                        "another home or cache folder.\n\nQuit that program, then start Corvanta "
                        "Dorazer again.")
                        .arg(QDir::toNativeSeparators(libraryLock->folder())),
                QMessageBox::Ok);
        return 1;
    }
    if (libraryLocked == LibraryLock::Unavailable)
        LOG << "Could not lock the library in" << libraryLock->folder();

    std::unique_ptr<BreakpadCrashHandler> miniDumpHandler(
            new BreakpadCrashHandler(BreakpadCrashHandler::defaultMiniDumpLocation()));
    std::unique_ptr<CrashHandler> crashHandler(new CrashHandler(
            Settings::global()->store(), QString(), QCoreApplication::applicationVersion()));
    crashHandler->notifyStartup();
    QObject::connect(application.get(), &QCoreApplication::aboutToQuit, crashHandler.get(),
                     &CrashHandler::notifyShutdown);
    application->setLastRunVersion(crashHandler->lastRunApplicationVersion());
    Settings::global()->migrateFromVersion(crashHandler->lastRunApplicationVersion());

    const QString dataDirectory = Locations::dataLocation();
    if (!QDir(dataDirectory).exists()) {
        QMessageBox::critical(
                nullptr, QCoreApplication::translate("main", "Configuration Error"),
                QCoreApplication::translate(
                        "main", "The data directory is set to '%1', but it could not be created.")
                        .arg(dataDirectory),
                QMessageBox::Ok);
        return -1;
    }

    if (options->m_logToStderr)
        log->setLogFilePath(QStringLiteral("stderr"));

    QCoreApplication::processEvents();

    if (!crashHandler->lastRunExitedCleanly()
        && crashHandler->lastRunApplicationVersion() == QCoreApplication::applicationVersion()) {
        LOG << "The last run did not exit cleanly: repairing the database and reporting";
        new CrashRecoveryManager(crashHandler.get());
        Settings::global()->setValue(Settings::General_RepairDatabase, true,
                                     Settings::RunOnlyStorage, Settings::SyncLater);
        LOG << "repairDatabase for this run:"
            << Settings::global()->value(Settings::General_RepairDatabase).toBool();
    }

    ProgramStartup::ensureMinimumThreads(QThreadPool::globalInstance());

    if (!CorvantaLinkHandlerInstaller::isHandlerInstalled())
        CorvantaLinkHandlerInstaller::installHandler();

    // The system asks the program to stop (a log-out, a service manager,
    // Ctrl+C): it quits as the Quit command does. Open dialogs close first,
    // the main window saves its state as it closes, and the event loops of
    // dialogs end with the application's. Watched from before the window is
    // made: a quit while the library loads cancels the load.
    bool quitBeforeStart = false;
    std::unique_ptr<TerminationSignalHandler> terminationSignals(new TerminationSignalHandler);
    QObject::connect(terminationSignals.get(), &TerminationSignalHandler::terminationRequested,
                     application.get(), [&quitBeforeStart](int signalNumber) {
                         LOG << "Signal" << signalNumber << "asks the program to quit";
                         quitBeforeStart = true;
                         QApplication::closeAllWindows();
                         QCoreApplication::quit();
                     });

    std::unique_ptr<StartupManager> startupManager(
            new StartupManager(&ProgramStartup::makeMainWindow));
    startupManager->start(*options);

    // A quit asked for before the application's loop runs would be lost
    // once it starts: it is asked again from inside the loop, which then
    // ends the usual way, announcing its end to everything that listens
    // (the crash handler's clean-exit mark among them).
    if (quitBeforeStart)
        QMetaObject::invokeMethod(application.get(), &QCoreApplication::quit, Qt::QueuedConnection);
    const int status = application->execute();

    startupManager.reset();
    FileDebugLog::removeOldLogs(Locations::logFilePath(), 3);
    ProgramStartup::deleteSharedTimer();
    crashHandler.reset();
    miniDumpHandler.reset();
    libraryLock.reset();
    lock.reset();
    options.reset();
    terminationSignals.reset();
    application.reset();
    return status;
}
