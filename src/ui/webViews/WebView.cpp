/*
 * Loads pages into a web engine view, adding the account's access token only to requests for the
 * account's own server. A load() ends in loadDirectly() for local files or in
 * startAuthorisedLoad(), which sends other origins at once and parks own-server requests in
 * m_pendingRequest until the shared authentication object signals. sendRequest() then records the
 * request for retries and starts the engine. From there mainFrameNavigation() follows redirects
 * and sets the web channel per page, while startedLoading() and finishedLoading() count
 * overlapping loads and choose between contentReady and an error page. setUp() must create the
 * page and channel before the script object is installed.
 */
#include "ui/webViews/WebView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QTimeLine>
#include <QTimer>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "network/CorvantaWebQueryFactory.h"
#include "network/NetworkAccess.h"
#include "shared/eventloop/SignalMethodConnectionList.h"
#include "shared/settings/ShippedResources.h"
#include "shared/settings/Settings.h"
#include "shared/utils/CorvantaUrl.h"
#include "shared/utils/Singleton.h"
#include "ui/lists/GenericDropHandler.h"
#include "data/GenericLinkHandler.h"
#include "ui/webViews/JSGeneral.h"
#include "ui/links/SimpleLinkHandler.h"
#include "citationFormat/WebEnginePage.h"
#include "ui/preferences/ProxySettingsDialog.h"
#include "ui/widgets/Throbber.h"

// Outside any namespace: the resource's registration function is global.
static void initWebViewScripts()
{
    // The static local runs the registration once, however many views are made.
    static const bool registered = [] {
        Q_INIT_RESOURCE(webView);
        return true;
    }();
    Q_UNUSED(registered)
}

// One list serves both connecting and disconnecting, so the two cannot drift apart. The signatures
// are strings matched at run time: a renamed signal or slot still compiles.
static SignalMethodConnectionList webViewScriptObjectConnections()
{
    SignalMethodConnectionList connections;
    using Pair = QPair<const char *, const char *>;
    connections << Pair(SIGNAL(openInternalLink(QUrl)), SLOT(openLinkInternally(QUrl)))
                << Pair(SIGNAL(reloadRequested()), SLOT(reload()));
    return connections;
}

WebView::WebView(QWidget *parent)
    : QWebEngineView(parent)
{
    setUp(new JSGeneral(this));
}

WebView::WebView(JSGeneral *scriptObject, QWidget *parent)
    : QWebEngineView(parent)
{
    setUp(scriptObject);
}

WebView::~WebView() = default;

// Shared by both constructors. The order matters: setPage() comes before everything that uses
// page(), and the channel exists before replaceCorvantaScriptObject() registers an object on it.
void WebView::setUp(JSGeneral *scriptObject)
{
    initWebViewScripts();
    // Read once per view; urlFromPath() and isOwnOrigin() work from this copy.
    m_account = Account::fromSettings();
    OAuth2Authentication *authentication = Singleton<OAuth2Authentication>::instance();
    connect(authentication, &OAuth2Authentication::validCredentials, this,
            &WebView::loadGenericWithOAuth2);
    connect(authentication, &OAuth2Authentication::invalidCredentials, this,
            &WebView::loadGenericWithoutOAuth2);
    connect(authentication, &OAuth2Authentication::networkProblem, this,
            &WebView::tokenRenewalFailed);
    setAttribute(Qt::WA_AcceptTouchEvents, false);

    auto *page = new WebEnginePage(this);
    connect(page, &WebEnginePage::linkClicked, this, &WebView::linkClicked);
    // Direct: the channel must be set, or taken away, before the document
    // of the navigation exists.
    connect(page, &WebEnginePage::mainFrameNavigationRequested, this, &WebView::mainFrameNavigation,
            Qt::DirectConnection);
    connect(page, &QWebEnginePage::linkHovered, this, &WebView::linkHovered);
    setPage(page);

    m_webChannel = new QWebChannel(this);
    replaceCorvantaScriptObject(scriptObject, QString());

    m_loadCount = 0;
    m_loadingIndicator = new Throbber(this);
    m_loadingIndicatorEnabled = true;
    setPreferredSize(QSizeF(800, 600));
    setBackgroundColor(Qt::transparent);
    connect(m_loadingIndicator->timeLine(), &QTimeLine::valueChanged, this,
            &WebView::updateLoadingIndicator);

    m_timeOutTimer = new QTimer(this);
    m_timeOutTimer->setSingleShot(true);
    m_timeOutTimer->setInterval(TimeOutMs);
    connect(m_timeOutTimer, &QTimer::timeout, this, &WebView::timedOut);

    // These targets serve the links of the error pages. The methods are given by name as text, so
    // renaming one is not caught by the compiler.
    auto *ownLinks = new SimpleLinkHandler(this);
    ownLinks->addTarget(QStringLiteral("action://retry"), this, "reloadLastRequest");
    ownLinks->addTarget(QStringLiteral("corvanta://retry"), this, "reloadLastRequest");
    ownLinks->addTarget(QStringLiteral("action://proxysettings"), this, "showProxySettings");
    ownLinks->addTarget(QStringLiteral("corvanta://proxysettings"), this, "showProxySettings");
    m_linkHandlers.prepend(ownLinks);

    connect(this, &QWebEngineView::loadStarted, this, &WebView::startedLoading);
    // Queued, so the handler may stop the engine or start another load without doing so inside the
    // engine's own signal. A new load can therefore start before the end of the previous one is
    // handled, which is why loads are counted.
    connect(this, &QWebEngineView::loadFinished, this, &WebView::finishedLoading,
            Qt::QueuedConnection);
    connect(this, &QWebEngineView::loadProgress, this, &WebView::resetTimeOutTimer);

    // Local pages keep the engine's defaults: no reaching remote URLs, no
    // insecure content, no geolocation over insecure origins.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
}

// The body is posted, while the parameters travel in the URL's query.
void WebView::load(const QString &path, const QByteArray &body,
                   const QMap<QString, QVariant> &parameters, const QString &contentType,
                   const Headers &headers)
{
    load(urlFromPath(path), QNetworkAccessManager::PostOperation, body, parameters, contentType,
         headers);
}

void WebView::load(const QString &path, const QMap<QString, QVariant> &postParameters,
                   const QMap<QString, QVariant> &getParameters)
{
    load(path, httpParametersToString(postParameters).toByteArray(), getParameters,
         QStringLiteral("application/x-www-form-urlencoded"), Headers());
}

// The indicator and the time-out start here for local files too, before the wait for a token
// begins, so the time-out covers that wait as well.
void WebView::load(const QUrl &url, const Headers &headers)
{
    showLoadingIndicator();
    if (url.isLocalFile()) {
        loadDirectly(url);
        return;
    }
    load(url, QNetworkAccessManager::GetOperation, QByteArray(), QMap<QString, QVariant>(),
         QString(), headers);
}

void WebView::load(const QString &path, const Headers &headers)
{
    load(urlFromPath(path), headers);
}

void WebView::load(const QUrl &url, QNetworkAccessManager::Operation operation,
                   const QByteArray &body, const QMap<QString, QVariant> &parameters,
                   const QString &contentType, const Headers &headers)
{
    startAuthorisedLoad({url, operation, body, parameters, contentType, headers});
}

// At most one request waits for a token. A newer one replaces it, and a load of another origin
// drops it, since a token arriving later would otherwise load the older page over the newer one.
void WebView::startAuthorisedLoad(const LoadWithAuthRequest &request)
{
    if (!isOwnOrigin(request.url)) {
        // The token is for the account's server alone.
        m_pendingRequest.reset();
        sendRequest(request, QString(), false);
        return;
    }
    m_pendingRequest = std::make_unique<LoadWithAuthRequest>(request);
    renewAccessTokenAndLoad();
}

void WebView::renewAccessTokenAndLoad()
{
    Singleton<OAuth2Authentication>::instance()->renewAccessToken();
}

// The authentication object is shared, so its signals also arrive when something else asked for
// the renewal; without a pending request they are ignored.
void WebView::loadGenericWithOAuth2(const OAuth2Authentication::OAuth2Tokens &tokens)
{
    if (!m_pendingRequest)
        return;
    // Moving the request out empties m_pendingRequest first, so a further signal cannot send it
    // twice.
    const std::unique_ptr<LoadWithAuthRequest> request = std::move(m_pendingRequest);
    sendRequest(*request, tokens.accessToken, true);
}

void WebView::loadGenericWithoutOAuth2()
{
    loadGenericWithOAuth2(OAuth2Authentication::OAuth2Tokens());
}

void WebView::tokenRenewalFailed()
{
    // Nothing would load and nothing would tell the user: the wait ends in
    // the error page for the page that was asked for.
    if (!m_pendingRequest)
        return;
    // Copied before the reset, which destroys the request that holds it.
    const QUrl url = m_pendingRequest->url;
    m_pendingRequest.reset();
    // Otherwise the time-out could still fire and put up a second error page for the same load.
    m_timeOutTimer->stop();
    cancelPageLoadAndDisplayError(url, LoadFailed);
}

void WebView::sendRequest(const LoadWithAuthRequest &request, const QString &accessToken,
                          bool authorise)
{
    QWebEngineHttpRequest webRequest = CorvantaWebQueryFactory::createWebRequest(
            request.operation, request.url, httpGetParametersToString(request.parameters),
            request.body, QString());
    if (!request.contentType.isEmpty())
        webRequest.setHeader("Content-Type", request.contentType.toUtf8());
    for (const auto &header : request.headers)
        webRequest.setHeader(header.first, header.second);
    if (authorise)
        webRequest.setHeader("Authorization",
                             QStringLiteral("Bearer %1").arg(accessToken).toUtf8());
    // The request is kept without its token, so a retry asks for a fresh one. On a retry of
    // another origin the parameter refers to the old *m_lastRequest itself: make_unique copies it
    // before the assignment frees it, and nothing below may read the parameter again.
    m_lastRequest = std::make_unique<LoadWithAuthRequest>(request);
    // Set before the engine starts, because mainFrameNavigation() reads it during the navigation.
    m_navigationAuthorised = authorise;
    attachChannelFor(webRequest.url());
    QWebEngineView::load(webRequest);
}

// Leaves m_lastRequest alone, so a retry from a local error page repeats the request that failed
// and not the error page.
void WebView::loadDirectly(const QUrl &url)
{
    m_navigationAuthorised = false;
    attachChannelFor(url);
    QWebEngineView::load(url);
}

// Gives trusted pages the channel and takes it from others. It is set only when it differs, so
// repeated calls for one page are harmless to its connection.
void WebView::attachChannelFor(const QUrl &url)
{
    QWebChannel *wanted = isTrustedPage(url) ? m_webChannel : nullptr;
    if (page()->webChannel() != wanted)
        page()->setWebChannel(wanted);
}

// Runs inside the engine's navigation request, so its answer in accept and its channel change take
// effect for that navigation. For example, an authorised request to the own server that is
// redirected to another host is refused here and loaded again as a plain GET without a token; a
// redirect within the own server keeps both the token and the flag.
void WebView::mainFrameNavigation(const QUrl &url, int type, bool *accept)
{
    if (type == QWebEnginePage::NavigationTypeRedirect && m_navigationAuthorised
        && !isOwnOrigin(url)) {
        // The engine would repeat the request's headers, the token among
        // them: refuse, and ask the other origin anew without it.
        *accept = false;
        m_navigationAuthorised = false;
        // The refused navigation ends as a failure: not one to show.
        m_ignoreNextFailure = true;
        // Queued, so the new load starts after the engine has finished refusing this one.
        QMetaObject::invokeMethod(
                this, [this, url] { load(url, Headers()); }, Qt::QueuedConnection);
        return;
    }
    // A new navigation can only clear the flag: going to another origin drops it, and nothing but
    // sendRequest() sets it.
    if (type != QWebEnginePage::NavigationTypeRedirect)
        m_navigationAuthorised = m_navigationAuthorised && isOwnOrigin(url);
    attachChannelFor(url);
}

// The old object is disconnected but not deleted. A new one becomes a child of the view, and is
// deleted with it, only if attachToWebView() says so; otherwise its owner must keep it alive while
// the view uses it, as m_scriptObject is a plain pointer. Null is allowed and publishes nothing.
void WebView::replaceCorvantaScriptObject(JSGeneral *scriptObject,
                                          const QString &documentCreationJavascript)
{
    const SignalMethodConnectionList connections = webViewScriptObjectConnections();
    if (m_scriptObject)
        connections.disconnectAll(m_scriptObject, this);
    if (scriptObject) {
        connections.connectAll(scriptObject, this);
        if (scriptObject->attachToWebView())
            scriptObject->setParent(this);
    }
    m_scriptObject = scriptObject;
    replaceCorvantaScriptObjectToPage(documentCreationJavascript);
}

// The channel library is injected at document creation and the connecting script only when the
// document is ready, so the library is defined by then. They run in the main world, where the
// page's own scripts can use what they define, and not in subframes.
void WebView::replaceCorvantaScriptObjectToPage(const QString &documentCreationJavascript)
{
    QWebEngineScriptCollection &scripts = page()->scripts();
    const auto addScript = [&scripts](const QString &name, const QString &source,
                                      QWebEngineScript::InjectionPoint point) {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(point);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        scripts.insert(script);
    };
    // A resource that cannot be opened yields an empty script instead of an error.
    const auto resourceText = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    if (!documentCreationJavascript.isEmpty())
        addScript(QStringLiteral("onDocumentCreation.js"), documentCreationJavascript,
                  QWebEngineScript::DocumentCreation);
    addScript(QStringLiteral("qtwebchannel.js"),
              resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
              QWebEngineScript::DocumentCreation);
    addScript(QStringLiteral("connectToCorvantaDorazer.js"),
              resourceText(QStringLiteral(":/src/ui/ConnectToCorvantaDorazer.js")),
              QWebEngineScript::DocumentReady);
    if (m_scriptObject)
        m_webChannel->registerObject(QStringLiteral("CorvantaDorazer"), m_scriptObject);
}

void WebView::setCallerJS(JSGeneral *caller)
{
    m_callerJS = caller;
    if (m_scriptObject)
        m_scriptObject->setCallerJS(caller);
}

void WebView::setBackgroundColor(const QColor &color)
{
    // An opaque widget promises Qt to paint all its pixels. With any transparency that promise
    // would be false and old pixels could show through, so only alpha 255 sets it.
    setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
    page()->setBackgroundColor(color);
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Base, color);
    setPalette(palette);
}

void WebView::setPreferredSize(const QSizeF &size)
{
    m_preferredSize = size;
    // Tells the surrounding layout to ask for sizeHint() again.
    updateGeometry();
}

QSize WebView::sizeHint() const
{
    return QSize(qRound(m_preferredSize.width()), qRound(m_preferredSize.height()));
}

// Also switches the offline page to the inline message, replacing whichever page was chosen
// before.
void WebView::setConnectionErrorMessage(const QString &message)
{
    m_connectionErrorMessage = message;
    m_offlinePage = Message;
}

void WebView::setConnectionErrorLink(const QString &url, const QString &text)
{
    m_connectionErrorLinkUrl = url;
    m_connectionErrorLinkText = text;
}

void WebView::setConnectionErrorUrl(const QUrl &url)
{
    m_connectionErrorUrl = url;
    m_offlinePage = CustomUrl;
}

// Ends the current load in an error page. When a load is stopped and a fallback page starts, the
// count can reach 2: the queued failure takes it to 1 and is swallowed, then the fallback's own
// end counts as the last load and emits contentReady. That signal therefore means that a page is
// shown, not that the requested one loaded.
void WebView::cancelPageLoadAndDisplayError(const QUrl &url, PageLoadError kind)
{
    // A load in progress ends as a failure once stopped: the error page
    // takes its place, so that failure is not shown once more.
    if (m_loadCount > 0)
        m_ignoreNextFailure = true;
    stop();
    emit pageLoadingFailed();
    displayLoadErrorPage(url, kind);
}

bool WebView::isLoadingIndicatorRunning() const
{
    return m_loadingIndicator->isActive();
}

void WebView::showLoadingIndicator()
{
    // The time-out runs even when the indicator is disabled.
    m_timeOutTimer->start(TimeOutMs);
    if (m_loadingIndicatorEnabled)
        m_loadingIndicator->start();
}

void WebView::stopLoadingIndicator()
{
    m_loadingIndicator->stop();
    // Repaints the area once more, to remove the last frame drawn.
    update(loadingIndicatorRect());
}

QRect WebView::loadingIndicatorRect() const
{
    // Both corners belong to the rectangle, so it is 17 pixels wide and high: in an 800 by 600
    // view it runs from (392, 292) to (408, 308).
    return QRect(QPoint(width() / 2 - 8, height() / 2 - 8),
                 QPoint(width() / 2 + 8, height() / 2 + 8));
}

void WebView::addLinkHandler(GenericLinkHandler *handler)
{
    m_linkHandlers.append(handler);
}

WebEnginePage *WebView::webPage() const
{
    return qobject_cast<WebEnginePage *>(page());
}

// The path must be empty or start with a slash, or the URL with its host becomes invalid. A
// question mark in it is encoded as part of the path, so query values belong in the parameters.
QUrl WebView::urlFromPath(const QString &path) const
{
    QUrl url(m_account.serverUrl());
    url.setScheme(m_account.scheme());
    url.setPath(path);
    return url;
}

bool WebView::isOwnOrigin(const QUrl &url) const
{
    const QUrl own = urlFromPath(QString());
    return url.scheme().compare(own.scheme(), Qt::CaseInsensitive) == 0
            && url.host().compare(own.host(), Qt::CaseInsensitive) == 0 && !own.host().isEmpty()
            && url.port(443) == own.port(443);
}

// Canonical paths resolve symbolic links and "..", so a link inside the web content folder that
// leads out of it is not trusted. A missing file or folder has an empty canonical path and fails
// too. The added slash keeps a sibling such as "web2" from matching the folder "web".
bool WebView::isTrustedPage(const QUrl &url) const
{
    if (isOwnOrigin(url))
        return true;
    if (!url.isLocalFile())
        return false;
    const QString folder
            = QFileInfo(ShippedResources::find(ShippedResources::WebContent)).canonicalFilePath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !folder.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

QUrl WebView::fromLocalFile(const QString &name)
{
    return QUrl::fromLocalFile(
            QDir(ShippedResources::find(ShippedResources::WebContent)).filePath(name));
}

// Values are stored as UTF-8 bytes. When a name repeats, the last one wins: "a=1&a=2" gives a = 2.
// A plus sign stays a plus sign.
QMap<QString, QVariant> WebView::extractQueryOptionMap(const QUrl &url)
{
    QMap<QString, QVariant> map;
    const auto items = QUrlQuery(url).queryItems(QUrl::PrettyDecoded);
    for (const auto &item : items)
        map.insert(item.first, item.second.toUtf8());
    return map;
}

QMap<QString, QString> WebView::httpGetParametersToString(const QMap<QString, QVariant> &map)
{
    QMap<QString, QString> texts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

// Builds a form body in key order: b = "x y" and a = "1" give "a=1&b=x%20y". Keys and values are
// percent-encoded, so an ampersand inside a value cannot split the pair.
QVariant WebView::httpParametersToString(const QMap<QString, QVariant> &map)
{
    QList<QByteArray> pairs;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QByteArray bytes = it.value().toByteArray();
        // A value ends at its first zero byte; the rest is left out.
        const int end = bytes.indexOf('\0');
        const QString value = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
        pairs << QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(value);
    }
    return pairs.join('&');
}

void WebView::evaluateJavaScript(const QString &source)
{
    page()->runJavaScript(source, QWebEngineScript::ApplicationWorld);
}

// Hides the engine view's own reload(), so that reloading goes back through the token path and not
// straight to the engine.
void WebView::reload()
{
    restartLastRequest();
}

void WebView::reloadLastRequest()
{
    restartLastRequest();
}

void WebView::restartLastRequest()
{
    showLoadingIndicator();
    if (m_lastRequest)
        startAuthorisedLoad(*m_lastRequest);
}

void WebView::showProxySettings()
{
    auto *dialog = new ProxySettingsDialog(this);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    dialog->deleteLater();
    if (accepted)
        restartLastRequest();
}

void WebView::copy()
{
    page()->triggerAction(QWebEnginePage::Copy);
}

// Web links go to the script object, which decides between this view and openUrl(); without a
// script object they do nothing. Other schemes, among them the retry and proxy links of the error
// pages, go to the link handlers.
void WebView::linkClicked(const QUrl &url)
{
    if (!url.isValid())
        return;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (m_scriptObject && m_scriptObject->openLinksInternallyByDefault())
            load(url, Headers());
        else if (m_scriptObject)
            m_scriptObject->openUrl(url.toString(QUrl::FullyEncoded));
        return;
    }
    GenericLinkHandler::tryHandlers(CorvantaUrl(url.toString(QUrl::FullyEncoded)), m_linkHandlers);
}

void WebView::startedLoading()
{
    ++m_loadCount;
    // An error left from an earlier load would otherwise be reported for this one.
    if (WebEnginePage *page = webPage())
        page->clearLastError();
}

void WebView::resetTimeOutTimer(int progress)
{
    // 0 % comes as the engine starts the request, before any answer.
    if (progress <= 0)
        return;
    // The limit covers the wait for the first progress only; a page that has begun to arrive may
    // take as long as it needs.
    m_timeOutTimer->stop();
}

void WebView::finishedLoading(bool success)
{
    // The channel follows the page that loaded; setting it anew when it is
    // already in place would cut the calls the page has in flight.
    if (success)
        attachChannelFor(page()->url());
    // The count before this end decides below. With two overlapping loads the first end sees 2 and
    // is passed over, and the second sees 1 and is reported. The lower bound of 0 guards against
    // an end without a counted start.
    const int count = m_loadCount;
    m_loadCount = qMax(0, m_loadCount - 1);
    // Checked before the count, so the flag is used up by the failure it was set for even while
    // another load is running.
    if (!success && m_ignoreNextFailure) {
        m_ignoreNextFailure = false;
        return;
    }
    if (count > 1)
        return;
    if (success) {
        stopLoadingIndicator();
        m_timeOutTimer->stop();
        emit contentReady();
        return;
    }
    const WebEnginePage *page = webPage();
    if (!page)
        return;
    const WebEnginePage::LoadError error = page->lastError();
    if (error.url.isEmpty())
        return;
    // The code may be absent, so it is tested before it is read; without one the failure is an
    // ordinary one.
    const PageLoadError kind = error.code && *error.code == QNetworkReply::SslHandshakeFailedError
            ? SslError
            : LoadFailed;
    cancelPageLoadAndDisplayError(error.url, kind);
}

void WebView::timedOut()
{
    // The empty URL names no page, so it does not match a local fallback page, which is then
    // loaded as usual.
    cancelPageLoadAndDisplayError(QUrl(), TimedOut);
}

// Shows either the inline message, built here, or one of the fallback pages, loaded like any other
// page. The link texts are used by the inline message alone, and an SSL error drops them, retry
// link included.
void WebView::displayLoadErrorPage(const QUrl &url, PageLoadError kind)
{
    QString message = m_connectionErrorMessage;
    QString linkUrl = m_connectionErrorLinkUrl;
    QString linkText = m_connectionErrorLinkText;
    if (kind == SslError) {
        message = NetworkAccess::sslErrorMessage();
        linkUrl.clear();
        linkText.clear();
    }

    if (m_offlinePage == Message) {
        QString linkPart;
        if (!linkUrl.isEmpty()) {
            linkPart = QStringLiteral("<p><div style=\"font-size:12pt;font-family:,Arial,"
                                      "sans-serif;\"><a href=\"action://retry\">%1</a> | "
                                      "<a href=\"%2\">%3</a></div>")
                               .arg(tr("Retry"), linkUrl.toHtmlEscaped(), linkText.toHtmlEscaped());
        }
        // Both texts are filled in by one arg() call, so a "%2" inside the message is not taken
        // for a place marker.
        const QString html
                = QStringLiteral(
                          "<div style=\"position:static;width:100%;height:100%;display:table;\">"
                          "<div style=\"position:static;text-align:center;vertical-align:middle;"
                          "width:100%;display:table-cell;color:#797979;font-size:15pt;"
                          "font-family:,Arial,sans-serif;\">%1%2</div></div>")
                          .arg(message, linkPart);
        m_navigationAuthorised = false;
        // An empty URL is not a trusted page, so the inline message gets no channel. Its links
        // still work, as they arrive through linkClicked().
        attachChannelFor(QUrl());
        setHtml(html, QUrl());
        return;
    }

    QUrl fallback;
    switch (m_offlinePage) {
    case NoCancel:
        fallback = fromLocalFile(ShippedResources::fileName(ShippedResources::OfflineNoCancelPage));
        break;
    case Transparent:
        fallback = fromLocalFile(
                ShippedResources::fileName(ShippedResources::OfflineTransparentPage));
        break;
    case CustomUrl:
        fallback = m_connectionErrorUrl;
        break;
    default:
        fallback = fromLocalFile(ShippedResources::fileName(ShippedResources::OfflinePage));
        break;
    }
    // Only scheme and decoded path are compared, so a query or a different encoding of the same
    // path still counts as the fallback.
    if (url.scheme() == fallback.scheme()
        && url.path(QUrl::FullyDecoded) == fallback.path(QUrl::FullyDecoded)) {
        // The fallback failed itself: from now on the inline message, which
        // needs no load, so error pages cannot loop.
        setConnectionErrorMessage(tr("Failed to load fallback URL"));
        displayLoadErrorPage(url, LoadFailed);
        return;
    }
    load(fallback, Headers());
}

void WebView::updateLoadingIndicator()
{
    update(loadingIndicatorRect());
}

void WebView::paintEvent(QPaintEvent *event)
{
    // The page is painted first, so that the indicator lies on top of it.
    QWebEngineView::paintEvent(event);
    if (!m_loadingIndicator->isActive())
        return;
    QPainter painter(this);
    m_loadingIndicator->draw(&painter, loadingIndicatorRect(), Qt::transparent);
}

void WebView::setDropHandler(GenericDropHandler *handler)
{
    // Held by a guarded pointer: once the handler is deleted, drags are refused as if none had
    // been set. The view does not take ownership.
    m_dropHandler = handler;
}

GenericDropHandler *WebView::dropHandler() const
{
    return m_dropHandler.data();
}

void WebView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_dropHandler || !m_dropHandler->canHandle(event)) {
        event->ignore();
        return;
    }
    QWebEngineView::dragEnterEvent(event);
}

void WebView::dropEvent(QDropEvent *event)
{
    // The page never sees drops: only the handler takes them.
    if (m_dropHandler && m_dropHandler->handle(event) == GenericDropHandler::Handled)
        event->acceptProposedAction();
}

void WebView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!page())
        return;
    QMenu *menu = page()->createStandardContextMenu();
    // popup() returns at once, so the menu deletes itself on closing, and the reload action made
    // below goes with it as its child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = page()->action(QWebEnginePage::Copy);
    QAction *pasteAction = page()->action(QWebEnginePage::Paste);
    QAction *reloadAction = page()->action(QWebEnginePage::Reload);
    for (QAction *action : menu->actions())
        action->setVisible(action == copyAction || action == pasteAction);

    // Maps an engine action to the one that takes its place. The replacement goes where the
    // original stood, or at the end if the menu lacks it.
    QHash<QAction *, QAction *> replaced;
    auto *ownReload = new QAction(reloadAction->text(), menu);
    connect(ownReload, &QAction::triggered, this, &WebView::reload);
    replaced.insert(reloadAction, ownReload);
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) {
        it.key()->setVisible(false);
        if (menu->actions().contains(it.key()))
            menu->insertAction(it.key(), it.value());
        else
            menu->addAction(it.value());
    }

    if (!m_hoveredLink.isEmpty()) {
        // Copied, because the hovered link can change before the user picks the menu entry.
        m_linkToAdd = m_hoveredLink;
        menu->addAction(tr("Download to library: %1").arg(m_linkToAdd), this,
                        &WebView::addLinkToLibrary);
    }
    if (Settings::global()->value(Settings::Debug_WebViewDeveloperTools).toBool())
        menu->addAction(tr("Show Inspector"));
    menu->popup(event->globalPos());
    event->accept();
}

void WebView::showEvent(QShowEvent *event)
{
    if (m_scriptObject && !m_scriptObject->onShowCallback().isEmpty())
        evaluateJavaScript(m_scriptObject->onShowCallback());
    QWebEngineView::showEvent(event);
}

QWebEngineView *WebView::createWindow(QWebEnginePage::WebWindowType)
{
    // The cast picks the constructor: a bare nullptr would fit both the parent widget and the
    // script object. Without a parent the view is a window of its own, with its own script object
    // whose caller is this view's.
    auto *view = new WebView(static_cast<QWidget *>(nullptr));
    view->updateWindowTitle(QString());
    view->setCallerJS(m_scriptObject);
    connect(view, &QWebEngineView::titleChanged, view, &WebView::updateWindowTitle);
    connect(view->page(), &QWebEnginePage::geometryChangeRequested, view,
            &WebView::pageGeometryChangeRequested);
    connect(view->page(), &QWebEnginePage::windowCloseRequested, view,
            &WebView::pageCloseRequested);
    return view;
}

void WebView::updateWindowTitle(const QString &webPageTitle)
{
    setWindowTitle(webPageTitle.isEmpty() ? QApplication::applicationName() : webPageTitle);
}

void WebView::openLinkInternally(const QUrl &url)
{
    load(url, Headers());
}

void WebView::pageGeometryChangeRequested(const QRect &geometry)
{
    // A view embedded in another widget is not resized by its page.
    if (isWindow())
        resize(geometry.size());
}

void WebView::pageCloseRequested()
{
    if (isWindow())
        close();
}

void WebView::linkHovered(const QString &link)
{
    // Empty again once the pointer leaves the link, which keeps the library entry out of the
    // context menu.
    m_hoveredLink = link;
}

void WebView::addLinkToLibrary()
{
    if (m_linkToAdd.isEmpty())
        return;
    // Wraps the link in the program's own scheme, so linkClicked() passes it to the link handlers
    // even when the link itself is a web address.
    linkClicked(QUrl(QStringLiteral("corvanta://open-url#%1").arg(m_linkToAdd)));
}

#include "moc_WebView.cpp"
