#pragma once

class OAuth2Session;

// Hands every user the one OAuth 2 session of the process: the installed
// provider's, else an in-memory session made on first use.
class ApplicationOAuth2
{
public:
    using SessionProvider = OAuth2Session &(*)();

    // Replaces any earlier provider; null goes back to the default session.
    static void setSessionProvider(SessionProvider provider);
    static OAuth2Session &session();

private:
    static SessionProvider s_provider;
};
