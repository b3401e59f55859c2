#pragma once

#include "common/TestTime.h"
#include "common/ZoteroWebLibrary.h"
#include "shared/settings/Settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QSignalSpy>

// Points the program's Zotero OAuth endpoints at the stand-in's web site for
// the life of the object (run-only settings), registered as the client it
// knows unless told otherwise. Header-only: the test library does not link
// the core.
class ZoteroOAuthSite
{
public:
    explicit ZoteroOAuthSite(const ZoteroWebLibrary &library,
                             const QString &clientId = ZoteroWebLibrary::oauthClientId(),
                             const QString &clientSecret = ZoteroWebLibrary::oauthClientSecret())
    {
        Settings *settings = Settings::global();
        settings->setValue(Settings::Zotero_OAuthServer, library.oauthServer(),
                           Settings::RunOnlyStorage);
        settings->setValue(Settings::Zotero_OAuthClientId, clientId, Settings::RunOnlyStorage);
        settings->setValue(Settings::Zotero_OAuthClientSecret, clientSecret,
                           Settings::RunOnlyStorage);
    }
    ~ZoteroOAuthSite()
    {
        for (Settings::Key key : {Settings::Zotero_OAuthServer, Settings::Zotero_OAuthClientId,
                                  Settings::Zotero_OAuthClientSecret})
            Settings::global()->remove(key);
    }

    ZoteroOAuthSite(const ZoteroOAuthSite &) = delete;
    ZoteroOAuthSite &operator=(const ZoteroOAuthSite &) = delete;

    // Acts as the user's browser: opens the authorisation address, where the
    // user allows access, and returns the application link the site sends
    // the browser back to; empty when none came.
    static QString visit(const QUrl &url)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QScopedPointer<QNetworkReply> reply(manager.get(request));
        QSignalSpy finished(reply.data(), &QNetworkReply::finished);
        if (!finished.wait(TestTime::scaled(10000)))
            return QString();
        return QString::fromUtf8(reply->rawHeader("Location"));
    }
};
