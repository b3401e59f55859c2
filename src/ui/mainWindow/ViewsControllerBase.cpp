#include "ui/mainWindow/ViewsControllerBase.h"

#include <QStackedWidget>
#include <QTabBar>

#include "data/RemoteDataStore.h"
#include "ui/lists/GenericDropHandler.h"
#include "data/GenericLinkHandler.h"
#include "ui/webViews/JSGeneral.h"
#include "ui/webViews/WebView.h"
#include "ui/webViews/WebViewFrame.h"

ViewsControllerBase::ViewsControllerBase(QTabBar *tabBar, QStackedWidget *stack,
                                         const Account &account, QObject *parent)
    : QObject(parent)
    , m_stack(stack)
    , m_tabBar(tabBar)
    , m_account(account)
{
    connect(m_tabBar, &QTabBar::currentChanged, this, &ViewsControllerBase::tabChanged);
}

ViewsControllerBase::~ViewsControllerBase() = default;

void ViewsControllerBase::setAccount(const Account &account)
{
    m_account = account;
}

void ViewsControllerBase::setDataStore(RemoteDataStore *store)
{
    m_dataStore = store;
}

RemoteDataStore *ViewsControllerBase::remoteDataStore() const
{
    return m_dataStore.data();
}

void ViewsControllerBase::setLinkHandler(GenericLinkHandler *handler)
{
    m_linkHandler = handler;
}

void ViewsControllerBase::setDropHandler(GenericDropHandler *handler)
{
    m_dropHandler = handler;
}

void ViewsControllerBase::setCurrentTab(int index)
{
    m_tabBar->setCurrentIndex(index);
}

WebView *ViewsControllerBase::currentWebView() const
{
    for (const WebContent &content : m_webContents) {
        if (content.frame && m_stack->currentWidget() == content.frame)
            return content.view;
    }
    return nullptr;
}

void ViewsControllerBase::viewsChanged()
{
    const int count = viewCount();
    if (count < 1)
        return;
    for (const WebContent &content : qAsConst(m_webContents))
        content.view->stop();

    disconnect(m_tabBar, &QTabBar::currentChanged, this, &ViewsControllerBase::tabChanged);
    const int remembered = m_tabBar->currentIndex();
    while (m_tabBar->count() > 0)
        m_tabBar->removeTab(m_tabBar->count() - 1);
    int webViews = 0;
    for (int i = 0; i < count; ++i) {
        m_tabBar->addTab(titleForView(i));
        if (isWebView(i))
            ++webViews;
    }
    m_tabBar->setVisible(count >= 2);
    while (m_webContents.size() > webViews)
        removeWebContent(m_webContents.takeLast());
    connect(m_tabBar, &QTabBar::currentChanged, this, &ViewsControllerBase::tabChanged);

    const int index = qBound(0, remembered, count - 1);
    if (m_tabBar->currentIndex() == index) {
        // No currentChanged will come for it.
        clearWebContent();
        showPage(prepareTab(index));
    }
    m_tabBar->setCurrentIndex(index);
}

void ViewsControllerBase::tabChanged(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= viewCount())
        return;
    clearWebContent();
    showPage(prepareTab(tabIndex));
    m_tabBar->setCurrentIndex(tabIndex);
}

void ViewsControllerBase::showPage(QWidget *page)
{
    if (!page)
        return;
    if (m_stack->indexOf(page) < 0)
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

void ViewsControllerBase::updateTitle(int index)
{
    if (index >= 0 && index < m_tabBar->count())
        m_tabBar->setTabText(index, titleForView(index));
}

void ViewsControllerBase::removeWebContent(const WebContent &content)
{
    if (content.view) {
        content.view->stop();
        disconnect(content.view, nullptr, this, nullptr);
    }
    if (content.frame) {
        // Off the stack at once, so that the stack shows no dying page.
        m_stack->removeWidget(content.frame);
        content.frame->deleteLater();
    }
}

void ViewsControllerBase::clearWebContent()
{
    const QList<WebContent> contents = m_webContents;
    m_webContents.clear();
    for (const WebContent &content : contents)
        removeWebContent(content);
}

QWidget *ViewsControllerBase::prepareWebTab(int index, const Filter::View &view)
{
    Q_UNUSED(index)
    auto *webView = new WebView(m_stack);
    webView->setBackgroundColor(Qt::white);
    webView->setDropHandler(m_dropHandler);
    if (m_linkHandler)
        webView->addLinkHandler(m_linkHandler);
    auto *frame = new WebViewFrame(m_stack);
    frame->setWebView(webView);
    connect(webView, &WebView::pageLoadingFailed, this,
            &ViewsControllerBase::webViewPageLoadingFailed);
    m_webContents.append({webView, frame});
    m_stack->addWidget(frame);

    if (QObject *scriptObject = view.m_scriptObject) {
        // The page's data-store object follows the synced store and runs
        // the page's after-sync call-back in the page.
        if (scriptObject->metaObject()->indexOfMethod("setRemoteDataStore(RemoteDataStore*)") >= 0)
            QMetaObject::invokeMethod(scriptObject, "setRemoteDataStore",
                                      Q_ARG(RemoteDataStore *, remoteDataStore()));
        if (auto *published = qobject_cast<JSGeneral *>(scriptObject)) {
            // The view would adopt the object and delete it with itself at
            // the next tab change, while the collection's view still names it.
            QObject *owner = published->parent();
            webView->replaceCorvantaScriptObject(published, QString());
            published->setParent(owner);
        }
        if (scriptObject->metaObject()->indexOfSignal("triggerPostSyncCallback(QString)") >= 0)
            connect(scriptObject, SIGNAL(triggerPostSyncCallback(QString)), webView,
                    SLOT(evaluateJavaScript(QString)));
    }
    openUrl(webView, view.m_url);
    return frame;
}

void ViewsControllerBase::openUrl(WebView *webView, const QUrl &url)
{
    JSGeneral *published = webView->corvantaScriptObject();
    if (url.scheme().startsWith(QLatin1String("file"))
        || (published && published->openLinksInternallyByDefault())) {
        webView->load(url, WebView::Headers());
        return;
    }
    webView->load(url.path(QUrl::FullyDecoded), WebView::extractQueryOptionMap(url),
                  QMap<QString, QVariant>());
}

void ViewsControllerBase::webViewPageLoadingFailed()
{
    int position = m_webContents.size();
    for (int i = 0; i < m_webContents.size(); ++i) {
        if (m_webContents.at(i).view == sender()) {
            position = i;
            break;
        }
    }
    // Only the current tab has a web view: a failing one stands for the
    // current tab, whose view is the one to replace.
    webViewIsOffline(position < m_webContents.size() ? m_tabBar->currentIndex() : viewCount());
}

#include "moc_ViewsControllerBase.cpp"
