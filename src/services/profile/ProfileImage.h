#pragma once

#include <QElapsedTimer>
#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QPixmap>
#include <QSharedData>
#include <QString>

#include "data/CorvantaWebProfile.h"
#include "network/NetworkReply.h"
#include "remote/ApiError.h"
#include "remote/NetworkIdTracker.h"

// Downloads the photo of one web profile from the profile's photo URL, puts
// it on the profile and reports the outcome; a photo it fetched moments ago
// is handed out again without a download.
class ProfileImage : public QObject, public QSharedData
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ProfileImage>;

    // Milliseconds a downloaded photo counts as fresh.
    static const int PROFILE_IMAGE_NETWORK_STALE_TIME;

    // Starts the first download from the event loop, so the creator can
    // connect to the outcome first.
    static Pointer create(const CorvantaWebProfile::Pointer &profile);
    ~ProfileImage() override;

    CorvantaWebProfile::Pointer profile() const { return m_profile; }

    // Starts a download.
    void refreshImage();

public slots:
    // The photo when it is fresh, otherwise a new download.
    void refreshPixelMap();
    // Aborts the download in progress; it ends as a failure.
    void cancel();

signals:
    void getPixelMapSuccess(const QString &profileUuid, const QPixmap &image);
    void getPixelMapFailure(const QString &profileUuid, const ApiError &error);

private:
    explicit ProfileImage(const CorvantaWebProfile::Pointer &profile);
    void onGetNetworkImageComplete(const NetworkReply::Pointer &reply);

    CorvantaWebProfile::Pointer m_profile;
    QElapsedTimer m_freshness;
    NetworkReply::Pointer m_currentReply;
    QExplicitlySharedDataPointer<NetworkIdTracker> m_requestTag;
};
