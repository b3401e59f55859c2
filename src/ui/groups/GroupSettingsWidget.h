#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include "shared/account/Account.h"
#include "ui/webViews/WebEnums.h"

class AllDocSettingsWidget;
class EventLog;
class Filter;
class FolderPresenter;
class FolderSettingsWidget;
class GroupBaseWidget;
class MyPublicationsFilter;
class QPushButton;
class QStackedWidget;
class RemoteDataStore;
class SharedGroupSettingsWidget;

namespace Ui {
class groupSettingsWidget;
}

// The strip above the documents list: the selected collection's icon, name
// and creator or owner, its "Edit Settings" button and a spinner. The button
// swaps the main window's stack between the collection's views and the
// collection's file-sync page (a folder's, the library's or a shared group's).
class GroupSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GroupSettingsWidget(QWidget *parent = nullptr);
    ~GroupSettingsWidget() override;

    void setRemoteDataStore(RemoteDataStore *store);
    void setMyPublicationsFilter(MyPublicationsFilter *filter);
    void setAllDocumentsFilter(Filter *filter);
    void setFolderPresenter(FolderPresenter *presenter);
    void setAccount(const Account &account);
    void setEventLog(EventLog *eventLog);
    void setStackedWidget(QStackedWidget *stacked);

    Filter *filter() const;
    bool settingsVisible() const { return m_settingsVisible; }
    bool optionsChanged() const { return m_optionsChanged; }
    WebEnums::GroupSettingsAction currentAction() const { return m_currentAction; }
    QWidget *headerWidget() const;
    QPushButton *editSettingsButton() const;
    EventLog *eventLog() const { return m_eventLog; }
    bool filterHasSettings(Filter *filter = nullptr) const;
    FolderSettingsWidget *folderSettings() const { return m_folderSettings; }
    AllDocSettingsWidget *allDocSettings() const { return m_allDocSettings; }
    SharedGroupSettingsWidget *sharedGroupSettings() const { return m_sharedGroupSettings; }
    // The header line as shown.
    QString titleText() const;

    void setFilter(Filter *filter);
    void dismissAndHide();
    void createGroup();
    // The group form is on the stack.
    bool isCreatingGroup() const;
    void deleteCurrentSharedGroup();
    void updateUIonSync(bool syncing);
    void setSimpleMode(const QString &name, const QIcon &icon);

signals:
    void synchronizeSettings();
    void showGroupTab(int index);
    void showJoinCorvantaForm(QString referrerTag);
    void settingsVisibilityChanged(bool visibility);
    void selectFilter(Filter *filter);

public slots:
    void showSettings(WebEnums::GroupSettingsAction action);
    void hideSettings();
    void hideThrobber();
    void showThrobber();

private slots:
    void showSettings();
    void closeSettings();
    void setOptionsChanged(bool changed);
    void updateTitle();
    void toggleEditSettings();
    void childWidgetFinished(Filter *group);
    void onSettingsChanged(bool changed);
    void openCreatorLink(const QString &link);
    void syncFinished();
    void showDeleteGroupWidget();
    void deleteCurrentLocalSharedGroup();

private:
    void runHidingSteps();
    void updateIcon(Filter *filter);
    void updateTitle(Filter *filter);
    QString formatFilterNameForHeader(const QString &name, int maxWidth, int *width) const;
    // Puts a group panel on the stack in place of the current page.
    void showChildWidget(GroupBaseWidget *panel);
    // Removes the open group panel and shows the page it covered. A panel
    // that gives way to another ends so, choosing no collection: the tree's
    // report of a choice would only come once the new panel is open, and
    // would close it or cover it with the collection's views.
    void removeChildWidget();
    void repaintPages();

    QPointer<Filter> m_displayFilter;
    QPointer<Filter> m_filter;
    Ui::groupSettingsWidget *ui;
    RemoteDataStore *m_remoteDataStore = nullptr;
    MyPublicationsFilter *m_myPublicationsFilter = nullptr;
    Filter *m_allDocumentsFilter = nullptr;
    FolderPresenter *m_folderPresenter = nullptr;
    Account m_account;
    bool m_optionsChanged = false;
    WebEnums::GroupSettingsAction m_currentAction = WebEnums::NoGroupSettingsAction;
    QStackedWidget *m_stackedWidget = nullptr;
    int m_previousIndex = 0;
    FolderSettingsWidget *m_folderSettings;
    AllDocSettingsWidget *m_allDocSettings;
    SharedGroupSettingsWidget *m_sharedGroupSettings;
    bool m_settingsVisible = true;
    EventLog *m_eventLog = nullptr;
    // The open create or remove panel, at most one.
    QPointer<GroupBaseWidget> m_childWidget;
    // A group just created, selected once the group list has been synced.
    QString m_pendingGroupUuid;
};
