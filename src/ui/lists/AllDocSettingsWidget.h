#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "data/CorvantaWebProfile.h"
#include "shared/eventloop/MetaObjectConnectionList.h"

class ApiError;
class Filter;
class Folder;
class GroupSettingsWidget;
class LibraryGroup;
class QTreeWidgetItem;

namespace Ui {
class AllDocSettingsWidget;
}

// The file-sync page of the personal library: one switch for the library and
// a check box per top-level folder and for My Publications. The library's
// and My Publications' choices live in the user's profile, each folder's in
// the folder.
class AllDocSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    AllDocSettingsWidget(GroupSettingsWidget *header, QWidget *parent);
    ~AllDocSettingsWidget() override;

    void loadSettings(Filter *filter);
    void updateUI();
    void setIsSyncing(bool syncing);

signals:
    void onClickedSaveCancelButtons();
    void settingsChanged(bool changed);
    void synchronizeSettings();

private slots:
    void onClickedSaveButton();
    void onToggledProfileSyncOption(bool checked);
    void onSelectedAllFolders();
    void onDeselectedAllFolders();
    void onItemClicked(QTreeWidgetItem *item, int column);
    void onSettingsChanged(bool changed);
    void gotSelfProfile(const CorvantaWebProfile::Pointer &profile);
    void gotSelfProfileFailure(const ApiError &error);

private:
    void fetchProfile();
    void setupTreeWidget(bool libraryOn);
    void setAllRowsChecked(bool checked);

    Ui::AllDocSettingsWidget *ui;
    LibraryGroup *m_libraryGroup = nullptr;
    CorvantaWebProfile::Pointer m_selfProfile;
    QHash<QTreeWidgetItem *, QPointer<Folder>> m_itemFolders;
    QTreeWidgetItem *m_myPublicationsItem = nullptr;
    GroupSettingsWidget *m_groupSettingsWidget;
    bool m_isSyncing = false;
    MetaObjectConnectionList m_profileConnections;
};
