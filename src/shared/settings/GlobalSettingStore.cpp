#include "GlobalSettingStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "libCorvanta/FileSystemUtils.h"

namespace {

// On Linux the file sits directly in the configuration folder, like the data
// and cache folders, which have no organisation level either.
QString globalSettingsFileStem()
{
    QString stem = QCoreApplication::applicationName();
    stem.remove(QRegularExpression(QStringLiteral("\\s")));
    return stem;
}

} // namespace

GlobalSettingStore::GlobalSettingStore() = default;

GlobalSettingStore::~GlobalSettingStore()
{
    // Writes this thread's pending changes; other threads' objects go with
    // their threads.
    m_settings.setLocalData(nullptr);
}

QSettings *GlobalSettingStore::settings() const
{
    if (!m_settings.hasLocalData() || !m_settings.localData()) {
        // Made private before the first write: it may hold the database's
        // base key and the user's paths. The file keeps its mode when Qt
        // replaces it.
        // The folder is the user's configuration folder: made private only
        // when it is made here.
        const QString path = fileName();
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder))
            FileSystemUtils::mkPrivatePath(folder);
        FileSystemUtils::makePrivateFile(path);
        m_settings.setLocalData(new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                              globalSettingsFileStem()));
    }
    return m_settings.localData();
}

QString GlobalSettingStore::fileName()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, globalSettingsFileStem())
            .fileName();
}

void GlobalSettingStore::setValue(const QString &key, const QVariant &value)
{
    const ChangeScope change;
    settings()->setValue(key, value);
}

QVariant GlobalSettingStore::value(const QString &key, const QVariant &defaultValue) const
{
    return settings()->value(key, defaultValue);
}

void GlobalSettingStore::remove(const QString &key)
{
    const ChangeScope change;
    settings()->remove(key);
}

void GlobalSettingStore::clear()
{
    const ChangeScope change;
    settings()->clear();
}

void GlobalSettingStore::sync()
{
    const ChangeScope change;
    settings()->sync();
}

bool GlobalSettingStore::isThreadSafe() const
{
    return true;
}
