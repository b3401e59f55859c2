/*
 * Starts the service process: it checks the options, opens the stored state, then listens and runs
 * the event loop. A step that fails prints its reason to stderr and ends the process with code 1,
 * so the port is not opened unless the state could be read.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cstdio>

#include "httpServer/HttpServer.h"
#include "localWebService/LocalWebService.h"
#include "localWebService/LocalWebServiceCommand.h"

// The web service for running on this machine: serves the program's requests
// on 127.0.0.1 at the port given, keeping its accounts in the user's data
// folder.
int main(int argc, char *argv[])
{
    // Everything the service writes is the user's alone.
    umask(077);
    QCoreApplication application(argc, argv);
    // Both names become part of AppDataLocation, so they must be set before the folder is looked
    // up. Changing one would make the service look in another folder, without the existing
    // accounts.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvanta"));
    QCoreApplication::setApplicationName(QStringLiteral("local-web-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("The web service on this machine, on 127.0.0.1 only."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
            QStringLiteral("port"),
            QStringLiteral("The port to listen on (0: any free port, printed at the start)."),
            QStringLiteral("port"));
    parser.addOption(portOption);
    const QCommandLineOption lifetimeOption(
            QStringLiteral("access-token-lifetime"),
            QStringLiteral("Seconds an access token is valid (default 3600)."),
            QStringLiteral("seconds"), QStringLiteral("3600"));
    parser.addOption(lifetimeOption);
    parser.process(application);
    bool lifetimeValid = false;
    const int lifetime = parser.value(lifetimeOption).toInt(&lifetimeValid);
    // Text such as "abc" fails to parse, while "0" parses but is refused by the lower bound.
    if (!lifetimeValid || lifetime < 1) {
        std::fprintf(stderr, "Give the access token lifetime in seconds, at least 1.\n");
        return 1;
    }

    bool portValid = false;
    const uint port = parser.value(portOption).toUInt(&portValid);
    // The range is checked before the cast to quint16 further down: 65536 would turn into 0, which
    // means any free port.
    if (!parser.isSet(portOption) || !portValid || port > 65535) {
        std::fprintf(stderr, "Give the port to listen on with --port <number>.\n");
        return 1;
    }

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    LocalWebService service;
    service.setAccessTokenLifetime(lifetime);
    QString error;
    if (!service.open(folder, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    HttpServer server;
    // The server takes a single limit, so it gets the larger of the service's two body sizes.
    server.setMaxBodySize(LocalWebService::MaxFileSize);
    // The program's settings name this port: another one would leave it
    // talking to whatever holds this one.
    if (!server.setup(HttpServer::SelectedListeningPort, quint16(port))) {
        std::fprintf(stderr,
                     "Cannot listen on 127.0.0.1 port %u: %s. Stop what uses it or "
                     "give another port with --port.\n",
                     port, qPrintable(server.errorString()));
        return 1;
    }
    server.addCommand(new LocalWebServiceCommand(&service));
    std::printf("Listening on %s\n", qPrintable(server.serverUrl(QStringLiteral("/")).toString()));
    // Output to a pipe is buffered in blocks; without the flush, a program waiting for this line
    // would not see it while the event loop runs.
    std::fflush(stdout);
    return application.exec();
}
