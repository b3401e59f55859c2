/*
 * Runs UpdateAuthorsAnnotations against a substitute profile service and checks which author and
 * profile id the annotations end up with, which lookups are made and how failures end the work.
 * init() installs a new substitute before each test and cleanup() withdraws it afterwards. A test
 * fills the substitute's profiles or failures by user id, sets the own user id, calls
 * updateAnnotations(), and then reads the outcome from signal spies and the lookups from
 * requested.
 */
#include "common/LogCapture.h"
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"

#include "localData/PdfNote.h"
#include "remote/UpdateAuthorsAnnotations.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Only the author and the profile id vary between tests; the position, the hash and the empty
// values are filler needed to create a note.
RemoteAnnotation annotationBy(const QString &author, const QString &profileUuid)
{
    RemoteAnnotation remote;
    remote.annotation = PdfNote::create(PdfPoint(1, QPointF(1, 1)), QStringLiteral("hash"), author,
                                        QDateTime(), QDateTime(), QString(), QString(), QColor(),
                                        Annotation::Linked);
    remote.annotation->setProfileUuid(profileUuid);
    return remote;
}

CorvantaWebProfile::Pointer profile(const QString &id, const QString &first, const QString &last)
{
    CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    profile->setId(id);
    profile->setFirstName(first);
    profile->setLastName(last);
    return profile;
}

// The status stays readable through httpStatus(). 404 gets its own Qt error code because a missing
// profile is handled differently from other failures.
ApiError httpError(int status)
{
    return ApiError(NetworkError(status,
                                 status == 404 ? QNetworkReply::ContentNotFoundError
                                               : QNetworkReply::InternalServerError),
                    ApiError::CommandFailed, QStringLiteral("status %1").arg(status));
}

// Gives "author/profileUuid" in list order, so "/me" is an annotation with no author text and
// profile id "me". A null and an empty author look the same here.
QStringList authorsOf(const QList<RemoteAnnotation> &annotations)
{
    QStringList authors;
    for (const RemoteAnnotation &remote : annotations)
        authors << remote.annotation->author() + QLatin1Char('/')
                        + remote.annotation->profileUuid();
    return authors;
}

} // namespace

class UpdateAuthorsAnnotationsTest : public QObject
{
    Q_OBJECT

private:
    // Does not own the substitute: the Pointer made in init() does, so no test deletes it.
    ProfileServiceSubstitute *m_profiles = nullptr;

private slots:
    void init()
    {
        m_profiles = new ProfileServiceSubstitute(QStringLiteral("me"));
        IProfileService::setOverwritten(IProfileService::Pointer(m_profiles));
    }

    void cleanup()
    {
        // The override goes first; the raw pointer is then cleared because the object it named may
        // be gone.
        IProfileService::setOverwritten({});
        m_profiles = nullptr;
    }

    void ownAnnotationsNeedNoLookup()
    {
        UpdateAuthorsAnnotations update;
        update.setMyUserId(QStringLiteral("me"));
        QSignalSpy done(&update, &UpdateAuthorsAnnotations::annotationsWithAuthors);
        // Both annotations count as the user's own: the first has no author, the second has the
        // own id as author. They end with no author text and profile id "me", which even replaces
        // the foreign "x".
        update.updateAnnotations({annotationBy(QString(), QStringLiteral("x")),
                                  annotationBy(QStringLiteral("me"), QString())});
        // There is no wait before this check: without a lookup the result is emitted before
        // updateAnnotations() returns.
        QCOMPARE(done.count(), 1);
        const auto result = done.first().first().value<QList<RemoteAnnotation>>();
        QCOMPARE(authorsOf(result), QStringList({"/me", "/me"}));
        // Checked separately because authorsOf() cannot tell a null author from an empty one.
        QVERIFY(result.first().annotation->author().isNull());
        QVERIFY(m_profiles->requested.isEmpty());

        // An empty list is answered as well, so a caller waiting for the signal is not left
        // hanging.
        update.updateAnnotations({});
        QCOMPARE(done.count(), 2);
        QVERIFY(done.last().first().value<QList<RemoteAnnotation>>().isEmpty());
    }

    void oneLookupPerMember()
    {
        m_profiles->profiles.insert(
                QStringLiteral("ada"),
                profile(QStringLiteral("ada"), QStringLiteral("Ada"), QStringLiteral("Lovelace")));
        m_profiles->profiles.insert(
                QStringLiteral("bob"),
                profile(QStringLiteral("bob"), QStringLiteral("Bob"), QString()));
        UpdateAuthorsAnnotations update;
        update.setMyUserId(QStringLiteral("me"));
        QSignalSpy done(&update, &UpdateAuthorsAnnotations::annotationsWithAuthors);
        // Three annotations by "ada", mixed with own ones and one by "bob", must lead to a single
        // lookup for each of the two members.
        update.updateAnnotations({annotationBy(QStringLiteral("ada"), QStringLiteral("ada")),
                                  annotationBy(QString(), QString()),
                                  annotationBy(QStringLiteral("ada"), QStringLiteral("ada")),
                                  annotationBy(QStringLiteral("me"), QStringLiteral("me")),
                                  annotationBy(QStringLiteral("ada"), QStringLiteral("ada")),
                                  annotationBy(QStringLiteral("bob"), QStringLiteral("bob"))});
        QVERIFY(done.wait(TestTime::scaled(5000)));
        QCOMPARE(m_profiles->requested, QStringList({"ada", "bob"}));
        // Bob has no last name, so the expected text takes whatever a fresh profile returns for it
        // instead of spelling that out.
        const QString unknown = CorvantaWebProfile::create()->lastName();
        // The result is not in input order: own annotations come first, then the others grouped by
        // member in the order they were looked up. The three by "ada" were first, third and fifth
        // in the input and are now side by side.
        QCOMPARE(authorsOf(done.first().first().value<QList<RemoteAnnotation>>()),
                 QStringList({"/me", "/me", "Ada Lovelace/ada", "Ada Lovelace/ada",
                              "Ada Lovelace/ada", "Bob " + unknown + "/bob"}));
    }

    void deletedMember()
    {
        // A 404 does not fail the work: the annotation is still delivered, with "Deleted User" as
        // its author and its profile id kept.
        m_profiles->failures.insert(QStringLiteral("gone"), httpError(404));
        // Created before the update starts, so that the message logged during the lookup is
        // captured.
        LogCapture log;
        UpdateAuthorsAnnotations update;
        update.setMyUserId(QStringLiteral("me"));
        QSignalSpy done(&update, &UpdateAuthorsAnnotations::annotationsWithAuthors);
        update.updateAnnotations({annotationBy(QStringLiteral("gone"), QStringLiteral("gone"))});
        QVERIFY(done.wait(TestTime::scaled(5000)));
        QCOMPARE(authorsOf(done.first().first().value<QList<RemoteAnnotation>>()),
                 QStringList({"Deleted User/gone"}));
        QVERIFY(log.text().contains(QStringLiteral("Tried to get the profile of a deleted user")));
        QVERIFY(log.text().contains(QStringLiteral("gone")));
    }

    void otherFailuresEndTheWork()
    {
        // The first lookup fails with 500 although Bob's profile is available; the work stops
        // there, so "bob" is never requested and the annotations are not delivered in part.
        m_profiles->failures.insert(QStringLiteral("ada"), httpError(500));
        m_profiles->profiles.insert(
                QStringLiteral("bob"),
                profile(QStringLiteral("bob"), QStringLiteral("Bob"), QStringLiteral("B")));
        UpdateAuthorsAnnotations update;
        update.setMyUserId(QStringLiteral("me"));
        QSignalSpy done(&update, &UpdateAuthorsAnnotations::annotationsWithAuthors);
        QSignalSpy failed(&update, &UpdateAuthorsAnnotations::annotationsWithAuthorsFailed);
        update.updateAnnotations({annotationBy(QStringLiteral("ada"), QStringLiteral("ada")),
                                  annotationBy(QStringLiteral("bob"), QStringLiteral("bob"))});
        QVERIFY(failed.wait(TestTime::scaled(5000)));
        // Leaves time for a second failure or a late result, neither of which may come.
        QTest::qWait(100);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<ApiError>().httpStatus().value(), 500);
        QCOMPARE(done.count(), 0);
        QCOMPARE(m_profiles->requested, QStringList({"ada"}));

        // A late answer to someone else's lookup does not restart the work.
        emit m_profiles->gotProfile(m_profiles->profiles.value(QStringLiteral("bob")));
        QTest::qWait(100);
        QCOMPARE(done.count(), 0);
        QCOMPARE(m_profiles->requested.size(), 1);
    }

    void aProfileThatNeverSettlesIsAskedForThreeTimes()
    {
        // The service answers with another id than the one asked for.
        m_profiles->profiles.insert(
                QStringLiteral("ada"),
                profile(QStringLiteral("other"), QStringLiteral("O"), QStringLiteral("P")));
        UpdateAuthorsAnnotations update;
        update.setMyUserId(QStringLiteral("me"));
        QSignalSpy done(&update, &UpdateAuthorsAnnotations::annotationsWithAuthors);
        QSignalSpy failed(&update, &UpdateAuthorsAnnotations::annotationsWithAuthorsFailed);
        // The answer carries the id "other", so the annotation by "ada" remains unresolved and she
        // is asked for again. After the third try the work ends with the failure signal instead of
        // going round without end.
        update.updateAnnotations({annotationBy(QStringLiteral("ada"), QStringLiteral("ada"))});
        QVERIFY(failed.wait(TestTime::scaled(5000)));
        // A fourth lookup would show up in this pause and break the comparison below.
        QTest::qWait(100);
        QCOMPARE(m_profiles->requested, QStringList({"ada", "ada", "ada"}));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(done.count(), 0);
    }
};

CORVANTA_TEST_CLASS(UpdateAuthorsAnnotationsTest)
#include "tst_UpdateAuthorsAnnotations.moc"
