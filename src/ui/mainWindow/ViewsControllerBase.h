#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "data/Filter.h"
#include "shared/account/Account.h"

class GenericDropHandler;
class GenericLinkHandler;
class QStackedWidget;
class QTabBar;
class QWidget;
class RemoteDataStore;
class WebView;
class WebViewFrame;

// The tabs of a set of views above the middle of the main window and the
// page of the current one in a stacked widget. A web view lives only while
// its tab is current: every tab change makes a fresh one.
class ViewsControllerBase : public QObject
{
    Q_OBJECT

public:
    struct WebContent
    {
        WebView *view = nullptr;
        WebViewFrame *frame = nullptr;
    };

    ViewsControllerBase(QTabBar *tabBar, QStackedWidget *stack, const Account &account,
                        QObject *parent);
    ~ViewsControllerBase() override;

    void setAccount(const Account &account);
    void setDataStore(RemoteDataStore *store);
    RemoteDataStore *remoteDataStore() const;
    void setLinkHandler(GenericLinkHandler *handler);
    void setDropHandler(GenericDropHandler *handler);
    GenericDropHandler *dropHandler() const { return m_dropHandler; }
    void setCurrentTab(int index);

    QTabBar *tabBar() const { return m_tabBar; }
    // The web view of the current tab; null when that tab is no web page.
    WebView *currentWebView() const;

public slots:
    virtual int viewCount() const = 0;
    virtual QString titleForView(int index) const = 0;
    virtual bool isWebView(int index) const = 0;
    virtual Filter::View::ContentType viewType(int index) const = 0;
    virtual QWidget *prepareTab(int index) = 0;
    virtual void webViewIsOffline(int index) = 0;

protected slots:
    void tabChanged(int tabIndex);

protected:
    void viewsChanged();
    QWidget *prepareWebTab(int index, const Filter::View &view);
    void openUrl(WebView *webView, const QUrl &url);
    void clearWebContent();
    void showPage(QWidget *page);
    void updateTitle(int index);

    QStackedWidget *m_stack;
    GenericDropHandler *m_dropHandler = nullptr;
    GenericLinkHandler *m_linkHandler = nullptr;
    QTabBar *m_tabBar;
    QList<WebContent> m_webContents;
    Account m_account;
    QPointer<RemoteDataStore> m_dataStore;

private slots:
    void webViewPageLoadingFailed();

private:
    void removeWebContent(const WebContent &content);
};
