#include "CrashHandler.h"

#include "shared/log/ApplicationLog.h"
#include "shared/settings/SettingStore.h"
#include "shared/text/DateUtils.h"

// A crash more than three hours after the previous start no longer counts as
// part of a run of crashes.
static const quint32 crashHandlerRecentCrashSeconds = 10800;

CrashHandler::CrashHandler(SettingStore *store, const QString &name, const QString &version)
    : m_store(store)
    , m_group(name.isEmpty() ? QStringLiteral("CrashReport") : QStringLiteral("CrashReport ") + name)
    , m_version(version)
{
    m_lastRunExitedCleanly = m_store->value(key("%1/lastRunExitedCleanly"), true).toBool();
    m_crashCount = m_store->value(key("%1/crashCount"), 0).toInt();
    m_runCount = m_store->value(key("%1/runCount"), 0).toInt();
    m_lastRunVersion = m_store->value(key("%1/lastRunVersion"), QString()).toString();
    m_consecutiveCrashCount = m_store->value(key("%1/consecutiveCrashCount"), 0).toInt();
    m_lastStartTime = m_store->value(key("%1/lastStartTime"), 0).toInt();
}

int CrashHandler::consecutiveCrashCount() const
{
    if (m_lastStartTime == 0)
        return 0;
    // Unsigned on purpose: a start time in the future wraps to a huge age.
    const quint32 age = now() - quint32(m_lastStartTime);
    return age <= crashHandlerRecentCrashSeconds ? m_consecutiveCrashCount : 0;
}

void CrashHandler::setClock(const Clock &clock)
{
    m_clock = clock;
}

void CrashHandler::notifyStartup()
{
    if (m_lastRunExitedCleanly) {
        m_consecutiveCrashCount = 0;
    } else {
        ++m_crashCount;
        ++m_consecutiveCrashCount;
    }
    ++m_runCount;

    // The counts themselves are stored only at a clean shutdown, so a run
    // that dies leaves the previous clean totals behind.
    m_store->setValue(key("%1/consecutiveCrashCount"), m_consecutiveCrashCount);
    m_store->setValue(key("%1/lastRunExitedCleanly"), false);
    m_store->setValue(key("%1/lastRunVersion"), m_version);
    m_store->setValue(key("%1/lastStartTime"), now());
    m_store->sync();

    LOG << "starting up version" << m_version;
    LOG << (m_lastRunExitedCleanly ? "last run exited cleanly" : "last run did not exit cleanly");
    LOG << "run count" << m_runCount << "crash count" << m_crashCount;
}

void CrashHandler::notifyShutdown()
{
    m_store->setValue(key("%1/lastRunExitedCleanly"), true);
    m_store->setValue(key("%1/crashCount"), m_crashCount);
    m_store->setValue(key("%1/runCount"), m_runCount);
    m_store->sync();

    LOG << "shutting down version" << m_version;
}

QString CrashHandler::key(const char *pattern) const
{
    return QString::fromLatin1(pattern).arg(m_group);
}

quint32 CrashHandler::now() const
{
    return m_clock ? m_clock() : DateUtils::currentUnixTimestamp();
}

#include "moc_CrashHandler.cpp"
