#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include "data/DocumentEnums.h"
#include "services/backup/BackupService.h"

class AbstractPreferencesWidget;
class BibtexPreferences;
class EventLog;
class FieldsForm;
class FolderManagerImport;
class FolderMonitorForm;
class Organizer;
class OrganizerPreferencesController;
class ProxySettingsForm;
class RemoteDataStore;
class ServiceScheduler;
class Ui_PreferencesDialogClass;
class ZoteroApiConfiguration;

// The tabbed preferences dialog: loads its six pages together, enables Apply
// while one of them is edited and saves only the changed ones. While its
// Zotero web library page may show, the hourly sync and the automatic
// backups wait.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    // The tabs callers may choose; the file organiser's has no value.
    enum Tab {
        ProxySettingsTab = 0,
        FolderMonitoringTab = 1,
        MetadataFieldsTab = 2,
        ZoteroSettingsTab = 3,
        BibtexSettingsTab = 4,
    };
    Q_ENUM(Tab)

    PreferencesDialog(FolderManagerImport *folderManagerImport, ServiceScheduler *serviceScheduler,
                      Organizer *organizer, EventLog *eventLog, QWidget *parent = nullptr);
    ~PreferencesDialog() override;

    void selectTab(Tab tab);
    void selectType(DocumentEnums::Type type);
    void setOrganizer(Organizer *organizer);
    void reloadSettings();
    bool hasChanges() const;
    // The Zotero page when it is the web library page, else null.
    ZoteroApiConfiguration *zoteroApiConfiguration() const;
    // Suspends the hourly sync and the automatic backups for this showing;
    // the page waits, disabled, for a sync or backup that already runs.
    void setZoteroApiConfigurationPane();

public slots:
    void accept() override;
    void updateButtonBox();
    void saveSettings();
    void hideAcceptedDialog();
    void on_tabWidget_currentChanged(int index);
    void enableZoteroPane();
    void resumeCorvantaSyncAndBackup();

signals:
    void documentDetailsFieldsChanged();
    void organizerSettingsChanged();
    void proxySettingsChanged();
    void zoteroDbSyncSettingsChanged();
    void zoteroImportRequested();
    void changesSaved();
    void showJoinCorvantaForm(QString referrerTag);

private:
    AbstractPreferencesWidget *page(Tab tab) const;

    Ui_PreferencesDialogClass *m_ui;
    bool m_zoteroWithApi;
    FieldsForm *m_fieldsForm;
    FolderMonitorForm *m_folderMonitorForm;
    AbstractPreferencesWidget *m_zoteroPage;
    BibtexPreferences *m_bibtexPreferences;
    ProxySettingsForm *m_proxySettingsForm;
    OrganizerPreferencesController *m_organizerPreferences;
    QList<AbstractPreferencesWidget *> m_pages;
    bool m_accepted = false;
    // What the preparation of the current showing suspended, so that its
    // close resumes exactly that once.
    bool m_resumeConnected = false;
    bool m_suspended = false;
    QPointer<RemoteDataStore> m_syncStore;
    BackupService::Pointer m_backupService;
};
