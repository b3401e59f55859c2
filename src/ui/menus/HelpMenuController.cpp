/*
 * Builds the Help menu and handles its entries. Web entries get their address from the URL helper
 * for their host and open it through openWebPage(); update checks, backup and reset leave as
 * signals. The choice of release channel lives in the global settings, and the label of its entry
 * is derived from them rather than kept here. The about box is shown by a function that
 * setAboutBox() supplies.
 */
#include "ui/menus/HelpMenuController.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "shared/account/DefaultEndpoints.h"
#include "shared/settings/Settings.h"
#include "ui/links/LinkHandler.h"
#include "updateDownloader/UpdateDownloader.h"

HelpMenuController::HelpMenuController(QMenu *menu, QWidget *parent)
    : QObject(parent)
    , m_restoreBackupMenu(nullptr)
    , m_parentWidget(parent)
    , m_previewToggleAction(new QAction(this))
{
    menu->addAction(tr("Help Guides"), this, &HelpMenuController::openHelpGuides);
    menu->addSeparator();
    menu->addAction(tr("Corvanta Website"), this, &HelpMenuController::openCorvantaWebsite);
    menu->addAction(tr("FAQ"), this, &HelpMenuController::openFAQ);
    menu->addAction(tr("Contact Support"), this, &HelpMenuController::openContactSupport);

    QMenu *updates = menu->addMenu(tr("Check for Updates"));
    // The receiver is itself a signal, so triggering the entry just emits checkForUpdates(); the
    // backup and reset entries work the same way.
    updates->addAction(tr("Check Now"), this, &HelpMenuController::checkForUpdates);
    // This action is kept as a member because its text changes later. It has none yet: the call at
    // the end of the constructor sets the first label.
    connect(m_previewToggleAction, &QAction::triggered, this,
            &HelpMenuController::toggleCheckForPreviewUpdates);
    updates->addAction(m_previewToggleAction);
    menu->addSeparator();

    menu->addAction(tr("Create Backup..."), this, &HelpMenuController::createBackup);
    m_restoreBackupMenu = menu->addMenu(tr("Restore Backup"));
    menu->addSeparator();
    menu->addAction(tr("Reset Corvanta Dorazer"), this, &HelpMenuController::showResetDialog);
    menu->addSeparator();
    menu->addAction(tr("Privacy Policy"), this, &HelpMenuController::openCorvantaPrivacyPolicy);
    menu->addAction(tr("Terms and Conditions"), this, &HelpMenuController::openCorvantaTandCs);
    menu->addAction(tr("About Corvanta Dorazer"), this, &HelpMenuController::showAbout);

    updatePreviewOptInLabel();
}

HelpMenuController::~HelpMenuController() = default;

void HelpMenuController::setAboutBox(AboutBox aboutBox)
{
    m_aboutBox = std::move(aboutBox);
}

QUrl HelpMenuController::websiteUrl(const QString &path)
{
    QUrl url = DefaultEndpoints::endpointUrl(DefaultEndpoints::Live, DefaultEndpoints::Web);
    // An empty path becomes the root path. setPath() takes a path alone, so a question mark in it
    // would be encoded and not start a query.
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    return url;
}

// The path is joined to the host as plain text, here and in parentFirmUrl(), so it must begin with
// a slash; without one its first segment would run into the host name.
QUrl HelpMenuController::supportHubUrl(const QString &path)
{
    return QUrl(QStringLiteral("https://support.corvanta.com") + path);
}

QUrl HelpMenuController::parentFirmUrl(const QString &path)
{
    return QUrl(QStringLiteral("https://www.vantmoor.com") + path);
}

void HelpMenuController::openHelpGuides()
{
    openWebPage(websiteUrl(QStringLiteral("/guides")));
}

void HelpMenuController::openCorvantaWebsite()
{
    openWebPage(websiteUrl());
}

void HelpMenuController::openCorvantaPrivacyPolicy()
{
    openWebPage(parentFirmUrl(QStringLiteral("/legal/privacy-policy")));
}

void HelpMenuController::openCorvantaTandCs()
{
    openWebPage(parentFirmUrl(QStringLiteral("/legal/vantmoor-website-terms-and-conditions")));
}

void HelpMenuController::openFAQ()
{
    openWebPage(supportHubUrl(QStringLiteral("/app/home/supporthub/corvanta/")));
}

void HelpMenuController::openContactSupport()
{
    openWebPage(supportHubUrl(QStringLiteral("/app/contact/supporthub/corvanta")));
}

void HelpMenuController::showAbout()
{
    // Until setAboutBox() has supplied a function this one is empty, and calling it would throw;
    // the entry then does nothing.
    if (m_aboutBox)
        m_aboutBox(m_parentWidget);
}

void HelpMenuController::toggleCheckForPreviewUpdates()
{
    Settings *settings = Settings::global();
    // Any channel other than PreviewChannel switches to PreviewChannel. From ReleaseChannel, for
    // example, PreviewChannel is saved and the label turns to the opt-out text.
    const UpdateDownloader::UpdateChannel channel
            = UpdateDownloader::channelFromSettings(settings) == UpdateDownloader::PreviewChannel
            ? UpdateDownloader::ReleaseChannel
            : UpdateDownloader::PreviewChannel;
    // Saved before the label is updated, since updatePreviewOptInLabel() reads the channel back
    // from the settings and would otherwise show the old choice.
    UpdateDownloader::saveChannelToSettings(settings, channel);
    updatePreviewOptInLabel();
    // The new channel applies at once.
    emit checkForUpdates();
}

void HelpMenuController::updatePreviewOptInLabel()
{
    const bool preview = UpdateDownloader::channelFromSettings(Settings::global())
            == UpdateDownloader::PreviewChannel;
    m_previewToggleAction->setText(preview ? tr("Opt-out of Experimental Releases")
                                           : tr("Opt-in to Experimental Releases"));
}

void HelpMenuController::openWebPage(const QUrl &url)
{
    LinkHandler::openUrl(url, LinkHandler::HelpMenuAction);
}

#include "moc_HelpMenuController.cpp"
