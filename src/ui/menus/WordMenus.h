#pragma once

#include <QObject>

#include "wordPluginInstaller/WordPluginInstaller.h"

class QAction;
class QWidget;

// Keeps the Tools menu's three Word plug-in entries truthful: install when
// none is installed, uninstall when one is, update when it is outdated, and
// brings an outdated plug-in up to date on its own at start-up.
class WordMenus : public QObject
{
    Q_OBJECT

public:
    enum AutoUpdateMode { AutoUpdate = 0, NoAutoUpdate = 1 };
    Q_ENUM(AutoUpdateMode)

    WordMenus(QAction *install, QAction *uninstall, QAction *update, QWidget *parent);
    ~WordMenus() override;

    // Null on a machine without a supported Word.
    WordPluginInstaller *installer() const { return m_installer; }
    // Takes ownership; the entries follow it from the next update.
    void setInstaller(WordPluginInstaller *installer);

public slots:
    void updateAndCleanWordPluginInstall(AutoUpdateMode updateMode = AutoUpdate,
                                         WordPluginInstaller::FeedbackMode feedbackMode
                                         = WordPluginInstaller::Silent);
    void installWordPlugin();

private slots:
    void uninstallWordPlugin();
    void updateWordPlugin();

private:
    void showEntries(bool install, bool uninstall, bool update);

    WordPluginInstaller *m_installer = nullptr;
    QAction *m_installAction;
    QAction *m_uninstallAction;
    QAction *m_updateAction;
    QWidget *m_parentWidget;
};
