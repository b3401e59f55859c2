#include "ProfileImage.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "shared/log/ApplicationLog.h"

const int ProfileImage::PROFILE_IMAGE_NETWORK_STALE_TIME = 7200;

namespace {

// Photos are public files: a plain manager without the program's
// credentials, shared by every image and gone at exit.
QNetworkAccessManager *networkManager()
{
    static QNetworkAccessManager *manager = [] {
        auto *created = new QNetworkAccessManager;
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
{
    connect(networkManager(), &QNetworkAccessManager::finished, this,
            &ProfileImage::onGetNetworkImageComplete, Qt::QueuedConnection);
}

ProfileImage::~ProfileImage()
{
    // Nobody would delete a download that outlives its image.
    if (m_currentReply) {
        m_currentReply->abort();
        m_currentReply->deleteLater();
    }
}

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
    m_currentReply = networkManager()->get(request);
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
        m_currentReply->abort();
}

void ProfileImage::onGetNetworkImageComplete(QNetworkReply *reply)
{
    if (!reply || reply != m_currentReply)
        return;
    reply->deleteLater();
    m_currentReply = nullptr;

    auto *tracker = qobject_cast<NetworkIdTracker *>(reply->request().originatingObject());
    if (!tracker || !m_profile || tracker->id() != m_profile->id())
        return;

    if (reply->error() != QNetworkReply::NoError) {
        LOG_VERBOSE << reply->errorString();
        emit getPixelMapFailure(
                tracker->id(),
                ApiError(NetworkError(reply), ApiError::ServerError, reply->errorString()));
        return;
    }

    QPixmap picture;
    if (!picture.loadFromData(reply->readAll())) {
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
