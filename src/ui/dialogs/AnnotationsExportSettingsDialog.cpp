/*
 * Exports PDF files with their notes and highlights into a chosen folder.
 * LoadAnnotationsExportSettings() makes the rows, and m_itemFiles ties each unique one to its hash
 * and document. Export checks the folder and requests the user's profile; the answer, delivered
 * through the event queue, starts a loop that writes one row after another and handles pending
 * events in between. The stacked widget goes from the export page to the progress page and the
 * close page, and the loop starts only from the first. m_exportFlags carries the user's overwrite
 * and cancel answers from row to row.
 */
#include "AnnotationsExportSettingsDialog.h"
#include "ui_AnnotationsExportSettingsDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTreeWidgetItem>

#include <exception>
#include <memory>

#include "data/AnnotationMapper.h"
#include "data/DocumentFile.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "pdfViewer/InputDialogPasswordProvider.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfNetAugmenter.h"
#include "pdfnet/PdfnetException.h"
#include "services/database/IDatabaseService.h"
#include "services/profile/IProfileService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/system/DesktopServices.h"

AnnotationsExportSettingsDialog::AnnotationsExportSettingsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_AnnotationsExportSettingsDialog)
{
    ui->setupUi(this);
    ui->treeWidget->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Holds the result messages and stays hidden until prepareExport() swaps it for the option
    // columns.
    ui->treeWidget->hideColumn(SummaryColumn);
    ui->treeWidget->setRootIsDecorated(false);

    ui->exportPathLineEdit->setText(startFolder());

    ui->progressBar->setValue(0);
    ui->progressBar->hide();

    m_exportButton = new QPushButton(tr("Export"), this);
    ui->dialogButtonBox->addButton(m_exportButton, QDialogButtonBox::AcceptRole);
    m_openExportFolderButton = new QPushButton(tr("Open Export Folder"), this);
    ui->closeButtonBox->addButton(m_openExportFolderButton, QDialogButtonBox::AcceptRole);

    // gotSelfProfileAndExportFiles() starts an export only while this page is current.
    ui->stackedWidget->setCurrentWidget(ui->stackedExportPage);

    connect(ui->browsePushButton, &QPushButton::clicked, this,
            &AnnotationsExportSettingsDialog::onCLickBrowse);
    connect(m_exportButton, &QPushButton::clicked, this,
            &AnnotationsExportSettingsDialog::checkPathExistsAndStartExport);
    connect(m_openExportFolderButton, &QPushButton::clicked, this,
            &AnnotationsExportSettingsDialog::openExportFolder);
    connect(ui->dialogButtonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &QWidget::close);
    connect(ui->closeButtonBox->button(QDialogButtonBox::Close), &QPushButton::clicked, this,
            &QWidget::close);
}

AnnotationsExportSettingsDialog::~AnnotationsExportSettingsDialog()
{
    m_connections.disconnectAll();
    delete ui;
}

QString AnnotationsExportSettingsDialog::startFolder()
{
    const QString last = Locations::lastDocumentsLocation();
    return last.isEmpty() ? Locations::documentsLocation() : last;
}

void AnnotationsExportSettingsDialog::LoadAnnotationsExportSettings(
        const QList<Document::Pointer> &documents, EventLog *eventLog)
{
    LOG << "Load the settings of 'Export PDF(s) with Sticky Notes' Dialog";
    m_eventLog = eventLog;

    const IDatabaseService::Pointer databaseService = IDatabaseService::instance();
    AnnotationMapper mapper(databaseService->database(), databaseService->errorHandler());
    // One backend serves all files. Each is opened briefly to find out whether it can be read and
    // whether its author permits changes.
    const std::unique_ptr<PdfBackend> backend(PdfBackend::createBackend());
    InputDialogPasswordProvider passwordProvider(this);

    QSet<QString> seenHashes;
    QList<QTreeWidgetItem *> rows;
    for (const Document::Pointer &document : documents) {
        if (!document)
            continue;
        for (const DocumentFile &file : document->files()) {
            const QString path = file.localFilePath();
            const QFileInfo info(path);
            // The comparison ignores case, so "A.PDF" is accepted. An empty path has an empty
            // suffix and drops out here too.
            if (info.suffix().toLower() != QLatin1String("pdf"))
                continue;
            if (!backend->openFile(path, &passwordProvider)) {
                LOG << "PDF file " << path << " cannot open. Skip it.";
                continue;
            }
            // Has to be asked before close(), while the file is still open.
            const bool changeEnabled = backend->isChangeEnabled();
            backend->close();
            const QString hash = file.hash();
            // Annotations are looked up by content hash, so two copies of one PDF show the same
            // counts.
            const int notes = mapper.fetchNotesForFile(hash).size();
            const int highlights = mapper.fetchHighlightsForFile(hash).size();

            // Giving the tree as parent already appends the row to it.
            auto *row = new QTreeWidgetItem(ui->treeWidget);
            row->setText(FileNameColumn, info.fileName());
            row->setToolTip(FileNameColumn, info.fileName());
            // A cell gets either a check state or the text "N/A". Without a check state Qt shows
            // no box, so the user cannot switch on something the file does not permit or contain.
            if (changeEnabled) {
                row->setCheckState(PdfColumn, Qt::Checked);
            } else {
                row->setText(PdfColumn, tr("N/A"));
                row->setToolTip(PdfColumn,
                                tr("Notes cannot be embedded because the author has disallowed "
                                   "modification of this PDF file."));
            }
            if (notes > 0) {
                row->setCheckState(NotesColumn, Qt::Checked);
            } else {
                row->setText(NotesColumn, tr("N/A"));
                row->setToolTip(NotesColumn, tr("No sticky notes found to be exported"));
            }
            row->setText(NotesCountColumn, QString::number(notes));
            if (highlights > 0) {
                row->setCheckState(HighlightsColumn, Qt::Checked);
            } else {
                row->setText(HighlightsColumn, tr("N/A"));
                row->setToolTip(HighlightsColumn, tr("No highlights found to be exported"));
            }
            row->setText(HighlightsCountColumn, QString::number(highlights));
            const QString folder = info.absolutePath();
            row->setText(FilePathColumn, folder);
            row->setToolTip(FilePathColumn, folder);

            // The first row with a given hash represents that content. Later ones are disabled and
            // get no m_itemFiles entry, so a.pdf and an identical b.pdf give two rows but one
            // export.
            if (!seenHashes.contains(hash)) {
                seenHashes.insert(hash);
                m_itemFiles.insert(row, qMakePair(hash, document));
            } else {
                disableRow(row);
                row->setText(SummaryColumn, tr("Duplicate PDF file."));
            }
            rows.append(row);
        }
    }

    for (int column :
         {PdfColumn, NotesColumn, NotesCountColumn, HighlightsCountColumn, FileNameColumn})
        ui->treeWidget->resizeColumnToContents(column);
    if (ui->treeWidget->columnWidth(FileNameColumn) > 200)
        ui->treeWidget->setColumnWidth(FileNameColumn, 200);
    // The rows are already top-level items of the tree, in the order made.
    ui->treeWidget->addTopLevelItems(rows);

    // Counts distinct contents, not rows. It also sets the range of the progress bar and the total
    // in the final summary.
    m_uniqueFileCount = seenHashes.size();
    if (m_uniqueFileCount == 0)
        m_exportButton->setEnabled(false);
}

void AnnotationsExportSettingsDialog::disableRow(QTreeWidgetItem *item)
{
    // The export loop skips rows without this flag, so disabling a row excludes it from the export
    // as well as greying it out.
    item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    item->setSelected(false);
}

void AnnotationsExportSettingsDialog::setSummary(QTreeWidgetItem *item, const QString &message)
{
    item->setText(SummaryColumn, message);
    item->setToolTip(SummaryColumn, message);
}

void AnnotationsExportSettingsDialog::onCLickBrowse()
{
    const QString folder = QFileDialog::getExistingDirectory(
            this, tr("Open Directory"), startFolder(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty string means that the user cancelled; the earlier folder then stays in place.
    if (folder.isEmpty())
        return;
    ui->exportPathLineEdit->setText(folder);
    m_exportPath = folder;
    Locations::setLastDocumentsLocation(folder);
}

void AnnotationsExportSettingsDialog::checkPathExistsAndStartExport()
{
    const QString text = ui->exportPathLineEdit->text();
    if (text.isEmpty()) {
        QMessageBox::warning(this, tr("PDF Export"), tr("Please choose a folder."),
                             QMessageBox::Ok);
        return;
    }
    QDir dir(text);
    // Relative text is resolved against the current directory, so the messages, the remembered
    // location and the export all use one absolute path.
    dir.makeAbsolute();
    if (!dir.exists()) {
        const QString question = m_uniqueFileCount == 1
                ? tr("Do you want to create it and export the file to the folder?")
                : tr("Do you want to create it and export the files to the folder?");
        const QMessageBox::StandardButton answer = QMessageBox::question(
                this, tr("PDF Export"),
                tr("The folder %1 does not exist. %2").arg(dir.path(), question),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        // Creates the folder itself together with any missing parents.
        if (!dir.mkpath(QStringLiteral("."))) {
            QMessageBox::warning(this, tr("PDF Export"),
                                 tr("Cannot create the folder %1 to export.").arg(dir.path()),
                                 QMessageBox::Ok);
            return;
        }
    }
    // Set once the folder exists. It takes the text of the line edit, which may have been typed
    // over since the last browse.
    m_exportPath = dir.path();
    Locations::setLastDocumentsLocation(m_exportPath);
    prepareExport();
}

void AnnotationsExportSettingsDialog::prepareExport()
{
    ui->progressBar->show();
    ui->progressBar->setTextVisible(true);
    ui->browsePushButton->setEnabled(false);
    ui->exportPathLineEdit->setEnabled(false);
    // Relies on the column enum keeping the option columns contiguous from PdfColumn to
    // HighlightsCountColumn. Hiding them also freezes the choices: the check states remain in the
    // items and are read later by getPdfAugmenterSettings().
    for (int column = PdfColumn; column <= HighlightsCountColumn; ++column)
        ui->treeWidget->hideColumn(column);
    ui->treeWidget->showColumn(SummaryColumn);

    // A second press while the profile is pending must not connect the answer
    // twice: each connection would run the whole export once more.
    m_connections.disconnectAll();
    m_connections.clear();
    const IProfileService::Pointer profiles = IProfileService::instance();
    // Queued, so even an answer emitted from within getSelfProfile() is handled after this method
    // has returned.
    m_connections << connect(profiles.data(), &IProfileService::gotSelfProfile, this,
                             &AnnotationsExportSettingsDialog::gotSelfProfileAndExportFiles,
                             Qt::QueuedConnection);
    // A failure queued for an earlier press is delivered even though its
    // connection is gone; only the latest request's failure counts.
    const int request = ++m_profileRequest;
    m_connections << connect(
            profiles.data(), &IProfileService::gotSelfProfileFailed, this,
            [this, request] {
                if (request == m_profileRequest)
                    gotSelfProfileFailure();
            },
            Qt::QueuedConnection);
    // Comes after both connections, so that an immediate answer is not missed.
    profiles->getSelfProfile();
}

void AnnotationsExportSettingsDialog::gotSelfProfileFailure()
{
    // The export page stays current, so another press of Export can send a new request.
    m_connections.disconnectAll();
    m_connections.clear();
}

void AnnotationsExportSettingsDialog::gotSelfProfileAndExportFiles(
        CorvantaWebProfile::Pointer selfProfile)
{
    if (!selfProfile) {
        LOG << "empty selfProfile";
        return;
    }
    // An answer queued before the connections were dropped must not start a
    // second run.
    if (ui->stackedWidget->currentWidget() != ui->stackedExportPage)
        return;
    LOG << "selfProfile ID:" << selfProfile->id();
    m_connections.disconnectAll();
    m_connections.clear();

    // Has to happen before the first processEvents() below, because the page check above is what
    // turns away a second queued answer arriving during the loop.
    ui->stackedWidget->setCurrentWidget(ui->stackedProgressBarPage);
    // The range matches the rows that can be processed: with three rows of which one is a
    // duplicate, it is 0 to 2 and the bar moves to 1 and then 2.
    ui->progressBar->setRange(0, m_uniqueFileCount);
    int exported = 0;
    int processed = 0;

    for (int index = 0; index < ui->treeWidget->topLevelItemCount(); ++index) {
        // Cancel in the overwrite question ends the loop before the next row. Files already
        // written stay, and the summary page still appears with their number.
        if (m_exportFlags & Cancelled)
            break;
        QTreeWidgetItem *row = ui->treeWidget->topLevelItem(index);
        if (!(row->flags() & Qt::ItemIsEnabled))
            continue;
        const auto found = m_itemFiles.constFind(row);
        // Rows without an entry, or with an empty hash, cannot be matched to a file below.
        if (found == m_itemFiles.constEnd() || found->first.isEmpty())
            continue;
        const QString hash = found->first;
        const Document::Pointer document = found->second;

        const PdfAugmenter::PdfAugmenterSettingsTO settings = getPdfAugmenterSettings(row);
        if (settings.pdfPages || settings.notePages || settings.highlights) {
            // Only the row's own file: a second attachment with the same
            // content has its own, disabled duplicate row.
            for (const DocumentFile &file : document->files()) {
                if (file.hash() != hash)
                    continue;
                // On false the row already carries its own message, set further down the call, so
                // nothing is reported here.
                if (exportPDFWithNotes(file, row, document, selfProfile, settings))
                    ++exported;
                break;
            }
        } else {
            setSummary(row, tr("Nothing to be exported."));
            disableRow(row);
        }

        // Counts skipped, failed and empty rows too, so that the bar advances with each row
        // handled, while exported counts successes alone.
        ++processed;
        ui->progressBar->setValue(processed);
        ui->progressBar->repaint();
        // The loop runs in the GUI thread, so this is where clicks and a request to close the
        // window get through. If the window was closed, the method returns without building a
        // summary.
        QCoreApplication::processEvents();
        if (m_closed)
            return;
    }

    const QString summary = getEndofPageSummary(exported);
    // With nothing written there is no result to show in the folder.
    if (exported == 0)
        m_openExportFolderButton->setEnabled(false);
    ui->summaryLabel->setText(summary);
    ui->stackedWidget->setCurrentWidget(ui->stackedClosePage);
    QCoreApplication::processEvents();
}

PdfAugmenter::PdfAugmenterSettingsTO
AnnotationsExportSettingsDialog::getPdfAugmenterSettings(const QTreeWidgetItem *item) const
{
    PdfAugmenter::PdfAugmenterSettingsTO settings;
    if (!item)
        return settings;
    // An "N/A" cell has no check state and counts as unchecked.
    const auto checked = [item](int column) {
        return item->data(column, Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    settings.pdfPages = checked(PdfColumn);
    settings.notePages = checked(NotesColumn);
    settings.highlights = checked(HighlightsColumn);
    // Either kind of annotation switches on all three companion options. With only highlights
    // checked, notePages stays false while noteReferences, ghostNotes and noteAnnotations become
    // true.
    const bool annotations = settings.notePages || settings.highlights;
    settings.noteReferences = annotations;
    settings.ghostNotes = annotations;
    settings.noteAnnotations = annotations;
    return settings;
}

bool AnnotationsExportSettingsDialog::exportPDFWithNotes(
        const DocumentFile &file, QTreeWidgetItem *item, const Document::Pointer &document,
        const CorvantaWebProfile::Pointer &profile,
        const PdfAugmenter::PdfAugmenterSettingsTO &settings)
{
    const QFileInfo source(file.localFilePath());
    // "paper.v2.pdf" becomes "paper.v2-annotated.pdf" where "annotated" is untranslated, since
    // completeBaseName() cuts only the last suffix. The four values are filled in by a single
    // arg() call, so a "%1" in a file name stays as it is. Sources of the same name from different
    // folders lead to one output path, and the later one then meets the check for an existing
    // file.
    const QString outputPath = QStringLiteral("%1/%2-%3.%4")
                                       .arg(m_exportPath, source.completeBaseName(),
                                            tr("annotated"), QStringLiteral("pdf"));
    QString message;
    // When the file may be overwritten, message comes back with a note saying so, and the success
    // text below is appended to it. Otherwise the row's summary has been set already.
    if (QFileInfo::exists(outputPath) && !checkFileOverwriteOptions(outputPath, message, item))
        return false;

    const IDatabaseService::Pointer databaseService = IDatabaseService::instance();
    AnnotationMapper mapper(databaseService->database(), databaseService->errorHandler());
    // Stays empty when just the PDF pages are checked.
    QList<Annotation::Pointer> annotations;
    if (settings.notePages)
        annotations << mapper.fetchNotesForFile(file.hash());
    if (settings.highlights)
        annotations << mapper.fetchHighlightsForFile(file.hash());

    QString failure;
    // An exception of the two types caught below costs this row alone: it is logged and shown in
    // the summary, and the caller goes on with the next row.
    try {
        LOG << "About to export the PDF file with hash (" << file.hash() << ") to" << outputPath;
        const auto writer = PdfAugmenter::createAugmentedDocument(document, profile, &file,
                                                                  annotations, settings);
        writer->saveAs(QFileInfo(outputPath));

        // Reached after saveAs() has returned, so a failed export is not logged as an event. The
        // log is optional and may be null.
        if (m_eventLog) {
            Event event(Event::ExportAnnotatedPDF);
            event.set(Event::DocumentId, document->fieldValue<QString>(DocumentEnums::UuidField));
            event.set(Event::FileHash, file.hash());
            m_eventLog->recordEvent(event);
        }

        if (settings.pdfPages)
            message += tr("The PDF file was exported successfully. ");
        if (settings.highlights || settings.notePages) {
            const int count = annotations.size();
            // In the plural text arg() replaces both occurrences of %1 with the same count.
            message += count == 1
                    ? tr("1 annotation out of 1 annotation exported successfully.")
                    : tr("%1 annotations out of %1 annotations exported successfully.").arg(count);
        }
        LOG << "Exported the PDF file with hash (" << file.hash() << ") successfully";
        setSummary(item, message);
        return true;
    } catch (const PdfnetException &exception) {
        failure = exception.message();
    } catch (const std::exception &exception) {
        failure = QString::fromLocal8Bit(exception.what());
    }
    LOG << QStringLiteral("Failed to export the PDF file to (%1)").arg(outputPath) << failure;
    // Replaces any overwrite note in the summary, because message is not used on this path.
    disableRow(item);
    setSummary(item, tr("An error occurred. The file has not been exported."));
    return false;
}

bool AnnotationsExportSettingsDialog::checkFileOverwriteOptions(const QString &path,
                                                                QString &message,
                                                                QTreeWidgetItem *item)
{
    // At most one of the two becomes true. Cancel leaves both false, so the message stays empty,
    // the file is not written and the caller's loop stops before its next row.
    bool overwrite = false;
    bool skip = false;
    // An earlier "to all" answer settles this file without asking again. The flags last as long as
    // the dialog does.
    if (m_exportFlags & OverwriteAll) {
        overwrite = true;
    } else if (m_exportFlags & SkipAll) {
        skip = true;
    } else {
        // No is the default button, so a quick Return keeps the existing file.
        const QMessageBox::StandardButton answer = QMessageBox::question(
                this, tr("File already exists"),
                tr("The file to be exported already exists (%1). Do you want to overwrite this "
                   "file?")
                        .arg(path),
                QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll
                        | QMessageBox::Cancel,
                QMessageBox::No);
        switch (answer) {
        case QMessageBox::YesToAll:
            m_exportFlags |= OverwriteAll;
            overwrite = true;
            break;
        case QMessageBox::Yes:
            overwrite = true;
            break;
        case QMessageBox::NoToAll:
            m_exportFlags |= SkipAll;
            skip = true;
            break;
        case QMessageBox::No:
            skip = true;
            break;
        case QMessageBox::Cancel:
            m_exportFlags |= Cancelled;
            break;
        default:
            message = tr("The file to be exported already exists. (skipped). ");
            break;
        }
    }
    if (overwrite) {
        message = tr("The file to be exported already exists. (overwritten). ");
    } else if (skip) {
        disableRow(item);
        message = tr("The file to be exported already exists. (skipped). ");
    }
    // For a skipped file this is the final text. For an overwritten one it stands until
    // exportPDFWithNotes() reports the outcome.
    setSummary(item, message);
    return overwrite;
}

QString AnnotationsExportSettingsDialog::getEndofPageSummary(int exportedCount) const
{
    // Tested first, so that an export without any result gets its own sentence instead of "0 out
    // of 3".
    if (exportedCount == 0)
        return tr("No files were exported. ");
    if (m_uniqueFileCount == 1)
        return tr("%1 out of 1 unique PDF file exported successfully. ").arg(exportedCount);
    // The total counts distinct contents: four rows with one duplicate and two successes read "2
    // out of 3".
    return tr("%1 out of %2 unique PDF files exported successfully. ")
            .arg(exportedCount)
            .arg(m_uniqueFileCount);
}

void AnnotationsExportSettingsDialog::openExportFolder()
{
    // The empty path needs its own test because QDir takes it for the current directory, which
    // exists. The folder may also have been removed since the export.
    if (!m_exportPath.isEmpty() && QDir(m_exportPath).exists())
        DesktopServices::openUrl(QUrl::fromLocalFile(m_exportPath));
}

void AnnotationsExportSettingsDialog::closeEvent(QCloseEvent *event)
{
    // A running export sees the flag after its current row.
    m_closed = true;
    event->accept();
}

bool AnnotationsExportSettingsDialog::event(QEvent *e)
{
    // Queued, so the window flags are changed after the show event has been handled and not in the
    // middle of it.
    if (e->type() == QEvent::Show)
        QMetaObject::invokeMethod(
                this, [this] { deferredMacFixup(); }, Qt::QueuedConnection);
    return QDialog::event(e);
}

void AnnotationsExportSettingsDialog::deferredMacFixup()
{
    fixModalDialogClose(true);
}

void AnnotationsExportSettingsDialog::fixModalDialogClose(bool resizable)
{
    // While an export runs the title bar's close control is the only way to
    // stop it. Changing the flags re-creates the window, so only when needed.
    setSizeGripEnabled(resizable);
    // Also ends the cycle: the show() below causes another Show event and thus another call, which
    // finds the flag set and returns here.
    if (windowFlags() & Qt::WindowCloseButtonHint)
        return;
    // Has to be read first, because changing a window flag hides a visible window; it is then
    // shown again.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    if (wasVisible)
        show();
}

#include "moc_AnnotationsExportSettingsDialog.cpp"
