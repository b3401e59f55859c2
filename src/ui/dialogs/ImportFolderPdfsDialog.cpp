/*
 * Asks whether the other PDFs of a folder should be imported and reports the answer through
 * import(). setFilesList() fills m_model, which the table shows through a sorting proxy, and the
 * model's countChanged() sets the text and state of the import button. That connection is made in
 * the constructor, before files can arrive. Both answer buttons read the check box, emit import()
 * and then close the dialog.
 */
#include "ui/dialogs/ImportFolderPdfsDialog.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>

#include "ui_ImportFolderPdfsDialog.h"

// Outside any namespace: the resources' registration functions are global.
static void initImportFolderPdfsDialogResources()
{
    // The lambda runs once, when the first dialog is built; later dialogs find the static already
    // set.
    static const bool registered = [] {
        Q_INIT_RESOURCE(importFolderPdfsIcons);
        Q_INIT_RESOURCE(applicationIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

ImportFolderPdfsDialog::ImportFolderPdfsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ImportFolderPdfsDialog)
{
    // Comes before setupUi(), or icons that the form takes from these resources would not be
    // found.
    initImportFolderPdfsDialogResources();
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    setFilesTableVisibility(false);
    // The window takes the size of its contents, so it grows and shrinks as
    // the table is shown and hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Sizes sort by their number of bytes, not by their text.
    auto *proxy = new QSortFilterProxyModel(this);
    proxy->setSortRole(Qt::UserRole);
    proxy->setSourceModel(&m_model);
    ui->filesTableView->setModel(proxy);
    ui->filesTableView->setSortingEnabled(true);
    // Names from A, not the header's default of descending order.
    ui->filesTableView->sortByColumn(0, Qt::AscendingOrder);
    ui->filesTableView->verticalHeader()->hide();

    QHeaderView *header = ui->filesTableView->horizontalHeader();
    // Sections are addressed by index, so the view needs its model first. Column 1 is as wide as
    // its contents and column 0 takes the rest; the stretch of the last section is off because it
    // would override that section's own mode.
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    ui->filesTableView->setShowGrid(false);

    connect(ui->importButton, &QPushButton::clicked, this,
            &ImportFolderPdfsDialog::importButtonClicked);
    connect(ui->notNowButton, &QPushButton::clicked, this,
            &ImportFolderPdfsDialog::notNowButtonClicked);
    connect(ui->showHideFilesButton, &QPushButton::clicked, this,
            &ImportFolderPdfsDialog::toggleFilesTableVisibility);
    connect(&m_model, &ImportFilesModel::countChanged, this,
            &ImportFolderPdfsDialog::filesTableCountChanged);
}

ImportFolderPdfsDialog::~ImportFolderPdfsDialog()
{
    delete ui;
}

void ImportFolderPdfsDialog::setFilesList(const QList<QFileInfo> &files)
{
    m_model.setFiles(files);
    const int count = m_model.rowCount();
    // %2 carries the space after the noun: 3 files give "3 other PDF files from", 1 gives "1 other
    // PDF file from".
    ui->mainTextLabel->setText(
            tr("Would you like to import %1 other PDF file%2from this folder?")
                    .arg(count)
                    .arg(count > 1 ? QStringLiteral("s ") : QStringLiteral(" ")));
    ui->filesTableView->resizeRowsToContents();
    ui->filesTableView->resizeColumnsToContents();
}

void ImportFolderPdfsDialog::setFilesTableVisibility(bool visible)
{
    ui->filesTableView->setVisible(visible);
    ui->showHideFilesButton->setText(visible ? tr("Hide Files") : tr("Show Files"));
    // With the table hidden the button lines up with the question's text.
    ui->showHideFilesSpacer->changeSize(visible ? 0 : ui->iconLabel->width(), 0,
                                        QSizePolicy::Minimum, QSizePolicy::Minimum);
    // changeSize() does not tell the layout, which would otherwise keep its cached sizes.
    layout()->invalidate();
}

void ImportFolderPdfsDialog::toggleFilesTableVisibility()
{
    // isHidden() tells whether the table itself was hidden; isVisible() would also be false for a
    // shown table while the dialog is not on screen.
    setFilesTableVisibility(ui->filesTableView->isHidden());
}

void ImportFolderPdfsDialog::filesTableCountChanged(int count)
{
    if (count == 0)
        ui->importButton->setText(tr("Import Files"));
    else if (count == 1)
        ui->importButton->setText(tr("Import 1 File"));
    else
        ui->importButton->setText(tr("Import %1 Files").arg(count));
    // Disabled at 0, so that a click here cannot send the empty list that stands for declining.
    ui->importButton->setEnabled(count > 0);
}

void ImportFolderPdfsDialog::notNowButtonClicked()
{
    emit import(QList<QFileInfo>(), ui->dontAskAgainCheckBox->isChecked());
    reject();
}

void ImportFolderPdfsDialog::importButtonClicked()
{
    emit import(m_model.filesToImport(), ui->dontAskAgainCheckBox->isChecked());
    accept();
}

#include "moc_ImportFolderPdfsDialog.cpp"
