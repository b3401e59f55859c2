#pragma once

#include <QOAuthOobReplyHandler>
#include <QUrl>

// The reply handler of the OAuth 1.0a grant: the service's token replies
// are Qt's business; the user's browser returns through an application link
// whose query carries the token and the verifier. A link is taken only when
// its token is the temporary token of the grant in progress, since any web
// page can open such a link.
class OAuthLinkReplyHandler : public QOAuthOobReplyHandler
{
    Q_OBJECT

public:
    explicit OAuthLinkReplyHandler(const QUrl &callbackUrl, QObject *parent = nullptr);

    QString callback() const override;
    void networkReplyFinished(QNetworkReply *reply) override;

    // The query of the application link, with or without a leading "/?".
    void setReceivedOAuth1Callback(const QString &link);
    QString oauthVerifier() const { return m_oauthVerifier; }
    // The temporary token of the grant in progress; empty when none.
    QString temporaryToken() const { return m_temporaryToken; }

private:
    void tokenReplyReceived(const QVariantMap &tokens);

    QString m_oauthVerifier;
    QUrl m_callbackUrl;
    QString m_temporaryToken;
    bool m_readingTokenReply = false;
};
