#pragma once

#include <QObject>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>

#include <functional>

#include "localData/OnBoardingMessage.h"
#include "shared/application/IStartupManager.h"
#include "ui/startup/CommandLineOptions.h"

class ImportExportManager;
class InMemoryEventLog;
class OnBoardingDialog;
class OnBoardingState;
class RestoreBackupExecutor;
class SplashScreen;
class QWidget;

// Decides after start-up, and again after every sign-out, reset and backup
// restore, whether the sign-in wizard or the main window is shown. It owns
// the splash screen and the wizard, and is the only one that deletes the
// main window. One instance per process.
//
// The window comes from the maker it is given (the program passes the
// platform's widget factory) and is reached through its meta-object, so any
// window with these members serves: the signal mainWindowBecameReady(), the
// slots handleLink(QString), onboardingCompleted() and
// attachWordPluginDialog(), and the invokables eventLog() returning an
// EventLog*, pluginServer() returning a PluginServer* and
// addDocumentsToAllDocuments(QList<Document::Pointer>).
class StartupManager : public QObject, public IStartupManager
{
    Q_OBJECT

public:
    // Makes the main window with the wizard's import handler (null when the
    // wizard did not run); the window deletes itself when closed.
    using MainWindowMaker = std::function<QWidget *(ImportExportManager *importExportHandler)>;

    explicit StartupManager(MainWindowMaker mainWindowMaker, QObject *parent = nullptr);
    ~StartupManager() override;

    static StartupManager *instance();

    void start(const CommandLineOptions &options);
    void restart();
    bool isSafeToOpen();
    bool isOnBoardingNeeded() const;
    void commenceOnboarding();
    bool createAndShowMainWindow(bool attachWordPluginDialog);
    bool closeMainWindow(bool closeAllWindows);
    QWidget *mainWindow() const { return m_mainWindow; }

    void signOutAndRestart(bool reset) override;
    void restartWithWarning(OnBoardingMessage::Message message, bool reset);
    bool restoreBackup(RestoreBackupExecutor &executor);
    void resetCorvantaDorazer();
    static void showErrorCantCloseCorvantaDorazer(const QString &reason);
    void clear();

    SplashScreen *splashScreen() const { return m_splashScreen.data(); }
    OnBoardingDialog *onBoardingDialog() const { return m_onBoardingDialog.data(); }

    // Whether the live account asks before it is opened: the build's own
    // answer unless told otherwise.
    void setDevelopmentBuild(bool developmentBuild) { m_developmentBuild = developmentBuild; }

private slots:
    void completeOnboarding();
    void mainWindowReady();

private:
    QString activeRefreshToken() const;
    void deleteOAuth2Credentials();
    void deleteOnBoarding();
    void releaseLibrary();
    void queueRestart();

    MainWindowMaker m_mainWindowMaker;
    QPointer<QWidget> m_mainWindow;
    QScopedPointer<SplashScreen> m_splashScreen;
    QScopedPointer<OnBoardingDialog> m_onBoardingDialog;
    QScopedPointer<OnBoardingState> m_onBoardingState;
    CommandLineOptions m_options;
    OnBoardingMessage::Message m_onBoardingMessage = OnBoardingMessage::NoMessage;
    // The e-mail the next sign-in page offers, when the account's is gone
    // (a restore signs the user out); empty for the account's own.
    QString m_onBoardingEmail;
    // "Stay signed in" as the user had chosen it before a restore.
    bool m_onBoardingStaySignedIn = false;
    bool m_forceOnboarding = false;
    bool m_resetOnRestart = false;
    QSharedPointer<InMemoryEventLog> m_eventLog;
    bool m_developmentBuild;
};
