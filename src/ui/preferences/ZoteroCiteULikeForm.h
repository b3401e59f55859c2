#pragma once

#include <QString>

#include "ui/preferences/AbstractPreferencesWidget.h"

class FolderManagerImport;
class Ui_ZoteroCiteULikeForm;

// The "Zotero" page of the preferences for continuous import from a local
// Zotero database: switches the import on or off and names the database,
// which must be readable and of a Zotero version the reader supports before
// the page saves.
class ZoteroCiteULikeForm : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    ZoteroCiteULikeForm(FolderManagerImport *importer, QWidget *parent = nullptr);
    ~ZoteroCiteULikeForm() override;

    bool isChanged() const override;
    QString label() const override;
    // Every visit to the tab reloads the settings, dropping unsaved edits.
    void initialize() override;

public slots:
    void loadSettings() override;
    bool saveSettings() override;
    void changed();
    void selectZoteroFile();
    void openUrl(const QString &link);

private:
    // The warning shown when the database cannot be used; empty when it can.
    QString databaseProblem(const QString &path) const;

    Ui_ZoteroCiteULikeForm *m_ui;
    // Kept for the watched-folder import; the page itself does not use it.
    FolderManagerImport *m_importer;
    bool m_changed = false;
    bool m_initialized = false;
};
