/*
 * Exercises the citation routes at two levels, and an empty string means that the input passed.
 * The request check sends raw bytes through a loopback socket to a server made for that input,
 * then judges the answer and the requests still open. The object check leaves out the network and
 * compares citation counts after writing a cluster and reading it back. The request check relies
 * on the Qt event loop, so an application object must exist before it is called.
 */
#include "CitationFuzzInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHostAddress>
#include <QSharedPointer>
#include <QTcpSocket>

#include "citationFormat/CitationCluster.h"
#include "httpServer/HttpServer.h"
#include "libCorvanta/JsonUtils.h"
#include "wordProcessorIntegration/CitationHttpCommand.h"
#include "wordProcessorIntegration/FormattingErrorHandler.h"
#include "wordProcessorIntegration/PluginServer.h"

namespace CitationFuzzInput {

// No box may wait for a user who is not there.
class SilentErrorHandler : public FormattingErrorHandler
{
public:
    void reportError(int, const QString &) override { }
    void reportMissingStyle(const QString &) override { }
    // Declines at once, so a route that asks goes on as if the user had said no.
    bool confirmManualEdit(const QString &, const QString &) override { return false; }
};

// Runs the event loop until the condition holds or the time is up.
template<typename Condition>
void pumpUntil(Condition condition, int milliseconds)
{
    // The condition is tested before any events are handled, and again after each round of at most
    // about 10 ms. Running out of time is not reported, so callers test the state again
    // themselves.
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString checkAnswer(const QByteArray &answer)
{
    // No answer counts as a pass, since a request may be incomplete or may wait for the user.
    if (answer.isEmpty())
        return QString();
    if (!answer.startsWith("HTTP/1.1 "))
        return QStringLiteral("the answer is not HTTP: %1").arg(QString::fromLatin1(answer.left(40)));
    bool numeric = false;
    // The prefix checked above is nine characters long, so the status starts at offset 9:
    // "HTTP/1.1 404 Not Found" gives 404. An answer cut off after "20" fails the range test.
    const int status = answer.mid(9, 3).toInt(&numeric);
    if (!numeric || status < 100 || status > 599)
        return QStringLiteral("the answer has no status: %1")
                .arg(QString::fromLatin1(answer.left(40)));
    return QString();
}

int citationCount(const CitationCluster::Pointer &cluster)
{
    return cluster->citations().size();
}

} // namespace CitationFuzzInput

QString checkCitationRequestFuzzInput(const QByteArray &data)
{
    using namespace CitationFuzzInput;
    HttpServer server;
    if (!server.setup(HttpServer::AvailableListeningPort))
        return QStringLiteral("the server cannot listen");
    PluginServer pluginServer(nullptr, nullptr, Account(), nullptr, nullptr);
    auto *command = new CitationHttpCommand(
            &pluginServer, QSharedPointer<FormattingErrorHandler>(new SilentErrorHandler), {},
            nullptr, nullptr);
    server.addCommand(command);

    QByteArray bytes = data;
    bytes.replace("$HOST", "127.0.0.1:" + QByteArray::number(server.listeningPort()));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.listeningPort());
    // connectToHost returns before the connection stands, so events are handled here until it
    // does.
    pumpUntil([&socket] { return socket.state() == QAbstractSocket::ConnectedState; }, 2000);
    if (socket.state() != QAbstractSocket::ConnectedState)
        return QStringLiteral("cannot connect to the server");
    socket.write(bytes);

    // Answers come at once or not at all (an interaction that waits, a body
    // still incomplete): read until the server closes or goes quiet.
    QByteArray answer;
    QElapsedTimer quiet;
    quiet.start();
    pumpUntil(
            [&] {
                // The condition also collects the answer. Each chunk restarts the quiet clock:
                // with chunks at 20 and 120 ms, waiting ends soon after 270 ms. The limit of 3000
                // ms holds even if data keeps coming.
                const QByteArray more = socket.readAll();
                if (!more.isEmpty()) {
                    answer += more;
                    quiet.restart();
                }
                return socket.state() != QAbstractSocket::ConnectedState || quiet.elapsed() > 150;
            },
            3000);
    answer += socket.readAll();
    const QString failure = checkAnswer(answer);
    if (!failure.isEmpty())
        return failure;

    socket.abort();
    // A stored asynchronous response accounts for one request that may stay open. The others must
    // end once the client has dropped its connection, which the server notices while events are
    // handled below.
    const int waiting = command->asyncResponse() ? 1 : 0;
    pumpUntil([&] { return server.openRequestCount() <= waiting; }, 1000);
    if (server.openRequestCount() > waiting) {
        return QStringLiteral("%1 requests left open, %2 waiting for the user")
                .arg(server.openRequestCount())
                .arg(waiting);
    }
    return QString();
}

QString checkCitationObjectFuzzInput(const QByteArray &data)
{
    using namespace CitationFuzzInput;
    PluginServer pluginServer(nullptr, nullptr, Account(), nullptr, nullptr);
    CitationHttpCommand command(&pluginServer, {}, {}, nullptr, nullptr);
    bool parsed = false;
    QVariantMap citation = JsonUtils::parseObject(data, &parsed);
    if (!parsed)
        citation = {{QStringLiteral("fieldCode"), QString::fromUtf8(data)}};

    const CitationCluster::Pointer cluster = command.clusterFromVariantMap(citation);
    const int count = citationCount(cluster);
    // Without citations there is nothing to carry through the round trips.
    if (count == 0)
        return QString();
    if (cluster->containsError())
        return QStringLiteral("%1 citations read with an error").arg(count);

    const CitationCluster::Pointer fromFieldCode = command.clusterFromVariantMap(
            {{QStringLiteral("fieldCode"), cluster->fieldCode()}});
    // The field code must give back the same count without an error, while the JSON trip below
    // compares the count alone.
    if (citationCount(fromFieldCode) != count || fromFieldCode->containsError()) {
        return QStringLiteral("%1 citations, %2 read back from the field code")
                .arg(count)
                .arg(citationCount(fromFieldCode));
    }
    const CitationCluster::Pointer fromJson = command.clusterFromVariantMap(
            {{QStringLiteral("citationCluster"), cluster->jsonData()}});
    if (citationCount(fromJson) != count) {
        return QStringLiteral("%1 citations, %2 read back from the cluster JSON")
                .arg(count)
                .arg(citationCount(fromJson));
    }
    return QString();
}
