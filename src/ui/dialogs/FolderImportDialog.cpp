/*
 * Shows the folders of the file system in a tree and lets the user pick one, with a check box for
 * its subfolders. The caller runs the dialog and then reads selectedFolder() and importRecursive()
 * from it, so the object has to live until both are read. The check box starts from the stored
 * setting and is stored again on acceptance.
 */
#include "ui/dialogs/FolderImportDialog.h"

#include <QFileSystemModel>
#include <QSettings>

#include "libCorvanta/FastIconProvider.h"
#include "shared/settings/Locations.h"
#include "ui_FolderImportDialog.h"

namespace FolderImportDialogState {

// Shared by both modes: the last choice is offered next time in either.
const char recurseKey[] = "folderImportRecurse";

} // namespace FolderImportDialogState

FolderImportDialog::FolderImportDialog(QWidget *parent, Mode mode)
    : QDialog(parent)
    , m_ui(new Ui::FolderImportDialogClass)
    , m_model(nullptr)
{
    m_ui->setupUi(this);
    m_ui->buttonBox->raise();
    // Import mode keeps the texts of the form; only watching replaces them.
    if (mode == WatchMode) {
        setWindowTitle(tr("Watch Folders"));
        m_ui->label->setText(tr("New documents in the selected folder will be added to "
                                "Corvanta automatically."));
        m_ui->cbImportSubfolders->setText(tr("Also watch subfolders"));
    }
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint);

    m_model = new QFileSystemModel(this);
    m_model->setIconProvider(FastIconProvider::instance());
    // Files are left out, so only a folder or drive can become current, and symbolic links are not
    // offered.
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    // The model reads no folders until a root path is set.
    m_model->setRootPath(QString());
    m_ui->folderListView->setModel(m_model);
    m_ui->folderListView->setColumnWidth(0, 325);
    // Columns 1 to 3 are size, type and date; only the name in column 0 stays.
    for (int column = 1; column <= 3; ++column)
        m_ui->folderListView->hideColumn(column);

    const QString documents = Locations::documentsLocation();
    // Without a documents location nothing is preselected, and selectedFolder() stays null until
    // the user picks a folder.
    if (!documents.isEmpty()) {
        const QModelIndex index = m_model->index(documents);
        m_ui->folderListView->setCurrentIndex(index);
        m_ui->folderListView->scrollTo(index, QAbstractItemView::EnsureVisible);
        m_ui->folderListView->expand(index);
        // The folders around it fill in and sort later, in the background,
        // and move the row: keep it in view until the user picks a folder.
        const QPersistentModelIndex documentsIndex(index);
        // The captured index is persistent because sorting moves rows, and a plain QModelIndex
        // would no longer point to the documents folder.
        const auto keepInView = [this, documentsIndex] {
            if (m_ui->folderListView->currentIndex() == documentsIndex)
                m_ui->folderListView->scrollTo(documentsIndex, QAbstractItemView::EnsureVisible);
        };
        connect(m_model, &QFileSystemModel::directoryLoaded, this, keepInView);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, keepInView);
    }

    // With nothing stored yet, the state the form gives the check box is the default.
    const bool recurse = QSettings()
                                 .value(QLatin1String(FolderImportDialogState::recurseKey),
                                        m_ui->cbImportSubfolders->isChecked())
                                 .toBool();
    m_ui->cbImportSubfolders->setChecked(recurse);
    // Only acceptance saves; a cancelled dialog leaves the stored choice as it was.
    connect(this, &QDialog::accepted, this, &FolderImportDialog::saveState);
}

FolderImportDialog::~FolderImportDialog()
{
    // The form object is no QObject and has to be deleted here; the widgets it points to go with
    // the dialog.
    delete m_ui;
}

QString FolderImportDialog::selectedFolder() const
{
    const QModelIndex current = m_ui->folderListView->currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

bool FolderImportDialog::importRecursive() const
{
    return m_ui->cbImportSubfolders->isChecked();
}

void FolderImportDialog::saveState()
{
    QSettings().setValue(QLatin1String(FolderImportDialogState::recurseKey),
                         m_ui->cbImportSubfolders->isChecked());
}

#include "moc_FolderImportDialog.cpp"
