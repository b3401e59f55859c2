#pragma once

#include <QString>

#include "ui/preferences/AbstractPreferencesWidget.h"

class FolderManagerImport;

// The "Zotero" page of the preferences for continuous import from a local
// Zotero database, shown instead of the web library page when the import
// goes through the database; its controls come with that import.
class ZoteroCiteULikeForm : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    ZoteroCiteULikeForm(FolderManagerImport *importer, QWidget *parent = nullptr);

    bool isChanged() const override;
    QString label() const override;

public slots:
    void loadSettings() override;
    bool saveSettings() override;

private:
    FolderManagerImport *m_importer;
};
