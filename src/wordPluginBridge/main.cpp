#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include <cstdio>

#include "wordPluginBridge/ArgsFile.h"
#include "wordPluginBridge/CiteCommandHandler.h"
#include "wordPluginBridge/PluginComServer.h"

// The Word plug-in starts this program once per command, with the command's
// name, a folder holding its arguments and, optionally, a port. The answer
// goes to the results file, then the result count to the marker file and to
// standard output, in that order.
int main(int argc, char **argv)
{
    if (argc < 3) {
        qWarning() << "usage: " << argv[0] << " corvantaCommand tempFolderPath";
        return 1;
    }

    QCoreApplication application(argc, argv);
    const QString command = QString::fromUtf8(argv[1]);
    const QString folder = QString::fromUtf8(argv[2]);
    // Files another account could plant there would be read as commands and
    // followed as links: such a folder is not used at all.
    if (!isPrivateExchangeFolder(folder)) {
        qWarning() << "Refusing exchange folder that is not private to this account:" << folder;
        return 1;
    }

    {
        PluginComServer server;
        if (argc > 3)
            server.setPort(QString::fromUtf8(argv[3]));

        CiteCommandHandler handler(&server);
        const QString count = handler.handleCommand(command, folder);

        bool ok = false;
        writeFile(CiteCommandHandler::resultReadyFilePath(folder), count, &ok);
        std::fputs(count.toUtf8().constData(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
    return 0;
}
