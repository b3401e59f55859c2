/*
 * Drives ProfileImage against a local scripted TestHttpServer and checks which picture ends up on
 * the profile and which signals go out. A test builds a profile with a photo address, calls
 * create(), which starts the first refresh by itself, and attaches ImageSpies at once. Results
 * arrive through the event loop, so the tests wait on a spy and then compare the signal arguments,
 * the server's request count and the profile's photo. Single-colour pictures show which reply a
 * photo came from.
 */
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "services/profile/ProfileImage.h"

#include "services/TestImages.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

CorvantaWebProfile::Pointer profileWithPhoto(const QString &uuid, const QUrl &photoUrl)
{
    const CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    profile->setId(uuid);
    // QUrl() is not valid, so passing it gives a profile on which no photo address was ever set.
    if (photoUrl.isValid())
        profile->setPhotoUrl(photoUrl);
    return profile;
}

// The signals of one image as its creator connects them, right after create().
struct ImageSpies
{
    // The first result comes from the event loop, so spies attached straight after create() still
    // see it. They take the raw pointer, and the test keeps the Pointer itself.
    explicit ImageSpies(const ProfileImage::Pointer &image)
        : success(image.data(), &ProfileImage::getPixelMapSuccess)
        , failure(image.data(), &ProfileImage::getPixelMapFailure)
    { }

    // Both signals carry the uuid as argument 0; for a failure, argument 1 is the ApiError. The
    // index selects the failure and must be below failure.count(), so wait for one first.
    ApiError error(int index = 0) const { return failure.at(index).at(1).value<ApiError>(); }

    QSignalSpy success;
    QSignalSpy failure;
};

TestHttpServer::Response png(const QColor &color)
{
    return TestHttpServer::text(200, pngOf(color), "image/png");
}

} // namespace

class ProfileImageTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so the certificate is accepted before a
    // download starts.
    void initTestCase() { TestHttpServer::trustTestCertificate(); }

    void withoutAddressTheFirstRefreshFails()
    {
        const ProfileImage::Pointer image
                = ProfileImage::create(profileWithPhoto(QStringLiteral("p"), QUrl()));
        ImageSpies spies(image);
        // wait() succeeds only for a signal that arrives after it was called, so this also shows
        // that the failure is not emitted inside create().
        QVERIFY(spies.failure.wait(TestTime::scaled(5000)));
        QCOMPARE(spies.failure.at(0).at(0).toString(), QStringLiteral("p"));
        QCOMPARE(spies.error().errorType(), ApiError::UnknownError);
        QCOMPARE(spies.error().errorMessage(), QStringLiteral("Profile doesn't contain Image Url"));
        QCOMPARE(spies.success.count(), 0);
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("qrc") << QStringLiteral("qrc");
    }

    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, scheme);
        // A real picture behind the address: it must not become the photo.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("secret.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngOf(Qt::red));
        // Closing writes out buffered data, so the complete PNG is on disk before an image is
        // created for it.
        file.close();
        QUrl url = QUrl::fromLocalFile(path);
        // Only the scheme differs between the rows. In the file row the address leads to an
        // existing picture, so a failure there comes from refusing the scheme and not from a
        // missing file.
        url.setScheme(scheme);

        const CorvantaWebProfile::Pointer profile = profileWithPhoto(QStringLiteral("p"), url);
        const ProfileImage::Pointer image = ProfileImage::create(profile);
        ImageSpies spies(image);
        QVERIFY(spies.failure.wait(TestTime::scaled(5000)));
        QCOMPARE(spies.error().errorMessage(), QStringLiteral("Unsupported Image Url"));
        // The wait above ends at the first failure; this pause gives a late success the chance to
        // show up before it is ruled out.
        QTest::qWait(100);
        QCOMPARE(spies.success.count(), 0);
        QVERIFY(profile->photo().isNull());
    }

    void simultaneousDownloadsTakeTheirOwnReplies()
    {
        TestHttpServer server(true);
        server.script("/red.png", {png(Qt::red)});
        TestHttpServer::Response slowBlue = png(Qt::blue);
        // The delay keeps the blue download open while the red reply arrives. An image that took
        // whichever reply came first would then put red on the blue profile.
        slowBlue.delayMs = 200;
        server.script("/blue.png", {slowBlue});

        const CorvantaWebProfile::Pointer red
                = profileWithPhoto(QStringLiteral("red"), server.url(QStringLiteral("/red.png")));
        const CorvantaWebProfile::Pointer blue
                = profileWithPhoto(QStringLiteral("blue"), server.url(QStringLiteral("/blue.png")));
        const ProfileImage::Pointer redImage = ProfileImage::create(red);
        ImageSpies redSpies(redImage);
        const ProfileImage::Pointer blueImage = ProfileImage::create(blue);
        ImageSpies blueSpies(blueImage);

        QVERIFY(TestTime::waitFor(
                [&] { return redSpies.success.count() + blueSpies.success.count() == 2; }, 10000));
        // A total of two could also be one image reporting twice. The pause lets surplus signals
        // arrive, and the separate counts below require one from each image.
        QTest::qWait(100);
        QCOMPARE(redSpies.success.count(), 1);
        QCOMPARE(blueSpies.success.count(), 1);
        QCOMPARE(redSpies.failure.count() + blueSpies.failure.count(), 0);
        QCOMPARE(redSpies.success.at(0).at(0).toString(), QStringLiteral("red"));
        QCOMPARE(blueSpies.success.at(0).at(0).toString(), QStringLiteral("blue"));
        QCOMPARE(colourOf(redSpies.success.at(0).at(1).value<QPixmap>()), QColor(Qt::red).rgb());
        QCOMPARE(colourOf(red->photo()), QColor(Qt::red).rgb());
        QCOMPARE(colourOf(blue->photo()), QColor(Qt::blue).rgb());
        // Compares addresses: the image hands back the very profile it was created with, not a
        // copy.
        QCOMPARE(redImage->profile().data(), red.data());
    }

    void aFreshPhotoIsHandedOutWithoutDownload()
    {
        TestHttpServer server(true);
        // Answers any number of requests, so a needless second download would succeed and be
        // caught by the request count.
        server.setHandler([](const TestHttpServer::Request &) { return png(Qt::green); });
        const CorvantaWebProfile::Pointer profile
                = profileWithPhoto(QStringLiteral("p"), server.url(QStringLiteral("/p.png")));
        const ProfileImage::Pointer image = ProfileImage::create(profile);
        ImageSpies spies(image);
        QVERIFY(spies.success.wait(TestTime::scaled(5000)));
        QCOMPARE(server.requestCount(), 1);

        image->refreshPixelMap();
        // No event loop runs between the call and this check, so a photo that is still fresh is
        // announced inside refreshPixelMap() itself.
        QCOMPARE(spies.success.count(), 2);
        QCOMPARE(spies.success.at(1).at(0).toString(), QStringLiteral("p"));
        QCOMPARE(colourOf(spies.success.at(1).at(1).value<QPixmap>()), QColor(Qt::green).rgb());
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 1);
    }

    void aPhotoFromElsewhereIsNeverFresh()
    {
        TestHttpServer server(true);
        // Replies are used in order: the download started by create() gets the 404, the one
        // started by refreshPixelMap() gets the green picture.
        server.script("/q.png", {TestHttpServer::text(404, "missing"), png(Qt::green)});
        // A stored photo on the profile, whose own download failed.
        const CorvantaWebProfile::Pointer stored
                = profileWithPhoto(QStringLiteral("q"), server.url(QStringLiteral("/q.png")));
        // Set directly on the profile and not by a download of this image, which is what makes the
        // photo not count as fresh.
        stored->setPhoto(QPixmap::fromImage(QImage::fromData(pngOf(Qt::red))));
        const ProfileImage::Pointer image = ProfileImage::create(stored);
        ImageSpies spies(image);
        QVERIFY(spies.failure.wait(TestTime::scaled(5000)));
        QCOMPARE(colourOf(stored->photo()), QColor(Qt::red).rgb());

        image->refreshPixelMap();
        // Unlike a fresh photo, the red one is not announced within the call. Success comes only
        // with the second request, which replaces red by green.
        QCOMPARE(spies.success.count(), 0);
        QVERIFY(spies.success.wait(TestTime::scaled(5000)));
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(colourOf(stored->photo()), QColor(Qt::green).rgb());
    }

    void failuresKeepThePhoto_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("errorType");
        // An empty message means that the exact text is left open and only has to be non-empty.
        QTest::addColumn<QString>("message");
        QTest::newRow("not an image")
                << 200 << QByteArray("<html>no picture</html>") << int(ApiError::UnknownError)
                << QStringLiteral("Invalid Image Data");
        QTest::newRow("not found")
                << 404 << QByteArray("missing") << int(ApiError::ServerError) << QString();
    }

    void failuresKeepThePhoto()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, errorType);
        QFETCH(QString, message);

        TestHttpServer server(true);
        // The first reply gives the profile its green photo; the second is the failure under test.
        server.script("/p.png", {png(Qt::green), TestHttpServer::text(status, body)});
        const CorvantaWebProfile::Pointer profile
                = profileWithPhoto(QStringLiteral("p"), server.url(QStringLiteral("/p.png")));
        const ProfileImage::Pointer image = ProfileImage::create(profile);
        ImageSpies spies(image);
        QVERIFY(spies.success.wait(TestTime::scaled(5000)));

        // refreshImage() asks the server even though the photo was just downloaded, where
        // refreshPixelMap() would hand out the fresh one.
        image->refreshImage();
        QVERIFY(spies.failure.wait(TestTime::scaled(5000)));
        QCOMPARE(spies.failure.at(0).at(0).toString(), QStringLiteral("p"));
        QCOMPARE(int(spies.error().errorType()), errorType);
        if (!message.isEmpty())
            QCOMPARE(spies.error().errorMessage(), message);
        else
            QVERIFY(!spies.error().errorMessage().isEmpty());
        // With status 200 the request itself worked and the failure comes from decoding the body,
        // so there is no HTTP error status to compare.
        if (status != 200)
            QCOMPARE(spies.error().networkError().httpStatus(), status);
        QCOMPARE(colourOf(profile->photo()), QColor(Qt::green).rgb());
    }

    void cancelEndsTheDownloadAsOneFailure()
    {
        TestHttpServer server(true);
        TestHttpServer::Response hanging;
        hanging.hang = true;
        server.script("/p.png", {hanging});
        const ProfileImage::Pointer image = ProfileImage::create(
                profileWithPhoto(QStringLiteral("p"), server.url(QStringLiteral("/p.png"))));
        ImageSpies spies(image);
        // Cancelling is only meaningful here once the request has reached the server; otherwise
        // the test could cancel before the download began.
        QVERIFY(TestTime::waitFor([&] { return server.requestCount() == 1; }, 5000));

        image->cancel();
        QVERIFY(spies.failure.wait(TestTime::scaled(5000)));
        // Leaves time for a second failure, such as one from the cancel and another from the
        // aborted reply, so that the count of one means something.
        QTest::qWait(100);
        QCOMPARE(spies.failure.count(), 1);
        // A cancelled download is reported with the same error type as a 404, not with a type of
        // its own.
        QCOMPARE(spies.error().errorType(), ApiError::ServerError);
        QCOMPARE(spies.success.count(), 0);
    }
};

CORVANTA_TEST_CLASS(ProfileImageTest)
#include "tst_ProfileImage.moc"
