/*
 * Pins down how links of the corvanta scheme are sorted into types, stripped of their prefixes,
 * turned into a QUrl and marked for confirmation. Most tests come in pairs: a slot ending in _data
 * fills a table, and the slot of the same name runs once for each row and fetches the columns by
 * name, so the names and types must agree in both. The remaining tests call the static helpers
 * directly. Several rows differ by a single character, because case, slashes and the form of the
 * hash decide the result.
 */
#include "common/TestRegistry.h"

#include <QtTest>

#include "shared/utils/CorvantaUrl.h"

class CorvantaUrlTest : public QObject
{
    Q_OBJECT

private slots:
    void type_data()
    {
        QTest::addColumn<QString>("link");
        // The type travels as an int, so the enum needs no metatype of its own; the test casts the
        // actual value the same way.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ofScheme");

        // Every prefix of the table, in its type.
        QTest::newRow("csl://") << "corvanta://csl://host/styles/a" << int(CorvantaUrl::CslLink)
                                << true;
        QTest::newRow("csl//") << "corvanta://csl//host/styles/a" << int(CorvantaUrl::CslLink)
                               << true;
        QTest::newRow("open-url/#")
                << "corvanta://open-url/#web://h" << int(CorvantaUrl::OpenUrlLink) << true;
        QTest::newRow("open-url/%23")
                << "corvanta://open-url/%23web" << int(CorvantaUrl::OpenUrlLink) << true;
        QTest::newRow("open-url/")
                << "corvanta://open-url/web" << int(CorvantaUrl::OpenUrlLink) << true;
        QTest::newRow("import/") << "corvanta://import/bibtex" << int(CorvantaUrl::ImportLink)
                                 << true;
        QTest::newRow("imports") << "corvanta://imports" << int(CorvantaUrl::ImportLink) << true;
        QTest::newRow("signIn") << "corvanta://signIn" << int(CorvantaUrl::SignInLink) << true;
        QTest::newRow("signOut") << "corvanta://signOut" << int(CorvantaUrl::SignOutLink) << true;
        QTest::newRow("settings") << "corvanta://settings/proxy-settings"
                                  << int(CorvantaUrl::SettingsLink) << true;
        QTest::newRow("library") << "corvanta://library/filter/unsorted"
                                 << int(CorvantaUrl::LibraryLink) << true;
        QTest::newRow("install") << "corvanta://install/snagline" << int(CorvantaUrl::InstallLink)
                                 << true;
        QTest::newRow("group") << "corvanta://group/12/members" << int(CorvantaUrl::GroupLink)
                               << true;
        QTest::newRow("zotero") << "corvanta://zoteroapiauthentication/?oauth_token=t"
                                << int(CorvantaUrl::ZoteroApiAuthenticationLink) << true;
        QTest::newRow("join") << "corvanta://join/abc" << int(CorvantaUrl::JoinLink) << true;

        // Near misses.
        QTest::newRow("import without s or slash")
                << "corvanta://import" << int(CorvantaUrl::OtherLink) << true;
        // Case counts in both parts of a link, with different results: a scheme in capitals makes
        // it a foreign link, while a prefix in the wrong case only costs it its type. QUrl would
        // lower the scheme, so the first row also shows that the plain text is compared.
        QTest::newRow("scheme in capitals")
                << "CORVANTA://signIn" << int(CorvantaUrl::OtherLink) << false;
        QTest::newRow("prefix in lower case")
                << "corvanta://signin" << int(CorvantaUrl::OtherLink) << true;
        // The open-url prefixes all contain the slash, so this form has the scheme but no type.
        // The static extractOpenUrl does accept it.
        QTest::newRow("hash right after open-url")
                << "corvanta://open-url#web://host/a" << int(CorvantaUrl::OtherLink) << true;
        QTest::newRow("unknown prefix")
                << "corvanta://nothing" << int(CorvantaUrl::OtherLink) << true;
        // Both slashes belong to the scheme test; with one, the link counts as foreign even though
        // a known prefix follows.
        QTest::newRow("single slash") << "corvanta:/signIn" << int(CorvantaUrl::OtherLink) << false;
        QTest::newRow("web link") << "https://host/signIn" << int(CorvantaUrl::OtherLink) << false;
        QTest::newRow("file path") << "/tmp/a.pdf" << int(CorvantaUrl::OtherLink) << false;
        QTest::newRow("empty") << "" << int(CorvantaUrl::OtherLink) << false;
    }

    void type()
    {
        QFETCH(QString, link);
        QFETCH(int, type);
        QFETCH(bool, ofScheme);

        const CorvantaUrl url(link);
        QCOMPARE(int(url.type()), type);
        QCOMPARE(url.isCorvantaUrl(), ofScheme);
        // The text comes back exactly as given, also for foreign and empty links.
        QCOMPARE(url.sourceString(), link);
    }

    void payload_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("type");
        // Two ways of stripping are compared. This column is the result when the caller names a
        // type, which need not be the type of the link; the next one is the result when the link's
        // own first prefix is looked up.
        QTest::addColumn<QString>("ofType");
        QTest::addColumn<QString>("afterFirstPrefix");

        QTest::newRow("csl://") << "corvanta://csl://host/styles/a" << int(CorvantaUrl::CslLink)
                                << "host/styles/a"
                                << "host/styles/a";
        QTest::newRow("csl//") << "corvanta://csl//host/styles/a" << int(CorvantaUrl::CslLink)
                               << "host/styles/a"
                               << "host/styles/a";
        // Every occurrence goes, also inside the payload.
        QTest::newRow("prefix repeated")
                << "corvanta://csl://a/csl//b" << int(CorvantaUrl::CslLink) << "a/b"
                << "a/csl//b";
        // This prefix ends without a slash, so the slash before the query stays in the payload.
        // The same holds for "group" below, which leaves "/abc".
        QTest::newRow("zotero") << "corvanta://zoteroapiauthentication/?oauth_verifier=v"
                                << int(CorvantaUrl::ZoteroApiAuthenticationLink)
                                << "/?oauth_verifier=v"
                                << "/?oauth_verifier=v";
        QTest::newRow("group") << "corvanta://group/abc" << int(CorvantaUrl::GroupLink) << "/abc"
                               << "/abc";
        // Asked for the style type, the call removes the scheme but keeps "group", which is no
        // prefix of that type. The call without a type finds "group" itself and leaves "/abc".
        QTest::newRow("other type's prefix kept")
                << "corvanta://group/abc" << int(CorvantaUrl::CslLink) << "group/abc"
                << "/abc";
        QTest::newRow("no prefix")
                << "corvanta://nothing" << int(CorvantaUrl::OtherLink) << "nothing"
                << "nothing";
        // Without the corvanta scheme there is nothing to strip, and both calls return the link as
        // it is.
        QTest::newRow("other scheme") << "web://x" << int(CorvantaUrl::CslLink) << "web://x"
                                      << "web://x";
    }

    void payload()
    {
        QFETCH(QString, link);
        QFETCH(int, type);
        QFETCH(QString, ofType);
        QFETCH(QString, afterFirstPrefix);

        const CorvantaUrl url(link);
        QCOMPARE(url.stippedPrefixSourceString(CorvantaUrl::Type(type)), ofType);
        QCOMPARE(url.stippedPrefixesSourceString(), afterFirstPrefix);
    }

    void prefixes()
    {
        QCOMPARE(CorvantaUrl::typePrefixes(CorvantaUrl::OpenUrlLink),
                 QStringList({"open-url/#", "open-url/%23", "open-url/"}));
        QCOMPARE(CorvantaUrl::typePrefixes(CorvantaUrl::ZoteroApiAuthenticationLink),
                 QStringList({CorvantaUrl::zoteroApiAuthenticationHost()}));
        QCOMPARE(CorvantaUrl::zoteroApiAuthenticationHost(),
                 QStringLiteral("zoteroapiauthentication"));
        // Numbers that stand for no type with prefixes give an empty list, a negative one
        // included.
        QVERIFY(CorvantaUrl::typePrefixes(0).isEmpty());
        QVERIFY(CorvantaUrl::typePrefixes(12).isEmpty());
        QVERIFY(CorvantaUrl::typePrefixes(-1).isEmpty());

        QCOMPARE(CorvantaUrl::prefixToType("csl//"), CorvantaUrl::CslLink);
        QCOMPARE(CorvantaUrl::prefixToType("imports"), CorvantaUrl::ImportLink);
        QCOMPARE(CorvantaUrl::prefixToType("join"), CorvantaUrl::JoinLink);
        // The lookup wants a whole prefix in its exact case: "open-url" only begins table entries
        // and so has no type.
        QCOMPARE(CorvantaUrl::prefixToType("open-url"), CorvantaUrl::OtherLink);
        QCOMPARE(CorvantaUrl::prefixToType("signin"), CorvantaUrl::OtherLink);
        // Every prefix of every type leads back to its type.
        for (int type = CorvantaUrl::CslLink; type <= CorvantaUrl::JoinLink; ++type) {
            // The loop runs from CslLink to JoinLink, so a type numbered after JoinLink is not
            // covered until the bound moves. A type with an empty prefix list would pass here
            // without a single comparison.
            for (const QString &prefix : CorvantaUrl::typePrefixes(type))
                QCOMPARE(int(CorvantaUrl::prefixToType(prefix)), type);
        }
    }

    void stripPrefix()
    {
        bool stripped = false;
        QCOMPARE(CorvantaUrl::stripPrefix("abcdef", "abc", &stripped), QStringLiteral("def"));
        QVERIFY(stripped);
        // The flag is still true from the call before, so this also checks that a miss sets it
        // back to false.
        QCOMPARE(CorvantaUrl::stripPrefix("abcdef", "ABC", &stripped), QStringLiteral("abcdef"));
        QVERIFY(!stripped);
        // The flag may be left out, and a match that is not at the very start does not count.
        QCOMPARE(CorvantaUrl::stripPrefix("xabc", "abc"), QStringLiteral("xabc"));
        // One call takes off one scheme, even if a second follows directly.
        QCOMPARE(CorvantaUrl::stripCorvantaPrefix("corvanta://corvanta://x"),
                 QStringLiteral("corvanta://x"));
        QCOMPARE(CorvantaUrl::stripCorvantaPrefix("Corvanta://x"), QStringLiteral("Corvanta://x"));
    }

    void toUrl_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("url");

        QTest::newRow("web link") << "web://host" << QUrl("web://host");
        QTest::newRow("absolute path") << "/tmp/a.pdf" << QUrl::fromLocalFile("/tmp/a.pdf");
        // Text without a scheme is taken as a local file, whether the path is absolute or
        // relative.
        QTest::newRow("relative path") << "a.pdf" << QUrl::fromLocalFile("a.pdf");
        QTest::newRow("open-url, encoded hash")
                << "corvanta://open-url/%23web%3A%2F%2Fhost%2Fa" << QUrl("web://host/a");
        QTest::newRow("open-url, slash and hash")
                << "corvanta://open-url/#web://host/a" << QUrl("web://host/a");
        // The target keeps a fragment of its own.
        QTest::newRow("open-url, target with fragment")
                << "corvanta://open-url/#https://host/a#part" << QUrl("https://host/a#part");
        // The first "%23" belongs to the prefix; the second is decoded into the hash that begins
        // the target's own fragment.
        QTest::newRow("open-url, encoded target with fragment")
                << "corvanta://open-url/%23https%3A%2F%2Fhost%2Fa%23part"
                << QUrl("https://host/a#part");
        QTest::newRow("open-url, local file")
                << "corvanta://open-url/#/tmp/a.pdf" << QUrl::fromLocalFile("/tmp/a.pdf");
        // What is left after the prefix follows the same rule as a plain link: with a scheme it is
        // a URL, otherwise a local path. That is why the group link below becomes the file "/abc".
        QTest::newRow("payload that is a URL")
                << "corvanta://csl://https://host/style" << QUrl("https://host/style");
        QTest::newRow("payload that is a path")
                << "corvanta://group/abc" << QUrl::fromLocalFile("/abc");
    }

    void toUrl()
    {
        QFETCH(QString, link);
        QFETCH(QUrl, url);
        QCOMPARE(CorvantaUrl(link).toUrl(), url);
    }

    void extractOpenUrl_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("target");

        // Takes the hash directly after "open-url" as well, a form that type() sorts under
        // OtherLink.
        QTest::newRow("hash after open-url")
                << "corvanta://open-url#web://host/a" << QUrl("web://host/a");
        QTest::newRow("hash and a target with fragment")
                << "corvanta://open-url#https://host/a#part" << QUrl("https://host/a#part");
        QTest::newRow("slash and hash")
                << "corvanta://open-url/#web://host/a" << QUrl("web://host/a");
        QTest::newRow("encoded hash")
                << "corvanta://open-url/%23web%3A%2F%2Fhost%2Fa" << QUrl("web://host/a");
        // The escapes are decoded as UTF-8, so the two bytes C3 A4 become the single character
        // U+00E4.
        QTest::newRow("encoded non-ASCII target")
                << "corvanta://open-url/%23https%3A%2F%2Fhost%2F%C3%A4"
                << QUrl("https://host/\u00e4");
        // A target without a scheme becomes a web address here, whereas toUrl() takes such text
        // for a file path.
        QTest::newRow("bare host")
                << "corvanta://open-url#host.example" << QUrl("http://host.example");
    }

    void extractOpenUrl()
    {
        QFETCH(QString, link);
        QFETCH(QUrl, target);
        QCOMPARE(CorvantaUrl::extractOpenUrl(link), target);
    }

    void toStringAndMatching()
    {
        // The host is dropped and "csl:" put in its place, so "anything" is gone from the result
        // and only the path "/x/y" is carried over.
        QCOMPARE(CorvantaUrl::toString(QUrl("corvanta://anything/x/y")),
                 QStringLiteral("corvanta://csl:/x/y"));
        // The path is written decoded: "%20" comes out as a space.
        QCOMPARE(CorvantaUrl::toString(QUrl("corvanta://h/a%20b")),
                 QStringLiteral("corvanta://csl:/a b"));
        // A URL of another scheme is returned whole, with its query.
        QCOMPARE(CorvantaUrl::toString(QUrl("https://host/a?q=1")),
                 QStringLiteral("https://host/a?q=1"));

        QVERIFY(CorvantaUrl::isCorvantaUrlScheme(QUrl("corvanta://x")));
        QVERIFY(!CorvantaUrl::isCorvantaUrlScheme(QUrl("corvantas://x")));

        // Scheme, host and path decide. The matching pairs differ in query, fragment, port, user
        // or the encoding of a space, none of which counts; each failing pair differs in just one
        // of the three deciding parts.
        QVERIFY(CorvantaUrl::urlMatches(QUrl("web://host/x?q=1"), QUrl("web://host/x#f")));
        QVERIFY(CorvantaUrl::urlMatches(QUrl("web://host:80/x"), QUrl("web://user@host/x")));
        QVERIFY(CorvantaUrl::urlMatches(QUrl("web://host/a%20b"), QUrl("web://host/a b")));
        QVERIFY(!CorvantaUrl::urlMatches(QUrl("web://host/x"), QUrl("other://host/x")));
        QVERIFY(!CorvantaUrl::urlMatches(QUrl("web://host/x"), QUrl("web://host/y")));
        QVERIFY(!CorvantaUrl::urlMatches(QUrl("web://host/x"), QUrl("web://other/x")));
    }

    // Links from outside that open local files or change the account are
    // marked, so the window can ask before it follows them.
    void needsUserConfirmation_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("ask");

        QTest::newRow("sign in") << "corvanta://signIn" << true;
        QTest::newRow("sign out") << "corvanta://signOut" << true;
        // For open-url links the target decides, not the link type: a local path asks, a web
        // address further down does not.
        QTest::newRow("open-url to a local file") << "corvanta://open-url/#/etc/passwd" << true;
        QTest::newRow("open-url to a file URL")
                << "corvanta://open-url/%23file%3A%2F%2F%2Ftmp%2Fa.pdf" << true;
        QTest::newRow("file path") << "/tmp/a.pdf" << true;
        QTest::newRow("file URL") << "file:///tmp/a.pdf" << true;
        QTest::newRow("open-url to the web") << "corvanta://open-url/#https://host/a" << false;
        QTest::newRow("web link") << "https://host/a.pdf" << false;
        QTest::newRow("library document") << "corvanta://library/document/1/pdf" << false;
        QTest::newRow("group") << "corvanta://group/12" << false;
        QTest::newRow("style") << "corvanta://csl://host/style" << false;
        QTest::newRow("import dialog") << "corvanta://import/bibtex" << false;
        QTest::newRow("settings page") << "corvanta://settings/proxy-settings" << false;
    }

    void needsUserConfirmation()
    {
        QFETCH(QString, link);
        QFETCH(bool, ask);
        QCOMPARE(CorvantaUrl(link).needsUserConfirmation(), ask);
    }

    void travelsInVariantsAndQueuedSignals()
    {
        const CorvantaUrl url(QStringLiteral("corvanta://signIn"));
        // Queued connections look up argument types by name, so the name must lead to the same id
        // as the template; an unknown name would give 0.
        QCOMPARE(QMetaType::type("CorvantaUrl"), qMetaTypeId<CorvantaUrl>());
        const QVariant variant = QVariant::fromValue(url);
        QCOMPARE(variant.value<CorvantaUrl>().sourceString(), url.sourceString());
    }
};

CORVANTA_TEST_CLASS(CorvantaUrlTest)
#include "tst_CorvantaUrl.moc"
