#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// What the command line leaves for start-up, and the handler that turns the
// process arguments into effects: printed reports, settings for this run only,
// and a few actions that complete the run.
class CommandLineOptions
{
public:
    // Returns true when the run is complete and the process is to end.
    bool handleOptions(const QStringList &arguments);
    bool handleOptions(const QStringList &arguments, QTextStream &out);

    // One override "key:value", the key an enumerator name of Settings::Key.
    static void handleSetting(const QString &text);

    bool m_logToStderr = false;
    QString m_linkToOpen;
};
