#include "ui/mainWindow/MainWindow.h"

#include <QAction>
#include <QMenu>

#include "ui_MainWindow.h"

#include "libCorvanta/EditAction.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/links/MainWindowLinkHandler.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/menus/CopyDocumentAsMenu.h"
#include "ui/menus/GoMenuController.h"
#include "ui/menus/HelpMenuController.h"
#include "ui/menus/OpenOfficePluginMenus.h"
#include "ui/preferences/PreferencesDialog.h"
#include "wordPluginInstaller/OpenOfficePluginInstallerThread.h"

// Once, at the end of construction, when the store, the menus and the
// dialogs' helpers all exist.
void MainWindow::connectProgramParts()
{
    connect(ui->actionOptions, &QAction::triggered, this,
            QOverload<>::of(&MainWindow::showPreferencesDialog));
    addAction(ui->actionOptions);

    // Edit → Select All goes to the widget with the focus, as Cut and Paste do.
    if (QAction *selectAll = m_windowActions.value(ActionFactory::SelectAll))
        connect(selectAll, &QAction::triggered, this,
                [this] { EditAction::performAction(EditAction::SelectAll, this); });

    // The File menu's entry and the shared one of the tool bar's menu.
    connect(ui->actionWatchFolder, &QAction::triggered, this, &MainWindow::showWatchFolderDialog);
    addAction(ui->actionWatchFolder);
    if (QAction *watch = m_windowActions.value(ActionFactory::WatchFolder))
        connect(watch, &QAction::triggered, this, &MainWindow::showWatchFolderDialog);

    // Links clicked in the details pane's pages and in the collection views
    // go through the window's own chain, as links from outside do.
    MainWindowLinkHandler *links = windowLinkHandler();
    ui->detailsNotesPane->setDefaultLinkHandler(links);
    if (m_filterViewsController)
        m_filterViewsController->setLinkHandler(links);

    // The Go menu is made after the action states were set up: its page
    // commands show with the viewer, as the other viewer commands do.
    if (m_goMenuController) {
        addActionGroupVisible(m_goMenuController->menuActions(), ActionStateManager::PdfViewerView);
        m_actionStateManager.update();
    }

    if (m_helpMenuController)
        m_helpMenuController->setAboutBox(&AboutDialog::showAboutDialog);

    if (m_copyDocumentAsMenu)
        m_copyDocumentAsMenu->setAbbreviationsStore(m_abbreviationsStore.data());

    // One entry per office suite found, in front of the separator that
    // leads the citation plug-in's entry.
    if (m_openOfficePluginInstallerThread && !m_openOfficePluginMenus) {
        const QList<QAction *> tools = ui->menuSettings->actions();
        const int cite = tools.indexOf(ui->actionCorvantaCite);
        QAction *before = cite > 0 && tools.at(cite - 1)->isSeparator() ? tools.at(cite - 1)
                                                                        : ui->actionCorvantaCite;
        m_openOfficePluginMenus = new OpenOfficePluginMenus(
                m_openOfficePluginInstallerThread.data(), ui->menuSettings, before, this);
    }
}

void MainWindow::showWatchFolderDialog()
{
    if (m_tabViewController)
        m_tabViewController->selectLibraryTab();
    showPreferencesDialog(PreferencesDialog::FolderMonitoringTab);
}
