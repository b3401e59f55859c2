#pragma once

#include <QString>
#include <QUrl>

// Pages of the web site that "CorvantaWeb/server" names, read as
// Account::urlFromHostSetting reads it: the links the program shows follow a
// local stand-in's scheme and port too, and are "https" for any other host.
class WebSiteLink
{
public:
    static QUrl url(const QString &path = QString());
};
