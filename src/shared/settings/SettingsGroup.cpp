#include "SettingsGroup.h"

#include "libCorvanta/FatalError.h"

SettingsGroup::SettingsGroup(SettingStore *store)
    : m_store(store)
{ }

SettingsGroup::~SettingsGroup() = default;

void SettingsGroup::beginGroup(const QString &name)
{
    m_groups.push(name);
}

void SettingsGroup::endGroup()
{
    CORVANTA_ASSERT(!m_groups.isEmpty());
    m_groups.pop();
}

QString SettingsGroup::fullKeyName(const QString &key) const
{
    QString name;
    for (const QString &group : m_groups)
        name += group + QLatin1Char('/');
    return name + key;
}

void SettingsGroup::setValue(const QString &key, const QVariant &value)
{
    m_store->setValue(fullKeyName(key), value);
}

QVariant SettingsGroup::value(const QString &key, const QVariant &defaultValue) const
{
    return m_store->value(fullKeyName(key), defaultValue);
}

void SettingsGroup::remove(const QString &key)
{
    m_store->remove(fullKeyName(key));
}

void SettingsGroup::clear()
{
    m_store->clear();
}

void SettingsGroup::sync()
{
    m_store->sync();
}

bool SettingsGroup::isThreadSafe() const
{
    return false;
}
