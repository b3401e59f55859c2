#include "GlobalSettingStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <memory>

#include "libCorvanta/FileSystemUtils.h"
#include "shared/jobs/LockOrder.h"

namespace {

// On Linux the file sits directly in the configuration folder, like the data
// and cache folders, which have no organisation level either.
QString globalSettingsFileStem()
{
    QString stem = QCoreApplication::applicationName();
    stem.remove(QRegularExpression(QStringLiteral("\\s")));
    return stem;
}

// The QSettings objects of one file, on whichever threads, share its contents
// (and Qt makes and frees them as those objects come and go) under a lock of
// Qt's that the thread sanitizer cannot see. Every use here is made under
// this lock as well, so the order Qt keeps is visible; it serialises nothing
// Qt does not already serialise.
QBasicMutex settingsLock;

using SettingsLocker = LockOrder::MutexLocker<QBasicMutex>;

// A thread's QSettings. Qt writes the pending changes on a later turn of the
// thread's event loop, outside the store's calls: under the lock as well.
class LockedSettings : public QSettings
{
public:
    using QSettings::QSettings;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QSettings::event(event);
        const SettingsLocker locker(&settingsLock);
        return QSettings::event(event);
    }
};

QString settingsFileName()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, globalSettingsFileStem())
            .fileName();
}

} // namespace

// Owned by the thread storage, which deletes it when its thread ends.
class GlobalSettingStore::ThreadSettings
{
public:
    explicit ThreadSettings(QSettings *settings)
        : m_settings(settings)
    { }

    ~ThreadSettings()
    {
        const SettingsLocker locker(&settingsLock);
        m_settings.reset();
    }

    QSettings *settings() const { return m_settings.get(); }

private:
    std::unique_ptr<QSettings> m_settings;
};

GlobalSettingStore::GlobalSettingStore() = default;

GlobalSettingStore::~GlobalSettingStore()
{
    // Writes this thread's pending changes; other threads' objects go with
    // their threads.
    m_settings.setLocalData(nullptr);
}

QSettings *GlobalSettingStore::settings() const
{
    const SettingsLocker locker(&settingsLock);
    return threadSettings();
}

QSettings *GlobalSettingStore::threadSettings() const
{
    if (!m_settings.hasLocalData() || !m_settings.localData()) {
        // Made private before the first write: it may hold the database's
        // base key and the user's paths. The file keeps its mode when Qt
        // replaces it.
        // The folder is the user's configuration folder: made private only
        // when it is made here.
        const QString path = settingsFileName();
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder))
            FileSystemUtils::mkPrivatePath(folder);
        FileSystemUtils::makePrivateFile(path);
        m_settings.setLocalData(new ThreadSettings(new LockedSettings(
                QSettings::NativeFormat, QSettings::UserScope, globalSettingsFileStem())));
    }
    return m_settings.localData()->settings();
}

QString GlobalSettingStore::fileName()
{
    const SettingsLocker locker(&settingsLock);
    return settingsFileName();
}

// Qt's settings keep the key of a change until the file is written, maybe
// by another thread, which then frees it. The copy they keep is made, and
// this thread's share of it dropped, under the lock: the caller's own key
// is never handed to that other thread.
namespace {
QString keptKey(const QString &key)
{
    return QString(key.constData(), key.size());
}
} // namespace

void GlobalSettingStore::setValue(const QString &key, const QVariant &value)
{
    const ChangeScope change;
    const SettingsLocker locker(&settingsLock);
    threadSettings()->setValue(keptKey(key), value);
}

QVariant GlobalSettingStore::value(const QString &key, const QVariant &defaultValue) const
{
    const SettingsLocker locker(&settingsLock);
    return threadSettings()->value(key, defaultValue);
}

void GlobalSettingStore::remove(const QString &key)
{
    const ChangeScope change;
    const SettingsLocker locker(&settingsLock);
    threadSettings()->remove(keptKey(key));
}

void GlobalSettingStore::clear()
{
    const ChangeScope change;
    const SettingsLocker locker(&settingsLock);
    threadSettings()->clear();
}

void GlobalSettingStore::sync()
{
    const ChangeScope change;
    const SettingsLocker locker(&settingsLock);
    threadSettings()->sync();
}

bool GlobalSettingStore::isThreadSafe() const
{
    return true;
}
