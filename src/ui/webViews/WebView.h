#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEngineHttpRequest>
#include <QWebEngineView>

#include <memory>

#include "remote/ApiError.h"
#include "remote/OAuth2Authentication.h"
#include "shared/account/Account.h"

class GenericDropHandler;
class GenericLinkHandler;
class JSGeneral;
class QTimer;
class QWebChannel;
class Throbber;
class WebEnginePage;

// The widget for web content: service pages loaded with the user's access
// token, the program's local pages, offline and error pages, links routed to
// the browser or the program, and the root object published to the pages
// the program trusts (its own server and its local pages) only.
class WebView : public QWebEngineView
{
    Q_OBJECT

public:
    enum OfflinePage { Default = 0, NoCancel = 1, Transparent = 2, CustomUrl = 3, Message = 4 };
    Q_ENUM(OfflinePage)
    enum PageLoadError { LoadFailed = 0, TimedOut = 1, SslError = 2 };
    Q_ENUM(PageLoadError)

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // One request to be sent with a token.
    struct LoadWithAuthRequest
    {
        QUrl url;
        QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation;
        QByteArray body;
        QMap<QString, QVariant> parameters;
        QString contentType;
        Headers headers;
    };

    static constexpr int TimeOutMs = 20000;

    explicit WebView(QWidget *parent = nullptr);
    explicit WebView(JSGeneral *scriptObject, QWidget *parent = nullptr);
    ~WebView() override;

    // Posts to the path on the account's server.
    virtual void load(const QString &path, const QByteArray &body,
                      const QMap<QString, QVariant> &parameters, const QString &contentType,
                      const Headers &headers);
    // Posts the parameters as a form.
    virtual void load(const QString &path, const QMap<QString, QVariant> &postParameters,
                      const QMap<QString, QVariant> &getParameters);
    // Local files directly, anything else through the authorised path.
    virtual void load(const QUrl &url, const Headers &headers = Headers());
    virtual void load(const QString &path, const Headers &headers);
    // The authorised path: a request to the account's server waits for a
    // fresh access token; other origins are loaded at once without one.
    void load(const QUrl &url, QNetworkAccessManager::Operation operation, const QByteArray &body,
              const QMap<QString, QVariant> &parameters, const QString &contentType,
              const Headers &headers);

    void replaceCorvantaScriptObject(JSGeneral *scriptObject,
                                     const QString &documentCreationJavascript);
    JSGeneral *corvantaScriptObject() const { return m_scriptObject; }
    void setCallerJS(JSGeneral *caller);

    void setBackgroundColor(const QColor &color);
    void setPreferredSize(const QSizeF &size);
    QSize sizeHint() const override;

    void setOfflinePage(OfflinePage page) { m_offlinePage = page; }
    OfflinePage offlinePage() const { return m_offlinePage; }
    void setConnectionErrorMessage(const QString &message);
    void setConnectionErrorLink(const QString &url, const QString &text);
    void setConnectionErrorUrl(const QUrl &url);
    QString connectionErrorMessage() const { return m_connectionErrorMessage; }
    QUrl connectionErrorUrl() const { return m_connectionErrorUrl; }
    void cancelPageLoadAndDisplayError(const QUrl &url, PageLoadError kind);

    void setLoadingIndicatorEnabled(bool enabled) { m_loadingIndicatorEnabled = enabled; }
    bool isLoadingIndicatorEnabled() const { return m_loadingIndicatorEnabled; }
    bool isLoadingIndicatorRunning() const;
    void showLoadingIndicator();
    QRect loadingIndicatorRect() const;

    void addLinkHandler(GenericLinkHandler *handler);
    QList<GenericLinkHandler *> linkHandlers() const { return m_linkHandlers; }
    // Drags the handler cannot take are refused; null refuses every drag.
    void setDropHandler(GenericDropHandler *handler);
    GenericDropHandler *dropHandler() const;

    WebEnginePage *webPage() const;
    void renewAccessTokenAndLoad();
    QUrl urlFromPath(const QString &path) const;
    // Whether the URL has the scheme, host and port of the account's server.
    bool isOwnOrigin(const QUrl &url) const;
    // Pages that get the root object: the own server's and the local ones.
    bool isTrustedPage(const QUrl &url) const;

    static QUrl fromLocalFile(const QString &name);
    static QMap<QString, QVariant> extractQueryOptionMap(const QUrl &url);
    static QMap<QString, QString> httpGetParametersToString(const QMap<QString, QVariant> &map);
    static QVariant httpParametersToString(const QMap<QString, QVariant> &map);

signals:
    void contentReady();
    void pageLoadingFailed();

public slots:
    void evaluateJavaScript(const QString &source);
    void reload();
    void reloadLastRequest();
    void showProxySettings();
    void copy();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;

private slots:
    void linkClicked(const QUrl &url);
    void loadGenericWithOAuth2(const OAuth2Authentication::OAuth2Tokens &tokens);
    void loadGenericWithoutOAuth2();
    void tokenRenewalFailed();
    void startedLoading();
    void finishedLoading(bool success);
    void resetTimeOutTimer(int progress);
    void replaceCorvantaScriptObjectToPage(const QString &documentCreationJavascript);
    void updateLoadingIndicator();
    void updateWindowTitle(const QString &webPageTitle);
    void timedOut();
    void openLinkInternally(const QUrl &url);
    void pageGeometryChangeRequested(const QRect &geometry);
    void pageCloseRequested();
    void linkHovered(const QString &link);
    void addLinkToLibrary();
    void mainFrameNavigation(const QUrl &url, int type, bool *accept);

private:
    void setUp(JSGeneral *scriptObject);
    void startAuthorisedLoad(const LoadWithAuthRequest &request);
    void sendRequest(const LoadWithAuthRequest &request, const QString &accessToken,
                     bool authorise);
    void restartLastRequest();
    void stopLoadingIndicator();
    void displayLoadErrorPage(const QUrl &url, PageLoadError kind);
    void loadDirectly(const QUrl &url);
    void attachChannelFor(const QUrl &url);

    QTimer *m_timeOutTimer = nullptr;
    JSGeneral *m_scriptObject = nullptr;
    QSizeF m_preferredSize;
    QString m_connectionErrorMessage;
    QString m_connectionErrorLinkUrl;
    QString m_connectionErrorLinkText;
    QUrl m_connectionErrorUrl;
    Throbber *m_loadingIndicator = nullptr;
    bool m_loadingIndicatorEnabled = true;
    std::unique_ptr<LoadWithAuthRequest> m_pendingRequest;
    std::unique_ptr<LoadWithAuthRequest> m_lastRequest;
    // The page in the engine went out with the access token: a redirect
    // must not carry it to another origin.
    bool m_navigationAuthorised = false;
    // A stopped or refused navigation whose failure is already dealt with.
    bool m_ignoreNextFailure = false;
    OfflinePage m_offlinePage = Default;
    QString m_hoveredLink;
    QString m_linkToAdd;
    JSGeneral *m_callerJS = nullptr;
    int m_loadCount = 0;
    QList<GenericLinkHandler *> m_linkHandlers;
    QPointer<GenericDropHandler> m_dropHandler;
    Account m_account;
    QWebChannel *m_webChannel = nullptr;
};
