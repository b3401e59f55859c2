#pragma once

#include <QObject>
#include <QString>

#include <functional>

class SettingStore;

// Tells at start-up whether the previous run ended cleanly, and keeps counts
// of runs and crashes across runs in a setting store.
class CrashHandler : public QObject
{
    Q_OBJECT
public:
    // Seconds since 1970-01-01 UTC.
    using Clock = std::function<quint32()>;

    CrashHandler(SettingStore *store, const QString &name, const QString &version);

    bool lastRunExitedCleanly() const { return m_lastRunExitedCleanly; }
    int crashCount() const { return m_crashCount; }
    int runCount() const { return m_runCount; }
    // The consecutive crash count while the previous start is at most three
    // hours ago, else 0.
    int consecutiveCrashCount() const;
    QString lastRunApplicationVersion() const { return m_lastRunVersion; }
    int lastStartTime() const { return m_lastStartTime; }

    // Replaces the wall clock, for tests.
    void setClock(const Clock &clock);

public slots:
    void notifyStartup();
    void notifyShutdown();

private:
    QString key(const char *pattern) const;
    quint32 now() const;

    SettingStore *m_store;
    QString m_group;
    QString m_version;
    Clock m_clock;
    bool m_lastRunExitedCleanly;
    int m_crashCount;
    int m_runCount;
    QString m_lastRunVersion;
    int m_consecutiveCrashCount;
    int m_lastStartTime;
};
