#pragma once

#include <QPointer>
#include <QWidget>

#include "data/CorvantaWebProfile.h"
#include "shared/eventloop/MetaObjectConnectionList.h"

class ApiError;
class Filter;
class GroupSettingsWidget;
class SyncedFilter;

namespace Ui {
class FolderSettingsWidget;
}

// The file-sync page of one top-level folder, or of My Publications, whose
// choice lives in the user's profile. Disabled while the library as a whole
// syncs no files.
class FolderSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    FolderSettingsWidget(GroupSettingsWidget *header, QWidget *parent);
    ~FolderSettingsWidget() override;

    void loadSettings(Filter *filter);
    void updateUI();
    void setIsSyncing(bool syncing);

signals:
    void closeSettingsView();
    void settingsChanged(bool changed);
    void synchronizeSettings();

private slots:
    void onClickedSaveButton();
    void onToggledButton(bool checked);
    void onSettingsChanged(bool changed);
    void gotSelfProfile(const CorvantaWebProfile::Pointer &profile);
    void gotSelfProfileFailure(const ApiError &error);

private:
    void fetchProfile();
    // The stored policy the check box stands against.
    bool storedPolicyAllowsSync() const;

    Ui::FolderSettingsWidget *ui;
    bool m_syncFiles = true;
    QPointer<SyncedFilter> m_folder;
    Filter *m_filter = nullptr;
    CorvantaWebProfile::Pointer m_selfProfile;
    GroupSettingsWidget *m_groupSettingsWidget;
    bool m_isSyncing = false;
    MetaObjectConnectionList m_profileConnections;
};
