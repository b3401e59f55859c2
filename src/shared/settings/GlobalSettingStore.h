#pragma once

#include "shared/settings/SettingStore.h"

#include <QThreadStorage>

class QSettings;

// The user's global settings file, in Qt's native format. Each thread works on
// its own QSettings; those of one process share the file's contents, so a
// write on one thread is seen at once on every other.
class GlobalSettingStore : public SettingStore
{
public:
    GlobalSettingStore();
    ~GlobalSettingStore() override;

    void setValue(const QString &key, const QVariant &value) override;
    QVariant value(const QString &key, const QVariant &defaultValue) const override;
    void remove(const QString &key) override;
    void clear() override;
    void sync() override;
    bool isThreadSafe() const override;

    // The calling thread's QSettings, created on its first use.
    QSettings *settings() const;

    // The settings file: "<application name without blanks>.conf" directly in
    // the user's configuration folder.
    static QString fileName();

private:
    class ThreadSettings;

    // settings() for a caller that holds the lock every use is made under.
    QSettings *threadSettings() const;

    mutable QThreadStorage<ThreadSettings *> m_settings;
};
