#include "ui/preferences/OrganizerPreferencesController.h"

#include <QDir>
#include <QGroupBox>
#include <QMessageBox>

#include "organizer/Organizer.h"
#include "ui/preferences/OrganizerTidyDialog.h"
#include "ui_OrganizerPreferencesController.h"

OrganizerPreferencesController::OrganizerPreferencesController(QWidget *parent)
    : AbstractPreferencesWidget(parent)
    , m_ui(new Ui_OrganizerPreferencesController)
{
    m_ui->setupUi(this);
    m_ui->fileOrganizerForm->setFormType(OrganizerForm::OrganiseFilesForm);
    m_ui->folderSortForm->setFormType(OrganizerForm::OrganiseFoldersForm);

    const auto pages = findChildren<AbstractPreferencesWidget *>();
    for (AbstractPreferencesWidget *page : pages)
        connect(page, &AbstractPreferencesWidget::formChanged, this,
                &AbstractPreferencesWidget::formChanged);
    const auto boxes = findChildren<QGroupBox *>();
    for (QGroupBox *box : boxes)
        connect(box, &QGroupBox::toggled, this, &AbstractPreferencesWidget::formChanged);
    connect(m_ui->organizerFolderForm, &OrganizerFolderForm::formChanged, this,
            &AbstractPreferencesWidget::formChanged);
    connect(this, &AbstractPreferencesWidget::formChanged, this,
            &OrganizerPreferencesController::settingChanged);
    connect(m_ui->organizerFolderForm, &OrganizerFolderForm::formChanged, this,
            &OrganizerPreferencesController::locationChanged);
    connect(m_ui->groupOrganizeMyFiles, &QGroupBox::toggled, m_ui->groupRenameFiles,
            &QWidget::setEnabled);
    connect(m_ui->groupOrganizeMyFiles, &QGroupBox::toggled, m_ui->groupSortFiles,
            &QWidget::setEnabled);
    connect(m_ui->organizerFolderForm, &OrganizerFolderForm::folderUpdated, m_ui->folderSortForm,
            &OrganizerForm::updateExampleOrganizerLocation);
    connect(m_ui->organizerFolderForm, &OrganizerFolderForm::tidyButtonClicked, this,
            &OrganizerPreferencesController::tidyUpOrganizerFolder);
}

OrganizerPreferencesController::~OrganizerPreferencesController()
{
    delete m_ui;
}

void OrganizerPreferencesController::setOrganizer(Organizer *organizer)
{
    m_organizer = organizer;
    m_ui->fileOrganizerForm->setOrganizer(organizer);
    m_ui->folderSortForm->setOrganizer(organizer);
}

bool OrganizerPreferencesController::isChanged() const
{
    return m_changed;
}

QString OrganizerPreferencesController::label() const
{
    return tr("File Organizer");
}

void OrganizerPreferencesController::loadSettings()
{
    if (!m_organizer)
        return;
    m_ui->organizerFolderForm->loadSettings(m_organizer);
    m_ui->fileOrganizerForm->loadSettings();
    m_ui->folderSortForm->loadSettings();
    const bool copying = m_organizer->copyToCollectionEnabled();
    m_ui->groupOrganizeMyFiles->setChecked(copying);
    m_ui->groupRenameFiles->setEnabled(copying);
    m_ui->groupSortFiles->setEnabled(copying);
    m_ui->groupRenameFiles->setChecked(m_organizer->renameEnabled());
    m_ui->groupSortFiles->setChecked(m_organizer->subFoldersEnabled());
    m_changed = false;
    m_locationChanged = false;
}

bool OrganizerPreferencesController::saveSettings()
{
    if (!m_changed || !m_organizer)
        return true;
    if (m_locationChanged && !checkLocation())
        return false;
    m_organizer->setCopyToCollectionEnabled(m_ui->groupOrganizeMyFiles->isChecked());
    m_ui->organizerFolderForm->saveSettings(m_organizer);
    m_ui->fileOrganizerForm->saveSettings();
    m_ui->folderSortForm->saveSettings();
    m_changed = false;
    m_locationChanged = false;
    if (m_ui->groupOrganizeMyFiles->isChecked()) {
        // The folder is there from now on, before any file is copied into it.
        m_organizer->makeOrganizerFolder();
        emit settingsSaved();
    }
    return true;
}

bool OrganizerPreferencesController::checkLocation() const
{
    const QString folder = m_ui->organizerFolderForm->currentPath();
    const QDir dir(folder);
    if (!dir.exists())
        return true;
    if (dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot).isEmpty())
        return true;
    return confirm(tr("The folder '%1' already has files in it. Do you still want to use it as "
                      "your file organizer folder?")
                           .arg(folder));
}

bool OrganizerPreferencesController::confirm(const QString &text) const
{
    return QMessageBox::question(m_ui->organizerFolderForm->window(), tr("File Organizer"), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
}

void OrganizerPreferencesController::settingChanged()
{
    m_changed = true;
}

void OrganizerPreferencesController::locationChanged()
{
    m_changed = true;
    m_locationChanged = true;
}

void OrganizerPreferencesController::tidyUpOrganizerFolder()
{
    OrganizerTidyDialog dialog(m_organizer, nullptr);
    dialog.scan();
    dialog.exec();
}

#include "moc_OrganizerPreferencesController.cpp"
