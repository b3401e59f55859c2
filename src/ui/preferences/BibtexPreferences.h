#pragma once

#include <QString>

#include "ui/preferences/AbstractPreferencesWidget.h"

class EventLog;
class QButtonGroup;
class ServiceScheduler;
class Ui_BibtexPreferences;

// The "BibTeX" page of the preferences: the export options and the BibTeX
// file syncing, kept in the open library's own setting store; a save tells
// the running sync service to read them again.
class BibtexPreferences : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    BibtexPreferences(ServiceScheduler *scheduler, EventLog *log, QWidget *parent = nullptr);
    ~BibtexPreferences() override;

    bool isChanged() const override;
    QString label() const override;

    void setSyncOptionsEnabled(bool enabled);
    // Puts the citation key field first among every type's extra fields, or
    // takes it out of them.
    static void setCitationKeyFieldVisible(bool visible);

public slots:
    void loadSettings() override;
    bool saveSettings() override;

private slots:
    void enabledChanged(bool enabled);
    void syncModeChanged();
    void syncPathChanged(const QString &path);
    void setModified();
    void selectSyncFolder();

private:
    QButtonGroup *m_modeGroup;
    bool m_changed = false;
    ServiceScheduler *m_scheduler;
    EventLog *m_eventLog;
    Ui_BibtexPreferences *m_ui;
};
