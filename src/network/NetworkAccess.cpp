/*
 * Decides for each request where its answer comes from. createRequest lets the middleware edit a
 * copy of the request, then tries in this order: a mounted fetcher for chrome URLs, an error reply
 * while offline, the HTTP fetcher, and last the backend or Qt's own stack. Unfinished local
 * replies are listed in m_localReplies, so that unmounting, a change of fetcher and teardown can
 * abort them and wait. Captured request bodies stay in m_requestBodies until replyCreated hands
 * them to the wrapper. The cookie store, the user agent and two lazily made managers belong to the
 * whole process.
 */
#include "network/NetworkAccess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkCookieJar>
#include <QPointer>

#include "network/CookieJar.h"
#include "network/CookieStore.h"
#include "network/LocalNetworkReply.h"
#include "network/NetworkBackend.h"
#include "network/NetworkMiddleware.h"
#include "network/NetworkReplyBase.h"
#include "network/OnlineStatus.h"
#include "network/ProxyAuthenticationHandler.h"
#include "network/ResourceFetcher.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/application/BuildConfiguration.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

namespace {

// 5 * 60 * 1000 gives 300000 ms, five minutes without any bytes moving.
const int BackstopTransferTimeoutMs = 5 * 60 * 1000;

// Guards the text below. Reading takes it too, because the first read may fill in the default.
QMutex &userAgentMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &userAgentText()
{
    static QString text;
    return text;
}

// Joins name and version with a slash. The round trip through Latin-1 leaves only characters that
// fit in one byte of a header.
QString defaultUserAgent()
{
    const QString text = QStringLiteral("%1/%2").arg(BuildConfiguration::applicationName(),
                                                     BuildConfiguration::versionString());
    return QString::fromLatin1(text.toLatin1());
}

// Hands out a reference to the pointer itself, so that the factory can fill the slot and the
// cleanup can null it.
NetworkAccess *&sharedInstance()
{
    static NetworkAccess *instance = nullptr;
    return instance;
}

NetworkAccess *&webViewInstance()
{
    static NetworkAccess *instance = nullptr;
    return instance;
}

// Freed while the application object still exists (their replies need it).
void deleteProcessWideManagers()
{
    // Once both managers exist this routine is registered twice; the nulled slots make the second
    // run do nothing.
    delete sharedInstance();
    sharedInstance() = nullptr;
    delete webViewInstance();
    webViewInstance() = nullptr;
}

// The first manager starts Qt's own network threads; the thread sanitizer
// build has to know them before.
void prepareForQtNetworkThreads()
{
    HandOverOrder::installDeliveryHook();
}
// Runs while the application object is being constructed, ahead of any manager made after it.
Q_COREAPP_STARTUP_FUNCTION(prepareForQtNetworkThreads)

NetworkAccess *makeProcessWideManager(NetworkAccess *&slot)
{
    slot = new NetworkAccess(nullptr, NetworkAccess::DefaultBackend);
    qAddPostRoutine(deleteProcessWideManagers);
    return slot;
}

} // namespace

NetworkAccess::NetworkAccess(QObject *parent, BackendType type)
    : QNetworkAccessManager(parent)
    , m_onlineStatus(new OnlineStatus)
{
    // Queued connections look up their argument types by name, so both must be registered before
    // such a signal is sent.
    qRegisterMetaType<NetworkReply::Pointer>("NetworkReply::Pointer");
    qRegisterMetaType<ResourceFetcher::Result>("ResourceFetcher::Result");
    // PlatformBackend always asks for a backend, DefaultBackend only when the setting is on,
    // QtBackend never. The factory may give null, and then m_backend stays empty and Qt's stack
    // serves the requests.
    if (type == PlatformBackend
        || (type == DefaultBackend
            && Settings::global()->value(Settings::Feature_UsePlatformNetworkLib).toBool())) {
        m_backend.reset(NetworkBackend::createBackend());
    }
    if (Settings::global()->value(Settings::Debug_Offline).toBool())
        m_offline = true;
    // Comes after the choice of backend, because setCookieJar passes the jar on to the backend if
    // there is one.
    setCookieJar(new CookieJar(sharedCookieStore(), this));
    new ProxyAuthenticationHandler(this, this);
    // Each NetworkReply watches its request with the limits and says which
    // one ended it; Qt's own watch ends a request that bypasses that
    // wrapper, or that sends and hears nothing for much longer.
    setTransferTimeout(BackstopTransferTimeoutMs);
}

NetworkAccess::~NetworkAccess()
{
    // Has to run while m_localReplies and the replies in it still exist.
    waitForLocalRepliesToFinish();
    // The base class deletes Qt's HTTP thread.
    HandOverOrder::receivedQtThreadStarts();
    // The base class deletes the child replies after this object's members
    // are gone: their notifications must not reach them.
    const QList<QNetworkReply *> replies
            = findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies)
        disconnect(reply, nullptr, this, nullptr);
}

NetworkAccess *NetworkAccess::sharedNetworkAccess()
{
    // The static local makes the manager once, even when several threads ask first at the same
    // moment. The slot is returned and not this pointer, since the slot turns null after cleanup
    // while this one would dangle.
    static NetworkAccess *const made = makeProcessWideManager(sharedInstance());
    Q_UNUSED(made)
    return sharedInstance();
}

NetworkAccess *NetworkAccess::webViewNetworkAccess()
{
    static NetworkAccess *const made = makeProcessWideManager(webViewInstance());
    Q_UNUSED(made)
    return webViewInstance();
}

void NetworkAccess::addHandler(const QSharedPointer<NetworkMiddleware> &handler)
{
    // Handlers run in the order they were added.
    m_handlers.append(handler);
}

QList<QSharedPointer<NetworkMiddleware>> NetworkAccess::handlers() const
{
    return m_handlers;
}

void NetworkAccess::mount(const QString &host, ResourceFetcher *fetcher)
{
    // A host has one fetcher; mounting it again replaces the entry. The lookup is exact and QUrl
    // gives hosts in lower case, so the name must be lower case as well.
    m_mounts.insert(host, fetcher);
}

void NetworkAccess::unmount(const QString &host)
{
    // Aborts the pending local replies of every host, not just this one: the list does not record
    // which fetcher a reply reads from.
    waitForLocalRepliesToFinish();
    m_mounts.remove(host);
}

void NetworkAccess::setHttpResourceFetcher(ResourceFetcher *fetcher)
{
    // The replies still reading from the previous fetcher are ended before the pointer changes.
    waitForLocalRepliesToFinish();
    m_httpResourceFetcher = fetcher;
}

void NetworkAccess::setOffline(bool offline)
{
    m_offline = offline;
}

void NetworkAccess::setSaveRequestAndReplyBodies(bool save)
{
    m_saveRequestAndReplyBodies = save;
}

void NetworkAccess::replyCreated(const NetworkReply::Pointer &reply)
{
    // The entry is taken out even when saving has been switched off since; a reply without an
    // entry gives an empty body.
    const QByteArray body = m_requestBodies.take(reply->internalReply());
    if (m_saveRequestAndReplyBodies) {
        reply->cacheResponseBody();
        reply->setRequestBody(body);
    }
    // Sent last, so that listeners find the request body already in place.
    emit replyStarted(reply);
}

void NetworkAccess::setCookieJar(QNetworkCookieJar *jar)
{
    // The base class takes ownership of the jar; the backend only keeps a guarded pointer to it.
    QNetworkAccessManager::setCookieJar(jar);
    if (m_backend)
        m_backend->setCookieJar(jar);
}

CookieStore *NetworkAccess::sharedCookieStore()
{
    // The constructor gives this one store to the jar of each manager, so a cookie set through one
    // is not private to it, and clearAllCookies acts on all of them.
    static CookieStore store;
    return &store;
}

void NetworkAccess::clearAllCookies()
{
    sharedCookieStore()->clear();
}

bool NetworkAccess::isHttpUrl(const QUrl &url)
{
    // A URL without a scheme is not HTTP and gives false.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool NetworkAccess::handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    logSslErrors(reply, errors);
    return false;
}

void NetworkAccess::logSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    // A null reply is allowed and logged with an empty URL.
    LOG << "SSL error requesting" << (reply ? reply->request().url() : QUrl());
    for (const QSslError &error : errors)
        LOG << "SSL Error" << error.errorString();
}

QString NetworkAccess::sslErrorMessage()
{
    // The single arg call below fills both %1 places, the link target and the visible text.
    const QString home
            = DefaultEndpoints::endpointUrl(DefaultEndpoints::Live, DefaultEndpoints::Web)
                      .toString();
    return tr("There was an error connecting securely to Corvanta Web using SSL. "
              "Please make sure "
              "that you can connect to ")
            + QStringLiteral("<a href=\"%1\">%1</a>").arg(home) + tr(" in a web browser.");
}

QNetworkProxy::ProxyType NetworkAccess::proxyType(ProxyType type)
{
    switch (type) {
    case HttpProxy:
        return QNetworkProxy::HttpProxy;
    case Socks5Proxy:
        return QNetworkProxy::Socks5Proxy;
    // NoProxy and any value outside the enumeration end at the return below.
    case NoProxy:
        break;
    }
    return QNetworkProxy::NoProxy;
}

NetworkAccess::ProxyType NetworkAccess::proxyTypeFromName(const QString &name)
{
    // Compares with the enumerator names, ignoring case: "socks5proxy" matches Socks5Proxy and
    // gives 2. Renaming an enumerator would therefore make stored settings unreadable, and they
    // would count as NoProxy.
    const QMetaEnum types = QMetaEnum::fromType<ProxyType>();
    for (int i = 0; i < types.keyCount(); ++i) {
        if (name.compare(QLatin1String(types.key(i)), Qt::CaseInsensitive) == 0)
            return static_cast<ProxyType>(types.value(i));
    }
    return NoProxy;
}

void NetworkAccess::updateApplicationProxy(Settings *settings)
{
    const QNetworkProxy::ProxyType type = proxyType(
            proxyTypeFromName(settings->value(Settings::CorvantaWeb_ProxyType).toString()));
    QNetworkProxy proxy(type);
    if (type != QNetworkProxy::NoProxy) {
        proxy.setHostName(settings->value(Settings::CorvantaWeb_ProxyServer).toString());
        proxy.setPort(
                static_cast<quint16>(settings->value(Settings::CorvantaWeb_ProxyPort).toInt()));
        proxy.setUser(settings->value(Settings::CorvantaWeb_ProxyUser).toString());
        proxy.setPassword(settings->value(Settings::CorvantaWeb_ProxyPassword).toString());
    }
    // Set for NoProxy as well, so that switching the proxy off replaces one set earlier.
    QNetworkProxy::setApplicationProxy(proxy);
}

QString NetworkAccess::userAgent()
{
    QMutexLocker locker(&userAgentMutex());
    // An empty text counts as unset: after setUserAgent with an empty string, the next read brings
    // the default back.
    if (userAgentText().isEmpty())
        userAgentText() = defaultUserAgent();
    return userAgentText();
}

void NetworkAccess::setUserAgent(const QString &userAgent)
{
    QMutexLocker locker(&userAgentMutex());
    userAgentText() = userAgent;
}

void NetworkAccess::setDefaultUserAgent()
{
    setUserAgent(defaultUserAgent());
}

QString NetworkAccess::operationString(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case HeadOperation:
        return QStringLiteral("HEAD");
    case GetOperation:
        return QStringLiteral("GET");
    case PutOperation:
        return QStringLiteral("PUT");
    case PostOperation:
        return QStringLiteral("POST");
    case DeleteOperation:
        return QStringLiteral("DELETE");
    // Custom operations end here, as their verb is known only from the request; the overload for
    // replies looks there first.
    default:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

QString NetworkAccess::operationString(QNetworkReply *reply)
{
    // A custom verb wins over the operation: a reply sent with "patch" gives "PATCH", where the
    // operation alone would give "UNKNOWN".
    const QVariant verb = reply->request().attribute(QNetworkRequest::CustomVerbAttribute);
    if (!verb.isNull())
        return QString::fromLatin1(verb.toByteArray()).toUpper();
    return operationString(reply->operation());
}

void NetworkAccess::waitForLocalRepliesToFinish()
{
    // Aborting ends each reply at once; its fetch may still be reading
    // from a fetcher the caller is about to take away.
    QList<QPointer<LocalNetworkReply>> replies;
    // Aborting can call localReplyFinished, which edits m_localReplies, so both loops walk a copy.
    // The guarded pointers turn null if a handler deletes a reply on the way.
    for (LocalNetworkReply *reply : qAsConst(m_localReplies))
        replies.append(reply);
    for (const QPointer<LocalNetworkReply> &reply : qAsConst(replies)) {
        if (reply)
            reply->abort();
    }
    // A second pass, so that every fetch is cancelled before this thread blocks on the first one.
    for (const QPointer<LocalNetworkReply> &reply : qAsConst(replies)) {
        if (reply)
            reply->waitForFetch();
    }
}

void NetworkAccess::prepareForDestroy()
{
    waitForLocalRepliesToFinish();
    // Wrappers are searched at any depth below the manager; one may have no internal reply left.
    const QList<NetworkReply *> wrappers = findChildren<NetworkReply *>();
    for (NetworkReply *wrapper : wrappers) {
        if (QNetworkReply *reply = wrapper->internalReply())
            reply->abort();
    }
    // From here on Qt answers new network requests with an error instead of sending them.
    setNetworkAccessible(QNetworkAccessManager::NotAccessible);
}

QNetworkReply *NetworkAccess::createRequest(Operation operation, const QNetworkRequest &request,
                                            QIODevice *outgoingData)
{
    QNetworkRequest copy = request;
    // Iterating over a copy keeps the loop valid if a handler adds another one. Each handler sees
    // the changes of those before it.
    const QList<QSharedPointer<NetworkMiddleware>> handlers = m_handlers;
    for (const auto &handler : handlers)
        handler->handleRequest(operation, &copy);

    // Read after the middleware, which may have rewritten it; the signal and all the choices below
    // use this URL.
    const QUrl url = copy.url();
    emit urlRequested(url);

    // Tested before the offline mode, so mounted resources are served offline too.
    if (url.scheme() == QLatin1String("chrome")) {
        if (url.host().isEmpty())
            qWarning() << "chrome URL" << url << "has no host";
        if (!url.path().contains(QLatin1Char('.')))
            qWarning() << "chrome URL does not have an extension, MIME-type "
                          "detection may fail:"
                       << url;
        // An unknown host gives null. The reply is still made and is filled from a default result,
        // so the caller gets an ordinary finish.
        ResourceFetcher *fetcher = m_mounts.value(url.host());
        if (!fetcher)
            qWarning() << "No chrome: handler for host" << url.host();
        return createLocalReply(fetcher, operation, copy);
    }

    if (m_offline) {
        auto *reply = new NetworkReplyBase(operation, copy, this);
        reply->setError(QNetworkReply::HostNotFoundError, tr("Corvanta Dorazer is offline"));
        // Queued, so that the caller can connect to finished before it is emitted.
        QMetaObject::invokeMethod(reply, "finish", Qt::QueuedConnection);
        return reply;
    }

    // Comes after the offline test: while offline this fetcher is not asked.
    if (m_httpResourceFetcher && isHttpUrl(url))
        return createLocalReply(m_httpResourceFetcher, operation, copy);

    // The body is sent from a copy: the caller's device stays with its owner
    // (a multipart body owns and frees its own device).
    QByteArray capturedBody;
    QBuffer *bodyCopy = nullptr;
    if (m_saveRequestAndReplyBodies && outgoingData) {
        // The body is read from the current position, which is then restored: a 100-byte device
        // standing at 10 gives 90 bytes and returns to 10. A sequential device cannot go back,
        // which -1 marks.
        const qint64 start = outgoingData->isSequential() ? -1 : outgoingData->pos();
        capturedBody = outgoingData->readAll();
        if (start >= 0)
            outgoingData->seek(start);
        bodyCopy = new QBuffer;
        bodyCopy->setData(capturedBody);
        bodyCopy->open(QIODevice::ReadOnly);
        outgoingData = bodyCopy;
    }

    // Bodies as they are: Qt would otherwise ask for gzip and deflate and
    // inflate them on its own thread, whatever the size limits of the
    // request, which count the bytes they are handed. An answer packed all
    // the same is unpacked by the reply wrapper as it comes, each unpacked
    // byte counted.
    if (isHttpUrl(url))
        copy.setRawHeader("Accept-Encoding", "identity");

    QNetworkReply *reply = nullptr;
    // A backend gets only the schemes it supports; the rest go to Qt's stack.
    if (m_backend && m_backend->supportsScheme(url.scheme()))
        reply = m_backend->createReply(operation, copy, outgoingData, this);
    else
        reply = QNetworkAccessManager::createRequest(operation, copy, outgoingData);
    // Qt's HTTP thread has the request already: its read buffer goes out at
    // once, so that thread has it before it can connect, whatever this
    // thread does next.
    if (reply)
        reply->setReadBufferSize(NetworkReply::readBufferFor(copy));

    if (bodyCopy)
        bodyCopy->setParent(reply); // lives as long as the request needs it
    if (m_saveRequestAndReplyBodies) {
        m_requestBodies.insert(reply, capturedBody);
        // Covers a reply that is never wrapped. Without the removal, a later reply at the same
        // address could find a stale body. The pointer serves as a key only.
        connect(reply, &QObject::destroyed, this, [this, reply] { m_requestBodies.remove(reply); });
    }
    return reply;
}

QNetworkReply *NetworkAccess::createLocalReply(ResourceFetcher *fetcher, Operation operation,
                                               const QNetworkRequest &request)
{
    auto *reply = new LocalNetworkReply(operation, request, this);
    // The result comes back through a queued call, so finished cannot be emitted for it before the
    // connections below are made.
    reply->startFetch(fetcher);
    connect(reply, &QNetworkReply::finished, this, &NetworkAccess::localReplyFinished);
    // Catches a reply deleted before it finished; removing one that is already gone does nothing.
    connect(reply, &QObject::destroyed, this, [this, reply] { m_localReplies.removeAll(reply); });
    m_localReplies.append(reply);
    return reply;
}

void NetworkAccess::localReplyFinished()
{
    // The cast holds because createLocalReply is the one place that connects this slot.
    m_localReplies.removeAll(static_cast<LocalNetworkReply *>(sender()));
}

#include "moc_NetworkAccess.cpp"
