#pragma once

#include <QString>
#include <QStringList>

class PluginComServer;

// Runs one Word plug-in command: reads its arguments from the command's
// folder, calls the command server's operations for it and writes their
// answers to the results file.
class CiteCommandHandler
{
public:
    // The server stays the caller's.
    explicit CiteCommandHandler(PluginComServer *pluginClient);

    // The result count: the results file's size in bytes, or -1 when it
    // could not be written.
    QString handleCommand(const QString &command, const QString &directory);
    // The command's answers; none for an unknown command.
    QStringList handleCommandInternal(const QString &command, const QString &directory,
                                      const QStringList &args);

    static QString argsFilePath(const QString &directory);
    static QString resultsFilePath(const QString &directory);
    static QString resultReadyFilePath(const QString &directory);
    // The text of the last failure, kept for the next run's "lastError".
    static QString lastErrorFilePath(const QString &directory);

private:
    QStringList formatCitationsAndBibliography(const QStringList &args);

    PluginComServer *m_pluginClient;
};
