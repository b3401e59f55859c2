/*
 * Checks how the marks left by an earlier run become run counts, crash counts and a count of
 * crashes in a row. A test seeds one group of keys, builds a handler over the store, reports
 * startup and sometimes shutdown, and then compares the handler's getters with the stored values.
 * The two views differ in between: startup stores its marks at once, while the run and crash
 * totals reach the store only at shutdown. One test kills a real child process to see that the
 * start mark survives.
 */
#include "crashReports/CrashHandler.h"

#include <QProcess>
#include <QtTest>

#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "shared/settings/GlobalSettingStore.h"

#include <signal.h>
#include <unistd.h>

using StoredValues = QMap<QString, QVariant>;
// Lets the map serve as a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(StoredValues)

// A run that marks itself as started and then waits to be killed.
static int crashHandlerStartAndWait()
{
    GlobalSettingStore store;
    CrashHandler handler(&store, QString(), QStringLiteral("2.0"));
    // The line on standard output comes after this call, so a parent that has read it knows that
    // the start was recorded. It goes out through write() directly, because stdio would hold it
    // back in a buffer when the output is a pipe.
    handler.notifyStartup();
    ::write(1, "started\n", 8);
    // pause() returns once a signal has been handled, so the loop goes back to waiting.
    for (;;)
        ::pause();
    return 0;
}
CORVANTA_TEST_CHILD(crashHandlerStartAndWait, crashHandlerStartAndWait)

class CrashHandlerTest : public QObject
{
    Q_OBJECT

private:
    GlobalSettingStore m_store;

    // Keys without a value are left out of the map, so a count that was never stored can be told
    // from a stored 0.
    StoredValues stored(const QString &group)
    {
        StoredValues values;
        for (const char *name : {"lastRunExitedCleanly", "crashCount", "runCount", "lastRunVersion",
                                 "consecutiveCrashCount", "lastStartTime"}) {
            const QString key = group + QLatin1Char('/') + QLatin1String(name);
            const QVariant value = m_store.value(key, QVariant());
            if (value.isValid())
                values.insert(QLatin1String(name), value);
        }
        return values;
    }

    void store(const QString &group, const StoredValues &values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            m_store.setValue(group + QLatin1Char('/') + it.key(), it.value());
    }

private slots:
    void init()
    {
        // sync() follows so that the emptied state also reaches the file, which the child process
        // of the last test reads for itself.
        m_store.clear();
        m_store.sync();
    }

    // One start, from what an earlier run left, then a clean shutdown.
    void countsRuns_data()
    {
        QTest::addColumn<StoredValues>("before");
        QTest::addColumn<bool>("lastRunClean");
        QTest::addColumn<int>("consecutiveStored");
        QTest::addColumn<int>("crashesInMemory");
        QTest::addColumn<int>("runsInMemory");
        QTest::addColumn<StoredValues>("afterStartup"); // counts only
        QTest::addColumn<StoredValues>("afterShutdown");

        // With nothing stored, the last run counts as clean. After startup the store holds neither
        // total, and shutdown then writes 0 crashes and 1 run.
        QTest::newRow("first run") << StoredValues() << true << 0 << 0 << 1
                                   << StoredValues()
                                   << StoredValues{{"crashCount", 0}, {"runCount", 1}};
        // The crash makes 4 + 1 = 5 crashes and 10 + 1 = 11 runs in memory, while the store keeps
        // 4 and 10 until shutdown. The count in a row goes from 2 to 3 and is stored at startup.
        QTest::newRow("after a crash")
            << StoredValues{{"lastRunExitedCleanly", false}, {"crashCount", 4}, {"runCount", 10},
                            {"consecutiveCrashCount", 2}}
            << false << 3 << 5 << 11
            << StoredValues{{"crashCount", 4}, {"runCount", 10}}
            << StoredValues{{"crashCount", 5}, {"runCount", 11}};
        // A clean exit ends the series, so the stored 2 becomes 0, and the total stays at 4
        // crashes.
        QTest::newRow("after a clean run")
            << StoredValues{{"lastRunExitedCleanly", true}, {"crashCount", 4}, {"runCount", 10},
                            {"consecutiveCrashCount", 2}}
            << true << 0 << 4 << 11
            << StoredValues{{"crashCount", 4}, {"runCount", 10}}
            << StoredValues{{"crashCount", 4}, {"runCount", 11}};
    }

    void countsRuns()
    {
        QFETCH(StoredValues, before);
        QFETCH(bool, lastRunClean);
        QFETCH(int, consecutiveStored);
        QFETCH(int, crashesInMemory);
        QFETCH(int, runsInMemory);
        QFETCH(StoredValues, afterStartup);
        QFETCH(StoredValues, afterShutdown);

        const QString group = QStringLiteral("CrashReport");
        store(group, before);
        if (!before.isEmpty())
            store(group, {{"lastRunVersion", "1.0"}, {"lastStartTime", 1000}});

        CrashHandler handler(&m_store, QString(), QStringLiteral("2.0"));
        // The clock is fixed before notifyStartup, which stores its value as the start time; 5000
        // differs from the seeded 1000, so old and new cannot be mixed up.
        handler.setClock([] { return quint32(5000); });
        QCOMPARE(handler.lastRunExitedCleanly(), lastRunClean);
        if (before.isEmpty()) {
            QCOMPARE(handler.consecutiveCrashCount(), 0);
            QCOMPARE(handler.lastRunApplicationVersion(), QString());
            QCOMPARE(handler.lastStartTime(), 0);
        }

        LogCapture log;
        handler.notifyStartup();
        QCOMPARE(handler.crashCount(), crashesInMemory);
        QCOMPARE(handler.runCount(), runsInMemory);
        StoredValues expected = afterStartup;
        expected.insert("lastRunExitedCleanly", false);
        expected.insert("consecutiveCrashCount", consecutiveStored);
        expected.insert("lastRunVersion", "2.0");
        expected.insert("lastStartTime", 5000u);
        const StoredValues startup = stored(group);
        // Comparing the keys first also catches a total that was stored too early, as the first
        // run expects none.
        QCOMPARE(startup.keys(), expected.keys());
        // The values are compared as text, because the store need not give back the bool, int and
        // unsigned types used in the expected map.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(startup.value(it.key()).toString(), it.value().toString());
        // The previous run stays described in memory.
        QCOMPARE(handler.lastRunApplicationVersion(), before.isEmpty() ? QString() : QStringLiteral("1.0"));
        QCOMPARE(handler.lastStartTime(), before.isEmpty() ? 0 : 1000);
        QVERIFY(log.text().contains(lastRunClean ? "last run exited cleanly" : "last run did not exit cleanly"));
        QVERIFY(log.text().contains(QStringLiteral("run count %1 crash count %2").arg(runsInMemory).arg(crashesInMemory)));

        // Only now do the totals held in memory reach the store, together with the clean mark.
        handler.notifyShutdown();
        const StoredValues shutdown = stored(group);
        QCOMPARE(shutdown.value("lastRunExitedCleanly").toBool(), true);
        QCOMPARE(shutdown.value("crashCount").toInt(), afterShutdown.value("crashCount").toInt());
        QCOMPARE(shutdown.value("runCount").toInt(), afterShutdown.value("runCount").toInt());
    }

    // A run that dies stores only its start marks; the next start counts the
    // same crash again, one more in a row.
    void crashAfterCrash()
    {
        store("CrashReport", {{"lastRunExitedCleanly", false}, {"crashCount", 4}, {"runCount", 10},
                              {"consecutiveCrashCount", 2}});
        {
            // The scope ends without notifyShutdown, so destroying the handler must not pass for a
            // clean exit.
            CrashHandler crashed(&m_store, QString(), QStringLiteral("2.0"));
            crashed.notifyStartup();
        }
        QCOMPARE(m_store.value("CrashReport/crashCount", 0).toInt(), 4);
        QCOMPARE(m_store.value("CrashReport/runCount", 0).toInt(), 10);
        QCOMPARE(m_store.value("CrashReport/consecutiveCrashCount", 0).toInt(), 3);

        CrashHandler next(&m_store, QString(), QStringLiteral("2.0"));
        // The stored totals are still 4 and 10, so this start arrives at 5 and 11 again, while the
        // count in a row has moved on from 3 to 4.
        next.notifyStartup();
        QCOMPARE(next.crashCount(), 5);
        QCOMPARE(next.runCount(), 11);
        QCOMPARE(m_store.value("CrashReport/consecutiveCrashCount", 0).toInt(), 4);
        // No clock is set in this test and the start times are moments old, so the age limit does
        // not turn the count into 0.
        QCOMPARE(next.consecutiveCrashCount(), 4);
    }

    void consecutiveCountIsRecent_data()
    {
        QTest::addColumn<int>("lastStart");
        QTest::addColumn<quint32>("now");
        QTest::addColumn<int>("expected");
        // The limit is 3 * 3600 = 10800 seconds and is itself included: 110800 - 100000 still
        // counts, one second more does not.
        QTest::newRow("exactly three hours") << 100000 << quint32(110800) << 3;
        QTest::newRow("one second more") << 100000 << quint32(110801) << 0;
        QTest::newRow("just now") << 100000 << quint32(100000) << 3;
        // The difference of 5000 seconds would be within the limit, so the 0 expected here shows
        // that a start time of 0 means no start at all.
        QTest::newRow("never started") << 0 << quint32(5000) << 0;
        // A start later than the clock gives 0. In quint32 arithmetic the difference of -1 would
        // wrap round to 4294967295.
        QTest::newRow("in the future") << 100000 << quint32(99999) << 0;
    }

    void consecutiveCountIsRecent()
    {
        QFETCH(int, lastStart);
        QFETCH(quint32, now);
        QFETCH(int, expected);
        store("CrashReport", {{"consecutiveCrashCount", 3}, {"lastStartTime", lastStart}});
        CrashHandler handler(&m_store, QString(), QStringLiteral("2.0"));
        handler.setClock([now] { return now; });
        QCOMPARE(handler.consecutiveCrashCount(), expected);
    }

    void keyGroupFollowsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::newRow("empty") << QString() << "CrashReport";
        QTest::newRow("named") << "Beta" << "CrashReport Beta";
    }

    void keyGroupFollowsName()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        // All six keys are seeded with values unlike the defaults, so a handler that read another
        // group would be noticed.
        store(group, {{"lastRunExitedCleanly", false}, {"crashCount", 7}, {"runCount", 9},
                      {"lastRunVersion", "1.5"}, {"consecutiveCrashCount", 1}, {"lastStartTime", 77}});
        CrashHandler handler(&m_store, name, QStringLiteral("2.0"));
        QVERIFY(!handler.lastRunExitedCleanly());
        QCOMPARE(handler.lastRunApplicationVersion(), QStringLiteral("1.5"));
        QCOMPARE(handler.lastStartTime(), 77);
        handler.notifyStartup();
        handler.notifyShutdown();
        const StoredValues values = stored(group);
        // Six values mean that startup and shutdown left none of the keys out of this group; the
        // totals have gone from 7 to 8 and from 9 to 10.
        QCOMPARE(values.size(), 6);
        QCOMPARE(values.value("crashCount").toInt(), 8);
        QCOMPARE(values.value("runCount").toInt(), 10);
        QCOMPARE(values.value("lastRunVersion").toString(), QStringLiteral("2.0"));
        // Nothing strays into the other group.
        QVERIFY(stored(name.isEmpty() ? QStringLiteral("CrashReport Beta") : QStringLiteral("CrashReport")).isEmpty());
    }

    // The start mark must reach the file before the run can die.
    void killedRunIsReportedAtNextStart()
    {
        QProcess child;
        TestRegistry::startChild(QStringLiteral("crashHandlerStartAndWait"), &child);
        QVERIFY(child.waitForReadyRead(20000));
        // Reading the line first makes sure that the child is killed after its start was recorded
        // and not before. SIGKILL cannot be caught, so no shutdown code gets to run in it.
        QCOMPARE(child.readLine(), QByteArray("started\n"));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // A store of its own, synchronised before use, takes in what the other process wrote to
        // the file.
        GlobalSettingStore store;
        store.sync();
        CrashHandler next(&store, QString(), QStringLiteral("2.0"));
        QVERIFY(!next.lastRunExitedCleanly());
        QCOMPARE(next.lastRunApplicationVersion(), QStringLiteral("2.0"));
        LogCapture log;
        next.notifyStartup();
        QVERIFY(log.text().contains("last run did not exit cleanly"));
        // The settings were emptied before the test, so the killed child is the one crash counted.
        QCOMPARE(next.crashCount(), 1);
    }
};

CORVANTA_TEST_CLASS(CrashHandlerTest)
#include "tst_CrashHandler.moc"
