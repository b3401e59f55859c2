#pragma once

#include <QString>
#include <QVariant>

// A flat key-value place where settings live, addressed by key name: the
// global settings file, a view of it, or an account database's table.
//
// Settings objects cache what they read. Every implementation therefore calls
// markChanged() after each change of its stored values (set, remove, clear,
// and a sync that may pick up changes made elsewhere).
class SettingStore
{
public:
    virtual ~SettingStore();
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    // The stored value, or defaultValue when the key is absent.
    virtual QVariant value(const QString &key, const QVariant &defaultValue) const = 0;
    // Also removes every key below the name in stores with groups.
    virtual void remove(const QString &key) = 0;
    virtual void clear() = 0;
    // Makes pending writes durable and picks up changes made elsewhere.
    virtual void sync() = 0;
    virtual bool isThreadSafe() const = 0;

    // A process-wide count of changes to setting values, in any store or run
    // -only map; a value cached while it was N stays good while it is N.
    static quint64 changeCount();
    static void markChanged();
};
