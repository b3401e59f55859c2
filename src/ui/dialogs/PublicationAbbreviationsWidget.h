#pragma once

#include <QWidget>

#include "shared/settings/Settings.h"

class AbbreviationsModel;
class AbbreviationsStore;
class EventLog;
class PublicationList;
class QAction;
class QMenu;
class ServiceScheduler;
class Ui_PublicationAbbreviationsWidget;

// The journal abbreviations tab of the citation style dialog: the library's
// journal names beside their abbreviations in every list, the choice of the
// list citations use, user lists to create and delete, and periods on or off.
class PublicationAbbreviationsWidget : public QWidget
{
    Q_OBJECT

public:
    enum ListType { UseFullPublicationNames = 0, BundledList = 1, UserList = 2, CreateNewList = 3 };
    Q_ENUM(ListType)

    PublicationAbbreviationsWidget(AbbreviationsStore *store, ServiceScheduler *scheduler,
                                   EventLog *log, QWidget *parent = nullptr);
    ~PublicationAbbreviationsWidget() override;

    void setPublicationList(PublicationList *publications);
    // Writes the lists and tells a BibTeX sync service to pick them up.
    void saveChanges();
    // An empty name selects full journal names.
    void selectListToUse(const QString &name);
    bool validFilename(const QString &name) const;
    // Asks until the name is valid; empty when the user cancelled.
    QString askForListName();
    int comboIndexForList(const QString &name) const;
    int comboIndexUseFullNames() const;
    int citeUsingListType(int index) const;
    void updateDeleteButton();

public slots:
    void showAbbreviationsContextMenu(const QPoint &point);
    void setIncludePeriods(int state);
    void changeList(int list);
    void filterChanged(int filter);
    void deleteList();
    void globalSettingChanged(const Settings::Key &key);
    void copyToClipboard();
    void editCurrentItem();

private:
    Ui_PublicationAbbreviationsWidget *ui;
    AbbreviationsStore *m_store;
    ServiceScheduler *m_scheduler;
    AbbreviationsModel *m_model = nullptr;
    EventLog *m_eventLog;
    QAction *m_copyAction;
    QAction *m_editAction;
    QMenu *m_contextMenu;
};

// The support sentence that ends the panel's error messages.
QString tryAgainMessage();
