#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"

#include "data/LibraryGroup.h"
#include "data/SharedGroup.h"
#include "libCorvanta/JsonUtils.h"
#include "remote/OpenApiConversionUtils.h"
#include "remote/RemoteGroupPool.h"
#include "shared/settings/Settings.h"

#include <QtTest>

namespace {

OApiGroup apiGroup(const QString &id, const QString &role, const QString &accessLevel)
{
    OApiGroup group;
    group.setId(id);
    group.setName(QStringLiteral("Group ") + id);
    if (!role.isNull())
        group.setRole(role);
    group.setAccessLevel(accessLevel);
    return group;
}

} // namespace

class GroupProfileConversionTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        RemoteGroupPool::deleteInstance();
        IProfileService::setOverwritten({});
        Settings::global()->setValue(Settings::Feature_GroupsShowOverview, true,
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::Feature_GroupsShowMembers, true,
                                     Settings::RunOnlyStorage);
    }

    void apiGroupToLocal_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("accessLevel");
        QTest::addColumn<int>("expectedRole");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("privacy");
        QTest::addColumn<QString>("icon");

        QTest::newRow("no role") << QString() << "private" << int(Group::Owner) << true
                                 << int(Group::ReadWrite) << int(SyncedFilter::PrivateAccess)
                                 << int(Group::Private) << "shared-private-group";
        QTest::newRow("unknown role")
                << "boss"
                << "public" << int(Group::Owner) << true << int(Group::ReadWrite)
                << int(SyncedFilter::PublicAccess) << int(Group::Public) << "shared-public-group";
        QTest::newRow("normal is a member")
                << "normal"
                << "invite_only" << int(Group::Member) << false << int(Group::ReadWrite)
                << int(SyncedFilter::SubscribedAccess) << int(Group::Public)
                << "shared-invite-group";
        QTest::newRow("follower reads only")
                << "follower"
                << "public" << int(Group::Follower) << false << int(Group::ReadOnly)
                << int(SyncedFilter::PublicAccess) << int(Group::Public) << "shared-public-group";
        QTest::newRow("unknown access level")
                << "admin"
                << "secret" << int(Group::Admin) << false << int(Group::ReadWrite)
                << int(SyncedFilter::PrivateAccess) << int(Group::Private) << QString();
    }

    void apiGroupToLocal()
    {
        QFETCH(QString, role);
        QFETCH(QString, accessLevel);
        QFETCH(int, expectedRole);
        QFETCH(bool, owned);
        QFETCH(int, permissions);
        QFETCH(int, access);
        QFETCH(int, privacy);
        QFETCH(QString, icon);

        CorvantaWebProfile::Pointer owner = CorvantaWebProfile::create();
        owner->setId(QStringLiteral("owner-profile"));
        OApiGroup source = apiGroup(QStringLiteral("g1"), role, accessLevel);
        source.setCreated(QStringLiteral("2020-02-03T04:05:06.000Z"));
        source.setTags(OApiTagsList({QStringLiteral("a"), QStringLiteral("b")}));
        source.setOwningProfileId(QStringLiteral("someone-else"));
        const RemoteGroup remote
                = OpenApiConversionUtils::convertOApiGroupToRemoteGroup(source, owner);

        QCOMPARE(remote.type, RemoteEnums::SharedGroupType);
        QCOMPARE(remote.remoteUuid, QStringLiteral("g1"));
        // The API's owner id is not read.
        QCOMPARE(remote.ownerUuid, QStringLiteral("UNSET_USER"));
        auto *group = qobject_cast<SharedGroup *>(remote.group);
        QVERIFY(group);
        QCOMPARE(group->parent(), RemoteGroupPool::instance());
        QCOMPARE(int(group->role()), expectedRole);
        QCOMPARE(group->isOwner(), owned);
        QCOMPARE(int(group->permissions()), permissions);
        QCOMPARE(int(group->accessType()), access);
        QCOMPARE(int(group->privacy()), privacy);
        QCOMPARE(group->iconName(), icon);
        QCOMPARE(group->iconName().isNull(), icon.isNull());
        QCOMPARE(group->ownerWebProfile(), owner);
        QCOMPARE(group->name(), QStringLiteral("Group g1"));
        QCOMPARE(group->uuid(), QStringLiteral("g1"));
        QCOMPARE(group->tags(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(group->description().isNull());
        QCOMPARE(group->created(), QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6), Qt::UTC));
    }

    void sameIdUpdatesOneGroup()
    {
        const RemoteGroup first = OpenApiConversionUtils::convertOApiGroupToRemoteGroup(
                apiGroup(QStringLiteral("g1"), QStringLiteral("owner"), QStringLiteral("private")),
                CorvantaWebProfile::create());
        OApiGroup renamed = apiGroup(QStringLiteral("g1"), QStringLiteral("follower"),
                                     QStringLiteral("public"));
        renamed.setName(QStringLiteral("Renamed"));
        const RemoteGroup second = OpenApiConversionUtils::convertOApiGroupToRemoteGroup(
                renamed, CorvantaWebProfile::create());
        QCOMPARE(second.group, first.group);
        QCOMPARE(second.group->name(), QStringLiteral("Renamed"));
        QCOMPARE(second.group->role(), Group::Follower);

        const RemoteGroup other = OpenApiConversionUtils::convertOApiGroupToRemoteGroup(
                apiGroup(QStringLiteral("g2"), QStringLiteral("owner"), QStringLiteral("private")),
                CorvantaWebProfile::create());
        QVERIFY(other.group != first.group);
    }

    void groupViewsFollowTheSettings()
    {
        RemoteGroup remote = OpenApiConversionUtils::convertOApiGroupToRemoteGroup(
                apiGroup(QStringLiteral("g1"), QStringLiteral("owner"), QStringLiteral("private")),
                CorvantaWebProfile::create());
        QList<Filter::View> views = remote.group->views();
        QCOMPARE(views.size(), 3);
        QCOMPARE(views.at(0).m_contentType, int(Filter::View::WebPage));
        QCOMPARE(views.at(0).m_url.path(), QStringLiteral("/clientcontent/group/"));
        QCOMPARE(views.at(0).m_url.query(), QStringLiteral("tab=overview&groupUUID=g1"));
        QCOMPARE(views.at(0).m_url.scheme(), QStringLiteral("https"));
        QCOMPARE(views.at(1).m_contentType, int(Filter::View::DocumentList));
        QCOMPARE(views.at(1).m_detailViews.size(), 2);
        QCOMPARE(views.at(2).m_url.query(), QStringLiteral("tab=members&groupUUID=g1"));

        Settings::global()->setValue(Settings::Feature_GroupsShowOverview, false,
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::Feature_GroupsShowMembers, false,
                                     Settings::RunOnlyStorage);
        remote = OpenApiConversionUtils::convertOApiGroupToRemoteGroup(
                apiGroup(QStringLiteral("g1"), QStringLiteral("owner"), QStringLiteral("private")),
                CorvantaWebProfile::create());
        views = remote.group->views();
        QCOMPARE(views.size(), 1);
        QCOMPARE(views.at(0).m_title, QStringLiteral("Documents"));
    }

    void personalGroup()
    {
        CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
        profile->setId(QStringLiteral("me"));
        profile->setLibrarySyncPolicy(SyncedFilter::SyncNoFiles);
        profile->setMyPublicationsSyncPolicy(SyncedFilter::SyncAllFiles);
        const RemoteGroup remote = OpenApiConversionUtils::createPersonalRemoteGroup(profile);
        QCOMPARE(remote.type, RemoteEnums::PersonalGroupType);
        QCOMPARE(remote.ownerUuid, QStringLiteral("me"));
        QVERIFY(remote.remoteUuid.isNull());
        auto *library = qobject_cast<LibraryGroup *>(remote.group);
        QVERIFY(library);
        QCOMPARE(library->syncPolicy(), SyncedFilter::SyncNoFiles);
        QCOMPARE(library->iconName(), QStringLiteral("personal-group"));
        QCOMPARE(library->permissions(), Group::ReadWrite);
        QCOMPARE(OpenApiConversionUtils::createPersonalRemoteGroup(profile).group, remote.group);
    }

    void localGroupToApi()
    {
        IProfileService::setOverwritten(IProfileService::Pointer(
                new ProfileServiceSubstitute(QStringLiteral("self-uuid"))));
        SharedGroup group(QStringLiteral("Lab"), nullptr, nullptr, nullptr);
        group.setAccessType(SyncedFilter::SubscribedAccess);
        group.setRole(Group::NoRoleSet);
        group.setLink(QUrl(QStringLiteral("https://user:secret@example.test/a/../b")));

        RemoteGroup remote;
        remote.group = &group;
        QVariantMap body = OApiGroup::toQVariant(
                OpenApiConversionUtils::convertRemoteGroupToOApiGroup(remote), false);
        QVERIFY(!body.contains(QStringLiteral("id")));
        QVERIFY(!body.contains(QStringLiteral("role")));
        QVERIFY(!body.contains(QStringLiteral("description")));
        QVERIFY(!body.contains(QStringLiteral("tags")));
        QVERIFY(!body.contains(QStringLiteral("photo")));
        QCOMPARE(body.value(QStringLiteral("url_slug")), QVariant(QStringLiteral("")));
        QCOMPARE(body.value(QStringLiteral("owning_profile_id")).toString(),
                 QStringLiteral("self-uuid"));
        QCOMPARE(body.value(QStringLiteral("access_level")).toString(),
                 QStringLiteral("invite_only"));
        QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Lab"));
        QCOMPARE(body.value(QStringLiteral("link")).toString(),
                 QStringLiteral("https://user@example.test/b"));

        remote.remoteUuid = QStringLiteral("g7");
        group.setRole(Group::Member);
        group.setOwningProfileId(QStringLiteral("the-owner"));
        group.setTags({QStringLiteral("t")});
        body = OApiGroup::toQVariant(OpenApiConversionUtils::convertRemoteGroupToOApiGroup(remote),
                                     false);
        QCOMPARE(body.value(QStringLiteral("id")).toString(), QStringLiteral("g7"));
        QCOMPARE(body.value(QStringLiteral("role")).toString(), QStringLiteral("member"));
        QCOMPARE(body.value(QStringLiteral("owning_profile_id")).toString(),
                 QStringLiteral("the-owner"));
        QCOMPARE(body.value(QStringLiteral("url_slug")), QVariant(QStringLiteral("")));
        QCOMPARE(body.value(QStringLiteral("tags")).toList().size(), 1);
    }

    // The time a group was made goes back to the service as the instant it
    // came as, whatever zone the service wrote it in.
    void groupCreatedKeepsItsInstant_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("sent");
        QTest::newRow("UTC") << "2020-02-03T04:05:06.000Z"
                             << "2020-02-03T04:05:06.000Z";
        QTest::newRow("offset ahead, day before in UTC") << "2020-02-03T01:05:06.000+03:00"
                                                         << "2020-02-02T22:05:06.000Z";
        QTest::newRow("offset behind") << "2020-02-03T04:05:06-07:30"
                                       << "2020-02-03T11:35:06.000Z";
    }

    void groupCreatedKeepsItsInstant()
    {
        QFETCH(QString, created);
        QFETCH(QString, sent);
        OApiGroup source = apiGroup(QStringLiteral("g-created"), QStringLiteral("member"),
                                    QStringLiteral("private"));
        source.setCreated(created);
        const RemoteGroup remote = OpenApiConversionUtils::convertOApiGroupToRemoteGroup(
                source, CorvantaWebProfile::create());
        QVERIFY(remote.group);
        QCOMPARE(OpenApiConversionUtils::convertRemoteGroupToOApiGroup(remote).created(), sent);
    }

    void profileToLocal_data()
    {
        QTest::addColumn<QString>("clientData");
        QTest::addColumn<int>("library");
        QTest::addColumn<int>("publications");

        QTest::newRow("no client data") << QString() << int(SyncedFilter::SyncPolicyNotSet)
                                        << int(SyncedFilter::SyncPolicyNotSet);
        QTest::newRow("files not synced")
                << R"({"sync_files":"nosync"})" << int(SyncedFilter::SyncNoFiles)
                << int(SyncedFilter::SyncAllFiles);
        QTest::newRow("both set") << R"({"sync_files":"sync","sync_publications":"nosync"})"
                                  << int(SyncedFilter::SyncAllFiles)
                                  << int(SyncedFilter::SyncNoFiles);
        QTest::newRow("not an object")
                << "[1, 2]" << int(SyncedFilter::SyncAllFiles) << int(SyncedFilter::SyncAllFiles);
    }

    void profileToLocal()
    {
        QFETCH(QString, clientData);
        QFETCH(int, library);
        QFETCH(int, publications);

        OApiProfile apiProfile;
        apiProfile.setId(QStringLiteral("p1"));
        apiProfile.setFirstName(QStringLiteral("Ada"));
        apiProfile.setLastName(QStringLiteral("Lovelace"));
        apiProfile.setClientData(clientData);
        OApiPhoto photo;
        photo.setSquare(QStringLiteral("https://photos.test/square.png"));
        apiProfile.setPhoto(photo);

        const CorvantaWebProfile::Pointer profile
                = OpenApiConversionUtils::convertOApiProfileToLocal(apiProfile);
        QCOMPARE(profile->id(), QStringLiteral("p1"));
        QCOMPARE(profile->firstName(), QStringLiteral("Ada"));
        QCOMPARE(int(profile->librarySyncPolicy()), library);
        QCOMPARE(int(profile->myPublicationsSyncPolicy()), publications);
        QCOMPARE(profile->photoUrl(), QUrl(QStringLiteral("https://photos.test/square.png")));
    }

    void profileAmendment()
    {
        CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
        profile->setId(QStringLiteral("p1"));
        profile->setFirstName(QStringLiteral("Ada"));
        profile->setLastName(QStringLiteral("Lovelace"));
        profile->setDisplayName(QStringLiteral("Ada L."));
        profile->setLibrarySyncPolicy(SyncedFilter::SyncNoFiles);
        profile->setMyPublicationsSyncPolicy(SyncedFilter::SyncPolicyNotSet);

        const QVariantMap body = OApiProfileAmendment::toQVariant(
                OpenApiConversionUtils::convertCorvantaWebProfileToOApiProfileAmendment(profile),
                false);
        QCOMPARE(QSet<QString>(body.keyBegin(), body.keyEnd()),
                 QSet<QString>({QStringLiteral("first_name"), QStringLiteral("last_name"),
                                QStringLiteral("client_data")}));
        QCOMPARE(body.value(QStringLiteral("first_name")).toString(), QStringLiteral("Ada"));
        QCOMPARE(body.value(QStringLiteral("client_data")).toString(),
                 QStringLiteral(R"({"sync_files":"nosync","sync_publications":"sync"})"));
    }

    void aMissingNameIsLeftOutOfTheAmendment()
    {
        // Shown as "Unknown", which is no name to send back.
        CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
        profile->setFirstName(QStringLiteral("Ada"));
        QCOMPARE(profile->lastName(), QStringLiteral("Unknown"));

        const QVariantMap body = OApiProfileAmendment::toQVariant(
                OpenApiConversionUtils::convertCorvantaWebProfileToOApiProfileAmendment(profile),
                false);
        QCOMPARE(QSet<QString>(body.keyBegin(), body.keyEnd()),
                 QSet<QString>({QStringLiteral("first_name"), QStringLiteral("client_data")}));
    }
};

CORVANTA_TEST_CLASS(GroupProfileConversionTest)
#include "tst_GroupProfileConversion.moc"
