#pragma once

#include <QString>

class SettingsGroup;

// Enters a group of a view for the lifetime of the guard.
class ScopedSettingsGroup
{
public:
    ScopedSettingsGroup(const QString &name, SettingsGroup *group);
    ~ScopedSettingsGroup();

    ScopedSettingsGroup(const ScopedSettingsGroup &) = delete;
    ScopedSettingsGroup &operator=(const ScopedSettingsGroup &) = delete;

private:
    SettingsGroup *m_group;
};
