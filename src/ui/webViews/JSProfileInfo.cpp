#include "ui/webViews/JSProfileInfo.h"

#include <QUrl>

JSProfileInfo::JSProfileInfo(QObject *parent)
    : QObject(parent)
    , m_profile(CorvantaWebProfile::create())
{ }

void JSProfileInfo::setWebProfile(CorvantaWebProfile::Pointer profile)
{
    if (profile == m_profile)
        return;
    m_profile = profile ? profile : CorvantaWebProfile::create();
}

QString JSProfileInfo::profileUrl() const
{
    return m_profile->link().toString();
}

#include "moc_JSProfileInfo.cpp"
