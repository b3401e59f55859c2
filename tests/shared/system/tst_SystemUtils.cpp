#include "common/TestRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "libCorvanta/RandUtils.h"
#include "shared/system/SystemUtils.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t systemUtilsReceivedSignal = 0;

void systemUtilsRecordSignal(int signalNumber)
{
    systemUtilsReceivedSignal = signalNumber;
}

// Reports the first SIGTERM or SIGINT it gets on standard output, then ends.
int reportSignal()
{
    std::signal(SIGTERM, systemUtilsRecordSignal);
    std::signal(SIGINT, systemUtilsRecordSignal);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < 2000 && systemUtilsReceivedSignal == 0; ++i)
        QThread::msleep(10);
    std::printf("signal %d\n", int(systemUtilsReceivedSignal));
    return 0;
}

int ignoreTerminate()
{
    std::signal(SIGTERM, SIG_IGN);
    std::printf("ready\n");
    std::fflush(stdout);
    QThread::sleep(20);
    return 0;
}

// In a process group of its own, so a signal to "group 0" could only reach
// this process.
int signalProcessZero()
{
    setpgid(0, 0);
    const OsError kill = SystemUtils::killProcess(0);
    const OsError quit = SystemUtils::politeQuit(QList<int> {0});
    std::printf("%d %d\n", kill.value(), quit.value());
    return 0;
}

} // namespace

CORVANTA_TEST_CHILD(reportSignal, reportSignal)
CORVANTA_TEST_CHILD(ignoreTerminate, ignoreTerminate)
CORVANTA_TEST_CHILD(signalProcessZero, signalProcessZero)

class SystemUtilsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // A name no process of anyone else has: a link to this test program.
    QString m_name;
    QString m_program;
    std::vector<std::unique_ptr<QProcess>> m_processes;

    // Starts the test program under the unique name, running a child routine.
    QProcess *startOwnProcess(const QString &routine)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANTA_TEST_CHILD"), routine);
        process->setProcessEnvironment(environment);
        process->start(m_program, QStringList());
        if (!process->waitForReadyRead(20000) || process->readLine() != "ready\n")
            return nullptr;
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    static QByteArray finalOutput(QProcess *process)
    {
        return process->waitForFinished(20000) ? process->readAll().trimmed() : QByteArray();
    }

    static int impossiblePid()
    {
        QFile file(QStringLiteral("/proc/sys/kernel/pid_max"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() + 1 : 4194305;
    }

private slots:
    void initTestCase()
    {
        QByteArray random(4, '\0');
        RandUtils::getRandomBytes(random.data(), random.size());
        m_name = QStringLiteral("cvt") + QString::fromLatin1(random.toHex());
        m_program = m_dir.filePath(m_name);
        QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), m_program));
    }

    void cleanup()
    {
        // Only the processes this test started.
        for (auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        m_processes.clear();
    }

    void findsProcessesByExactName()
    {
        QVERIFY(!SystemUtils::isProcessRunning(m_name));
        QProcess *first = startOwnProcess(QStringLiteral("reportSignal"));
        QProcess *second = startOwnProcess(QStringLiteral("reportSignal"));
        QVERIFY(first && second);

        QList<int> found = SystemUtils::findProcessesByName(m_name);
        std::sort(found.begin(), found.end());
        QList<int> started {int(first->processId()), int(second->processId())};
        std::sort(started.begin(), started.end());
        QCOMPARE(found, started);
        QVERIFY(SystemUtils::isProcessRunning(m_name));
        QVERIFY(SystemUtils::isProcessRunningWithWindow(m_name));

        QVERIFY(SystemUtils::findProcessesByName(m_name.toUpper()).isEmpty());
        QVERIFY(SystemUtils::findProcessesByName(m_name.left(m_name.size() - 1)).isEmpty());
        QVERIFY(SystemUtils::findProcessesByName(QString()).isEmpty());
    }

    void findsLongNames()
    {
        // Longer than the 15 bytes the kernel keeps of a name.
        const QString longName = m_name + QStringLiteral("-with-long-name");
        QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), m_dir.filePath(longName)));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANTA_TEST_CHILD"), QStringLiteral("reportSignal"));
        process.setProcessEnvironment(environment);
        process.start(m_dir.filePath(longName), QStringList());
        QVERIFY(process.waitForReadyRead(20000));

        QCOMPARE(SystemUtils::findProcessesByName(longName), QList<int> {int(process.processId())});
        QVERIFY(SystemUtils::findProcessesByName(longName.left(15)).isEmpty());
        process.kill();
        process.waitForFinished();
    }

    void politeQuitSendsTerminate()
    {
        QProcess *process = startOwnProcess(QStringLiteral("reportSignal"));
        QVERIFY(process);
        const OsError error = SystemUtils::politeQuit(QList<int> {int(process->processId())});
        QVERIFY2(error.ok(), qPrintable(error.toString()));
        QCOMPARE(finalOutput(process), QByteArray("signal 15"));
    }

    void politeQuitByName()
    {
        QProcess *first = startOwnProcess(QStringLiteral("reportSignal"));
        QProcess *second = startOwnProcess(QStringLiteral("reportSignal"));
        QVERIFY(first && second);
        QVERIFY(SystemUtils::politeQuit(QStringList {m_name}).ok());
        QCOMPARE(finalOutput(first), QByteArray("signal 15"));
        QCOMPARE(finalOutput(second), QByteArray("signal 15"));
    }

    void politeQuitStopsAtFirstFailure()
    {
        QProcess *process = startOwnProcess(QStringLiteral("reportSignal"));
        QVERIFY(process);
        const OsError error
                = SystemUtils::politeQuit(QList<int> {impossiblePid(), int(process->processId())});
        QCOMPARE(error, OsError::fromErrno(ESRCH));
        // The later process was not asked.
        QVERIFY(!process->waitForFinished(300));
    }

    void killProcessByIdSendsInterrupt()
    {
        QProcess *process = startOwnProcess(QStringLiteral("reportSignal"));
        QVERIFY(process);
        QVERIFY(SystemUtils::killProcess(int(process->processId())).ok());
        QCOMPARE(finalOutput(process), QByteArray("signal 2"));

        QCOMPARE(SystemUtils::killProcess(impossiblePid()), OsError::fromErrno(ESRCH));
    }

    void processGroupsAreNeverSignalled()
    {
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("signalProcessZero"), nullptr, &output), 0);
        QCOMPARE(output.trimmed(), QByteArray::number(EINVAL) + ' ' + QByteArray::number(EINVAL));
    }

    void killProcessByName()
    {
        QProcess *first = startOwnProcess(QStringLiteral("reportSignal"));
        QProcess *second = startOwnProcess(QStringLiteral("reportSignal"));
        QVERIFY(first && second);
        QVERIFY(SystemUtils::killProcess(m_name));
        QVERIFY(!SystemUtils::isProcessRunning(m_name));
        QCOMPARE(finalOutput(first), QByteArray("signal 15"));
        QCOMPARE(finalOutput(second), QByteArray("signal 15"));
    }

    void killProcessByNameGivesUpAfterThreeSeconds()
    {
        QProcess *process = startOwnProcess(QStringLiteral("ignoreTerminate"));
        QVERIFY(process);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!SystemUtils::killProcess(m_name));
        QVERIFY(timer.elapsed() >= 3000);
        QVERIFY(SystemUtils::isProcessRunning(m_name));
    }

    void notAvailable()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             "QString SystemUtils::getProcessName(unsigned long) is not "
                             "implemented on this platform.");
        QVERIFY(SystemUtils::getProcessName(1).isEmpty());
        QTest::ignoreMessage(QtWarningMsg,
                             "WId SystemUtils::modalWindowId(int) is not implemented on this "
                             "platform.");
        QCOMPARE(SystemUtils::modalWindowId(1), WId(0));
        QCOMPARE(SystemUtils::processId(4711), 4711);
        QVERIFY(SystemUtils::canCreateVisibleWindows());
    }
};

CORVANTA_TEST_CLASS(SystemUtilsTest)
#include "tst_SystemUtils.moc"
