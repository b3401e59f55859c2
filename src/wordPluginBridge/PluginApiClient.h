#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class NetworkClient;

// The bridge's JSON client of the main program's local HTTP server on
// 127.0.0.1: blocking GET and POST with JSON object bodies, the HTTP status
// as result (0 when no answer came) and the text of the last failure. Before
// its first request it checks that the program answering on the port is the
// user's own running main program; anything else is treated as absent.
class PluginApiClient : public QObject
{
    Q_OBJECT

public:
    // Thirty minutes: interactive routes answer when the user is done.
    static const int DefaultTimeoutMsecs = 1800000;
    // The identity check needs no user: a peer silent for this long is no
    // main program of ours.
    static const int PeerCheckTimeoutMsecs = 10000;

    explicit PluginApiClient(int port, QObject *parent = nullptr);
    ~PluginApiClient() override;

    void setPort(int port);
    int port() const { return m_port; }
    // The longest a request may wait for its answer.
    void setTimeout(int milliseconds);

    int getRequest(const QString &path, QVariantMap *result);
    int postRequest(const QString &path, const QVariantMap &body, QVariantMap *result);

    // The body's JSON object; a failing status also sets the last error.
    QVariantMap parseResponse(int status, const QByteArray &body);

    void setLastError(const QString &text);
    QString lastError() const;

    // The private folder where the running main program keeps this run's
    // secret (as its single-instance lock finds it).
    static QString instanceSecretPath();

private:
    // Asks "/corvantaDorazerInfo" with a fresh challenge and checks the
    // proof against the secret; remembered once it passed.
    bool verifyPeer();

    QString m_host;
    QString m_lastError;
    std::unique_ptr<NetworkClient> m_client;
    int m_port = 0;
    int m_timeoutMsecs = DefaultTimeoutMsecs;
    bool m_peerVerified = false;
};
