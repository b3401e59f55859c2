/*
 * Tracks the temporary token of a grant and lets a callback link through only if it carries that
 * token. Qt's base class parses the service's replies and emits tokensReceived, which sets or
 * clears the token here. setReceivedOAuth1Callback() emits the same signal for a link, so
 * m_readingTokenReply tells the two sources apart.
 */
#include "network/OAuthLinkReplyHandler.h"

#include <QUrlQuery>
#include <QVariantMap>

#include "shared/log/ApplicationLog.h"

OAuthLinkReplyHandler::OAuthLinkReplyHandler(const QUrl &callbackUrl, QObject *parent)
    : QOAuthOobReplyHandler(parent)
    , m_callbackUrl(callbackUrl)
{
    // Connected at construction, so this slot runs before directly connected slots added later,
    // and they already see the updated temporary token.
    connect(this, &QAbstractOAuthReplyHandler::tokensReceived, this,
            &OAuthLinkReplyHandler::tokenReplyReceived);
}

QString OAuthLinkReplyHandler::callback() const
{
    return m_callbackUrl.toString();
}

void OAuthLinkReplyHandler::networkReplyFinished(QNetworkReply *reply)
{
    // The base class emits tokensReceived during this call, so the flag must span exactly the
    // call.
    m_readingTokenReply = true;
    QOAuthOobReplyHandler::networkReplyFinished(reply);
    m_readingTokenReply = false;
}

void OAuthLinkReplyHandler::tokenReplyReceived(const QVariantMap &tokens)
{
    if (!m_readingTokenReply)
        return; // a callback link handed on by this handler
    // The temporary credentials confirm the callback; the final ones end the
    // grant.
    if (tokens.contains(QStringLiteral("oauth_callback_confirmed")))
        m_temporaryToken = tokens.value(QStringLiteral("oauth_token")).toString();
    else
        m_temporaryToken.clear();
}

void OAuthLinkReplyHandler::setReceivedOAuth1Callback(const QString &link)
{
    QString text = link;
    if (text.startsWith(QLatin1String("/?")))
        text.remove(0, 2);

    QVariantMap values;
    const QUrlQuery query(text);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        values.insert(item.first, item.second);

    const QString token = values.value(QStringLiteral("oauth_token")).toString();
    // The empty check matters: without a grant in progress, a link with no token would otherwise
    // compare equal.
    if (m_temporaryToken.isEmpty() || token != m_temporaryToken) {
        LOG << "OAuth callback ignored: its token is not the temporary token of "
               "the grant in progress";
        return;
    }

    emit replyDataReceived(text.toUtf8());
    // Stored before tokensReceived goes out, so that its receivers can already read
    // oauthVerifier().
    m_oauthVerifier = values.value(QStringLiteral("oauth_verifier")).toString();
    if (m_oauthVerifier.isEmpty())
        LOG << "OAuth verifier missing in the Zotero callback response";
    emit tokensReceived(values);
}

#include "moc_OAuthLinkReplyHandler.cpp"
