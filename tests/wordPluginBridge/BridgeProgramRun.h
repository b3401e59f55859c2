#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>

#include "wordPluginBridge/ArgsFile.h"
#include "wordPluginBridge/CiteCommandHandler.h"

// The built bridge run as the Word plug-in runs it: arguments written to the
// folder, the program started with the command, the folder and maybe a
// port, and its three outputs read back. The test's event loop keeps
// running meanwhile, so servers of the test process answer it.
struct BridgeProgramRun
{
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    QByteArray resultsBytes;
    QStringList results;
    QString marker;
    // What the plug-in found in the folder when the line arrived.
    QString markerAtLine;
    qint64 resultsSizeAtLine = -1;

    static QString program()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/word-plugin-bridge");
    }

    static BridgeProgramRun run(const QStringList &arguments, const QString &folder,
                                const QStringList *args = nullptr, int timeoutMs = 60000)
    {
        BridgeProgramRun run;
        bool ok = false;
        if (args)
            writeArgsFile(CiteCommandHandler::argsFilePath(folder), *args, &ok);
        QProcess process;
        process.setProgram(program());
        process.setArguments(arguments);
        process.setWorkingDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
            if (!run.standardOutput.isEmpty())
                return;
            run.standardOutput = process.readAllStandardOutput();
            bool read = false;
            run.markerAtLine = readArgsFile(CiteCommandHandler::resultReadyFilePath(folder), &read)
                                       .join('|');
            QFile results(CiteCommandHandler::resultsFilePath(folder));
            run.resultsSizeAtLine = results.exists() ? results.size() : -1;
        });
        qRegisterMetaType<QProcess::ExitStatus>();
        QSignalSpy finished(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        process.start();
        if (!finished.wait(timeoutMs))
            process.kill();
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.standardOutput += process.readAllStandardOutput();
        run.standardError = process.readAllStandardError();
        QFile resultsFile(CiteCommandHandler::resultsFilePath(folder));
        if (resultsFile.open(QIODevice::ReadOnly))
            run.resultsBytes = resultsFile.readAll();
        run.results = readArgsFile(CiteCommandHandler::resultsFilePath(folder), &ok);
        run.marker = readArgsFile(CiteCommandHandler::resultReadyFilePath(folder), &ok).join('|');
        return run;
    }
};
