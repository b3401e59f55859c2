#include "ui/webViews/WebViewQJMigration.h"

#include "remote/OAuth2Authentication.h"
#include "ui/webViews/JSQJMigration.h"

WebViewQJMigration::WebViewQJMigration(const QSharedPointer<SettingStore> &store, QWidget *parent)
    : WebViewDialog(new JSQJMigration(store, parent), parent)
{
    m_js = static_cast<JSQJMigration *>(corvantaScriptObject());
    m_js->setOpenLinksInternallyByDefault(true);
    setOfflinePage(WebView::NoCancel);
}

void WebViewQJMigration::loadMigrate()
{
    const Headers headers {
            {QByteArrayLiteral("X-CLIENT-ID"), OAuth2Authentication::clientId().toUtf8()},
            {QByteArrayLiteral("X-CLIENT-SECRET"), OAuth2Authentication::clientSecret().toUtf8()}};
    load(QStringLiteral("/migrate/"), headers);
}

#include "moc_WebViewQJMigration.cpp"
