#include "remote/OpenApiConversionUtils.h"

namespace {

QStringList namePartsFrom(const QString &firstName, const QString &lastName)
{
    QStringList parts;
    // Split at every blank with empty parts kept: two blanks in a row give
    // an empty part between them.
    if (!firstName.isEmpty())
        parts = firstName.split(QLatin1Char(' '));
    parts.append(lastName.isNull() ? QStringLiteral("") : lastName);
    return parts;
}

} // namespace

QStringList OpenApiConversionUtils::personApiToLocal(const OApiPerson &person)
{
    return namePartsFrom(person.firstName(), person.lastName());
}

QStringList OpenApiConversionUtils::personApi1ToLocal(const OApi1Person &person)
{
    return namePartsFrom(person.forename(), person.surname());
}

OApiPerson OpenApiConversionUtils::personLocalToApi(const QStringList &nameParts)
{
    OApiPerson person;
    person.setFirstName(nameParts.mid(0, qMax(0, nameParts.size() - 1)).join(QLatin1Char(' ')));
    person.setLastName(nameParts.isEmpty() ? QStringLiteral("") : nameParts.last());
    return person;
}

OApiGroupInvitations
OpenApiConversionUtils::convertStringListToOApiGroupInvitations(const QStringList &addresses)
{
    OApiGroupInvitationList recipients;
    recipients.reserve(addresses.size());
    for (const QString &address : addresses) {
        OApiGroupInvitation invitation;
        invitation.setEmail(address);
        recipients.append(invitation);
    }
    OApiGroupInvitations invitations;
    invitations.setRecipients(recipients);
    return invitations;
}

// Groups and profiles

#include <QCoreApplication>

#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/SharedGroup.h"
#include "libCorvanta/JsonUtils.h"
#include "remote/RemoteGroupPool.h"
#include "services/profile/IProfileService.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/settings/Settings.h"
#include "shared/text/DateUtils.h"

namespace {

// A missing or unknown role reads as the owner's.
Group::Role groupRoleFromApi(const QString &role)
{
    static const QHash<QString, Group::Role> roles {
            {QStringLiteral("normal"), Group::Member},
            {QStringLiteral("owner"), Group::Owner},
            {QStringLiteral("admin"), Group::Admin},
            {QStringLiteral("member"), Group::Member},
            {QStringLiteral("invited"), Group::Invited},
            {QStringLiteral("follower"), Group::Follower},
    };
    return roles.value(role, Group::Owner);
}

QString groupRoleToApi(Group::Role role)
{
    static const QHash<int, QString> texts {
            {Group::Owner, QStringLiteral("owner")},
            {Group::Admin, QStringLiteral("admin")},
            {Group::Member, QStringLiteral("member")},
            {Group::Invited, QStringLiteral("invited")},
            {Group::Follower, QStringLiteral("follower")},
    };
    return texts.value(role);
}

SyncedFilter::AccessType groupAccessFromApi(const QString &accessLevel)
{
    static const QHash<QString, SyncedFilter::AccessType> levels {
            {QStringLiteral("public"), SyncedFilter::PublicAccess},
            {QStringLiteral("private"), SyncedFilter::PrivateAccess},
            {QStringLiteral("invite_only"), SyncedFilter::SubscribedAccess},
    };
    return levels.value(accessLevel, SyncedFilter::PrivateAccess);
}

QString groupIconNameFromApi(const QString &accessLevel)
{
    static const QHash<QString, QString> icons {
            {QStringLiteral("public"), QStringLiteral("shared-public-group")},
            {QStringLiteral("private"), QStringLiteral("shared-private-group")},
            {QStringLiteral("invite_only"), QStringLiteral("shared-invite-group")},
    };
    return icons.value(accessLevel);
}

Group::Permissions groupPermissionsOfRole(Group::Role role)
{
    switch (role) {
    case Group::Owner:
    case Group::Admin:
    case Group::Member:
        return Group::ReadWrite;
    default:
        return Group::ReadOnly;
    }
}

// A page of the group on the web site; the site is the build's own, not the
// signed-in account's.
QUrl groupWebPage(const QString &tab, const QString &groupId)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Web));
    url.setPath(QStringLiteral("/clientcontent/group/"));
    url.setQuery(QStringLiteral("tab=%1&groupUUID=%2").arg(tab, groupId));
    return url;
}

QString groupViewTitle(const char *title)
{
    return QCoreApplication::translate("OpenApiConversionUtils", title);
}

} // namespace

QString OpenApiConversionUtils::convertAccessLevelToString(SyncedFilter::AccessType accessType)
{
    switch (accessType) {
    case SyncedFilter::PublicAccess:
        return QStringLiteral("public");
    case SyncedFilter::PrivateAccess:
        return QStringLiteral("private");
    case SyncedFilter::SubscribedAccess:
        return QStringLiteral("invite_only");
    }
    return QString();
}

RemoteGroup
OpenApiConversionUtils::convertOApiGroupToRemoteGroup(const OApiGroup &apiGroup,
                                                      CorvantaWebProfile::Pointer ownerProfile)
{
    const QString name = apiGroup.name();
    const QString id = apiGroup.id();
    const Group::Role role = groupRoleFromApi(apiGroup.role());

    RemoteGroup remoteGroup;
    remoteGroup.type = RemoteEnums::SharedGroupType;
    remoteGroup.remoteUuid = id;

    const SyncedFilter::AccessType accessType = groupAccessFromApi(apiGroup.accessLevel());
    const Group::Privacy privacy
            = accessType == SyncedFilter::PrivateAccess ? Group::Private : Group::Public;

    RemoteGroupPool *pool = RemoteGroupPool::instance();
    SharedGroup *group = nullptr;
    if (pool->exists(id))
        group = qobject_cast<SharedGroup *>(pool->fetch(id));
    if (!group) {
        group = new SharedGroup(name, nullptr, nullptr, nullptr);
        pool->insert(id, group);
    }

    group->setAccessType(accessType);
    group->setName(name);
    group->setIsOwner(role == Group::Owner);
    group->setOwnerWebProfile(ownerProfile);
    group->setRole(role);
    group->setPrivacy(privacy);
    group->setCreated(DateUtils::fromISO8601(apiGroup.created()));
    group->setLink(QUrl(apiGroup.link(), QUrl::TolerantMode));
    group->setTags(apiGroup.tagsHasValue() ? QStringList(apiGroup.tags().toList()) : QStringList());
    group->setDescription(apiGroup.descriptionHasValue() ? apiGroup.description() : QString());
    group->setWebpage(apiGroup.webpage());
    group->setFrozen(false);
    group->setSpaceWarning(false);
    group->setStatuses({});
    group->setUuid(id);
    remoteGroup.group = group;

    const Settings *settings = Settings::global();
    QList<Filter::View> views;
    if (settings->value(Settings::Feature_GroupsShowOverview).toBool())
        views.append(Filter::View(Filter::View::WebPage, groupViewTitle("Overview"),
                                  groupWebPage(QStringLiteral("overview"), id), {}));
    views.append(Filter::View(Filter::View::DocumentList, groupViewTitle("Documents"), QUrl()));
    if (settings->value(Settings::Feature_GroupsShowMembers).toBool())
        views.append(Filter::View(Filter::View::WebPage, groupViewTitle("Members"),
                                  groupWebPage(QStringLiteral("members"), id), {}));
    group->setViews(views);

    group->setPermissions(groupPermissionsOfRole(role));
    group->setIconName(groupIconNameFromApi(apiGroup.accessLevel()));
    group->setPrivacy(privacy);
    return remoteGroup;
}

RemoteGroup OpenApiConversionUtils::createPersonalRemoteGroup(CorvantaWebProfile::Pointer profile)
{
    const SyncedFilter::SyncPolicy libraryPolicy = profile->librarySyncPolicy();
    const SyncedFilter::SyncPolicy publicationsPolicy = profile->myPublicationsSyncPolicy();

    RemoteGroup remoteGroup;
    remoteGroup.type = RemoteEnums::PersonalGroupType;
    remoteGroup.ownerUuid = profile->id();
    remoteGroup.remoteUuid = QString();

    RemoteGroupPool *pool = RemoteGroupPool::instance();
    LibraryGroup *group = qobject_cast<LibraryGroup *>(pool->fetch(QString()));
    if (!group) {
        group = new LibraryGroup(nullptr, nullptr);
        pool->insert(QString(), group);
    }
    if (MyPublicationsFilter *publications = group->myPublicationsFilter())
        publications->setSyncPolicy(publicationsPolicy);
    group->setOwnerWebProfile(profile);
    group->setSyncPolicy(libraryPolicy);
    group->setFrozen(false);
    group->setSpaceWarning(false);
    group->setStatuses({});
    group->setUuid(QString());
    remoteGroup.group = group;

    const QVector<Filter::DetailView> detailViews {
            Filter::DetailView(1, QStringLiteral("Details"), QUrl(), false),
            Filter::DetailView(2, QStringLiteral("Notes"), QUrl(), false),
    };
    group->setViews({Filter::View(Filter::View::DocumentList, QStringLiteral("Documents"), QUrl(),
                                  detailViews)});
    group->setPermissions(Group::ReadWrite);
    group->setIconName(QStringLiteral("personal-group"));
    group->setPrivacy(Group::Private);
    return remoteGroup;
}

OApiGroup OpenApiConversionUtils::convertRemoteGroupToOApiGroup(const RemoteGroup &remoteGroup)
{
    OApiGroup apiGroup;
    if (remoteGroup.remoteUuid != RemoteGroup::UnsetGroupUuid)
        apiGroup.setId(remoteGroup.remoteUuid);
    apiGroup.setUrlSlug(QStringLiteral(""));
    const Group *group = remoteGroup.group;
    if (!group)
        return apiGroup;

    apiGroup.setAccessLevel(convertAccessLevelToString(group->accessType()));
    apiGroup.setCreated(DateUtils::toISO8601(group->created()));
    if (!group->description().isEmpty())
        apiGroup.setDescription(group->description());
    if (!group->disciplines().isEmpty())
        apiGroup.setDisciplines(OApiDisciplinesList(group->disciplines().toVector()));
    if (!group->link().isEmpty())
        apiGroup.setLink(
                group->link().toDisplayString(QUrl::RemovePassword | QUrl::NormalizePathSegments));
    apiGroup.setName(group->name());
    QString owner = group->owningProfileId();
    if (owner.isEmpty()) {
        if (const IProfileService::Pointer profiles = IProfileService::instance())
            owner = profiles->selfUuid();
    }
    apiGroup.setOwningProfileId(owner);
    if (group->role() != Group::NoRoleSet)
        apiGroup.setRole(groupRoleToApi(group->role()));
    const Photo photo = group->photo();
    if (!photo.originalUrl().isEmpty()) {
        OApiPhoto apiPhoto;
        apiPhoto.setOriginal(photo.originalUrl().toString());
        apiPhoto.setSquare(photo.squareUrl().toString());
        apiPhoto.setStandard(photo.standardUrl().toString());
        apiGroup.setPhoto(apiPhoto);
    }
    if (!group->tags().isEmpty())
        apiGroup.setTags(OApiTagsList(group->tags().toVector()));
    if (!group->webpage().isEmpty())
        apiGroup.setWebpage(group->webpage());
    return apiGroup;
}

CorvantaWebProfile::Pointer
OpenApiConversionUtils::convertOApiProfileToLocal(const OApiProfile &apiProfile)
{
    CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    profile->setId(apiProfile.id());
    profile->setFirstName(apiProfile.firstName());
    profile->setLastName(apiProfile.lastName());
    profile->setDisplayName(apiProfile.displayName());
    profile->setLink(QUrl(apiProfile.link(), QUrl::TolerantMode));

    const QString clientData = apiProfile.clientData();
    if (clientData.isEmpty()) {
        profile->setLibrarySyncPolicy(SyncedFilter::SyncPolicyNotSet);
        profile->setMyPublicationsSyncPolicy(SyncedFilter::SyncPolicyNotSet);
    } else {
        const QVariantMap data = JsonUtils::parseObject(clientData);
        profile->setLibrarySyncPolicy(SyncedFilter::syncPolicyFromString(
                data.value(QStringLiteral("sync_files")).toString()));
        profile->setMyPublicationsSyncPolicy(SyncedFilter::syncPolicyFromString(
                data.value(QStringLiteral("sync_publications")).toString()));
    }
    if (apiProfile.photoHasValue())
        profile->setPhotoUrl(QUrl(apiProfile.photo().square()));
    return profile;
}

OApiProfileAmendment OpenApiConversionUtils::convertCorvantaWebProfileToOApiProfileAmendment(
        const CorvantaWebProfile::Pointer &profile)
{
    OApiProfileAmendment amendment;
    if (!profile->firstName().isEmpty())
        amendment.setFirstName(profile->firstName());
    if (!profile->lastName().isEmpty())
        amendment.setLastName(profile->lastName());
    const QVariantMap clientData {
            {QStringLiteral("sync_files"),
             SyncedFilter::stringFromSyncPolicy(profile->librarySyncPolicy())},
            {QStringLiteral("sync_publications"),
             SyncedFilter::stringFromSyncPolicy(profile->myPublicationsSyncPolicy())},
    };
    amendment.setClientData(QString::fromUtf8(JsonUtils::formatJson(clientData, false)));
    return amendment;
}

// Annotations

#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "openapi/OApiPagePositionList.h"
#include "shared/log/ApplicationLog.h"

namespace {

OApiPosition annotationApiPosition(const QPointF &point)
{
    OApiPosition position;
    position.setX(point.x());
    position.setY(point.y());
    return position;
}

OApiPagePosition annotationApiPagePosition(int page, const QPointF &topLeft,
                                           const QPointF &bottomRight)
{
    OApiPagePosition position;
    position.setPage(page);
    position.setTopLeft(annotationApiPosition(topLeft));
    position.setBottomRight(annotationApiPosition(bottomRight));
    return position;
}

OApiPagePositionList OApiAnnotationPositionsList(const Annotation::Pointer &annotation)
{
    OApiPagePositionList positions;
    if (!annotation)
        return positions;
    if (qobject_cast<const PdfNote *>(annotation.data())) {
        const PdfPoint point = annotation->position();
        positions.append(
                annotationApiPagePosition(point.pageNumber(), point.point(), point.point()));
    } else if (qobject_cast<const PdfHighlight *>(annotation.data())) {
        for (const PdfRect &rect : annotation->region())
            positions.append(annotationApiPagePosition(rect.pageNumber(), rect.rect().topLeft(),
                                                       rect.rect().bottomRight()));
    }
    return positions;
}

// Rectangles are taken as the server gives them, not normalised; a note's
// rectangle collapses to its bottom-left corner.
QList<PdfRect> annotationRegionFromApi(const OApiAnnotationResult &apiAnnotation, bool isNote)
{
    QList<PdfRect> region;
    const OApiPagePositionList positions = apiAnnotation.positions();
    for (const OApiPagePosition &position : positions) {
        const QPointF topLeft(position.topLeft().x(), position.topLeft().y());
        const QPointF bottomRight(position.bottomRight().x(), position.bottomRight().y());
        QRectF rect(topLeft.x(), topLeft.y(), bottomRight.x() - topLeft.x(),
                    bottomRight.y() - topLeft.y());
        if (isNote && (rect.width() != 0 || rect.height() != 0))
            rect = QRectF(topLeft.x(), rect.y() + rect.height(), 0, 0);
        region.append(PdfRect(quint16(position.page()), rect));
    }
    if (region.isEmpty()) {
        LOG_VERBOSE << "Annotation without positions field: " << apiAnnotation.id();
        region.append(PdfRect::defaultPdfRect());
    }
    return region;
}

QDateTime annotationTimeFromApi(bool present, const QString &text)
{
    return present ? DateUtils::fromISO8601(text) : QDateTime();
}

} // namespace

QColor OpenApiConversionUtils::convertApiColorToColor(const OApiColor &color)
{
    return QColor(color.r(), color.g(), color.b(), 255);
}

OApiColor OpenApiConversionUtils::convertColorToApiColor(const QColor &color)
{
    OApiColor apiColor;
    apiColor.setR(color.red());
    apiColor.setG(color.green());
    apiColor.setB(color.blue());
    return apiColor;
}

RemoteAnnotation OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(
        const OApiAnnotationResult &apiAnnotation)
{
    RemoteAnnotation remote;
    const QString id = apiAnnotation.id();
    const QString fileHash = apiAnnotation.filehash();
    const QDateTime created
            = annotationTimeFromApi(apiAnnotation.createdHasValue(), apiAnnotation.created());
    const QDateTime modified = annotationTimeFromApi(apiAnnotation.lastModifiedHasValue(),
                                                     apiAnnotation.lastModified());
    remote.documentRemoteId = apiAnnotation.documentId();
    const QColor color = apiAnnotation.colorHasValue()
            ? convertApiColorToColor(apiAnnotation.color())
            : Annotation::defaultColor();

    const QString type = apiAnnotation.type();
    const bool isNote = type == QLatin1String("sticky_note");
    const QList<PdfRect> region = annotationRegionFromApi(apiAnnotation, isNote);
    if (isNote) {
        remote.annotation
                = PdfNote::create(region.first().topLeftPoint(), fileHash, QString(), created,
                                  modified, id, QString(), color, Annotation::Linked);
    } else if (type == QLatin1String("highlight")) {
        remote.annotation = PdfHighlight::create(region, fileHash, QString(), created,
                                                 Annotation::Linked, id, color);
    }
    if (remote.annotation) {
        remote.annotation->setNote(apiAnnotation.text());
        remote.annotation->setModificationTime(modified);
        remote.annotation->setRegion(region);
        remote.annotation->setProfileUuid(apiAnnotation.profileId());
    }
    remote.revision = DateUtils::dateTimeToMSecsSinceEpoch(modified);
    return remote;
}

OApiAnnotationUpdate OpenApiConversionUtils::createOApiAnnotationUpdateFromRemoteAnnotation(
        const RemoteAnnotation &remote)
{
    OApiAnnotationUpdate update;
    const Annotation::Pointer &annotation = remote.annotation;
    if (!annotation)
        return update;
    update.setColor(convertColorToApiColor(annotation->color(false)));
    update.setFilehash(annotation->fileHash());
    update.setPositions(OApiAnnotationPositionsList(annotation));
    update.setText(annotation->note());
    return update;
}

OApiAnnotationResult OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(
        const RemoteAnnotation &remote)
{
    OApiAnnotationResult result;
    result.setPrivacyLevel(remote.groupUuid.isEmpty() ? QStringLiteral("private")
                                                      : QStringLiteral("group"));
    result.setDocumentId(remote.documentRemoteId);
    const Annotation::Pointer &annotation = remote.annotation;
    if (!annotation)
        return result;
    result.setProfileId(annotation->profileUuid());
    result.setId(annotation->uuid());
    if (qobject_cast<const PdfHighlight *>(annotation.data())
        || qobject_cast<const PdfNote *>(annotation.data())) {
        result.setColor(convertColorToApiColor(annotation->color(false)));
        result.setFilehash(annotation->fileHash());
        const QString created = annotation->creationTime().toString(Qt::ISODate);
        result.setCreated(created);
        result.setLastModified(created);
        result.setPositions(OApiAnnotationPositionsList(annotation));
    }
    if (annotation->type() == Annotation::HighlightType) {
        result.setType(QStringLiteral("highlight"));
    } else {
        result.setType(QStringLiteral("sticky_note"));
        result.setText(annotation->note());
    }
    return result;
}
