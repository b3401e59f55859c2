#include "ui/groups/FolderSettingsWidget.h"

#include "data/Folder.h"
#include "remote/ApiError.h"
#include "services/profile/IProfileService.h"
#include "ui/webViews/SelfProfileRequest.h"
#include "ui_FolderSettingsWidget.h"

FolderSettingsWidget::FolderSettingsWidget(GroupSettingsWidget *header, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FolderSettingsWidget)
    , m_groupSettingsWidget(header)
{
    ui->setupUi(this);
    connect(ui->saveButton, &QPushButton::clicked, this, &FolderSettingsWidget::onClickedSaveButton,
            Qt::QueuedConnection);
    connect(ui->saveButton, &QPushButton::clicked, this, &FolderSettingsWidget::closeSettingsView,
            Qt::QueuedConnection);
    connect(ui->cancelButton, &QPushButton::clicked, this, &FolderSettingsWidget::closeSettingsView,
            Qt::QueuedConnection);
    connect(ui->syncCheckBox, &QCheckBox::toggled, this, &FolderSettingsWidget::onToggledButton,
            Qt::QueuedConnection);
    connect(this, &FolderSettingsWidget::settingsChanged, this,
            &FolderSettingsWidget::onSettingsChanged, Qt::QueuedConnection);
}

FolderSettingsWidget::~FolderSettingsWidget()
{
    m_profileConnections.disconnectAll();
    delete ui;
}

void FolderSettingsWidget::loadSettings(Filter *filter)
{
    setEnabled(false);
    m_filter = filter;
    fetchProfile();
}

void FolderSettingsWidget::updateUI()
{
    if (m_isSyncing)
        setEnabled(false);
    else
        fetchProfile();
}

void FolderSettingsWidget::setIsSyncing(bool syncing)
{
    m_isSyncing = syncing;
}

void FolderSettingsWidget::fetchProfile()
{
    requestSelfProfile(this, &m_profileConnections, &FolderSettingsWidget::gotSelfProfile,
                       &FolderSettingsWidget::gotSelfProfileFailure);
}

void FolderSettingsWidget::gotSelfProfileFailure(const ApiError &)
{
    m_profileConnections.disconnectAll();
    setEnabled(true);
}

void FolderSettingsWidget::gotSelfProfile(const CorvantaWebProfile::Pointer &profile)
{
    if (!profile)
        return;
    m_profileConnections.disconnectAll();
    ui->saveButton->setEnabled(false);
    m_selfProfile = profile;
    if (!m_isSyncing)
        setEnabled(true);

    // The toggle below is a load, not a change of the user's.
    const QSignalBlocker blocker(ui->syncCheckBox);
    if (!SyncedFilter::canSync(m_selfProfile->librarySyncPolicy())) {
        ui->syncCheckBox->setEnabled(false);
        m_syncFiles = false;
        ui->syncCheckBox->setChecked(false);
        return;
    }
    m_folder = nullptr;
    for (Filter *filter = m_filter; filter; filter = filter->parentFilter()) {
        if (auto *folder = qobject_cast<Folder *>(filter)) {
            m_folder = folder;
            break;
        }
    }
    m_syncFiles = storedPolicyAllowsSync();
    ui->syncCheckBox->setChecked(m_syncFiles);
    ui->syncCheckBox->setEnabled(true);
}

bool FolderSettingsWidget::storedPolicyAllowsSync() const
{
    if (m_folder)
        return SyncedFilter::canSync(m_folder->syncPolicy());
    return m_selfProfile && SyncedFilter::canSync(m_selfProfile->myPublicationsSyncPolicy());
}

void FolderSettingsWidget::onToggledButton(bool checked)
{
    if (checked != storedPolicyAllowsSync())
        emit settingsChanged(true);
}

void FolderSettingsWidget::onSettingsChanged(bool changed)
{
    ui->saveButton->setEnabled(changed);
}

void FolderSettingsWidget::onClickedSaveButton()
{
    const bool checked = ui->syncCheckBox->isChecked();
    if (checked == m_syncFiles)
        return;
    m_syncFiles = checked;
    const SyncedFilter::SyncPolicy policy
            = checked ? SyncedFilter::SyncAllFiles : SyncedFilter::SyncNoFiles;
    if (m_folder) {
        m_folder->setSyncPolicy(policy);
    } else if (m_selfProfile) {
        m_selfProfile->setMyPublicationsSyncPolicy(policy);
        if (const IProfileService::Pointer profiles = IProfileService::instance())
            profiles->saveProfile(m_selfProfile);
    }
    emit synchronizeSettings();
}

#include "moc_FolderSettingsWidget.cpp"
