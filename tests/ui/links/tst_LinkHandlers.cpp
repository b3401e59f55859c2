/*
 * Follows links through the handlers and checks what comes out at the far end. A handler answers
 * Handled, Ignored or Invalid; a chain offers the link to its members in turn, a route turns it
 * into a queued slot call, and the external handler passes it on to the desktop. The later tests
 * drive LinkHandler, which adds a tracking item to some web addresses and emits signals for some
 * of the program's own links. RecordingDesktopOpener keeps the opened addresses for comparison.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"

#include "shared/account/Account.h"
#include "ui/links/ExternalLinkHandler.h"
#include "data/GenericLinkHandler.h"
#include "ui/links/LinkHandler.h"
#include "ui/links/SimpleLinkHandler.h"
#include "ui/links/UnionLinkHandler.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Answers every link with one result and counts the offers.
class FixedAnswerLinkHandler : public GenericLinkHandler
{
public:
    explicit FixedAnswerLinkHandler(Result answer, QObject *parent = nullptr)
        : GenericLinkHandler(parent)
        , m_answer(answer)
    { }

    using GenericLinkHandler::handle;
    // The using line above keeps the base's other overloads visible, which this override would
    // otherwise hide from calls made on this type.
    Result handle(const CorvantaUrl &) override
    {
        ++offers;
        return m_answer;
    }

    int offers = 0;

private:
    Result m_answer;
};

} // namespace

// Counts the calls of its slots.
class LinkRouteReceiver : public QObject
{
    Q_OBJECT

public:
    // The slots below are reached by name, through the texts "undo" and "showSignIn" given to the
    // handler. Renaming one here still compiles but leaves its route without a slot to call.
    int undos = 0;
    int signIns = 0;

public slots:
    void undo() { ++undos; }
    void showSignIn() { ++signIns; }
};

// QtTest runs the private slots in order of declaration, with initTestCase first, and calls a test
// that has a partner ending in _data once for each row of that table.
class LinkHandlersTest : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can record an argument only if the meta-type system knows its type. Registering
    // before the first test lets the showLoginForm spy further down keep its Actions argument.
    void initTestCase() { qRegisterMetaType<LinkHandler::Actions>("LinkHandler::Actions"); }

    void baseAnswersInvalidOnlyForAnEmptyLink()
    {
        GenericLinkHandler handler;
        QCOMPARE(handler.handle(QString()), GenericLinkHandler::Invalid);
        QCOMPARE(handler.handle(QStringLiteral("corvanta://undo")), GenericLinkHandler::Ignored);
    }

    void chainStopsAtTheFirstHandler()
    {
        // The separate counts show how far the link went: Invalid and Ignored both let it pass,
        // Handled ends the walk, and the handler behind it gets 0 offers.
        FixedAnswerLinkHandler invalid(GenericLinkHandler::Invalid);
        FixedAnswerLinkHandler ignored(GenericLinkHandler::Ignored);
        FixedAnswerLinkHandler handled(GenericLinkHandler::Handled);
        FixedAnswerLinkHandler after(GenericLinkHandler::Handled);
        const CorvantaUrl link(QStringLiteral("corvanta://library"));

        QVERIFY(GenericLinkHandler::tryHandlers(link, {&invalid, &ignored, &handled, &after}));
        QCOMPARE(invalid.offers, 1);
        QCOMPARE(ignored.offers, 1);
        QCOMPARE(handled.offers, 1);
        QCOMPARE(after.offers, 0);

        // With no taker the result is false, as it is for an empty list. The counts run on from
        // the first walk, hence 2.
        QVERIFY(!GenericLinkHandler::tryHandlers(link, {&invalid, &ignored}));
        QCOMPARE(ignored.offers, 2);
        QVERIFY(!GenericLinkHandler::tryHandlers(link, {}));
    }

    void unionAnswersHandledOrIgnored()
    {
        // A union without members ignores even the empty link, unlike the plain base handler,
        // which calls that Invalid.
        UnionLinkHandler chain;
        QCOMPARE(chain.handle(QString()), GenericLinkHandler::Ignored);
        QCOMPARE(chain.handle(QStringLiteral("https://example.org")), GenericLinkHandler::Ignored);

        // The chain is the parent and so deletes the handler; the pointer stays usable for the
        // count checks while the chain lives.
        auto *invalid = new FixedAnswerLinkHandler(GenericLinkHandler::Invalid, &chain);
        chain.handlers().append(invalid);
        QCOMPARE(chain.handle(QStringLiteral("https://example.org")), GenericLinkHandler::Ignored);
        auto *handled = new FixedAnswerLinkHandler(GenericLinkHandler::Handled, &chain);
        chain.handlers().append(handled);
        QCOMPARE(chain.handle(QStringLiteral("https://example.org")), GenericLinkHandler::Handled);
        // The invalid member was asked in both calls since it was added, giving 2, and its answer
        // came out as Ignored. The handled one joined before the last call, giving 1.
        QCOMPARE(invalid->offers, 2);
        QCOMPARE(handled->offers, 1);
    }

    void simpleRouteMatchesSchemeHostAndPath_data()
    {
        QTest::addColumn<QString>("link");
        // The result travels as int, which test data can hold without the enum being registered.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("undos");
        QTest::newRow("exact") << "action://undo" << int(GenericLinkHandler::Handled) << 1;
        QTest::newRow("with a query")
                << "action://undo?from=notice" << int(GenericLinkHandler::Handled) << 1;
        QTest::newRow("with a fragment")
                << "action://undo#x" << int(GenericLinkHandler::Handled) << 1;
        QTest::newRow("further path segment")
                << "action://undo/again" << int(GenericLinkHandler::Ignored) << 0;
        QTest::newRow("other scheme") << "corvanta://undo" << int(GenericLinkHandler::Ignored) << 0;
        QTest::newRow("other host") << "action://redo" << int(GenericLinkHandler::Ignored) << 0;
        QTest::newRow("empty") << "" << int(GenericLinkHandler::Ignored) << 0;
    }

    void simpleRouteMatchesSchemeHostAndPath()
    {
        QFETCH(QString, link);
        QFETCH(int, result);
        QFETCH(int, undos);

        LinkRouteReceiver receiver;
        SimpleLinkHandler handler(QStringLiteral("action://undo"), &receiver, "undo");
        QCOMPARE(int(handler.handle(link)), result);
        // Queued: the slot runs once the current event is over.
        QCOMPARE(receiver.undos, 0);
        // Delivers the queued call. The 0 before and the expected count after tell a queued call
        // from a direct one, which would already read 1 above.
        QCoreApplication::processEvents();
        QCOMPARE(receiver.undos, undos);
    }

    void firstLivingRouteWins()
    {
        SimpleLinkHandler handler;
        auto *gone = new LinkRouteReceiver;
        LinkRouteReceiver first;
        LinkRouteReceiver second;
        // The receiver deleted below holds the first place, so the link has to pass over it. Of
        // the two living ones the earlier gets the call, and second stays at 0.
        handler.addTarget(QStringLiteral("action://undo"), gone, "undo");
        handler.addTarget(QStringLiteral("action://undo"), &first, "undo");
        handler.addTarget(QStringLiteral("action://undo"), &second, "undo");
        handler.addTarget(QStringLiteral("action://sign-in"), &second, "showSignIn");
        delete gone;

        QCOMPARE(handler.handle(QStringLiteral("action://undo")), GenericLinkHandler::Handled);
        QCOMPARE(handler.handle(QStringLiteral("action://sign-in")), GenericLinkHandler::Handled);
        QCoreApplication::processEvents();
        QCOMPARE(first.undos, 1);
        QCOMPARE(second.undos, 0);
        QCOMPARE(second.signIns, 1);

        // With every receiver of a route gone the link is no longer taken.
        SimpleLinkHandler lonely;
        {
            LinkRouteReceiver shortLived;
            // The receiver is destroyed at the closing brace while its route stays registered, so
            // the handler has to notice the loss by itself.
            lonely.addTarget(QStringLiteral("action://undo"), &shortLived, "undo");
        }
        QCOMPARE(lonely.handle(QStringLiteral("action://undo")), GenericLinkHandler::Ignored);
    }

    void onlyWebAndMailLinksReachTheDesktop_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/a?b=c" << true;
        QTest::newRow("http") << "http://example.org/" << true;
        QTest::newRow("mailto") << "mailto:someone@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // QUrl stores a scheme in lower case, so this row counts as file too.
        QTest::newRow("FILE in capitals") << "FILE:///bin/sh" << false;
        QTest::newRow("own scheme") << "corvanta://library" << false;
        QTest::newRow("smb") << "smb://server/share/tool.desktop" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no scheme") << "www.example.org" << false;
    }

    void onlyWebAndMailLinksReachTheDesktop()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);

        RecordingDesktopOpener desktop;
        ExternalLinkHandler handler;
        const QRegularExpression refusal(QStringLiteral("Not opening a link of the scheme"));
        // An announced message has to arrive or QtTest fails the test. The warning is therefore
        // announced just for a refused link, and once for each call that refuses it.
        if (!opened)
            QTest::ignoreMessage(QtWarningMsg, refusal);
        QCOMPARE(handler.handle(link),
                 opened ? GenericLinkHandler::Handled : GenericLinkHandler::Invalid);

        // The program's own links are acted on by host there, not opened.
        const QUrl url(link, QUrl::TolerantMode);
        const bool ownLink = url.scheme() == QLatin1String("corvanta");
        LinkHandler links;
        // openLink gives no such warning for a corvanta link, so announcing one would fail that
        // row.
        if (!opened && !ownLink)
            QTest::ignoreMessage(QtWarningMsg, refusal);
        links.openLink(url, LinkHandler::HelpMenuAction);

        // One entry comes from each of the two handlers. Both equal the link put in, so openLink
        // added no tracking to these addresses.
        if (opened)
            QCOMPARE(desktop.opened, (QList<QUrl> {url, url}));
        else
            QVERIFY(desktop.opened.isEmpty());
    }

    void emptyLinkIsInvalidAndNotOpened()
    {
        RecordingDesktopOpener desktop;
        ExternalLinkHandler handler;
        QCOMPARE(handler.handle(QString()), GenericLinkHandler::Invalid);
        QVERIFY(desktop.opened.isEmpty());
    }

    void trackingIsAppendedAfterTheExistingItems_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("upsellType");
        QTest::addColumn<QString>("expectedQuery");
        QTest::newRow("help menu")
                << QUrl(QStringLiteral("https://www.corvanta.com/help?topic=sync"))
                << int(LinkHandler::HelpMenuAction) << QString()
                << "topic=sync&dorazer=1.2.3-Mac-x64-HelpMenuAction";
        // An item of the same name is neither replaced nor merged; the new one goes to the end,
        // and the query holds both.
        QTest::newRow("a second dorazer item")
                << QUrl(QStringLiteral("https://www.corvanta.com/?dorazer=old"))
                << int(LinkHandler::WizardAction) << QString()
                << "dorazer=old&dorazer=1.2.3-Mac-x64-WizardAction";
        QTest::newRow("upsell without a type")
                << QUrl(QStringLiteral("https://www.corvanta.com/upgrade"))
                << int(LinkHandler::UpsellAction) << QString()
                << "dorazer=1.2.3-Mac-x64-UpsellAction-";
        QTest::newRow("upsell with a type")
                << QUrl(QStringLiteral("https://www.corvanta.com/upgrade"))
                << int(LinkHandler::UpsellAction) << QStringLiteral("storage")
                << "dorazer=1.2.3-Mac-x64-UpsellAction-storage";
        // An action without a name leaves its part of the value empty but keeps the dash before
        // it, just as a missing upsell type does above.
        QTest::newRow("value without a key") << QUrl(QStringLiteral("https://www.corvanta.com/"))
                                             << 99 << QString() << "dorazer=1.2.3-Mac-x64-";
    }

    void trackingIsAppendedAfterTheExistingItems()
    {
        QFETCH(QUrl, url);
        QFETCH(int, action);
        QFETCH(QString, upsellType);
        QFETCH(QString, expectedQuery);

        // Version and upsell type are shared by the whole program. The one is restored and the
        // other cleared before the first comparison, because a failing QCOMPARE leaves the
        // function at once and would carry 1.2.3 or "storage" into later tests.
        const QString version = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        LinkHandler::setUpsellType(upsellType);
        const QUrl tracked = LinkHandler::addTracking(url, LinkHandler::Actions(action));
        LinkHandler::setUpsellType(QString());
        QCoreApplication::setApplicationVersion(version);

        QCOMPARE(tracked.query(), expectedQuery);
        QCOMPARE(tracked.adjusted(QUrl::RemoveQuery), url.adjusted(QUrl::RemoveQuery));
    }

    void openUrlTracksOnlyTheServiceWebHosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("tracked");
        QTest::newRow("public web host")
                << QStringLiteral("https://%1/help").arg(Account::defaultServer()) << true;
        QTest::newRow("staging web host")
                << QStringLiteral("https://%1/help").arg(Account::devServer()) << true;
        QTest::newRow("another host") << QStringLiteral("https://example.org/help") << false;
        // A comparison by prefix would take this host for the service's own, since it begins with
        // the whole server name. The match has to cover the full host.
        QTest::newRow("a host that only starts alike")
                << QStringLiteral("https://%1.example.org/").arg(Account::defaultServer()) << false;
        QTest::newRow("the API host") << QStringLiteral("https://api.corvanta.com/") << false;
    }

    void openUrlTracksOnlyTheServiceWebHosts()
    {
        QFETCH(QString, url);
        QFETCH(bool, tracked);

        RecordingDesktopOpener desktop;
        QVERIFY(LinkHandler::openUrl(QUrl(url), LinkHandler::HelpMenuAction));
        QCOMPARE(desktop.opened.size(), 1);
        const QUrl opened = desktop.opened.constFirst();
        QCOMPARE(QUrlQuery(opened).hasQueryItem(QStringLiteral("dorazer")), tracked);
        if (tracked) {
            // Just the end is compared, as the value begins with the application version, which
            // this test does not set.
            QVERIFY(QUrlQuery(opened)
                            .queryItemValue(QStringLiteral("dorazer"))
                            .endsWith(QLatin1String("-Mac-x64-HelpMenuAction")));
        } else {
            QCOMPARE(opened, QUrl(url));
        }
    }

    void openLinkAsksForWhatTheOwnLinkNames_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("login") << "corvanta://login"
                               << "showLoginForm"
                               << QVariant::fromValue(LinkHandler::OptionsDialogAction);
        // The signal's argument is the link's path, with its leading slash and with %20 decoded to
        // a space.
        QTest::newRow("join") << "corvanta://join/welcome%20panel"
                              << "showSignupForm" << QVariant(QStringLiteral("/welcome panel"));
        QTest::newRow("connection settings") << "corvanta://connection-settings"
                                             << "showProxySettings" << QVariant();
        QTest::newRow("undo") << "corvanta://undo"
                              << "undo" << QVariant();
        QTest::newRow("other host") << "corvanta://library"
                                    << "" << QVariant();
    }

    void openLinkAsksForWhatTheOwnLinkNames()
    {
        QFETCH(QString, link);
        QFETCH(QString, signal);
        QFETCH(QVariant, argument);

        RecordingDesktopOpener desktop;
        LinkHandler handler;
        QSignalSpy login(&handler, &LinkHandler::showLoginForm);
        QSignalSpy signup(&handler, &LinkHandler::showSignupForm);
        QSignalSpy proxy(&handler, &LinkHandler::showProxySettings);
        QSignalSpy undo(&handler, &LinkHandler::undo);
        handler.openLink(QUrl(link), LinkHandler::OptionsDialogAction);

        // Summing the four counts catches a wrong or additional signal, which the branch for the
        // expected one below would not notice.
        QCOMPARE(login.count() + signup.count() + proxy.count() + undo.count(),
                 signal.isEmpty() ? 0 : 1);
        if (signal == QLatin1String("showLoginForm")) {
            QCOMPARE(login.count(), 1);
            QCOMPARE(login.at(0).at(0).value<LinkHandler::Actions>(),
                     LinkHandler::OptionsDialogAction);
        } else if (signal == QLatin1String("showSignupForm")) {
            QCOMPARE(signup.count(), 1);
            QCOMPARE(signup.at(0).at(0), argument);
        } else if (signal == QLatin1String("showProxySettings")) {
            QCOMPARE(proxy.count(), 1);
        } else if (signal == QLatin1String("undo")) {
            QCOMPARE(undo.count(), 1);
        }
        QVERIFY(desktop.opened.isEmpty());
    }
};

// Q_OBJECT classes declared in a source file need the moc include below, or their meta-object code
// is missing when linking.
CORVANTA_TEST_CLASS(LinkHandlersTest)
#include "tst_LinkHandlers.moc"
