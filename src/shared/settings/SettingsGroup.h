#pragma once

#include "shared/settings/SettingStore.h"

#include <QStack>

// A view of another store that addresses keys below a path of groups: with
// the groups A and B entered, the key c is A/B/c in the inner store. Not for
// concurrent use; clear and sync act on the whole inner store.
class SettingsGroup : public SettingStore
{
public:
    explicit SettingsGroup(SettingStore *store);
    ~SettingsGroup() override;

    void beginGroup(const QString &name);
    void endGroup();
    QString fullKeyName(const QString &key) const;

    void setValue(const QString &key, const QVariant &value) override;
    QVariant value(const QString &key, const QVariant &defaultValue) const override;
    void remove(const QString &key) override;
    void clear() override;
    void sync() override;
    bool isThreadSafe() const override;

private:
    SettingStore *m_store;
    QStack<QString> m_groups;
};
