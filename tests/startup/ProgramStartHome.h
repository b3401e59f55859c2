#pragma once

#include "common/ScopedEnvironment.h"
#include "common/TestHttpServer.h"
#include "startup/VncKeyboard.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The program binary in a home and XDG folders of its own. Its message boxes
// are answered over the VNC platform, the way a remote user would.
class ProgramStartHome
{
public:
    ProgramStartHome()
    {
        for (const char *folder : {"home", "config", "data", "cache", "runtime"})
            QDir().mkpath(path(folder));
        ::chmod(QFile::encodeName(path("runtime")).constData(), 0700);
    }

    QString path(const char *folder) const { return m_root.path() + '/' + folder; }

    static QString program()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/corvanta-dorazer");
    }

    // Makes this process see the same folders, for the lock it takes itself.
    void enter(ScopedEnvironment &environment) const
    {
        environment.set("HOME", QFile::encodeName(path("home")));
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        environment.set("XDG_DATA_HOME", QFile::encodeName(path("data")));
        environment.set("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(path("runtime")));
    }

    void start(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        m_vncPort = TestHttpServer::closedPort();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("vnc:size=800x600:port=%1").arg(m_vncPort));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(path("home"));
        process.start(program(), arguments);
    }

    // Makes run() answer from the start on.
    static constexpr const char *answerAtOnce = "*";

    // Runs to its end, pressing Return on its screen every so often once the
    // log holds the line (empty: never); the exit code, -1 on a timeout.
    int run(const QStringList &arguments, const QString &answerAfterLogLine = QString(),
            int *answers = nullptr)
    {
        QProcess process;
        start(process, arguments);
        if (!process.waitForStarted(10000))
            return -1;
        VncKeyboard keyboard;
        bool connected = false;
        int pressed = 0;
        const bool ended = TestTime::waitFor(
                [&] {
                    if (process.state() == QProcess::NotRunning)
                        return true;
                    if (answerAfterLogLine == QLatin1String(answerAtOnce)
                        || (!answerAfterLogLine.isEmpty() && log().contains(answerAfterLogLine))) {
                        if (!connected)
                            connected = keyboard.connectTo(m_vncPort);
                        if (connected && keyboard.type(0xff0d))
                            ++pressed;
                        QTest::qWait(300);
                    }
                    return false;
                },
                60000);
        if (answers)
            *answers = pressed;
        m_standardOutput = process.readAllStandardOutput();
        m_standardError = process.readAllStandardError();
        if (!ended) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Starts and waits until the log or standard error holds the text (the
    // log that many times, counting earlier runs); the process is left running.
    bool startUntil(QProcess &process, const QStringList &arguments, const QString &text,
                    int occurrences = 1)
    {
        start(process, arguments);
        m_standardError.clear();
        return TestTime::waitFor(
                       [&] {
                           m_standardError += process.readAllStandardError();
                           return log().count(text) >= occurrences
                                   || m_standardError.contains(text.toUtf8())
                                   || process.state() == QProcess::NotRunning;
                       },
                       60000)
                && process.state() == QProcess::Running;
    }

    // Presses the key on the program's screen until it ends; its exit code,
    // -1 when it does not end.
    int typeUntilEnd(QProcess &process, quint32 keySymbol)
    {
        VncKeyboard keyboard;
        bool connected = false;
        const bool ended = TestTime::waitFor(
                [&] {
                    if (process.state() == QProcess::NotRunning)
                        return true;
                    if (!connected)
                        connected = keyboard.connectTo(m_vncPort);
                    if (connected)
                        keyboard.type(keySymbol);
                    QTest::qWait(300);
                    return false;
                },
                60000);
        m_standardError += process.readAllStandardError();
        if (!ended) {
            killHard(process);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    void killHard(QProcess &process)
    {
        process.kill();
        process.waitForFinished(10000);
        m_standardError += process.readAllStandardError();
    }

    // The files of that name pattern anywhere under the folder, sorted.
    QStringList filesUnder(const char *folder, const QString &pattern) const
    {
        QStringList files;
        QDirIterator it(path(folder), {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    }

    // Every dated log file under the data folder, oldest first by name.
    QStringList logFiles() const { return filesUnder("data", QStringLiteral("log-*.txt")); }
    QStringList crashReports() const { return filesUnder("data", QStringLiteral("*.zip")); }

    QString log() const
    {
        QString text;
        for (const QString &file : logFiles()) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }

    // The global settings file the program wrote, empty when none (not the
    // application's default QSettings file, which the main window writes too).
    QString settingsFile() const
    {
        return filesUnder("config", QStringLiteral("CorvantaDorazer.conf")).value(0);
    }

    QVariant setting(const QString &key) const
    {
        const QString file = settingsFile();
        return file.isEmpty() ? QVariant() : QSettings(file, QSettings::IniFormat).value(key);
    }

    QStringList settingKeys() const
    {
        const QString file = settingsFile();
        return file.isEmpty() ? QStringList() : QSettings(file, QSettings::IniFormat).allKeys();
    }

    QByteArray standardOutput() const { return m_standardOutput; }
    QByteArray standardError() const { return m_standardError; }

private:
    QTemporaryDir m_root;
    quint16 m_vncPort = 0;
    QByteArray m_standardOutput;
    QByteArray m_standardError;
};
