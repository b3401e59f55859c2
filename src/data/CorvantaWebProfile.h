#pragma once

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QPixmap>
#include <QSharedData>
#include <QString>
#include <QUrl>

#include "data/SyncedFilter.h"
#include "shared/utils/Option.h"

// The client's copy of a user profile of the web service: the owner of a
// group, the author of an annotation, or the signed-in user with the
// user's sync choices.
class CorvantaWebProfile : public QSharedData
{
public:
    using Pointer = QExplicitlySharedDataPointer<CorvantaWebProfile>;

    static Pointer create();

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    // "Unknown" when not stored.
    QString firstName() const;
    void setFirstName(const QString &name) { m_firstName = name; }
    QString lastName() const;
    void setLastName(const QString &name) { m_lastName = name; }
    // The names as set, empty when missing: what is stored and sent back.
    QString storedFirstName() const { return m_firstName; }
    QString storedLastName() const { return m_lastName; }
    // The stand-in that firstName() and lastName() give for a missing name.
    static QString unknownName();
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &name) { m_displayName = name; }
    QUrl link() const;
    void setLink(const QUrl &link);
    QUrl photoUrl() const;
    void setPhotoUrl(const QUrl &url);
    bool photoUrlHasValue() const;
    QPixmap photo() const { return m_photo; }
    void setPhoto(const QPixmap &photo) { m_photo = photo; }
    QDateTime lastSync() const { return m_lastSync; }
    void setLastSync(const QDateTime &time) { m_lastSync = time; }
    bool isSelfProfile() const { return m_selfProfile; }
    void setSelfProfileEnabled(bool enabled) { m_selfProfile = enabled; }
    SyncedFilter::SyncPolicy librarySyncPolicy() const { return m_librarySyncPolicy; }
    void setLibrarySyncPolicy(SyncedFilter::SyncPolicy policy) { m_librarySyncPolicy = policy; }
    SyncedFilter::SyncPolicy myPublicationsSyncPolicy() const { return m_myPublicationsSyncPolicy; }
    void setMyPublicationsSyncPolicy(SyncedFilter::SyncPolicy policy)
    {
        m_myPublicationsSyncPolicy = policy;
    }

    // First and last name, "Unknown" standing in for a missing one.
    QString getFullName() const;
    // Sets the display name from the names exactly as given.
    void setFullName(const QString &first, const QString &last);
    // The full name, or a shortened form of at most maxLength characters
    // (when maxLength is at least 3).
    QString getShortName(int maxLength) const;

private:
    CorvantaWebProfile();

    QString m_id;
    QString m_firstName;
    QString m_lastName;
    QString m_displayName;
    Option<QUrl> m_link;
    Option<QUrl> m_photoUrl;
    QPixmap m_photo;
    QDateTime m_lastSync;
    bool m_selfProfile = false;
    // Not chosen until the web API or the database sets them.
    SyncedFilter::SyncPolicy m_librarySyncPolicy = SyncedFilter::SyncPolicyNotSet;
    SyncedFilter::SyncPolicy m_myPublicationsSyncPolicy = SyncedFilter::SyncPolicyNotSet;
};
