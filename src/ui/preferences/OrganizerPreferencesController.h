#pragma once

#include <QString>

#include "ui/preferences/AbstractPreferencesWidget.h"

class Organizer;
class Ui_OrganizerPreferencesController;

// The "File Organizer" page of the preferences: the organiser folder, the
// sub-folder and file-name patterns with their switches, and the way to the
// tidy dialog. Asks before it takes a folder that already holds files.
class OrganizerPreferencesController : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    explicit OrganizerPreferencesController(QWidget *parent = nullptr);
    ~OrganizerPreferencesController() override;

    void setOrganizer(Organizer *organizer);

    bool isChanged() const override;
    QString label() const override;

    // True when the folder may be used: it is missing or empty, or the user
    // agreed to use it anyway.
    bool checkLocation() const;
    bool confirm(const QString &text) const;

public slots:
    void loadSettings() override;
    bool saveSettings() override;
    void settingChanged();
    void locationChanged();
    void tidyUpOrganizerFolder();

private:
    Ui_OrganizerPreferencesController *m_ui;
    Organizer *m_organizer = nullptr;
    bool m_changed = false;
    bool m_locationChanged = false;
};
