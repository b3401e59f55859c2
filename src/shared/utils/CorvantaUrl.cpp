/*
 * Classifies link texts by prefix and turns them into URLs. typePrefixes() is the one table behind
 * type(), both payload methods and prefixToType(), so a prefix changed there changes all of them.
 * toUrl() sends open-url links through extractOpenUrl() and other texts through
 * linkFromUrlOrFile(), and needsUserConfirmation() judges the URL that comes out of it.
 */
#include "CorvantaUrl.h"

#include "libCorvanta/FileSystemUtils.h"

namespace {

const QString corvantaUrlSchemePrefix = QStringLiteral("corvanta://");
// These bounds drive each loop over the types. A new type must lie between them to be found;
// OtherLink stays outside because it is the result when nothing matches.
constexpr int corvantaUrlFirstType = CorvantaUrl::CslLink;
constexpr int corvantaUrlLastType = CorvantaUrl::JoinLink;

} // namespace

CorvantaUrl::CorvantaUrl(const QString &text)
    : m_text(text)
{
    // Links travel in variants and queued signals.
    static const int metaTypeId = qRegisterMetaType<CorvantaUrl>("CorvantaUrl");
    Q_UNUSED(metaTypeId)
}

bool CorvantaUrl::isCorvantaUrl() const
{
    return m_text.startsWith(corvantaUrlSchemePrefix);
}

CorvantaUrl::Type CorvantaUrl::type() const
{
    if (!isCorvantaUrl())
        return OtherLink;
    const QString rest = stripCorvantaPrefix(m_text);
    // The lowest type number wins, and only the start of the text has to match: "settings/proxy"
    // is a SettingsLink.
    for (int type = corvantaUrlFirstType; type <= corvantaUrlLastType; ++type) {
        for (const QString &prefix : typePrefixes(type)) {
            if (rest.startsWith(prefix))
                return static_cast<Type>(type);
        }
    }
    return OtherLink;
}

QString CorvantaUrl::stippedPrefixSourceString(Type type) const
{
    if (!isCorvantaUrl())
        return m_text;
    QString rest = stripCorvantaPrefix(m_text);
    for (const QString &prefix : typePrefixes(type))
        rest.remove(prefix);
    return rest;
}

QString CorvantaUrl::stippedPrefixesSourceString() const
{
    if (!isCorvantaUrl())
        return m_text;
    QString rest = stripCorvantaPrefix(m_text);
    for (int type = corvantaUrlFirstType; type <= corvantaUrlLastType; ++type) {
        for (const QString &prefix : typePrefixes(type)) {
            if (rest.startsWith(prefix))
                return rest.mid(prefix.size());
        }
    }
    return rest;
}

QUrl CorvantaUrl::toUrl() const
{
    if (!isCorvantaUrl())
        return linkFromUrlOrFile(m_text);
    if (type() == OpenUrlLink)
        return extractOpenUrl(m_text);
    return linkFromUrlOrFile(stippedPrefixesSourceString());
}

bool CorvantaUrl::needsUserConfirmation() const
{
    switch (type()) {
    case SignInLink:
    case SignOutLink:
        return true;
    case OpenUrlLink:
    case OtherLink:
        return toUrl().isLocalFile();
    default:
        return false;
    }
}

bool CorvantaUrl::isCorvantaUrlScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("corvanta");
}

QStringList CorvantaUrl::typePrefixes(int type)
{
    switch (type) {
    case CslLink:
        return {QStringLiteral("csl://"), QStringLiteral("csl//")};
    case OpenUrlLink:
        // The longer forms must come before "open-url/": the callers try the prefixes in this
        // order, and the short one first would leave the "#" or "%23" in the payload.
        return {QStringLiteral("open-url/#"), QStringLiteral("open-url/%23"),
                QStringLiteral("open-url/")};
    case ImportLink:
        return {QStringLiteral("import/"), QStringLiteral("imports")};
    case SignInLink:
        return {QStringLiteral("signIn")};
    case SignOutLink:
        return {QStringLiteral("signOut")};
    case SettingsLink:
        return {QStringLiteral("settings")};
    case LibraryLink:
        return {QStringLiteral("library")};
    case InstallLink:
        return {QStringLiteral("install")};
    case GroupLink:
        return {QStringLiteral("group")};
    case ZoteroApiAuthenticationLink:
        return {QLatin1String(ZOTERO_API_AUTHENTICATION_HOST)};
    case JoinLink:
        return {QStringLiteral("join")};
    default:
        return {};
    }
}

CorvantaUrl::Type CorvantaUrl::prefixToType(const QString &text)
{
    for (int type = corvantaUrlFirstType; type <= corvantaUrlLastType; ++type) {
        // Compares the whole text, unlike type(): "settings" gives SettingsLink, "settings/proxy"
        // gives OtherLink.
        if (typePrefixes(type).contains(text))
            return static_cast<Type>(type);
    }
    return OtherLink;
}

QString CorvantaUrl::stripPrefix(const QString &text, const QString &prefix, bool *stripped)
{
    const bool found = text.startsWith(prefix);
    if (stripped)
        *stripped = found;
    return found ? text.mid(prefix.size()) : text;
}

QString CorvantaUrl::stripCorvantaPrefix(const QString &text)
{
    return stripPrefix(text, corvantaUrlSchemePrefix);
}

QUrl CorvantaUrl::linkFromUrlOrFile(const QString &text)
{
    QUrl url(text, QUrl::TolerantMode);
    // An empty scheme alone does not identify a path, since QUrl reads "C:/a.pdf" as having the
    // scheme "c"; hence the second test on the text itself.
    if (url.scheme().isEmpty() || FileSystemUtils::isAbsolutePath(text))
        url = QUrl::fromLocalFile(text);
    if (!url.isValid())
        url = QUrl::fromUserInput(text);
    return url;
}

QUrl CorvantaUrl::extractOpenUrl(const QString &text)
{
    QString rest = stripCorvantaPrefix(text);
    // The longer prefix goes first. Taking off only "open-url" would leave "/#t", which none of
    // the branches below reduces to "t".
    rest = stripPrefix(rest, QStringLiteral("open-url/#"));
    rest = stripPrefix(rest, QStringLiteral("open-url"));

    // "open-url#a.org" arrives here as "#a.org" and its fragment is the target.
    // "open-url/%23a%2Eorg" arrives as "/%23a%2Eorg"; the four characters of "/%23" are skipped
    // and the rest is decoded to "a.org".
    QString target;
    // Only the form "open-url#target" carries the target as a fragment; in the
    // other forms a "#" belongs to the target itself and must stay there.
    if (rest.startsWith(QLatin1Char('#')))
        target = QUrl(rest, QUrl::TolerantMode).fragment(QUrl::PrettyDecoded);
    else if (rest.startsWith(QLatin1String("/%23")))
        target = QUrl::fromPercentEncoding(rest.mid(4).toUtf8());
    else
        target = rest;
    return QUrl::fromUserInput(target);
}

QString CorvantaUrl::toString(const QUrl &url)
{
    if (isCorvantaUrlScheme(url))
        return QStringLiteral("corvanta://csl:") + url.path(QUrl::FullyDecoded);
    return url.toString();
}

bool CorvantaUrl::urlMatches(const QUrl &first, const QUrl &second)
{
    // Decoded parts are compared, so a path written with "%20" equals one written with a blank.
    return first.scheme() == second.scheme()
            && first.host(QUrl::FullyDecoded) == second.host(QUrl::FullyDecoded)
            && first.path(QUrl::FullyDecoded) == second.path(QUrl::FullyDecoded);
}

QString CorvantaUrl::zoteroApiAuthenticationHost()
{
    return QLatin1String(ZOTERO_API_AUTHENTICATION_HOST);
}
