/*
 * Checks which links ask for the sign-up form and which referrer text goes with the request. A
 * link is handled when its host is "join", and then showJoinCorvantaForm is emitted once; other
 * links are ignored without a signal.
 */
#include "common/TestRegistry.h"

#include "data/InternalLinkHandler.h"

#include <QSignalSpy>
#include <QtTest>

class InternalLinkHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void joinLinksAskForTheSignUpForm_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("referrer");
        // A referrer item wins over the path, and its %20 arrives decoded as a space.
        QTest::newRow("referrer item") << "corvanta://join/ignored?referrer=Welcome%20Panel"
                                       << int(GenericLinkHandler::Handled) << "Welcome Panel";
        QTest::newRow("path") << "corvanta://join/sync-notice" << int(GenericLinkHandler::Handled)
                              << "/sync-notice";
        // An item of another name does not count, so the path is taken, with its leading slash.
        QTest::newRow("other items, path") << "corvanta://join/menu?other=1"
                                           << int(GenericLinkHandler::Handled) << "/menu";
        // With neither item nor path a fixed text is sent, so the referrer is not empty.
        QTest::newRow("bare") << "corvanta://join" << int(GenericLinkHandler::Handled)
                              << "InternalLink";
        QTest::newRow("any scheme") << "https://join/x" << int(GenericLinkHandler::Handled) << "/x";
        QTest::newRow("login") << "corvanta://login" << int(GenericLinkHandler::Ignored) << "";
        // Here the host is "library"; "join" in the path is not enough.
        QTest::newRow("join as a path") << "corvanta://library/join"
                                        << int(GenericLinkHandler::Ignored) << "";
        QTest::newRow("empty") << "" << int(GenericLinkHandler::Ignored) << "";
    }

    void joinLinksAskForTheSignUpForm()
    {
        QFETCH(QString, link);
        QFETCH(int, result);
        QFETCH(QString, referrer);

        InternalLinkHandler handler;
        QSignalSpy forms(&handler, &InternalLinkHandler::showJoinCorvantaForm);
        QCOMPARE(int(handler.handle(link)), result);
        if (result == GenericLinkHandler::Handled) {
            QCOMPARE(forms.count(), 1);
            QCOMPARE(forms.at(0).at(0).toString(), referrer);
        } else {
            QCOMPARE(forms.count(), 0);
        }
    }
};

CORVANTA_TEST_CLASS(InternalLinkHandlerTest)
#include "tst_InternalLinkHandler.moc"
