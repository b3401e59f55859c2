/*
 * Crashes child processes on purpose and checks in the parent what the handler left on disk and on
 * standard error; the switch-off, uninstall, file helper and printf cases run in the test process
 * itself. The children are registered by name and learn their dump folder from an environment
 * variable, which the parent sets before it starts them. Signal actions and the environment belong
 * to the whole process, so the handlers and variables are scoped objects that put the earlier
 * state back when they are destroyed.
 */
#include "crashReports/BreakpadCrashHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "crashReports/CrashSafe.h"
#include "crashReports/MinidumpSignalHandler.h"

#include <signal.h>
#include <stdint.h>
#include <sys/ptrace.h>
#include <stdlib.h>
#include <unistd.h>

// Installs the handler over the folder named in the environment and
// dereferences a null pointer.
static int breakpadCrashOnNull()
{
    BreakpadCrashHandler handler(QString::fromLocal8Bit(qgetenv("CORVANTA_TEST_MINIDUMP_DIR")));
    // The volatile read keeps the compiler from dropping or folding the access, so the load really
    // happens and raises SIGSEGV.
    volatile int *pointer = nullptr;
    return *pointer;
}
// The second name is the one that the rows of crashLeavesOneValidDump_data pass to startChild.
CORVANTA_TEST_CHILD(breakpadCrashOnNull, breakpadCrashOnNull)

static int breakpadAbort()
{
    BreakpadCrashHandler handler(QString::fromLocal8Bit(qgetenv("CORVANTA_TEST_MINIDUMP_DIR")));
    // abort() raises SIGABRT without running destructors, so the handler is still installed when
    // the signal arrives.
    abort();
}
CORVANTA_TEST_CHILD(breakpadAbort, breakpadAbort)

// Asks to be traced by the test process, as under a debugger, and tells on
// standard output whether the handler went in.
static int breakpadUnderTracer()
{
    // The parent becomes the tracer before the handler is built, because the handler settles at
    // construction whether it installs itself. Exit code 2 tells a refused request apart from the
    // 0 that the test expects.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
        return 2;
    BreakpadCrashHandler handler(QString::fromLocal8Bit(qgetenv("CORVANTA_TEST_MINIDUMP_DIR")));
    const bool traced = isDebuggerActive();
    fputs(handler.isInstalled() ? "installed" : "off", stdout);
    fputs(traced ? " traced\n" : " untraced\n", stdout);
    return 0;
}
CORVANTA_TEST_CHILD(breakpadUnderTracer, breakpadUnderTracer)

// Sets one environment variable, empty values included, for one test.
class BreakpadEnvironmentVariable
{
public:
    // A null pointer unsets the variable, while a pointer to an empty array sets it to empty text;
    // the disable switch treats the two as separate cases. The initialisers save the old state
    // before the body changes it.
    BreakpadEnvironmentVariable(const char *name, const QByteArray *value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~BreakpadEnvironmentVariable()
    {
        // The flag decides and not the saved text, so a variable that was set to empty text comes
        // back as empty instead of disappearing.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as the string literals
    // passed by the tests do.
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Collects what CrashSafe::printf writes, through a pipe.
static QByteArray breakpadPrinted(const std::function<void(const CrashSafe::FileWriter &)> &print)
{
    // Without a pipe the result is an empty array, which fails the comparisons in crashSafePrintf.
    int fds[2];
    if (::pipe(fds) != 0)
        return QByteArray();
    // Nothing reads until print has returned, so its output must fit into the pipe's buffer or the
    // write would block for good. The write end is closed next, since read() reports the end of
    // the data only when no writer is left.
    print(CrashSafe::FileWriter(fds[1]));
    ::close(fds[1]);
    QByteArray output;
    char buffer[256];
    ssize_t count;
    while ((count = ::read(fds[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, int(count));
    ::close(fds[0]);
    return output;
}

class BreakpadCrashHandlerTest : public QObject
{
    Q_OBJECT

private:
    // A failing QVERIFY leaves only this helper: the test is marked as failed, but its caller
    // carries on.
    static void writeFile(const QString &path, const QByteArray &bytes, int ageSeconds)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Closing writes the buffered bytes out and so moves the modification time. The file is
        // therefore opened again, in a mode that keeps its contents, and the time is set last.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
    }

private slots:
    void crashLeavesOneValidDump_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("null pointer") << "breakpadCrashOnNull" << int(SIGSEGV);
        QTest::newRow("abort") << "breakpadAbort" << int(SIGABRT);
    }

    void crashLeavesOneValidDump()
    {
        QFETCH(QString, child);
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        // Neither level of this path exists yet, so a dump can appear there only if the child
        // creates both folders.
        const QString dumps = dir.filePath(QStringLiteral("nested/minidumps"));
        const QByteArray dumpsBytes = dumps.toLocal8Bit();
        // Both variables have to be in place before startChild, because the child takes over the
        // environment as it is at its start.
        BreakpadEnvironmentVariable folder("CORVANTA_TEST_MINIDUMP_DIR", &dumpsBytes);
        BreakpadEnvironmentVariable enabled("CORVANTA_DISABLE_BREAKPAD", nullptr);

        QProcess process;
        TestRegistry::startChild(child, &process);
        QVERIFY(process.waitForFinished(30000));
        // The default action still ends the process by the signal.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);

        // The helper finds one valid dump and the plain listing one file, so the crash left no
        // temporary or half-written file beside it.
        const QStringList found = BreakpadCrashHandler::findMiniDumps(dumps);
        QCOMPARE(found.size(), 1);
        QCOMPARE(QDir(dumps).entryList(QDir::Files).size(), 1);
        const QString name = QFileInfo(found.first()).completeBaseName();
        QCOMPARE(name.size(), 36);
        const QByteArray error = process.readAllStandardError();
        QVERIFY2(error.contains("Crash handler wrote minidump " + dumpsBytes + '/' + name.toLatin1() + ".dmp\n"),
                 error.constData());

        QFile file(found.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The fixed part takes 20 bytes, with the signal number at offset 4 and the frame count at
        // offset 16, and each frame adds 8 bytes. Three frames thus give 20 + 3 * 8 = 44 bytes,
        // and an exact match shows that the dump was not cut short. memcpy reads the numbers
        // without relying on the buffer's alignment.
        const QByteArray content = file.readAll();
        QVERIFY(content.size() >= 20);
        int32_t storedSignal = 0;
        memcpy(&storedSignal, content.constData() + 4, sizeof(storedSignal));
        QCOMPARE(int(storedSignal), signalNumber);
        int32_t frames = 0;
        memcpy(&frames, content.constData() + 16, sizeof(frames));
        QVERIFY(frames > 0);
        QCOMPARE(content.size(), 20 + frames * 8);
    }

    void environmentSwitchesHandlerOff_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("installed");
        // The text "1" turns the handler off, whereas a variable that is set but empty leaves it
        // on.
        QTest::newRow("any text") << QByteArray("1") << false;
        QTest::newRow("empty text") << QByteArray("") << true;
    }

    void environmentSwitchesHandlerOff()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, installed);
        QTemporaryDir dir;
        BreakpadEnvironmentVariable variable("CORVANTA_DISABLE_BREAKPAD", &value);
        // The capture starts before the handler is built, since the message about the disabled
        // handler is written during construction.
        LogCapture log;
        BreakpadCrashHandler handler(dir.path());
        QCOMPARE(handler.isInstalled(), installed);
        QCOMPARE(MinidumpSignalHandler::isInstalled(), installed);
        QCOMPARE(log.text().contains("Breakpad crash handler is disabled"), !installed);

        // A handler that is switched off answers a request for a dump with an empty path and
        // leaves the folder untouched.
        const QString path = handler.saveMiniDump();
        if (!installed) {
            QVERIFY(path.isEmpty());
            QVERIFY(QDir(dir.path()).isEmpty());
        } else {
            QVERIFY(path.startsWith(dir.path() + QLatin1Char('/')));
            QVERIFY(path.endsWith(QLatin1String(".dmp")));
            QVERIFY(BreakpadCrashHandler::isValidMiniDump(path));
            // A second dump gets a file of its own.
            const QString second = handler.saveMiniDump();
            QVERIFY(!second.isEmpty());
            QVERIFY(second != path);
        }
    }

    void handlerUninstallsWhenDestroyed()
    {
        BreakpadEnvironmentVariable variable("CORVANTA_DISABLE_BREAKPAD", nullptr);
        QTemporaryDir dir;
        struct sigaction before;
        // With a null new action, sigaction only reads the current one and changes nothing.
        QCOMPARE(sigaction(SIGSEGV, nullptr, &before), 0);
        {
            // The inner scope ends the handler's life, so the reads after it see what the
            // destructor put back.
            BreakpadCrashHandler handler(dir.path());
            QVERIFY(MinidumpSignalHandler::isInstalled());
            struct sigaction during;
            QCOMPARE(sigaction(SIGSEGV, nullptr, &during), 0);
            QVERIFY(during.sa_sigaction != before.sa_sigaction);
        }
        QVERIFY(!MinidumpSignalHandler::isInstalled());
        struct sigaction after;
        QCOMPARE(sigaction(SIGSEGV, nullptr, &after), 0);
        QVERIFY(after.sa_sigaction == before.sa_sigaction);
    }

    void tracedProcessInstallsNothing()
    {
        QTemporaryDir dir;
        const QByteArray dumps = dir.path().toLocal8Bit();
        BreakpadEnvironmentVariable folder("CORVANTA_TEST_MINIDUMP_DIR", &dumps);
        // With the disable switch unset, "off" in the child's output has to come from the tracer
        // and not from the environment.
        BreakpadEnvironmentVariable enabled("CORVANTA_DISABLE_BREAKPAD", nullptr);
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("breakpadUnderTracer"), nullptr, &output), 0);
        QCOMPARE(output, QByteArray("off traced\n"));
    }

    void notTracedHere()
    {
        // The test runs untraced unless someone debugs it.
        QFile status(QStringLiteral("/proc/self/status"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        // Linux reports TracerPid 0 for a process that nobody traces. The expected value is read
        // from there and not fixed to false, so the test also passes under a debugger.
        const bool traced = !status.readAll().contains("TracerPid:\t0\n");
        QCOMPARE(isDebuggerActive(), traced);
    }

    void helpersKeepOnlyValidDumps()
    {
        QTemporaryDir dir;
        const QString newest = dir.filePath(QStringLiteral("newest.dmp"));
        const QString foreign = dir.filePath(QStringLiteral("middle.dmp"));
        const QString oldest = dir.filePath(QStringLiteral("oldest.dmp"));
        writeFile(newest, "MDMPnew", 10);
        // Two files each miss one condition: this one has the extension but not the signature, and
        // other.txt has the signature but not the extension. Neither may be listed.
        writeFile(foreign, "ZZZZmiddle", 100);
        writeFile(oldest, "MDMPold", 1000);
        writeFile(dir.filePath(QStringLiteral("other.txt")), "MDMP", 5);

        QCOMPARE(BreakpadCrashHandler::findMiniDumps(dir.path()), (QStringList{newest, oldest}));
        QCOMPARE(BreakpadCrashHandler::mostRecentMiniDump(dir.path()), newest);

        LogCapture log;
        // Of the two valid dumps the one aged 10 seconds stays and the one aged 1000 seconds goes.
        // The foreign file is older than the newest dump too, yet it is kept because its signature
        // does not match.
        BreakpadCrashHandler::removeOldMiniDumps(dir.path());
        QVERIFY(QFile::exists(newest));
        QVERIFY(QFile::exists(foreign));
        QVERIFY(!QFile::exists(oldest));
        QVERIFY(log.text().contains("removed old minidump"));
    }

    void signatureNeedsFourBytes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("valid");
        // The check wants the four upper-case bytes at the start: two bytes are too few, and four
        // with nothing after them are enough.
        QTest::newRow("two bytes") << QByteArray("MD") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("lower case") << QByteArray("mdmp") << false;
        QTest::newRow("signature only") << QByteArray("MDMP") << true;
    }

    void signatureNeedsFourBytes()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, valid);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.dmp"));
        writeFile(path, content, 0);
        QCOMPARE(BreakpadCrashHandler::isValidMiniDump(path), valid);
        QVERIFY(!BreakpadCrashHandler::isValidMiniDump(dir.filePath(QStringLiteral("missing.dmp"))));
    }

    void emptyOrMissingFolderGivesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(BreakpadCrashHandler::findMiniDumps(dir.path()).isEmpty());
        QVERIFY(BreakpadCrashHandler::mostRecentMiniDump(dir.path()).isEmpty());
        // The capture begins after the calls on the existing folder, so the message found below
        // comes from the missing one. All three helpers must cope with that folder without
        // failing.
        LogCapture log;
        const QString missing = dir.filePath(QStringLiteral("missing"));
        QVERIFY(BreakpadCrashHandler::findMiniDumps(missing).isEmpty());
        QVERIFY(BreakpadCrashHandler::mostRecentMiniDump(missing).isEmpty());
        BreakpadCrashHandler::removeOldMiniDumps(missing);
        QVERIFY(log.text().contains("Minidump directory does not exist"));
    }

    void crashSafePrintf()
    {
        QCOMPARE(breakpadPrinted([](const CrashSafe::FileWriter &w) { CrashSafe::printf(w, "n=%d.", -42); }),
                 QByteArray("n=-42."));
        QCOMPARE(breakpadPrinted([](const CrashSafe::FileWriter &w) { CrashSafe::printf(w, "%d", 0); }),
                 QByteArray("0"));
        // The lowest 32-bit value has no positive counterpart, so a conversion that simply negates
        // the number would overflow here.
        QCOMPARE(breakpadPrinted([](const CrashSafe::FileWriter &w) {
                     CrashSafe::printf(w, "%d", int(INT32_MIN));
                 }),
                 QByteArray("-2147483648"));
        // A percent sign inside an argument is copied as text and not read as the start of another
        // placeholder.
        QCOMPARE(breakpadPrinted([](const CrashSafe::FileWriter &w) { CrashSafe::printf(w, "[%s]", "/tmp/50%"); }),
                 QByteArray("[/tmp/50%]"));
        // An unknown placeholder is printed as it stands and takes no argument, so "a" is still
        // there for the %s that follows.
        QCOMPARE(breakpadPrinted([](const CrashSafe::FileWriter &w) { CrashSafe::printf(w, "%x %s", "a"); }),
                 QByteArray("%x a"));
        // A percent sign that ends the format has nothing after it to look at and is printed as it
        // is.
        QCOMPARE(breakpadPrinted([](const CrashSafe::FileWriter &w) { CrashSafe::printf(w, "100%"); }),
                 QByteArray("100%"));
        QCOMPARE(breakpadPrinted([](const CrashSafe::FileWriter &w) {
                     CrashSafe::printf(w, "%s/%s.dmp\n", "/dumps", "id");
                 }),
                 QByteArray("/dumps/id.dmp\n"));
    }
};

CORVANTA_TEST_CLASS(BreakpadCrashHandlerTest)
#include "tst_BreakpadCrashHandler.moc"
