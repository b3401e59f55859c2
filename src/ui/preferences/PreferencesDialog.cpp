#include "ui/preferences/PreferencesDialog.h"

#include <QPushButton>

#include "data/RemoteDataStore.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "ui/preferences/BibtexPreferences.h"
#include "ui/preferences/FieldsForm.h"
#include "ui/preferences/FolderMonitorForm.h"
#include "ui/preferences/OrganizerPreferencesController.h"
#include "ui/preferences/ProxySettingsForm.h"
#include "ui/preferences/ZoteroApiConfiguration.h"
#include "ui/preferences/ZoteroCiteULikeForm.h"
#include "ui_PreferencesDialog.h"

PreferencesDialog::PreferencesDialog(FolderManagerImport *folderManagerImport,
                                     ServiceScheduler *serviceScheduler, Organizer *organizer,
                                     EventLog *eventLog, QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui_PreferencesDialogClass)
    , m_zoteroWithApi(Settings::global()->value(Settings::Feature_ZoteroImportWithApi).toBool())
{
    m_ui->setupUi(this);
    setWindowTitle(tr("Preferences"));

    if (m_zoteroWithApi) {
        auto *zotero = new ZoteroApiConfiguration(this);
        connect(zotero, &ZoteroApiConfiguration::importRequested, this,
                &PreferencesDialog::zoteroImportRequested, Qt::QueuedConnection);
        m_zoteroPage = zotero;
    } else {
        m_zoteroPage = new ZoteroCiteULikeForm(folderManagerImport, this);
        connect(m_zoteroPage, &AbstractPreferencesWidget::settingsSaved, this,
                &PreferencesDialog::zoteroDbSyncSettingsChanged);
    }
    m_organizerPreferences = new OrganizerPreferencesController(this);
    m_organizerPreferences->setOrganizer(organizer);
    m_fieldsForm = new FieldsForm(this);
    m_bibtexPreferences = new BibtexPreferences(serviceScheduler, eventLog, this);
    m_folderMonitorForm = new FolderMonitorForm(folderManagerImport, this);
    m_proxySettingsForm = new ProxySettingsForm(this);

    m_pages = {m_fieldsForm,        m_organizerPreferences, m_folderMonitorForm,
               m_bibtexPreferences, m_zoteroPage,           m_proxySettingsForm};
    for (AbstractPreferencesWidget *page : qAsConst(m_pages)) {
        m_ui->tabWidget->addTab(page, page->label());
        connect(page, &AbstractPreferencesWidget::formChanged, this,
                &PreferencesDialog::updateButtonBox);
    }
    m_ui->tabWidget->setCurrentWidget(m_fieldsForm);

    connect(m_fieldsForm, &AbstractPreferencesWidget::settingsSaved, this,
            &PreferencesDialog::documentDetailsFieldsChanged);
    connect(m_organizerPreferences, &AbstractPreferencesWidget::settingsSaved, this,
            &PreferencesDialog::organizerSettingsChanged);
    connect(m_proxySettingsForm, &AbstractPreferencesWidget::settingsSaved, this,
            &PreferencesDialog::proxySettingsChanged);

    connect(this, &QDialog::accepted, this, &PreferencesDialog::saveSettings);
    connect(m_ui->buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &PreferencesDialog::saveSettings);
    connect(this, &PreferencesDialog::changesSaved, this, &PreferencesDialog::hideAcceptedDialog);

    reloadSettings();
}

PreferencesDialog::~PreferencesDialog()
{
    delete m_ui;
}

AbstractPreferencesWidget *PreferencesDialog::page(Tab tab) const
{
    switch (tab) {
    case ProxySettingsTab:
        return m_proxySettingsForm;
    case FolderMonitoringTab:
        return m_folderMonitorForm;
    case MetadataFieldsTab:
        return m_fieldsForm;
    case ZoteroSettingsTab:
        return m_zoteroPage;
    case BibtexSettingsTab:
        return m_bibtexPreferences;
    }
    return nullptr;
}

void PreferencesDialog::selectTab(Tab tab)
{
    if (AbstractPreferencesWidget *selected = page(tab))
        m_ui->tabWidget->setCurrentWidget(selected);
}

void PreferencesDialog::selectType(DocumentEnums::Type type)
{
    m_fieldsForm->setSelectedType(type);
}

void PreferencesDialog::setOrganizer(Organizer *organizer)
{
    m_organizerPreferences->setOrganizer(organizer);
}

void PreferencesDialog::reloadSettings()
{
    for (AbstractPreferencesWidget *page : qAsConst(m_pages))
        page->loadSettings();
    m_organizerPreferences->loadSettings();
    updateButtonBox();
}

bool PreferencesDialog::hasChanges() const
{
    for (AbstractPreferencesWidget *page : qAsConst(m_pages)) {
        if (page->isChanged())
            return true;
    }
    return false;
}

ZoteroApiConfiguration *PreferencesDialog::zoteroApiConfiguration() const
{
    return m_zoteroWithApi ? static_cast<ZoteroApiConfiguration *>(m_zoteroPage) : nullptr;
}

void PreferencesDialog::updateButtonBox()
{
    bool changed = false;
    for (AbstractPreferencesWidget *page :
         {static_cast<AbstractPreferencesWidget *>(m_fieldsForm),
          static_cast<AbstractPreferencesWidget *>(m_folderMonitorForm),
          static_cast<AbstractPreferencesWidget *>(m_proxySettingsForm),
          static_cast<AbstractPreferencesWidget *>(m_organizerPreferences), m_zoteroPage,
          static_cast<AbstractPreferencesWidget *>(m_bibtexPreferences)}) {
        if (page->isChanged()) {
            changed = true;
            break;
        }
    }
    const bool valid = !m_proxySettingsForm->isInvalid();
    m_ui->buttonBox->button(QDialogButtonBox::Apply)->setEnabled(changed && valid);
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(valid);
}

void PreferencesDialog::saveSettings()
{
    // The organiser may ask about its folder; its answer comes before the
    // other pages are written. A page that refuses stays changed.
    if (m_organizerPreferences->isChanged())
        m_organizerPreferences->saveSettings();
    for (AbstractPreferencesWidget *page : qAsConst(m_pages)) {
        if (page->isChanged())
            page->saveSettings();
    }
    emit changesSaved();
    updateButtonBox();
}

void PreferencesDialog::accept()
{
    // The save runs from accepted(); hideAcceptedDialog() then closes.
    m_accepted = true;
    emit accepted();
}

void PreferencesDialog::hideAcceptedDialog()
{
    if (!m_accepted)
        return;
    m_accepted = false;
    setResult(QDialog::Accepted);
    hide();
}

void PreferencesDialog::on_tabWidget_currentChanged(int index)
{
    if (index >= 0 && index < m_pages.size())
        m_pages.at(index)->initialize();
}

void PreferencesDialog::setZoteroApiConfigurationPane()
{
    if (!m_zoteroWithApi)
        return;
    if (!m_resumeConnected) {
        connect(this, &QDialog::accepted, this, &PreferencesDialog::resumeCorvantaSyncAndBackup);
        connect(this, &QDialog::rejected, this, &PreferencesDialog::resumeCorvantaSyncAndBackup);
        m_resumeConnected = true;
    }
    ZoteroApiConfiguration *zotero = zoteroApiConfiguration();
    // A second preparation before a close would suspend twice and resume once.
    if (!m_suspended) {
        m_syncStore
                = IDatabaseService::instance()->dataStore().dynamicCast<RemoteDataStore>().data();
        m_backupService = BackupService::instance();
        if (m_syncStore)
            m_syncStore->suspendAutoHourlySync();
        m_backupService->suspendAutoBackups();
        m_suspended = true;
    }

    if (m_syncStore && m_syncStore->isSyncing()) {
        zotero->setEnabled(false);
        zotero->showWarningMessage(tr("Zotero import/export is temporarily disabled because "
                                      "Corvanta is syncing. Please wait."));
        connect(m_syncStore.data(), &RemoteDataStore::syncFinished, this,
                &PreferencesDialog::enableZoteroPane,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    } else if (m_backupService->isBackupRunning()) {
        zotero->setEnabled(false);
        zotero->showWarningMessage(tr("Zotero import/export is temporarily disabled because "
                                      "Corvanta is backing up. Please wait."));
        connect(m_backupService.data(), &BackupService::backupFinished, this,
                &PreferencesDialog::enableZoteroPane,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
}

void PreferencesDialog::enableZoteroPane()
{
    if (!m_zoteroWithApi)
        return;
    if (m_syncStore)
        disconnect(m_syncStore.data(), &RemoteDataStore::syncFinished, this,
                   &PreferencesDialog::enableZoteroPane);
    if (m_backupService)
        disconnect(m_backupService.data(), &BackupService::backupFinished, this,
                   &PreferencesDialog::enableZoteroPane);
    ZoteroApiConfiguration *zotero = zoteroApiConfiguration();
    zotero->setEnabled(true);
    zotero->hideWarningMessage();
}

void PreferencesDialog::resumeCorvantaSyncAndBackup()
{
    if (!m_zoteroWithApi || !m_suspended)
        return;
    m_suspended = false;
    if (m_syncStore)
        m_syncStore->resumeAutoHourlySync(false);
    if (m_backupService)
        m_backupService->resumeAutoBackups();
}

#include "moc_PreferencesDialog.cpp"
