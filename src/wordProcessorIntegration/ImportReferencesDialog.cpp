/*
 * Runs the import question by mode: the radio buttons set m_importMode, refresh() fills the combo
 * box or the name field to match, and chosenFilter() reads the target back by that mode. The
 * caller sets the library group, then the shared groups, then shows the dialog. OK emits
 * importConfirmed() with the target and leaves the dialog open with its buttons off; accept() from
 * outside or a rejection ends it, and onFinished() restores the idle look so that the same dialog
 * can be asked again.
 */
#include "ImportReferencesDialog.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>

#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/SharedGroup.h"
#include "libCorvanta/WindowManagementUtils.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"
#include "ui_ImportReferencesDialog.h"

ImportReferencesDialog::ImportReferencesDialog(QDialog *parent)
    : QDialog(parent)
    , m_ui(new Ui_ImportReferencesDialog)
    , m_throbber(new ThrobberWidget(this))
{
    m_ui->setupUi(this);
    // The user works in the word processor while this is asked.
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::WindowStaysOnTopHint);
    m_ui->progressBarLayout->insertWidget(0, m_throbber);
    m_ui->progressBar->hide();
    fitHeight();

    // Switching buttons toggles two of them, the one left and the one entered, so refresh() runs
    // twice per switch and has to give the same result each time.
    connect(m_ui->exisitingFolderRadio, &QRadioButton::toggled, this,
            &ImportReferencesDialog::refresh);
    connect(m_ui->newFolderRadio, &QRadioButton::toggled, this, &ImportReferencesDialog::refresh);
    connect(m_ui->sharedGroupRadio, &QRadioButton::toggled, this,
            &ImportReferencesDialog::refresh);
    // OK starts the duplicate search and keeps the dialog open.
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this,
            &ImportReferencesDialog::acceptImport);
    // finished() comes after accept() and reject() alike, so one slot resets the dialog for both.
    connect(this, &QDialog::finished, this, &ImportReferencesDialog::onFinished);
}

ImportReferencesDialog::~ImportReferencesDialog()
{
    delete m_ui;
}

void ImportReferencesDialog::setNumberOfDocuments(int count)
{
    if (count == 1) {
        m_ui->label->setText(
                tr("This document contains a reference which isn't in your library.\n\n"
                   "You must import it for Corvanta to format your citations."));
    } else {
        m_ui->label->setText(
                tr("This document contains %1 references which aren't in your library.\n\n"
                   "You must import them for Corvanta to format your citations.\n")
                        .arg(count));
    }
    // The new text may wrap onto a different number of lines.
    fitHeight();
}

void ImportReferencesDialog::setLibraryGroup(LibraryGroup *libraryGroup)
{
    // Only stored: the combo box shows the group after the next refresh(), which setSharedGroups()
    // runs, so this call comes before that one.
    m_libraryGroup = libraryGroup;
}

void ImportReferencesDialog::setSharedGroups(const QList<SharedGroup *> &groups)
{
    m_sharedGroups = groups;
    m_ui->exisitingFolderRadio->setChecked(true);
    // setChecked() emits nothing when the button is already checked, so refresh() is called
    // outright to pick up the new groups.
    refresh();
}

void ImportReferencesDialog::setFolderNames(const QStringList &names)
{
    // These entries carry no filter as data, and a refresh() that fills the combo box throws them
    // away.
    m_ui->folderComboBox->clear();
    m_ui->folderComboBox->addItems(names);
}

void ImportReferencesDialog::refresh()
{
    QComboBox *combo = m_ui->folderComboBox;
    if (m_ui->exisitingFolderRadio->isChecked()) {
        m_importMode = ExistingFolderMode;
        combo->show();
        m_ui->folderLineEdit->hide();
        m_ui->importLabel->setText(tr("Import to:"));
        // Emptied first, as a repeated refresh() would otherwise list each folder twice.
        combo->clear();
        if (m_libraryGroup) {
            // Stored as Filter *, the type chosenFilter() asks the variant for. Being the first
            // entry, the library is the preselected target.
            combo->addItem(QStringLiteral("My Library"),
                           QVariant::fromValue<Filter *>(m_libraryGroup));
            for (Folder *folder : m_libraryGroup->topLevelFolders()) {
                if (folder)
                    combo->addItem(folder->name(), QVariant::fromValue<Filter *>(folder));
            }
        }
    } else if (m_ui->newFolderRadio->isChecked()) {
        m_importMode = NewFolderMode;
        combo->hide();
        m_ui->folderLineEdit->show();
        m_ui->importLabel->setText(tr("Import to folder:"));
        m_ui->folderLineEdit->setText(tr("New Folder"));
        m_ui->folderLineEdit->selectAll();
        m_ui->folderLineEdit->setFocus();
    } else if (m_ui->sharedGroupRadio->isChecked()) {
        m_importMode = SharedGroupMode;
        combo->show();
        m_ui->folderLineEdit->hide();
        m_ui->importLabel->setText(tr("Import to shared group:"));
        combo->clear();
        // Stored as SharedGroup *, not Filter *, so the shared-group case of chosenFilter() reads
        // it with that type.
        for (SharedGroup *group : qAsConst(m_sharedGroups))
            combo->addItem(group->name(), QVariant::fromValue<SharedGroup *>(group));
    }
}

Filter *ImportReferencesDialog::chosenFilter()
{
    QComboBox *combo = m_ui->folderComboBox;
    switch (m_importMode) {
    case ExistingFolderMode:
        if (combo->count() == 0)
            return nullptr;
        return combo->currentData(Qt::UserRole).value<Filter *>();
    case NewFolderMode: {
        if (!m_libraryGroup)
            return nullptr;
        // Each call makes and adds another folder, so acceptImport() calls this once and passes
        // the result on in its signal.
        auto *folder = new Folder(m_ui->folderLineEdit->text(), m_libraryGroup, m_libraryGroup,
                                  m_libraryGroup->dataStore(), false);
        m_libraryGroup->addFolder(folder);
        return folder;
    }
    case SharedGroupMode:
        if (combo->count() == 0)
            return nullptr;
        return combo->currentData(Qt::UserRole).value<SharedGroup *>();
    default:
        return nullptr;
    }
}

void ImportReferencesDialog::acceptImport()
{
    emit importConfirmed(chosenFilter());
    m_throbber->throbber()->start();
    m_ui->progressBar->show();
    // Keeps OK from being pressed twice, which would confirm the import again and, in new-folder
    // mode, add a second folder.
    m_ui->buttonBox->setEnabled(false);
    fitHeight();
}

void ImportReferencesDialog::onFinished(int)
{
    m_throbber->throbber()->stop();
    m_ui->progressBar->hide();
    m_ui->buttonBox->setEnabled(true);
    fitHeight();
}

void ImportReferencesDialog::fitHeight()
{
    // The width is fixed; adjustSize alone leaves the wrapped text too little
    // room, so the height is taken for that width.
    layout()->activate();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                     : sizeHint().height();
    resize(width(), height);
}

void ImportReferencesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Comes in front of the word processor the user is working in.
    WindowManagementUtils::raiseWindow(winId(), false);
    raise();
    activateWindow();
}

void ImportReferencesDialog::closeEvent(QCloseEvent *event)
{
    // Only OK (then the formatter) or Cancel end the question.
    event->ignore();
}

#include "moc_ImportReferencesDialog.cpp"
