#include "WebSiteLink.h"

#include "shared/account/Account.h"
#include "shared/settings/Settings.h"

QUrl WebSiteLink::url(const QString &path)
{
    QUrl url = Account::urlFromHostSetting(
            Settings::global()->value(Settings::CorvantaWeb_Server).toString());
    url.setPath(path);
    return url;
}
