#include "wordPluginBridge/PluginApiClient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStandardPaths>

#include "libCorvanta/InstanceChallenge.h"
#include "libCorvanta/JsonUtils.h"
#include "wordPluginBridge/QtNetworkClient.h"

PluginApiClient::PluginApiClient(int port, QObject *parent)
    : QObject(parent)
    , m_host(QStringLiteral("127.0.0.1"))
{
    setPort(port);
}

PluginApiClient::~PluginApiClient() = default;

void PluginApiClient::setPort(int port)
{
    // Null only on the call from the constructor, which has to come before setTimeout(), as that
    // uses m_client unchecked.
    if (m_client)
        m_client->disconnect();
    m_client = std::make_unique<QtNetworkClient>();
    m_client->setSendReceiveTimeout(m_timeoutMsecs);
    m_client->connect(m_host, static_cast<quint16>(port));
    m_port = static_cast<quint16>(port);
    // Another program may answer on the new port, so a proof given on the old one does not count.
    m_peerVerified = false;
}

void PluginApiClient::setTimeout(int milliseconds)
{
    m_timeoutMsecs = milliseconds;
    m_client->setSendReceiveTimeout(milliseconds);
}

QString PluginApiClient::instanceSecretPath()
{
    // The main program's cache folder, its runtime folder's last resort.
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QLatin1String("/Corvanta Dorazer/runtime");
    return InstanceChallenge::secretFilePath(InstanceChallenge::runtimeFolder(fallback));
}

bool PluginApiClient::verifyPeer()
{
    if (m_peerVerified)
        return true;
    const QByteArray challenge = InstanceChallenge::createRandom();
    // The default of 1800000 ms is cut to 10000 here, while a limit of 3000 stays 3000. Zero means
    // no limit to QtNetworkClient, so it is replaced by 10000 too.
    m_client->setSendReceiveTimeout(m_timeoutMsecs > 0 ? qMin(m_timeoutMsecs, PeerCheckTimeoutMsecs)
                                                       : PeerCheckTimeoutMsecs);
    const NetworkClient::Response response = m_client->get(
            QStringLiteral("/corvantaDorazerInfo?challenge=") + QString::fromLatin1(challenge));
    // Restored before the answer is judged, so that each return below leaves the caller's limit in
    // place.
    m_client->setSendReceiveTimeout(m_timeoutMsecs);
    if (response.statusCode == 0) {
        m_lastError = m_client->lastError();
        return false;
    }
    // Field codes and account data go only to the user's own running main
    // program, never to whatever else listens on the port.
    const QByteArray secret = InstanceChallenge::readSecretFile(instanceSecretPath());
    const QByteArray proof = JsonUtils::parseObject(response.body)
                                     .value(QStringLiteral("proof"))
                                     .toString()
                                     .toLatin1();
    // A missing secret fails by itself, as a proof made without one would show nothing about the
    // peer.
    if (response.statusCode != 200 || secret.isEmpty()
        || !InstanceChallenge::proofMatches(InstanceChallenge::proof(secret, challenge), proof)) {
        qWarning() << "The program answering on port" << m_port
                   << "is not this user's running Corvanta Dorazer";
        m_lastError = QCoreApplication::translate(
                              "",
                              "Corvanta Dorazer is not running: the program on port %1 is not "
                              "this user's Corvanta Dorazer")
                              .arg(m_port);
        return false;
    }
    m_peerVerified = true;
    return true;
}

int PluginApiClient::getRequest(const QString &path, QVariantMap *result)
{
    // The caller's path and body are not sent to an unproven peer; it gets the same 0 as for no
    // answer.
    if (!verifyPeer()) {
        *result = QVariantMap();
        return 0;
    }
    const NetworkClient::Response response = m_client->get(path);
    *result = parseResponse(response.statusCode, response.body);
    return response.statusCode;
}

int PluginApiClient::postRequest(const QString &path, const QVariantMap &body, QVariantMap *result)
{
    if (!verifyPeer()) {
        *result = QVariantMap();
        return 0;
    }
    const NetworkClient::Response response
            = m_client->post(path, JsonUtils::formatJson(QVariant(body), false));
    *result = parseResponse(response.statusCode, response.body);
    return response.statusCode;
}

QVariantMap PluginApiClient::parseResponse(int status, const QByteArray &body)
{
    // Parsed whatever the status, because a failure body can carry data too, such as the
    // "citationIndex" that PluginComServer reads.
    const QVariantMap map = JsonUtils::parseObject(body);
    if (status == 200)
        return map;
    // The most specific text wins: the "error" member, then the raw body, then the transport's own
    // message when the body is empty, as with status 0.
    if (map.contains(QStringLiteral("error")))
        m_lastError = map.value(QStringLiteral("error")).toString();
    else if (!body.isEmpty())
        m_lastError = QString::fromUtf8(body);
    else
        m_lastError = m_client->lastError();
    return map;
}

void PluginApiClient::setLastError(const QString &text)
{
    m_lastError = text;
}

QString PluginApiClient::lastError() const
{
    return m_lastError;
}
