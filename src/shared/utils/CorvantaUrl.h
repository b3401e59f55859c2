#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

// The host of the link that the Zotero authorisation returns to.
constexpr char ZOTERO_API_AUTHENTICATION_HOST[] = "zoteroapiauthentication";

// One link text: a link of the program's own scheme "corvanta://", or any
// other link or file path. It is the single definition of the link format:
// it classifies a link by the prefix after "corvanta://", strips scheme and
// prefixes, and turns links and paths into URLs. What a link does is up to
// the link handlers of the main window.
class CorvantaUrl
{
public:
    // The numbers are the order in which the prefixes are tried.
    enum Type {
        OtherLink = 0,
        CslLink = 1,
        OpenUrlLink = 2,
        ImportLink = 3,
        SignInLink = 4,
        SignOutLink = 5,
        SettingsLink = 6,
        LibraryLink = 7,
        InstallLink = 8,
        GroupLink = 9,
        ZoteroApiAuthenticationLink = 10,
        JoinLink = 11,
    };

    explicit CorvantaUrl(const QString &text = QString());

    // The text as it was given.
    QString sourceString() const { return m_text; }

    // Starts with "corvanta://" (case-sensitive).
    bool isCorvantaUrl() const;
    Type type() const;
    // The payload: the text less the scheme and every occurrence of the
    // type's prefixes; a text of another scheme comes back unchanged.
    QString stippedPrefixSourceString(Type type) const;
    // The text less the scheme and the first prefix that starts the rest.
    QString stippedPrefixesSourceString() const;
    QUrl toUrl() const;

    // Links from outside that would open a local file or change the signed-in
    // account: the window asks the user before it follows them.
    bool needsUserConfirmation() const;

    static bool isCorvantaUrlScheme(const QUrl &url);
    // Empty for OtherLink and for values outside the table.
    static QStringList typePrefixes(int type);
    // The first type with a prefix equal to the whole text.
    static Type prefixToType(const QString &text);
    static QString stripPrefix(const QString &text, const QString &prefix,
                               bool *stripped = nullptr);
    static QString stripCorvantaPrefix(const QString &text);
    // A URL, or a local-file URL for a path (also a relative one).
    static QUrl linkFromUrlOrFile(const QString &text);
    // The target of "corvanta://open-url#t", "corvanta://open-url/#t" and
    // "corvanta://open-url/%23t".
    static QUrl extractOpenUrl(const QString &text);
    // The link text for a URL; one of the scheme becomes "corvanta://csl:"
    // followed by its path.
    static QString toString(const QUrl &url);
    // Same scheme, host and path; ports, queries and fragments are ignored.
    static bool urlMatches(const QUrl &first, const QUrl &second);
    static QString zoteroApiAuthenticationHost();

private:
    QString m_text;
};

Q_DECLARE_METATYPE(CorvantaUrl)
