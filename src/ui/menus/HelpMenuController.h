#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// Fills the "&Help" menu: the maker's web pages, update checks and the
// experimental-release channel, backups, reset and the about box. What needs
// the main window leaves as signals.
class HelpMenuController : public QObject
{
    Q_OBJECT

public:
    // Shows the about box over the given window and returns when it closes.
    using AboutBox = std::function<void(QWidget *parent)>;

    HelpMenuController(QMenu *menu, QWidget *parent);
    ~HelpMenuController() override;

    // Filled by the main window with the available backups.
    QMenu *restoreBackupMenu() const { return m_restoreBackupMenu; }

    void setAboutBox(AboutBox aboutBox);

    // The hosts of the maker's web site, its support hub and its parent
    // firm's web site.
    static QUrl websiteUrl(const QString &path = QString());
    static QUrl supportHubUrl(const QString &path);
    static QUrl parentFirmUrl(const QString &path);

signals:
    void checkForUpdates();
    void createBackup();
    void showResetDialog();

private slots:
    void openHelpGuides();
    void openCorvantaWebsite();
    void openCorvantaPrivacyPolicy();
    void openCorvantaTandCs();
    void openFAQ();
    void openContactSupport();
    void showAbout();
    void toggleCheckForPreviewUpdates();

private:
    void updatePreviewOptInLabel();
    void openWebPage(const QUrl &url);

    QMenu *m_restoreBackupMenu;
    QWidget *m_parentWidget;
    QAction *m_previewToggleAction;
    AboutBox m_aboutBox;
};
