#include "remote/ApplicationOAuth2.h"

#include "shared/account/InMemoryOAuth2Session.h"

#include <memory>

ApplicationOAuth2::SessionProvider ApplicationOAuth2::s_provider = nullptr;

void ApplicationOAuth2::setSessionProvider(SessionProvider provider)
{
    s_provider = provider;
}

OAuth2Session &ApplicationOAuth2::session()
{
    if (s_provider)
        return s_provider();
    static const std::unique_ptr<InMemoryOAuth2Session> defaultSession(new InMemoryOAuth2Session);
    return *defaultSession;
}
