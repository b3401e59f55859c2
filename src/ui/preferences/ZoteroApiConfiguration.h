#pragma once

#include <QString>

#include "ui/preferences/AbstractPreferencesWidget.h"

class Ui_ZoteroApiConfiguration;

// The "Zotero" page of the preferences for the Zotero web library. The
// preferences dialog disables it with a warning while a sync or a backup
// runs; connecting, importing and exporting are added to this page by the
// Zotero web sync.
class ZoteroApiConfiguration : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    explicit ZoteroApiConfiguration(QWidget *parent = nullptr);
    ~ZoteroApiConfiguration() override;

    bool isChanged() const override;
    QString label() const override;

    void showWarningMessage(const QString &text);
    void hideWarningMessage();

public slots:
    void loadSettings() override;
    bool saveSettings() override;

signals:
    void importRequested();

private:
    Ui_ZoteroApiConfiguration *m_ui;
};
