#pragma once

#include <QString>
#include <QVariant>

// A flat key-value place where settings live, addressed by key name: the
// global settings file, a view of it, or an account database's table.
//
// Settings objects cache what they read. Every implementation therefore wraps
// each change of its stored values (set, remove, clear, and a sync that may
// pick up changes made elsewhere) in a ChangeScope, begun before the change
// can be seen.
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

    // Marks a change of setting values, in any store or run-only map, as under
    // way for its lifetime. A change is seen before it ends, so a value read
    // meanwhile may be the old or the new one.
    class ChangeScope
    {
    public:
        ChangeScope();
        ~ChangeScope();
        Q_DISABLE_COPY(ChangeScope)
    };

    // Whether no change is under way; then *tag names the settings' present
    // state. A value read after a true answer may be cached under that tag
    // when a second call afterwards gives true and the same tag, and the
    // cached value stays good while calls give true and that tag.
    static bool stableState(quint64 *tag);
};
