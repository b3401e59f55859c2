#include "ProfileImage.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "network/MemoryCookieJar.h"
#include "network/NetworkAccess.h"
#include "shared/log/ApplicationLog.h"

const int ProfileImage::PROFILE_IMAGE_NETWORK_STALE_TIME = 7200;

namespace {

// Photos are public files: a manager of the program's network layer (its
// limits and log) without its credentials - no middleware, cookies of its
// own - shared by every image and gone at exit.
NetworkAccess *networkManager()
{
    static NetworkAccess *manager = [] {
        auto *created = new NetworkAccess;
        created->setCookieJar(new MemoryCookieJar(created));
        qAddPostRoutine([] { delete networkManager(); });
        return created;
    }();
    return manager;
}

// The photo address comes from the server: anything but the web schemes
// would have the manager read local or embedded files.
bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

ProfileImage::ProfileImage(const CorvantaWebProfile::Pointer &profile)
    : m_profile(profile)
    , m_requestTag(NetworkIdTracker::create(profile ? profile->id() : QString()))
{ }

// The last holder of the reply deletes it, which aborts the download.
ProfileImage::~ProfileImage() = default;

ProfileImage::Pointer ProfileImage::create(const CorvantaWebProfile::Pointer &profile)
{
    const Pointer image(new ProfileImage(profile));
    QTimer::singleShot(0, image.data(), [raw = image.data()] { raw->refreshImage(); });
    return image;
}

void ProfileImage::refreshImage()
{
    if (!m_profile)
        return;
    if (!m_profile->photoUrlHasValue()) {
        emit getPixelMapFailure(m_profile->id(),
                                ApiError(ApiError::UnknownError,
                                         QStringLiteral("Profile doesn't contain Image Url")));
        return;
    }
    const QUrl url = m_profile->photoUrl();
    if (!isWebUrl(url)) {
        emit getPixelMapFailure(
                m_profile->id(),
                ApiError(ApiError::UnknownError, QStringLiteral("Unsupported Image Url")));
        return;
    }
    QNetworkRequest request(url);
    request.setOriginatingObject(m_requestTag.data());
    const NetworkReply::Pointer reply = NetworkReply::create(networkManager()->get(request));
    m_currentReply = reply;
    connect(reply.data(), &NetworkReply::finished, this,
            [this, raw = reply.data()] { onGetNetworkImageComplete(NetworkReply::Pointer(raw)); });
}

void ProfileImage::refreshPixelMap()
{
    if (!m_profile)
        return;
    // A photo that did not come from this image's own download (the timer is
    // then invalid) is never fresh.
    if (!m_profile->photo().isNull() && m_freshness.isValid()
        && !m_freshness.hasExpired(PROFILE_IMAGE_NETWORK_STALE_TIME)) {
        emit getPixelMapSuccess(m_profile->id(), m_profile->photo());
        return;
    }
    refreshImage();
}

void ProfileImage::cancel()
{
    // The reply stays current: its finished() reports the abort, and the
    // handler deletes it.
    if (m_currentReply)
        m_currentReply->cancel();
}

void ProfileImage::onGetNetworkImageComplete(const NetworkReply::Pointer &reply)
{
    if (!reply || reply != m_currentReply)
        return;
    m_currentReply.reset();

    auto *tracker = qobject_cast<NetworkIdTracker *>(reply->originalRequest().originatingObject());
    if (!tracker || !m_profile || tracker->id() != m_profile->id())
        return;

    if (reply->hadError()) {
        LOG_VERBOSE << reply->errorString();
        emit getPixelMapFailure(
                tracker->id(),
                ApiError(NetworkError(reply), ApiError::ServerError, reply->errorString()));
        return;
    }

    QPixmap picture;
    QIODevice *content = reply->content();
    if (!content || !picture.loadFromData(content->readAll())) {
        emit getPixelMapFailure(
                tracker->id(),
                ApiError(ApiError::UnknownError, QStringLiteral("Invalid Image Data")));
        return;
    }
    m_freshness.start();
    m_profile->setPhoto(picture);
    emit getPixelMapSuccess(tracker->id(), picture);
}

#include "moc_ProfileImage.cpp"
