#include "ScopedSettingsGroup.h"

#include "shared/settings/SettingsGroup.h"

ScopedSettingsGroup::ScopedSettingsGroup(const QString &name, SettingsGroup *group)
    : m_group(group)
{
    m_group->beginGroup(name);
}

ScopedSettingsGroup::~ScopedSettingsGroup()
{
    m_group->endGroup();
}
