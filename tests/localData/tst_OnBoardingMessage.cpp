/*
 * Checks the texts and names given out for on-boarding messages, and how a photo keeps the
 * addresses of its sizes. The message functions are static and depend on the enum value passed in,
 * so these tests share no state and can run in any order. A value with no message has to give a
 * null string.
 */
#include "common/TestRegistry.h"

#include "localData/OnBoardingMessage.h"
#include "localData/Photo.h"

#include <QtTest>

class OnBoardingMessageTest : public QObject
{
    Q_OBJECT

private slots:
    void texts()
    {
        // isNull() is stricter than isEmpty(): a QString built from "" is empty but not null, so
        // returning "" here would fail.
        QVERIFY(OnBoardingMessage::textForMessage(OnBoardingMessage::NoMessage).isNull());
        QVERIFY(OnBoardingMessage::textForMessage(static_cast<OnBoardingMessage::Message>(42)).isNull());
        QCOMPARE(OnBoardingMessage::textForMessage(OnBoardingMessage::BackupRestoreFail), QStringLiteral("Failed to restore backup!"));
        QCOMPARE(OnBoardingMessage::textForMessage(OnBoardingMessage::ConnectionNeeded),
                 QStringLiteral("There is no Internet access. Reconnect to the network and please try to log again."));
        QVERIFY(OnBoardingMessage::textForMessage(OnBoardingMessage::ConnectionNeededToUpdateLocalDatabase)
                    .contains(QStringLiteral("local database.\n\nCorvanta Dorazer cannot currently continue")));

        const QString unwritable = OnBoardingMessage::textForMessage(OnBoardingMessage::DatabaseUnwritable);
        // The start and the end are compared but not the address between them. The reset link is
        // expected as a placeholder in double braces, still to be replaced by an address.
        QVERIFY(unwritable.startsWith(QStringLiteral("Corvanta Dorazer is unable to write to your local database. Please ensure you are using the <a href='")));
        QVERIFY(unwritable.endsWith(QStringLiteral("then <a href='{{reset-corvanta-desktop-link}}'>reset</a> Corvanta Dorazer.")));
        QVERIFY(OnBoardingMessage::textForMessage(OnBoardingMessage::DatabaseUnreadable)
                    .startsWith(QStringLiteral("Corvanta Dorazer is unable to open your local database. Please ensure")));
    }

    void names()
    {
        QCOMPARE(OnBoardingMessage::messageName(OnBoardingMessage::BackupRestoreFail), QStringLiteral("BackupRestoreFail"));
        QCOMPARE(OnBoardingMessage::messageName(OnBoardingMessage::DatabaseLocked), QStringLiteral("DatabaseLocked"));
        QVERIFY(OnBoardingMessage::messageName(static_cast<OnBoardingMessage::Message>(42)).isNull());
    }

    void photoLinks()
    {
        Photo photo;
        QVERIFY(photo.originalUrl().isEmpty());
        photo.setStandardUrl(QStringLiteral("https://example.org/a.png"));
        // The space has to come out as %20 once the address is fully encoded.
        photo.setSquareUrl(QStringLiteral("http://example.org/a b.png"));
        QCOMPARE(photo.squareUrl().toString(QUrl::FullyEncoded), QStringLiteral("http://example.org/a%20b.png"));
        QCOMPARE(photo.standardUrl(), QUrl(QStringLiteral("https://example.org/a.png")));
        // There is no fallback between sizes: the original address stays empty although the other
        // two are set.
        QVERIFY(photo.originalUrl().isEmpty());
    }
};

CORVANTA_TEST_CLASS(OnBoardingMessageTest)
#include "tst_OnBoardingMessage.moc"
