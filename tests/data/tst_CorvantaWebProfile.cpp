/*
 * Checks the names a profile shows, the limit on short names, the links and the values of a newly
 * created profile. getShortName() tries ever shorter forms until one fits: the full name, an
 * initial with the last name, then a cut last name or bare initials. Missing names are replaced by
 * "Unknown" in some getters but not in displayName().
 */
#include "common/TestRegistry.h"

#include "data/CorvantaWebProfile.h"

#include <QtTest>

class CorvantaWebProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void shortName_data();
    void shortName();
    void shortNameFitsTheLimit();
    void names();
    void links();
    void newProfile();
};

void CorvantaWebProfileTest::shortName_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("fits") << "Anna"
                          << "Berg" << 12 << "Anna Berg";
    // The full name has 19 characters; "A. Kowalczyk" has exactly 12, so a result as long as the
    // limit still fits.
    QTest::newRow("initial") << "Alexandra"
                             << "Kowalczyk" << 12 << "A. Kowalczyk";
    // Even with the initial the name has 17 characters, so its first 9 are kept and three dots
    // fill the limit of 12.
    QTest::newRow("cut") << "Alexandra"
                         << "Kowalczyk-Berg" << 12 << "A. Kowalc...";
    // Without a first name there is no initial and no "Unknown" in front; the last name gets all
    // the room.
    QTest::newRow("last name only") << ""
                                    << "Kowalczyk-Berg" << 12 << "Kowalczyk...";
    QTest::newRow("no names") << ""
                              << "" << 12 << "Unknown";
    QTest::newRow("initials") << "Alexandra"
                              << "Kowalczyk" << 5 << "A.K.";
    QTest::newRow("first name only") << "Alexandra"
                                     << "" << 12 << "A. Unknown";
    // A limit below the three dots is not kept: the result has 12 characters for a limit of 2.
    QTest::newRow("tiny limit") << ""
                                << "Kowalczyk" << 2 << "Kowalczyk...";
}

void CorvantaWebProfileTest::shortName()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, maxLength);
    QFETCH(QString, shortName);
    const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    profile->setFirstName(first);
    profile->setLastName(last);
    QCOMPARE(profile->getShortName(maxLength), shortName);
}

void CorvantaWebProfileTest::shortNameFitsTheLimit()
{
    const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    profile->setFirstName(QStringLiteral("Maximiliane"));
    profile->setLastName(QStringLiteral("Oberhauser-Lindqvist"));
    // Starts at 3, the length of the dots alone. The full name has 32 characters, so the limits up
    // to 39 cover the cut forms as well as the uncut one.
    for (int maxLength = 3; maxLength < 40; ++maxLength)
        QVERIFY2(profile->getShortName(maxLength).size() <= maxLength,
                 qPrintable(profile->getShortName(maxLength)));
}

void CorvantaWebProfileTest::names()
{
    const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    QCOMPARE(profile->firstName(), QStringLiteral("Unknown"));
    QCOMPARE(profile->getFullName(), QStringLiteral("Unknown Unknown"));

    profile->setFullName(QString(), QStringLiteral("Berg"));
    // displayName() joins the names as they are, so the empty first name leaves a leading blank,
    // while getFullName() fills the gap.
    QCOMPARE(profile->displayName(), QStringLiteral(" Berg"));
    QCOMPARE(profile->getFullName(), QStringLiteral("Unknown Berg"));
}

void CorvantaWebProfileTest::links()
{
    const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    QVERIFY(profile->link().isEmpty());
    QVERIFY(!profile->photoUrlHasValue());
    // Setting an empty URL still counts as a value, which tells "known to have no photo" from
    // "never set".
    profile->setPhotoUrl(QUrl());
    QVERIFY(profile->photoUrlHasValue());
    profile->setLink(QUrl(QStringLiteral("http://127.0.0.1/profiles/ann")));
    QCOMPARE(profile->link(), QUrl(QStringLiteral("http://127.0.0.1/profiles/ann")));
}

void CorvantaWebProfileTest::newProfile()
{
    // Taken before the profile is created, so that its sync time must lie between two readings of
    // the clock.
    const QDateTime before = QDateTime::currentDateTime();
    const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    QVERIFY(profile->lastSync().isValid());
    QVERIFY(profile->lastSync() >= before);
    QVERIFY(profile->lastSync() <= QDateTime::currentDateTime());
    QVERIFY(!profile->isSelfProfile());
    QVERIFY(profile->photo().isNull());
    QCOMPARE(profile->librarySyncPolicy(), SyncedFilter::SyncPolicyNotSet);
    QCOMPARE(profile->myPublicationsSyncPolicy(), SyncedFilter::SyncPolicyNotSet);
}

CORVANTA_TEST_CLASS(CorvantaWebProfileTest)
#include "tst_CorvantaWebProfile.moc"
