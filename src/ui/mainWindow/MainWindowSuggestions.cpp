// What the window offers of its own accord: the other new PDFs of a folder
// the user imported from, and the guide that walks a new user through the
// window.

#include "ui/mainWindow/MainWindow.h"
#include "ui_MainWindow.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "data/ImportHistoryManager.h"
#include "data/RemoteDataStore.h"
#include "shared/settings/Settings.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/groups/GroupSettingsWidget.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/lists/SuggestImportFolderPdfs.h"
#include "ui/chrome/UserGuidePopoverWidget.h"
#include "ui/dialogs/ImportExportDialogProvider.h"

void MainWindow::suggestImportFolderPdfs(const Document::Pointer &document)
{
    if (!document || document->files().isEmpty())
        return;
    const QString path = document->files().first().localFilePath();
    if (path.isEmpty())
        return;
    // The suggestion remembers its answers in the library's import history.
    RemoteDataStore *store = openStore();
    ImportHistoryManager *history = store ? store->importHistoryManager() : nullptr;
    if (!history)
        return;
    const QString folder = QFileInfo(path).absolutePath();
    history->incrementImportsFromFolder(folder);
    auto *suggester = new SuggestImportFolderPdfs(
            folder, SuggestImportFolderPdfs::NotificationSuggestion, store, history, this);
    suggester->setEventLog(store->eventLog());
    // The import that led here adds its document to the library after its
    // duplicate search, which may finish after the folder's scan.
    QStringList imported;
    for (const DocumentFile &file : document->files())
        imported.append(file.hash());
    suggester->setImportedHashes(imported);
    connect(suggester, &SuggestImportFolderPdfs::suggestImportNotification, this,
            &MainWindow::addNotification);
    connect(suggester, &SuggestImportFolderPdfs::importFiles, this, &MainWindow::importFiles);
    suggester->start();
}

void MainWindow::displayNewOnboardingPopover()
{
    if (!Settings::global()->value(Settings::Feature_OnboardingPopover).toBool())
        return;
    if (m_folderPresenter)
        m_folderPresenter->selectAllDocuments();
    QWidget *add = m_mainToolBar ? m_mainToolBar->getActionButtonWidget(ActionFactory::NewDocument)
                                 : nullptr;
    QWidget *help = m_mainToolBar ? m_mainToolBar->getActionButtonWidget(ActionFactory::Help)
                                  : nullptr;
    auto *guide = new UserGuidePopoverWidget(this, add, ui->headerWidget->editSettingsButton(),
                                             help);
    guide->setEventLog(eventLog());
    guide->setKeepClear(ui->libraryNotificationBar);
    connect(guide, &UserGuidePopoverWidget::importRequested, this, [this, guide](const QString &format) {
        if (!m_importExportDialogProvider)
            return;
        const QList<ImportJob::Pointer> jobs = m_importExportDialogProvider->showImportDialog(
                guide, ImportExportDialogProvider::BibliographyFormats, format);
        importToCurrentFolder(jobs);
    });
    // Once the window has settled after the dialog that came before.
    QTimer::singleShot(100, guide, &UserGuidePopoverWidget::displayNewOnboarding);
}
