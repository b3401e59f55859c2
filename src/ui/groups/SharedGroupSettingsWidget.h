#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "data/CorvantaWebProfile.h"
#include "shared/eventloop/MetaObjectConnectionList.h"

class ApiError;
class Filter;
class GroupSettingsWidget;
class SharedGroup;

namespace Ui {
class SharedGroupSettingsWidget;
}

// The file-sync page of a shared group: one switch for the group's attached
// files, offered only when the user's own library may sync files (which the
// user's web profile tells).
class SharedGroupSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    SharedGroupSettingsWidget(GroupSettingsWidget *owner, QWidget *parent);
    ~SharedGroupSettingsWidget() override;

    // Starts editing the group; the page stays disabled until the profile
    // answers. The second argument is not used.
    void loadSettings(Filter *filter, QString server = QString());
    void updateUI();
    void setIsSyncing(bool syncing);

signals:
    void onClickedSaveCancelButtons();
    void settingsChanged(bool changed);
    void synchronizeSettings();

public slots:
    void onClickedSaveButton();
    void onToggledGroupSyncOption(bool checked);
    void onSettingsChanged(bool changed);

private slots:
    void gotSelfProfile(const CorvantaWebProfile::Pointer &profile);
    void gotSelfProfileFailure(const ApiError &error);

private:
    void fetchProfile();

    Ui::SharedGroupSettingsWidget *ui;
    GroupSettingsWidget *m_groupSettingsWidget;
    QPointer<SharedGroup> m_group;
    bool m_isSyncing = false;
    MetaObjectConnectionList m_profileConnections;
};
