#pragma once

#include <QList>
#include <QString>

#include "wordPluginInstaller/WordProcessorPluginInstaller.h"

class QWidget;

// The Word plug-in installer as the Tools menu drives it: what is installed,
// what this program ships, and installing, updating and removing it. Each
// supported Word version brings its own implementation; on a machine
// without Word there is none.
class WordPluginInstaller : public WordProcessorPluginInstaller
{
    Q_OBJECT

public:
    enum OperationType { Install = 0, Update = 1, Uninstall = 2 };
    enum FeedbackMode { ShowFeedback = 0, Silent = 1 };
    Q_ENUM(FeedbackMode)
    // The heading of the error box.
    enum ErrorType { Warning = 0, Error = 1 };
    enum QuitPrompt { AskBeforeQuit = 0, QuitWithoutAsking = 1 };

    static const QList<WordProcessorsSuites> SUPPORTED_SUITES;

    WordPluginInstaller(QWidget *parentWidget, QObject *parent);
    ~WordPluginInstaller() override;

    QList<WordProcessorsSuites> allSupportedSuites() const override;

    virtual bool compatibleVersionOfWordInstalled() = 0;
    virtual bool checkWordVersionAndInstall() = 0;
    // True when the update was done.
    virtual bool checkWordVersionAndUpdate(FeedbackMode feedback) = 0;
    virtual void uninstall(FeedbackMode feedback) = 0;
    // Empty when no plug-in is installed.
    virtual QString latestInstalledWordPluginVersion() = 0;
    virtual QString pluginVersionReadyForInstall() = 0;
    virtual void removeOldWordPluginVersions() = 0;
    // Repairs the installation after a Word update.
    virtual void migrateWord();
    // The Word version named in messages.
    virtual QString minimumSupportedWordVersion() = 0;
    // Whether the installed Word can host the citation add-in; none can
    // unless an installer says so.
    virtual bool isWordVersionSupportedByCitationAddIn();

protected:
    QWidget *m_parentWidget;
};
