#include "network/OnlineStatus.h"

#include "libCorvanta/JsonUtils.h"
#include "network/NetworkAccess.h"
#include "shared/account/DefaultEndpoints.h"

OnlineStatus::OnlineStatus(QObject *parent)
    : QObject(parent)
    , m_request(defaultUrl())
{ }

QUrl OnlineStatus::defaultUrl()
{
    return QUrl(QStringLiteral("http://%1/connectivity-check")
                        .arg(DefaultEndpoints::endpoint(DefaultEndpoints::Live,
                                                        DefaultEndpoints::Web)));
}

void OnlineStatus::setUrl(const QUrl &url)
{
    m_request.setUrl(url);
}

void OnlineStatus::checkConnectivity(const QVariant &userData)
{
    // The replaced check never reports, also when someone else (a network
    // log) still holds its reply.
    if (m_reply) {
        disconnect(m_reply.data(), nullptr, this, nullptr);
        m_reply->cancel();
    }
    m_reply = NetworkReply::create(NetworkAccess::sharedNetworkAccess()->get(m_request));
    m_reply->setProperty("action", userData);
    connect(m_reply.data(), &NetworkReply::finished, this, &OnlineStatus::requestFinished);
}

void OnlineStatus::requestFinished()
{
    auto *sender = qobject_cast<NetworkReply *>(this->sender());
    if (!sender)
        return;
    // Keeps the reply alive until this slot has read it.
    const NetworkReply::Pointer reply(sender);
    if (m_reply.data() == sender)
        m_reply.reset();
    const QVariant tag = reply->property("action");
    if (reply->hadError()) {
        emit offline(tag);
        return;
    }
    const QVariantMap answer = JsonUtils::parseObject(reply->content()->readAll());
    const QVariant value = answer.value(QStringLiteral("online"));
    // Only the text "yes" counts; a boolean or any other value does not.
    if (value.type() == QVariant::String && value.toString() == QLatin1String("yes"))
        emit online(tag);
    else
        emit offline(tag);
}

#include "moc_OnlineStatus.cpp"
