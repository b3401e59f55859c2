/*
 * Puts file and folder dialogs in front of an import/export manager and passes their results on to
 * it. Files picked by hand and files found by a folder scan meet in importFiles(), which differs
 * for them only in whether any file is accepted. A folder import has two stages: the caller gets
 * the scan jobs at once, and the import jobs follow through the importStarted signal as files are
 * found. Export asks for a name, completes its extension, confirms an overwrite and only then
 * starts the job.
 */
#include "ui/dialogs/ImportExportDialogProvider.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegExp>
#include <QStyle>

#include "importExport/FolderManagerImport.h"
#include "importExport/ImportExportManager.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/system/Platform.h"
#include "ui/dialogs/FolderImportDialog.h"

ImportExportDialogProvider::ImportExportDialogProvider(ImportExportManager *manager,
                                                       QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{ }

QList<ImportJob::Pointer> ImportExportDialogProvider::showImportDialog(QWidget *parent,
                                                                       FormatGroups groups,
                                                                       const QString &format)
{
    // The groups are flags: both together are 1 | 2 = 3 and give two types, bibliography first.
    QList<ImportPlugin::Type> types;
    if (groups & BibliographyFormats)
        types.append(ImportPlugin::BibliographyImport);
    if (groups & DocumentFiles)
        types.append(ImportPlugin::FileImport);

    // Qt's file dialogs expect their name filters separated by ";;".
    const QString filters = m_manager->importNameFilters(types).join(QStringLiteral(";;"));
    // The folder itself: Qt's own dialog would take a "/*" ending as a typed
    // file name and switch to the "All Files" filter.
    const QString start = Locations::lastDocumentsLocation();
    // No format, no preselection: the catch-all plug-in's format name is
    // empty too, and would preselect "All Files".
    QString preselected
            = format.isEmpty() ? QString() : m_manager->importNameFilterByFormat(format);
    // The pointer both preselects a filter and receives the one chosen. With null the dialog makes
    // its own choice.
    const QStringList chosen
            = QFileDialog::getOpenFileNames(parent, tr("Add Files"), start, filters,
                                            preselected.isEmpty() ? nullptr : &preselected);

    // After a cancel the chosen list is empty: selectedFiles() becomes empty too, the remembered
    // folder stays and importFiles() gets no paths.
    m_selectedFiles.clear();
    for (const QString &path : chosen)
        m_selectedFiles.append(QDir::fromNativeSeparators(path));
    if (!m_selectedFiles.isEmpty())
        Locations::setLastDocumentsLocation(QFileInfo(m_selectedFiles.first()).absolutePath());

    // Files chosen by hand are taken even when only the catch-all plug-in
    // reads them.
    return importFiles(m_selectedFiles, true);
}

// The auto-delete setting is read at the time of the call, so changing it affects later imports
// only, including those of a folder scan already running.
QList<ImportJob::Pointer> ImportExportDialogProvider::importFiles(const QStringList &paths,
                                                                  bool acceptAnyFile)
{
    // The manager logs what it refuses.
    QList<ImportExportManager::ImportError> errors;
    return m_manager->importFiles(paths, m_autoDeleteJobs, acceptAnyFile, &errors);
}

// The importer is used after the dialog's own event loop has ended, so it has to live at least
// that long.
void ImportExportDialogProvider::showWatchFolderDialog(FolderManagerImport *importer,
                                                       QWidget *parent)
{
    // The parent may go while the dialog runs, and take the dialog with it.
    QPointer<FolderImportDialog> dialog(
            new FolderImportDialog(parent, FolderImportDialog::WatchMode));
    const int result = dialog->exec();
    if (dialog && result == QDialog::Accepted) {
        const QString folder = dialog->selectedFolder();
        if (!folder.isEmpty())
            importer->addCheckedFolder(folder, dialog->importRecursive());
    }
    // Does nothing when the parent has already deleted the dialog, as the pointer is null by then.
    delete dialog.data();
}

QList<ImportFolderJob::Pointer> ImportExportDialogProvider::showImportFolderDialog(QWidget *parent)
{
    FolderImportDialog dialog(parent, FolderImportDialog::ImportMode);
    // An accepted dialog with no current folder counts as cancelled. The closed dialog still holds
    // its selection, so it can be read below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFolder().isEmpty())
        return {};
    return importFolder(dialog.selectedFolder(), dialog.importRecursive());
}

QList<ImportFolderJob::Pointer> ImportExportDialogProvider::importFolder(const QString &path,
                                                                         bool recursive)
{
    const QList<ImportFolderJob::Pointer> jobs = m_manager->importFolder(path, recursive);
    // These jobs only scan. Their finds go to folderImportFilesFound(), which starts the actual
    // import.
    for (const ImportFolderJob::Pointer &job : jobs) {
        connect(job.data(), qOverload<QStringList>(&ScanFolderJob::foundFiles), this,
                &ImportExportDialogProvider::folderImportFilesFound);
    }
    return jobs;
}

void ImportExportDialogProvider::folderImportFilesFound(const QStringList &filePaths)
{
    // Emitted once for each batch of found files, even when no import job came of it.
    emit importStarted(importFiles(filePaths, false));
}

ExportJob::Pointer
ImportExportDialogProvider::showExportDialog(QWidget *parent,
                                             const QList<Document::Pointer> &documents)
{
    const QStringList filterList = m_manager->exportNameFilters();
    const QString filters = filterList.join(QStringLiteral(";;"));

    QString suggested = Locations::lastDocumentsLocation() + tr("/My Collection");
    const QRegExp suggestedExtension(QStringLiteral("\\((\\.\\w)+\\)$"), Qt::CaseSensitive);
    if (!filterList.isEmpty() && suggestedExtension.indexIn(filterList.first()) != -1)
        suggested += suggestedExtension.cap(1);

    const QString caption = tr("Export Selected Documents");
    QString fileName;
    QString chosenFilter;
    // The GTK style's own dialog object is used where it is the parent's
    // style; everywhere else the platform's dialog through the static call.
    const bool staticDialog = !parent || !parent->style()->inherits("QGtkStyle")
            || Platform::linuxDesktopEnvironment() == Platform::Kde4Desktop;
    if (staticDialog) {
        // The dialog could only check the name as typed: "refs" may be free while "refs.bib", the
        // name after the extension is added, exists. The question is therefore asked further down.
        fileName = QFileDialog::getSaveFileName(parent, caption, suggested, filters, &chosenFilter,
                                                QFileDialog::DontConfirmOverwrite);
    } else {
        QFileDialog dialog(parent, caption, suggested, filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (dialog.exec() == QDialog::Accepted) {
            // value(0) gives an empty string for an empty list, which then counts as a cancel,
            // like a rejected dialog.
            fileName = dialog.selectedFiles().value(0);
            chosenFilter = dialog.selectedNameFilter();
        }
    }

    // The dialogs do not add the chosen format's extension themselves.
    const int patternStart = chosenFilter.lastIndexOf(QLatin1Char('('));
    // The search starts at the last parenthesis, so a dot in the filter's description is not taken
    // for an extension. With the filter "BibTeX (*.bib)", "refs" becomes "refs.bib", "refs.bib"
    // stays and "refs.txt" becomes "refs.txt.bib". Of several patterns the first one counts, and
    // "(*.*)" adds nothing.
    if (!fileName.isEmpty() && patternStart != -1) {
        const QRegExp extension(QStringLiteral("\\.([a-z0-9]+)"), Qt::CaseSensitive);
        if (extension.indexIn(chosenFilter, patternStart) != -1
            && !fileName.endsWith(extension.cap(0), Qt::CaseSensitive)) {
            fileName += extension.cap(0);
        }
    }
    if (fileName.isEmpty())
        return ExportJob::Pointer();

    // The dialog confirms nothing, and the name may have gained an extension.
    if (QFileInfo::exists(fileName)) {
        // Cancel is the default button, so pressing Enter without reading does not overwrite the
        // file.
        const QMessageBox::StandardButton answer = QMessageBox::warning(
                parent, tr("File already exists"),
                tr("The file you selected already exists. Do you want to overwrite this file?"),
                QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Save)
            return ExportJob::Pointer();
    }

    // Stored before the export runs, so the folder is remembered even if the export fails.
    Locations::setLastDocumentsLocation(QFileInfo(fileName).absolutePath());
    const ExportJob::Pointer job = m_manager->exportToFile(fileName, documents);
    // A failure is only logged here; the caller gets the same null job as after a cancel.
    if (!job) {
        LOG << "Failed to export" << documents.size() << "documents to" << fileName << "filter"
            << chosenFilter;
    }
    return job;
}

void ImportExportDialogProvider::saveSelectedFiles()
{
    if (m_fileDialog.isNull()) {
        LOG << "ASSERT: (!m_fileDialog.isNull())";
        return;
    }
    m_selectedFiles = m_fileDialog->selectedFiles();
    m_fileDialog->deleteLater();
}

#include "moc_ImportExportDialogProvider.cpp"
