// The help dialog, the web pages of the account's server and the details
// pane toggle of MainWindow.
#include "ui/mainWindow/MainWindow.h"

#include <QAction>
#include <QUrl>
#include <QUrlQuery>

#include "ui_MainWindow.h"

#include "data/LibraryGroup.h"
#include "ui/links/LinkHandler.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/dialogs/HelpAccessWidget.h"

// The campaign the invitation page counts the desktop's visits under.
static const char *const mainWindowInviteCampaign = "desktop-invite";

// Actions the window does not have are skipped; the three from the form exist in every case.
void MainWindow::connectHelpCommands()
{
    if (QAction *help = m_windowActions.value(ActionFactory::Help))
        connect(help, &QAction::triggered, this, &MainWindow::openHelpContext);
    if (QAction *lookup = m_windowActions.value(ActionFactory::LookupMetadata))
        connect(lookup, &QAction::triggered, this, &MainWindow::lookupMetadataForSelectedDocuments);
    connect(ui->actionInvite, &QAction::triggered, this, &MainWindow::openInviteWebPage);
    connect(ui->actionInstallSnagline, &QAction::triggered, this,
            &MainWindow::openSnaglineWebPageMenu);
    connect(ui->showHidePane, &QAction::triggered, this, &MainWindow::showHidePane);
}

void MainWindow::openHelpContext()
{
    // Disabled while the dialog is open; Qt still lets code trigger a
    // disabled action, so an open dialog is raised rather than doubled.
    if (m_helpDialog) {
        m_helpDialog->raise();
        return;
    }
    if (QAction *help = m_windowActions.value(ActionFactory::Help))
        help->setEnabled(false);
    auto *dialog = new HelpAccessWidget(eventLog(), this);
    // Remembered so that a second call raises this dialog instead of making another.
    m_helpDialog = dialog;
    dialog->setObjectName(QStringLiteral("HelpPageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closing deletes the dialog because of the attribute above, and its destruction is what
    // enables the Help action again. Without this link the action would stay disabled.
    connect(dialog, &QObject::destroyed, this, &MainWindow::closeHelpContext);
    dialog->show();
}

// Runs while the dialog is being destroyed, so it must not use the dialog.
void MainWindow::closeHelpContext()
{
    if (QAction *help = m_windowActions.value(ActionFactory::Help))
        help->setEnabled(true);
}

void MainWindow::openInviteWebPage()
{
    // The path is simply appended, so the server address is expected without a closing slash; the
    // other pages below rely on this too.
    QUrl url(m_account.serverUrl() + QStringLiteral("/invite/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("desktop"));
    query.addQueryItem(QStringLiteral("utm_campaign"), QLatin1String(mainWindowInviteCampaign));
    // The query becomes utm_source=desktop&utm_campaign=desktop-invite.
    url.setQuery(query);
    LinkHandler::openUrl(url, LinkHandler::ToolsMenuAction);
}

// Differs from the menu's pages in the action it reports to LinkHandler.
void MainWindow::openCorvantaCitePage()
{
    LinkHandler::openUrl(QUrl(m_account.serverUrl() + QStringLiteral("/cite/word/install")),
                         LinkHandler::CorvantaCiteAction);
}

void MainWindow::openSnaglineWebPageMenu()
{
    LinkHandler::openUrl(QUrl(m_account.serverUrl() + QStringLiteral("/import")),
                         LinkHandler::ToolsMenuAction);
}

void MainWindow::showHidePane()
{
    m_tabViewController->toggleRightHandPane();
    // After the toggle, so that the button reflects the pane's new state.
    updateShowHidePane();
}

// Null while there is no library; callers have to test it.
CorvantaWebProfile::Pointer MainWindow::currentUserWebProfile() const
{
    LibraryGroup *library = libraryGroup();
    return library ? library->ownerWebProfile() : CorvantaWebProfile::Pointer();
}
