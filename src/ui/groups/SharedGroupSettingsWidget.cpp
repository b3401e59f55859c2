/*
 * Switches file syncing for one shared group on or off. Loading disables the page and requests the
 * user's own profile; the reply in gotSelfProfile fills in the checkbox and enables the page
 * unless a sync is running. A toggle that differs from the group's policy enables Save, which
 * writes the policy to the group and asks for a sync. setIsSyncing only stores its flag, so
 * updateUI has to follow it.
 */
#include "ui/groups/SharedGroupSettingsWidget.h"

#include "data/SharedGroup.h"
#include "remote/ApiError.h"
#include "ui/webViews/SelfProfileRequest.h"
#include "ui_SharedGroupSettingsWidget.h"

SharedGroupSettingsWidget::SharedGroupSettingsWidget(GroupSettingsWidget *owner, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SharedGroupSettingsWidget)
    , m_groupSettingsWidget(owner)
{
    ui->setupUi(this);
    connect(ui->saveButton, &QPushButton::clicked, this,
            &SharedGroupSettingsWidget::onClickedSaveButton);
    // Connected after the slot above, and Qt runs them in that order: the policy is stored before
    // the page is closed.
    connect(ui->saveButton, &QPushButton::clicked, this,
            &SharedGroupSettingsWidget::onClickedSaveCancelButtons);
    connect(ui->cancelButton, &QPushButton::clicked, this,
            &SharedGroupSettingsWidget::onClickedSaveCancelButtons);
    connect(ui->syncStatusCheckBox, &QCheckBox::toggled, this,
            &SharedGroupSettingsWidget::onToggledGroupSyncOption);
    connect(this, &SharedGroupSettingsWidget::settingsChanged, this,
            &SharedGroupSettingsWidget::onSettingsChanged);
}

SharedGroupSettingsWidget::~SharedGroupSettingsWidget()
{
    // Comes before the form is deleted, because a late reply would write to its controls.
    m_profileConnections.disconnectAll();
    delete ui;
}

void SharedGroupSettingsWidget::loadSettings(Filter *filter, QString)
{
    setEnabled(false);
    // Null for any other kind of collection; the box then ends up unchecked and saving changes no
    // policy.
    m_group = qobject_cast<SharedGroup *>(filter);
    fetchProfile();
}

void SharedGroupSettingsWidget::updateUI()
{
    if (m_isSyncing)
        setEnabled(false);
    else
        fetchProfile();
}

void SharedGroupSettingsWidget::setIsSyncing(bool syncing)
{
    m_isSyncing = syncing;
}

void SharedGroupSettingsWidget::fetchProfile()
{
    requestSelfProfile(this, &m_profileConnections, &SharedGroupSettingsWidget::gotSelfProfile,
                       &SharedGroupSettingsWidget::gotSelfProfileFailure);
}

void SharedGroupSettingsWidget::gotSelfProfile(const CorvantaWebProfile::Pointer &profile)
{
    if (!profile)
        return;
    m_profileConnections.disconnectAll();
    ui->saveButton->setEnabled(false);
    if (!m_isSyncing)
        setEnabled(true);
    ui->syncStatusCheckBox->setEnabled(SyncedFilter::canSync(profile->librarySyncPolicy()));
    // This may fire toggled, but the new state equals the group's policy, so
    // onToggledGroupSyncOption stays silent and Save remains disabled.
    ui->syncStatusCheckBox->setChecked(m_group && SyncedFilter::canSync(m_group->syncPolicy()));
}

void SharedGroupSettingsWidget::gotSelfProfileFailure(const ApiError &)
{
    m_profileConnections.disconnectAll();
    setEnabled(true);
}

void SharedGroupSettingsWidget::onToggledGroupSyncOption(bool checked)
{
    if (m_group && checked != SyncedFilter::canSync(m_group->syncPolicy()))
        emit settingsChanged(true);
}

void SharedGroupSettingsWidget::onSettingsChanged(bool changed)
{
    ui->saveButton->setEnabled(changed);
}

void SharedGroupSettingsWidget::onClickedSaveButton()
{
    if (m_group) {
        m_group->setSyncPolicy(ui->syncStatusCheckBox->isChecked() ? SyncedFilter::SyncAllFiles
                                                                   : SyncedFilter::SyncNoFiles);
    }
    emit synchronizeSettings();
}

#include "moc_SharedGroupSettingsWidget.cpp"
