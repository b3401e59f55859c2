#include "ui/preferences/OrganizerTidyDialog.h"

#include <QFileInfo>
#include <QLayout>

#include "importExport/ScanFolderJob.h"
#include "organizer/Organizer.h"
#include "ui_OrganizerTidyDialog.h"

OrganizerTidyDialog::OrganizerTidyDialog(Organizer *organizer, QWidget *parent)
    : QDialog(parent)
    , m_organizer(organizer)
    , m_ui(new Ui_OrganizerTidyDialog)
{
    m_ui->setupUi(this);
    connect(m_ui->archiveUnusedButton, &QPushButton::clicked, this,
            &OrganizerTidyDialog::archiveUnusedFiles);
    connect(m_ui->deleteArchivedButton, &QPushButton::clicked, this,
            &OrganizerTidyDialog::deleteArchivedFiles);
}

OrganizerTidyDialog::~OrganizerTidyDialog()
{
    delete m_ui;
}

void OrganizerTidyDialog::setUnusedFiles(const QStringList &files)
{
    m_unusedFiles = files;
    m_ui->archiveUnusedButton->setEnabled(!files.isEmpty());
}

void OrganizerTidyDialog::checkForEmptyArchive()
{
    m_ui->deleteArchivedButton->setEnabled(QFileInfo(m_organizer->archiveDir()).isDir());
}

void OrganizerTidyDialog::scan()
{
    setUnusedFiles(QStringList());
    m_ui->activityLabel->setText(tr("Searching for unused files..."));
    // The organiser's thread takes up a queued job only once control is back
    // in the event loop, so connecting here cannot miss its result.
    const WorkerJob::Pointer job = m_organizer->findUnusedFiles();
    if (auto *search = qobject_cast<ScanFolderJob *>(job.data()))
        connect(search, QOverload<QStringList>::of(&ScanFolderJob::foundFiles), this,
                &OrganizerTidyDialog::scanComplete, Qt::QueuedConnection);
}

void OrganizerTidyDialog::scanComplete(const QStringList &files)
{
    m_ui->activityLabel->setText(
            tr("%1 files were found in this folder which are not in your Corvanta library.")
                    .arg(files.size()));
    setUnusedFiles(files);
    checkForEmptyArchive();
    growToFitText();
}

void OrganizerTidyDialog::growToFitText()
{
    // The wrapped count message may need more lines than the dialog was
    // made for; a top-level window does not grow by itself.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void OrganizerTidyDialog::archiveUnusedFiles()
{
    m_ui->activityLabel->setText(tr("Archiving unused files..."));
    for (const QString &file : qAsConst(m_unusedFiles)) {
        const OrganizerJob::Pointer job = m_organizer->archiveFile(file);
        if (!job)
            continue;
        connect(job.data(), &WorkerJob::finished, this, &OrganizerTidyDialog::archiveJobComplete,
                Qt::QueuedConnection);
        ++m_pendingArchiveJobs;
    }
    setUnusedFiles(QStringList());
}

void OrganizerTidyDialog::archiveJobComplete()
{
    if (--m_pendingArchiveJobs == 0)
        scan();
}

void OrganizerTidyDialog::deleteArchivedFiles()
{
    m_organizer->emptyArchiveDir();
    checkForEmptyArchive();
}

#include "moc_OrganizerTidyDialog.cpp"
