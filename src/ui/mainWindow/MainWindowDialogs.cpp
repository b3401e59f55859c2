/*
 * Creates and shows the window's preferences, citation style and first-run dialogs, and sets up
 * folder monitoring and the import menu. The preferences and style dialogs are made and wired on
 * first use, then kept and refreshed at each later opening. A chosen style goes through CslStyles,
 * and also to the plug-in server while a plug-in waits for an answer. The welcome dialog may be
 * put off until the first sync or the LibreOffice check has ended, so its method is written to be
 * entered more than once. Once it closes, or is not needed because the library holds documents,
 * the installers' signals are attached to the confirmation dialog.
 */
#include "ui/mainWindow/MainWindow.h"

#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "citationFormat/CitationsDocumentsModel.h"
#include "citationFormat/CslEngine.h"
#include "citationFormat/StylesFetcher.h"
#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "data/RemoteDataStore.h"
#include "importExport/FolderManagerImport.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ZoteroApiSync.h"
#include "importExport/ZoteroSync.h"
#include "localData/EventLog.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "importExport/watchFolders/MonitoredFolders.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/dialogs/DebugDialog.h"
#include "ui/dialogs/ImportExportDialogProvider.h"
#include "ui/menus/WordMenus.h"
#include "ui/onboarding/PluginInstalledDialog.h"
#include "ui/onboarding/WelcomeAndCitationPluginDialog.h"
#include "ui/preferences/PreferencesDialog.h"
#include "wordPluginInstaller/OpenOfficePluginInstaller.h"
#include "wordPluginInstaller/OpenOfficePluginInstallerThread.h"
#include "wordProcessorIntegration/PluginServer.h"
#include "ui_MainWindow.h"

// A thread that is already there is kept. It is not started here;
// displayWelcomeAndCitationPluginDialog starts it if it still needs the answer.
void MainWindow::connectDialogs()
{
    // The welcome dialog and the installed confirmation need the LibreOffice
    // installer even where no plug-in menu made it.
    if (!m_openOfficePluginInstallerThread)
        m_openOfficePluginInstallerThread.reset(new OpenOfficePluginInstallerThread(this));
}

// The dialog's signal with the choice, not its slot of the same name.
static const auto mainWindowStyleChosen
        = QOverload<CslStyles::StyleConfig, CslStyles::ActionPostSelect>::of(
                &CitationStyleDialog::styleChanged);

// May be null: the dialog is made on first use, by setupPreferencesDialog.
PreferencesDialog *MainWindow::preferencesDialog() const
{
    return m_preferencesDialog.data();
}

// Null while no monitoring is set up. Each setupFolderMonitoring replaces the object, so fetch it
// anew instead of keeping the pointer.
FolderManagerImport *MainWindow::folderManagerImport() const
{
    return m_folderManagerImport.data();
}

ZoteroSync *MainWindow::zoteroSync() const
{
    return m_zoteroSync.data();
}

// Preferences

void MainWindow::setupPreferencesDialog()
{
    // The connections are made only in the branch that creates the dialog; repeating them at each
    // opening would run every slot several times per signal.
    if (m_preferencesDialog) {
        m_preferencesDialog->setOrganizer(m_organizer.data());
        m_preferencesDialog->reloadSettings();
    } else {
        m_preferencesDialog = new PreferencesDialog(m_folderManagerImport, m_serviceScheduler,
                                                    m_organizer.data(), eventLog(), this);
        PreferencesDialog *dialog = m_preferencesDialog;
        connect(dialog, &PreferencesDialog::proxySettingsChanged, this,
                &MainWindow::updateProxySettings);
        connect(dialog, &PreferencesDialog::zoteroDbSyncSettingsChanged, this,
                &MainWindow::updateZoteroDbSyncSettings);
        // By name: these slots belong to the document and link commands.
        connect(dialog, SIGNAL(organizerSettingsChanged()), this, SLOT(organizeAllDocuments()));
        // String-based connections are checked at run time only: a changed signature still
        // compiles, and then the command does nothing but log a warning.
        connect(dialog, SIGNAL(showJoinCorvantaForm(QString)), this,
                SLOT(showJoinCorvantaForm(QString)));
        connect(dialog, &PreferencesDialog::documentDetailsFieldsChanged,
                ui->detailsNotesPane->documentEditor(), &DocumentEditor::updateVisibleFields);
        // Tested once, when the dialog is made. Queued, so the sync starts after the dialog's own
        // handler has returned.
        if (m_zoteroApiSync)
            connect(dialog, &PreferencesDialog::zoteroImportRequested, m_zoteroApiSync,
                    &ZoteroApiSync::sync, Qt::QueuedConnection);
    }
    // The document-details page opens on the type the selected documents
    // share (none matches, and the page keeps its type, when they differ).
    m_preferencesDialog->selectType(DocumentEnums::Type(documentsType()));
    // Outside the branches above, so it is renewed at every opening and not just the first.
    m_preferencesDialog->setZoteroApiConfigurationPane();
}

void MainWindow::showPreferencesDialog()
{
    setupPreferencesDialog();
    m_preferencesDialog->exec();
}

// The number is cast to a Tab unchecked, so callers must pass a real tab value.
void MainWindow::showPreferencesDialog(int tabPage)
{
    setupPreferencesDialog();
    // Must follow the set-up, which may only now have made the dialog.
    m_preferencesDialog->selectTab(PreferencesDialog::Tab(tabPage));
    m_preferencesDialog->exec();
    // exec() returns when the dialog is closed, so this picks up whatever the user left there,
    // whether or not the dialog announced a change.
    updateZoteroDbSyncSettings();
}

void MainWindow::showProxySettings()
{
    showPreferencesDialog(PreferencesDialog::ProxySettingsTab);
}

void MainWindow::showZoteroSettings()
{
    showPreferencesDialog(PreferencesDialog::ZoteroSettingsTab);
}

// Citation styles

void MainWindow::createCitationStyleDialog()
{
    // Creation and wiring happen once; only the publication list at the end is renewed at each
    // call.
    if (!m_citationStyleDialog) {
        m_citationStyleDialog = new CitationStyleDialog(m_serviceScheduler, eventLog(), this);
        CitationStyleDialog *dialog = m_citationStyleDialog;
        // Previews and committed choices both pass here; the second argument tells CslStyles which
        // it is.
        connect(dialog, mainWindowStyleChosen, CslStyles::instance().data(),
                &CslStyles::setSelectedStyle);
        if (StylesFetcher *fetcher = m_stylesFetcher) {
            connect(dialog, SIGNAL(searchRemoteCsls(QString, int, int)), fetcher,
                    SLOT(searchCsls(QString, int, int)));
            // The fetcher is the lambda's context object, so the connection ends with it and the
            // captured pointer is not used afterwards.
            connect(dialog, &CitationStyleDialog::downloadFileId, fetcher,
                    [fetcher](const QString &styleId, CslStyles::ActionPostDownload action) {
                        fetcher->downloadStyle(styleId, action);
                    });
            connect(fetcher, &StylesFetcher::gotSearchCsls, dialog,
                    &CitationStyleDialog::gotSearchRemoteCsls);
            connect(fetcher, &StylesFetcher::searchCslsFailed, dialog,
                    &CitationStyleDialog::searchCslsFailed);
            connect(fetcher, &StylesFetcher::fetchCslFailed, dialog,
                    &CitationStyleDialog::fetchCslFailed);
            connect(fetcher, &StylesFetcher::checkUpdateFailed, dialog,
                    &CitationStyleDialog::checkUpdateFailed);
            connect(fetcher, &StylesFetcher::searchCslsCanceled, dialog,
                    &CitationStyleDialog::searchCslsCanceled);
            // Comes after the connections, so that a failed check already has the dialog
            // listening. It runs once per dialog, not at each opening.
            fetcher->checkForAvailableUpdates();
        }
    }
    // Renewed each time because the store may have been opened or closed since; a closed one is
    // passed as null.
    m_citationStyleDialog->setPublicationList(m_store && m_store->isOpen() ? m_store.data()
                                                                           : nullptr);
}

void MainWindow::showCitationStyleDialog(CitationStyleDialog::Tab tab)
{
    createCitationStyleDialog();
    m_citationStyleDialog->show(tab);
    if (CslEngine *engine = CslStyles::instance()->getSelectedStyle())
        m_citationStyleDialog->setPreviousStyleId(engine->title());
}

// The column header carries the style's readable name, looked up from its id, after the fixed
// "Formatted Citation - ".
void MainWindow::citationStyleChanged(CslStyles::StyleConfig styleConfiguration)
{
    if (m_documentsModel)
        m_documentsModel->setCitationHeader(
                QStringLiteral("Formatted Citation - ")
                + CslStyles::instance()->nameFromStyleId(styleConfiguration.styleId));
}

void MainWindow::sendStyleToPlugin(CslStyles::StyleConfig styleConfiguration,
                                   CslStyles::ActionPostSelect actionPostSelect)
{
    // A preview is no answer: the plug-in waits for the committed choice.
    if (actionPostSelect != CslStyles::CommitSelection)
        return;
    // One answer per request: left connected, the next style picked for the library itself would
    // be sent to the plug-in too. This call removes all copies of the connection, even if two
    // requests came before one answer.
    if (m_citationStyleDialog)
        disconnect(m_citationStyleDialog.data(), mainWindowStyleChosen, this,
                   &MainWindow::sendStyleToPlugin);
    CslStyles::instance()->setSelectedStyle(styleConfiguration, CslStyles::CommitSelection);
    // Told last, when CslStyles already holds the committed style.
    if (m_pluginServer)
        m_pluginServer->setCitationStyle(styleConfiguration.styleId);
}

// A plug-in asks the user for a style: the dialog opens on the plug-in's
// current style, and the choice (or the style shown when the dialog is left)
// goes back through sendStyleToPlugin.
void MainWindow::getCitationStyleForPlugin(const QString &currentStyle)
{
    // The user is in the word processor at this moment, so the window has to come forward before
    // its dialog can be noticed.
    activateWindow();
    raise();
    createCitationStyleDialog();
    CitationStyleDialog *dialog = m_citationStyleDialog;
    // Made for each request and undone by sendStyleToPlugin with the committed answer.
    connect(dialog, mainWindowStyleChosen, this, &MainWindow::sendStyleToPlugin);
    // Read before the plug-in's style is committed below, so that the style remembered as the
    // previous one is the library's own.
    dialog->setPreviousStyleId(
            Settings::global()->value(Settings::View_CitationStyle).toString());
    CslStyles::StyleConfig config;
    config.styleId = currentStyle;
    config.showAccess = true;
    CslStyles::instance()->setSelectedStyle(config, CslStyles::CommitSelection);
    dialog->setFocusCheckForPlugin();
    dialog->show(CitationStyleDialog::InstalledTab);
    dialog->activateWindow();
}

// First run

void MainWindow::displayWelcomeAndCitationPluginDialog()
{
    if (!WelcomeAndCitationPluginDialog::showingDialogNeeded())
        return;
    // A new home whose library is still to come from the first sync: the
    // welcome waits until that sync has ended, and then looks again.
    if (m_startupSync != StartupSync::Over && m_store && !libraryHoldsDocuments()) {
        m_welcomeWaitsForStartupSync = true;
        return;
    }
    // Signed in again to a library that already holds documents: no welcome
    // asking for a first document, nor the guide to adding one.
    if (libraryHoldsDocuments()) {
        // There will be no welcome dialog whose closing would attach the confirmation, so it is
        // attached here.
        attachWordPluginDialog();
        return;
    }

    bool libreOfficeVersionsAvailable = false;
    bool libreOfficePluginPresent = false;
    OpenOfficePluginInstallerThread *thread = m_openOfficePluginInstallerThread.data();
    // Without a thread or an installer both flags stay false, and the dialog is told of no
    // LibreOffice at all.
    if (thread && thread->installer()) {
        libreOfficeVersionsAvailable = !thread->installer()->availableOpenOfficeVersions().isEmpty();
        // Three answers: no value means not checked yet, true means the plug-in can still be
        // installed, false means it is there already. Hence false sets libreOfficePluginPresent,
        // while a missing value does not.
        const Option<bool> installPossible = thread->installPossible();
        // Without any LibreOffice the check reports nothing: there is no
        // answer to wait for.
        if (!installPossible.hasValue() && libreOfficeVersionsAvailable) {
            // Shown again once the installer has looked, never with a guess.
            if (!m_welcomeDialogWaitConnection)
                m_welcomeDialogWaitConnection = connect(
                        thread, &IOpenOfficePluginInstallerThread::setActionVisibility, this,
                        &MainWindow::displayWelcomeAndCitationPluginDialog, Qt::QueuedConnection);
            // Nobody may have asked yet.
            if (!thread->isRunning())
                thread->start();
            // The method starts again from the top when the installer's signal arrives, so the
            // tests above are made afresh.
            return;
        }
        // The answer is in: later signals from the installer must not bring the welcome up again.
        // On the first pass the connection is empty, and disconnecting that does nothing.
        disconnect(m_welcomeDialogWaitConnection);
        m_welcomeDialogWaitConnection = QMetaObject::Connection();
        libreOfficePluginPresent = installPossible.hasValue() && !installPossible.value();
    }

    bool wordInstalled = false;
    bool wordPluginPresent = false;
    WordPluginInstaller *wordInstaller = m_wordMenus ? m_wordMenus->installer() : nullptr;
    if (wordInstaller) {
        wordInstalled = wordInstaller->compatibleVersionOfWordInstalled();
        // An empty version string stands for no plug-in installed.
        wordPluginPresent = !wordInstaller->latestInstalledWordPluginVersion().isEmpty();
    }

    auto *dialog = new WelcomeAndCitationPluginDialog(wordInstalled, libreOfficeVersionsAvailable,
                                                      wordPluginPresent, libreOfficePluginPresent,
                                                      eventLog(), this);
    dialog->setObjectName(QStringLiteral("welcomeAndCitationPluginDialog"));
    // By name: the import command belongs to the import commands.
    connect(dialog, SIGNAL(importFiles(QString, QString)), this,
            SLOT(showImportFileDialog(QString, QString)), Qt::QueuedConnection);
    // True only if wordInstaller was found, so neither it nor m_wordMenus needs another test here.
    if (wordInstalled) {
        connect(dialog, &WelcomeAndCitationPluginDialog::wordPlugin, m_wordMenus,
                &WordMenus::installWordPlugin, Qt::QueuedConnection);
        connect(wordInstaller, &WordProcessorPluginInstaller::pluginInstalled, dialog,
                &WelcomeAndCitationPluginDialog::onPluginInstalled, Qt::QueuedConnection);
    }
    if (libreOfficeVersionsAvailable) {
        // The flag was set through this same thread and installer, so both are known to exist.
        OpenOfficePluginInstaller *installer = thread->installer();
        connect(dialog, &WelcomeAndCitationPluginDialog::libreOfficePlugin, installer,
                &OpenOfficePluginInstaller::installLibreOfficePlugin, Qt::QueuedConnection);
        connect(installer, &WordProcessorPluginInstaller::pluginInstalled, dialog,
                &WelcomeAndCitationPluginDialog::onPluginInstalled, Qt::QueuedConnection);
    }
    // While the welcome is open it shows the result of an installation itself; from its closing
    // on, the separate confirmation does.
    connect(dialog, &QDialog::finished, this, &MainWindow::attachWordPluginDialog,
            Qt::QueuedConnection);
    // The dialog lives on the heap and nothing else here deletes it. Queued, so exec() has unwound
    // before the object goes.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater, Qt::QueuedConnection);
    if (Settings::global()->value(Settings::Feature_OnboardingPopover).toBool())
        connect(dialog, &QDialog::finished, this, &MainWindow::displayNewOnboardingPopover,
                Qt::QueuedConnection);
    dialog->exec();
}

// A missing library or filter counts as holding no documents.
bool MainWindow::libraryHoldsDocuments() const
{
    const LibraryGroup *library = libraryGroup();
    const Filter *all = library ? library->allDocumentsFilter() : nullptr;
    return all && all->count() > 0;
}

void MainWindow::attachWordPluginDialog()
{
    LOG << "Word-processor plug-in confirmation requested";
    // Unique: the start-up flow may attach again after a restart.
    if (WordPluginInstaller *word = m_wordMenus ? m_wordMenus->installer() : nullptr)
        connect(word, &WordProcessorPluginInstaller::pluginInstalled, this,
                &MainWindow::showWordProcessorPluginInstalledDialog,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // Either installer may be missing without keeping the other from being attached.
    OpenOfficePluginInstallerThread *thread = m_openOfficePluginInstallerThread.data();
    if (thread && thread->installer())
        connect(thread->installer(), &WordProcessorPluginInstaller::pluginInstalled, this,
                &MainWindow::showWordProcessorPluginInstalledDialog,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void MainWindow::showWordProcessorPluginInstalledDialog(
        WordProcessorPluginInstaller::WordProcessorsSuites suite)
{
    auto *dialog = new PluginInstalledDialog(this);
    // show() returns at once and no pointer is kept, so the dialog has to delete itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setupDialog(suite);
    dialog->show();
}

// Import set-up

void MainWindow::setupFolderMonitoring()
{
    // Stopped first, even if no new manager can be made afterwards: a second call restarts the
    // monitoring and never leaves two managers reporting to the window.
    stopFolderMonitoring();
    if (!m_importExportDialogProvider)
        return;
    m_folderManagerImport = new FolderManagerImport(
            m_monitoredFolders->folderStatusList(),
            m_importExportDialogProvider->importExportManager(),
            IDatabaseService::instance()->dataStore().data(), m_documentCopyMovePolicy, this);
    // By name: the import tracking belongs to the import commands.
    connect(m_folderManagerImport.data(), SIGNAL(importJobsStarted(QList<ImportJob::Pointer>)),
            this, SLOT(trackImportJobs(QList<ImportJob::Pointer>)));
    connect(m_folderManagerImport.data(), SIGNAL(importCollectionCreated(ImportJobCollection *)),
            this, SLOT(importCollectionCreated(ImportJobCollection *)));
    // Only the start depends on the setting. The manager is made either way, since the preferences
    // dialog is given it.
    if (Settings::global()->value(Settings::FolderMonitoring_Enabled).toBool())
        m_folderManagerImport->start();
}

void MainWindow::stopFolderMonitoring()
{
    if (!m_folderManagerImport)
        return;
    // Cut off before the delete, so that nothing the manager emits while going down reaches the
    // window.
    disconnect(m_folderManagerImport.data(), nullptr, this, nullptr);
    delete m_folderManagerImport.data();
}

// Adds one entry per format and does not clear the menu, so it is meant to run once for each menu.
void MainWindow::setupImportFileMenu()
{
    if (!m_importExportDialogProvider || !m_importMenu)
        return;
    QStringList formats {QStringLiteral("bibtex"), QStringLiteral("endnote-xml"),
                         QStringLiteral("ris")};
    // The file import of this format is offered only while the import through the web API is
    // switched off.
    if (!Settings::global()->value(Settings::Feature_ZoteroImportWithApi).toBool())
        formats.append(QStringLiteral("zotero"));
    ImportExportManager *manager = m_importExportDialogProvider->importExportManager();
    for (const QString &format : qAsConst(formats)) {
        auto *action = new QAction(QIcon(), manager->importNameFilterByFormat(format), this);
        // showImportFileDialogFrom reads this property from the sender to preselect the format;
        // the names on both sides must match.
        action->setProperty("importFilter", format);
        // By name: the file dialog belongs to the import commands.
        connect(action, SIGNAL(triggered()), this, SLOT(showImportFileDialogMenu()));
        addAction(action);
        m_importMenu->addAction(action);
    }
}
