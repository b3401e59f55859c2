#pragma once

#include <QString>

#include "ui/preferences/AbstractPreferencesWidget.h"

class DirModelCheckable;
class FolderManagerImport;
class MonitoredFolders;

namespace Ui {
class FolderMonitorFormClass;
}

// The "Watched Folders" page: the folders to watch are ticked in a tree of
// the file system; saving stores them in the account's watched-folder
// database and hands them to the importer. While watching is off, a notice
// offers to switch it on.
class FolderMonitorForm : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    FolderMonitorForm(FolderManagerImport *importer, QWidget *parent = nullptr);
    ~FolderMonitorForm() override;

    bool isChanged() const override { return m_changed; }
    QString label() const override;
    // Builds the tree's model on first use, then loads.
    void initialize() override;

public slots:
    void loadSettings() override;
    bool saveSettings() override;
    void changed();
    // Stores watching as on, enables the tree and starts the monitors.
    void enableMonitoring();

private:
    Ui::FolderMonitorFormClass *m_ui;
    FolderManagerImport *m_importer;
    MonitoredFolders *m_monitoredFolders;
    DirModelCheckable *m_model = nullptr;
    bool m_changed = false;
    bool m_initialized = false;
};
