/*
 * Tests group paging, syncing, deleting, renaming, inviting and cancelling against a local HTTP
 * server. Helpers build the JSON records and read back queries and owners, while GroupEvents turns
 * the service's signals into one ordered list of short strings. Owners are looked up through the
 * globally shared profile service, which init() sets before each test and cleanup() takes away
 * again. A typical test scripts its answers, creates the service and its events, makes one call,
 * waits for a number of events and then compares the whole list and the requests received.
 */
#include "common/ApiTestEnvironment.h"
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"

#include "data/Group.h"
#include "data/SharedGroup.h"
#include "remote/ApiPagedWalk.h"
#include "services/groups/GroupPageBatch.h"
#include "services/groups/GroupService.h"
#include "services/profile/ProfileService.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

namespace {

const QByteArray groupsPath = "/groups/v2/";

// A null owner leaves owning_profile_id out of the record altogether, which is how the tests make
// a group without owner. An empty string that is not null would still be written.
QVariantMap groupRecord(const QString &id, const QString &owner)
{
    QVariantMap record {{QStringLiteral("id"), id},
                        {QStringLiteral("name"), QStringLiteral("Group ") + id},
                        {QStringLiteral("access_level"), QStringLiteral("private")},
                        {QStringLiteral("role"), QStringLiteral("member")}};
    if (!owner.isNull())
        record.insert(QStringLiteral("owning_profile_id"), owner);
    return record;
}

// Numbers run from first to first + count - 1: (200, 1) gives the single record g200, and a count
// of 0 gives an empty list. The paging tests rely on these ids as markers.
QVariantList groupRecords(int first, int count, const QString &owner)
{
    QVariantList records;
    for (int i = first; i < first + count; ++i)
        records.append(groupRecord(QStringLiteral("g%1").arg(i), owner));
    return records;
}

TestHttpServer::Response groupsAnswer(const QVariantList &records)
{
    return ApiTestEnvironment::json(200, records);
}

TestHttpServer::Response profileAnswer(const QString &id)
{
    return ApiTestEnvironment::json(
            200,
            QVariantMap {{QStringLiteral("id"), id},
                         {QStringLiteral("display_name"), QStringLiteral("Owner ") + id},
                         {QStringLiteral("client_data"), QString()}});
}

// The id o1 gives /profiles/o1/; the closing slash belongs to the path the answers are scripted
// under.
QByteArray profilePath(const QString &id)
{
    return QByteArray("/profiles/") + id.toUtf8() + '/';
}

// Reads from the raw target, which still has its query. For /groups/v2/?limit=200&marker=g199 the
// key marker gives g199; without a question mark or without the key the result is empty.
QString queryItem(const TestHttpServer::Request &request, const QString &key)
{
    const int mark = request.target.indexOf('?');
    if (mark < 0)
        return QString();
    return QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1))).queryItemValue(key);
}

// The owner's profile uuid the record carries; empty without owner.
QString ownerOf(const QList<RemoteGroup> &records, const QString &remoteUuid)
{
    for (const RemoteGroup &record : records) {
        if (record.remoteUuid != remoteUuid)
            continue;
        // The cast gives null for a null group as well as for one of another type, so both count
        // as having no owner.
        const auto *shared = qobject_cast<const SharedGroup *>(record.group);
        return shared && shared->ownerWebProfile() ? shared->ownerWebProfile()->id() : QString();
    }
    // A value of its own for an absent record: an empty string would make a lost group look like
    // one without owner.
    return QStringLiteral("<missing>");
}

// Keeps the order of the records; callers that don't care about it sort the result themselves.
QStringList remoteUuids(const QList<RemoteGroup> &records)
{
    QStringList uuids;
    for (const RemoteGroup &record : records)
        uuids.append(record.remoteUuid);
    return uuids;
}

// Answers what the group service's calls send, in order, as "signal" or
// "signal:detail".
class GroupEvents : public QObject
{
public:
    explicit GroupEvents(GroupService *service)
    {
        connect(service, &GroupService::getGroupsSuccess, this,
                [this](const QList<RemoteGroup> &list) {
                    events.append(QStringLiteral("groups:%1").arg(list.size()));
                    // A list replaces what was gathered before, whereas a single group below is
                    // appended.
                    groups = list;
                });
        connect(service, &GroupService::getGroupsFailed, this,
                [this] { events.append(QStringLiteral("groupsFailed")); });
        connect(service, &GroupService::getGroupSucceeded, this, [this](const RemoteGroup &record) {
            events.append(QStringLiteral("group:") + record.remoteUuid);
            groups.append(record);
        });
        // Errors are kept for failed single groups and failed invitations. The other failures
        // leave just their event, so errors.first() is of use only in tests of these two.
        connect(service, &GroupService::getGroupFailed, this, [this](const ApiError &error) {
            events.append(QStringLiteral("groupFailed"));
            errors.append(error);
        });
        connect(service, &GroupService::modifyGroupSucceeded, this,
                [this](const RemoteGroup &record) {
                    events.append(QStringLiteral("modified:") + record.remoteUuid);
                });
        connect(service, &GroupService::modifyGroupFailed, this,
                [this] { events.append(QStringLiteral("modifyFailed")); });
        connect(service, &GroupService::deleteGroupSucceeded, this,
                [this] { events.append(QStringLiteral("deleted")); });
        connect(service, &GroupService::deleteGroupFailed, this,
                [this] { events.append(QStringLiteral("deleteFailed")); });
        connect(service, &GroupService::inviteMembersSucceeded, this,
                [this] { events.append(QStringLiteral("invited")); });
        connect(service, &GroupService::inviteMembersFailed, this, [this](const ApiError &error) {
            events.append(QStringLiteral("inviteFailed"));
            errors.append(error);
        });
        connect(service, &SyncService::syncComplete, this, [this](bool succeeded) {
            events.append(succeeded ? QStringLiteral("complete") : QStringLiteral("incomplete"));
        });
        connect(service, &SyncService::syncCancelled, this,
                [this] { events.append(QStringLiteral("cancelled")); });
    }

    // Returns as soon as the count is reached and accepts more. Tests that must rule out surplus
    // events wait a little longer and then compare the whole list.
    bool waitFor(int count)
    {
        return TestTime::waitFor([&] { return events.size() >= count; }, 20000);
    }

    QStringList events;
    QList<RemoteGroup> groups;
    QList<ApiError> errors;
};

} // namespace

// Tests that need a known user put their own profile service in place of the one from init().
class GroupServiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test of the class.
    void initTestCase() { TestHttpServer::trustTestCertificate(); }

    // Owners' profiles come from a real profile service without a library.
    void init() { IProfileService::setOverwritten(IProfileService::Pointer(new ProfileService)); }
    // Qt Test calls this even after a failed check has left the test early, so a substitute set
    // inside a test does not leak into the next one.
    void cleanup() { IProfileService::setOverwritten(IProfileService::Pointer()); }

    void pagesOfTwoHundred_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("201") << 201 << QList<int>({200, 1});
        // A full page cannot show that it is the last: 200 groups take a second request, which
        // brings an empty page. With 201 the second page holds one group and ends the walk, and
        // with none the first page is already empty.
        QTest::newRow("200") << 200 << QList<int>({200, 0});
        QTest::newRow("none") << 0 << QList<int>({0});
    }

    void pagesOfTwoHundred()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, pages);
        ApiTestEnvironment api;
        // Serves the page after the marker. Without one it starts at 0; with g199 it starts at 199
        // + 1 = 200, so a total of 201 leaves min(200, 1) = 1 record and a total of 200 leaves
        // none.
        api.server.setHandler([&](const TestHttpServer::Request &request) {
            // A request to another path gets an error instead of a page, so a wrong address cannot
            // go unnoticed.
            if (request.path() != groupsPath)
                return TestHttpServer::text(404, "unexpected");
            const QString marker = queryItem(request, QStringLiteral("marker"));
            const int first = marker.isEmpty() ? 0 : marker.mid(1).toInt() + 1;
            return groupsAnswer(
                    groupRecords(first, qMin(200, total - first), QStringLiteral("o1")));
        });

        const ServiceBatch::Pointer batch
                = GroupPageBatch::create(GroupPageBatch::GROUP_PAGE_BATCH_LIMIT);
        // The cast reaches the signals of the concrete class. The pointer is merely borrowed:
        // batch has to stay in scope as long as paging and the spies are used.
        auto *paging = static_cast<GroupPageBatch *>(batch.data());
        QSignalSpy pageSpy(paging, &GroupPageBatch::pageCompleted);
        QSignalSpy completed(paging, &GroupPageBatch::batchCompleted);
        QSignalSpy finished(paging, &ServiceBatch::finished);
        // The spy waits for an emission that is still to come. No start call is made here, so the
        // spies are attached right after creation, before the event loop runs and an answer can be
        // handled.
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QCOMPARE(completed.count(), 1);
        // The first argument of the single emission holds the groups of all pages together, 201 in
        // the first row.
        QCOMPARE(completed.first().first().value<QList<OApiGroup>>().size(), total);
        QList<int> sizes;
        // Each emission carries its own page, so the sizes show how the total was split and that
        // an empty last page is reported too.
        for (const QList<QVariant> &page : qAsConst(pageSpy))
            sizes.append(page.first().value<QList<OApiGroup>>().size());
        QCOMPARE(sizes, pages);

        const QList<TestHttpServer::Request> sent = api.server.requestsTo(groupsPath);
        QCOMPARE(sent.size(), pages.size());
        QCOMPARE(queryItem(sent.first(), QStringLiteral("limit")), QStringLiteral("200"));
        QVERIFY(queryItem(sent.first(), QStringLiteral("marker")).isEmpty());
        // The marker is the id of the last group received: the first page ends with g199. The row
        // without groups sends one request and has no marker to check.
        if (sent.size() > 1)
            QCOMPARE(queryItem(sent.at(1), QStringLiteral("marker")), QStringLiteral("g199"));
    }

    // A service answering its first full page to every request: the batch
    // fails after the second answer instead of asking for ever, and hands
    // the page over once.
    void repeatedPageFailsTheBatch()
    {
        ApiTestEnvironment api;
        // The marker is ignored, so the second answer ends with g199 again and the walk would make
        // no headway.
        api.server.setHandler([&](const TestHttpServer::Request &) {
            return groupsAnswer(groupRecords(0, 200, QStringLiteral("o1")));
        });
        const ServiceBatch::Pointer batch
                = GroupPageBatch::create(GroupPageBatch::GROUP_PAGE_BATCH_LIMIT);
        auto *paging = static_cast<GroupPageBatch *>(batch.data());
        QSignalSpy pageSpy(paging, &GroupPageBatch::pageCompleted);
        QSignalSpy completed(paging, &GroupPageBatch::batchCompleted);
        QSignalSpy failed(paging, &GroupPageBatch::pageFailed);
        QVERIFY(failed.wait(TestTime::scaled(20000)));
        // Leaves time for a third request or a second failure, which the counts below would show.
        QTest::qWait(100);
        QCOMPARE(failed.count(), 1);
        // The message is compared with the one the paged walk itself supplies, which tells this
        // failure from a network or HTTP error.
        QCOMPARE(failed.first().first().value<ApiError>().errorMessage(),
                 ApiPagedWalk::SeenMarkers::repeatedPageError().errorMessage());
        // Two requests were answered but one page was reported: the repeat is noticed before it is
        // handed over.
        QCOMPARE(pageSpy.count(), 1);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(api.server.requestsTo(groupsPath).size(), 2);
    }

    void syncReportsEveryGroupWithOneProfileRequestPerOwner()
    {
        ApiTestEnvironment api;
        // Owner o1 has 200 groups and o2 has the last one, so a request per group would show up as
        // 201 profile requests instead of two.
        QVariantList records = groupRecords(0, 200, QStringLiteral("o1"));
        records.append(groupRecord(QStringLiteral("solo"), QStringLiteral("o2")));
        // The first answer is not shorter than a page, so more may be asked for; the empty second
        // answer ends the paging.
        api.server.script(groupsPath, {groupsAnswer(records), groupsAnswer({})});
        api.server.script(profilePath(QStringLiteral("o1")), {profileAnswer(QStringLiteral("o1"))});
        api.server.script(profilePath(QStringLiteral("o2")), {profileAnswer(QStringLiteral("o2"))});
        GroupService service;
        GroupEvents events(&service);

        service.sync();
        QVERIFY(events.waitFor(2));
        // The order is part of the check: with owners to look up, the sync reports its completion
        // before the list arrives. Without groups it is the other way round, as the next test
        // expects.
        QCOMPARE(events.events,
                 QStringList({QStringLiteral("complete"), QStringLiteral("groups:201")}));
        QCOMPARE(api.server.requestsTo(profilePath(QStringLiteral("o1"))).size(), 1);
        QCOMPARE(api.server.requestsTo(profilePath(QStringLiteral("o2"))).size(), 1);
        QCOMPARE(ownerOf(events.groups, QStringLiteral("solo")), QStringLiteral("o2"));
        // The first and the last group of o1 stand for the rest: one profile answer has to reach
        // all groups of that owner.
        QCOMPARE(ownerOf(events.groups, QStringLiteral("g0")), QStringLiteral("o1"));
        QCOMPARE(ownerOf(events.groups, QStringLiteral("g199")), QStringLiteral("o1"));
    }

    // With no owner to look up, the empty list is still announced, and it comes before the
    // completion.
    void noGroupsCompleteAtOnce()
    {
        ApiTestEnvironment api;
        api.server.script(groupsPath, {groupsAnswer({})});
        GroupService service;
        GroupEvents events(&service);
        service.sync();
        QVERIFY(events.waitFor(2));
        QTest::qWait(100);
        QCOMPARE(events.events,
                 QStringList({QStringLiteral("groups:0"), QStringLiteral("complete")}));
    }

    // Both cases are needed: with no owner at all no profile is requested, while in the mixed case
    // the ownerless group must survive the lookup made for the other one.
    void groupsWithoutOwnerAreKept_data()
    {
        QTest::addColumn<bool>("allOwnerless");
        QTest::newRow("all") << true;
        QTest::newRow("some") << false;
    }

    void groupsWithoutOwnerAreKept()
    {
        QFETCH(bool, allOwnerless);
        ApiTestEnvironment api;
        QVariantList records {groupRecord(QStringLiteral("lost"), QString())};
        if (!allOwnerless)
            records.append(groupRecord(QStringLiteral("owned"), QStringLiteral("o1")));
        api.server.script(groupsPath, {groupsAnswer(records)});
        api.server.script(profilePath(QStringLiteral("o1")), {profileAnswer(QStringLiteral("o1"))});
        GroupService service;
        GroupEvents events(&service);

        // Called directly instead of through sync(), this gives the list alone, with no completion
        // event after it.
        service.getUserGroups();
        QVERIFY(events.waitFor(1));
        QCOMPARE(events.events, QStringList({QStringLiteral("groups:%1").arg(records.size())}));
        QStringList uuids = remoteUuids(events.groups);
        // Sorted because the order in which owned and ownerless groups are reported is not part of
        // this test.
        uuids.sort();
        QCOMPARE(uuids,
                 allOwnerless ? QStringList({QStringLiteral("lost")})
                              : QStringList({QStringLiteral("lost"), QStringLiteral("owned")}));
        // This also proves that the record is there, since ownerOf() would answer <missing>
        // otherwise.
        QCOMPARE(ownerOf(events.groups, QStringLiteral("lost")), QString());
        if (!allOwnerless)
            QCOMPARE(ownerOf(events.groups, QStringLiteral("owned")), QStringLiteral("o1"));
        // One request fetches the groups, and a second one the profile of o1 when there is an
        // owned group. One or two records are fewer than a page, so no further page is asked for.
        QCOMPARE(api.server.requestCount(), allOwnerless ? 1 : 2);
    }

    // The group itself loads with 200 and its owner's profile gives 404. The caller gets the
    // usable group first, without owner, and then the failure.
    void aFailedOwnerGivesTheGroupThenTheFailure()
    {
        ApiTestEnvironment api;
        api.server.script("/groups/v2/g1/",
                          {ApiTestEnvironment::json(
                                  200, groupRecord(QStringLiteral("g1"), QStringLiteral("bad")))});
        api.server.script(profilePath(QStringLiteral("bad")),
                          {ApiTestEnvironment::json(404, QVariantMap())});
        GroupService service;
        GroupEvents events(&service);

        service.getGroup(QStringLiteral("g1"));
        QVERIFY(events.waitFor(2));
        QCOMPARE(events.events,
                 QStringList({QStringLiteral("group:g1"), QStringLiteral("groupFailed")}));
        QCOMPARE(ownerOf(events.groups, QStringLiteral("g1")), QString());
        // The status belongs to the profile request; the request for the group succeeded.
        QCOMPARE(events.errors.first().httpStatus().value(), 404);
    }

    // The path tells what is deleted: a follower's entry, the whole group for its owner, or the
    // user's own membership for an admin or a member.
    void deleteFollowsTheUsersRole_data()
    {
        QTest::addColumn<bool>("hasGroup");
        QTest::addColumn<int>("role");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("follower") << true << int(Group::Follower)
                                  << QByteArray("/groups/v2/g1/followers/");
        QTest::newRow("owner") << true << int(Group::Owner) << QByteArray("/groups/v2/g1/");
        QTest::newRow("admin") << true << int(Group::Admin)
                               << QByteArray("/groups/v2/g1/members/me-1/");
        QTest::newRow("member") << true << int(Group::Member)
                                << QByteArray("/groups/v2/g1/members/me-1/");
        // The role in this row has no effect because the record carries no group to read it from.
        // Without a local group the user's membership is what gets removed, not the group.
        QTest::newRow("no local group")
                << false << int(Group::Owner) << QByteArray("/groups/v2/g1/members/me-1/");
    }

    void deleteFollowsTheUsersRole()
    {
        QFETCH(bool, hasGroup);
        QFETCH(int, role);
        QFETCH(QByteArray, path);
        // Takes the place of the service set in init() so that the user's id is known; me-1 is
        // what the members paths above end with.
        IProfileService::setOverwritten(
                IProfileService::Pointer(new ProfileServiceSubstitute(QStringLiteral("me-1"))));
        ApiTestEnvironment api;
        api.server.script(path, {TestHttpServer::text(204, "")});
        // The record keeps a bare pointer to this group, which is therefore declared before the
        // service and outlives it.
        Group group(QStringLiteral("g1"), nullptr, nullptr, false);
        group.setRole(Group::Role(role));
        RemoteGroup record;
        record.remoteUuid = QStringLiteral("g1");
        record.group = hasGroup ? &group : nullptr;
        GroupService service;
        GroupEvents events(&service);

        service.deleteGroup(record);
        QVERIFY(events.waitFor(1));
        QCOMPARE(events.events, QStringList({QStringLiteral("deleted")}));
        // Exactly one request: the path is chosen from the local role without asking the server
        // first.
        QCOMPARE(api.server.requestCount(), 1);
        QCOMPARE(api.server.requests().first().method, QByteArray("DELETE"));
        QCOMPARE(api.server.requests().first().path(), path);
    }

    // A rename must leave every other attribute on the server alone.
    void renameSendsTheNameAlone()
    {
        IProfileService::setOverwritten(
                IProfileService::Pointer(new ProfileServiceSubstitute(QStringLiteral("me-1"))));
        ApiTestEnvironment api;
        api.server.script(
                "/groups/v2/g1/",
                {ApiTestEnvironment::json(200, groupRecord(QStringLiteral("g1"), QString()))});
        // The local group is called group and the record g1. The path and the event must use g1,
        // so they have to come from the record's remote uuid.
        Group group(QStringLiteral("group"), nullptr, nullptr, false);
        group.setName(QStringLiteral("Renamed"));
        group.setRole(Group::Owner);
        RemoteGroup record;
        record.remoteUuid = QStringLiteral("g1");
        record.group = &group;
        GroupService service;
        GroupEvents events(&service);

        service.modifyGroup(record);
        QVERIFY(events.waitFor(1));
        QCOMPARE(events.events, QStringList({QStringLiteral("modified:g1")}));
        QCOMPARE(api.server.requestCount(), 1);
        const TestHttpServer::Request sent = api.server.requests().first();
        QCOMPARE(sent.method, QByteArray("PATCH"));
        // The body is compared as a whole map, so any further attribute, such as the role set
        // above, would fail the test.
        QCOMPARE(JsonUtils::parseObject(QString::fromUtf8(sent.body), nullptr),
                 QVariantMap({{QStringLiteral("name"), QStringLiteral("Renamed")}}));

        // Without a local group there is no name to send: the call reports failure, and the
        // request count stays at 1.
        record.group = nullptr;
        service.modifyGroup(record);
        QVERIFY(events.waitFor(2));
        QCOMPARE(events.events.last(), QStringLiteral("modifyFailed"));
        QCOMPARE(api.server.requestCount(), 1);
    }

    // The answer holds one entry per address, and the test pins how each is read: FAILED in
    // capitals and an entry without status are listed as failed, lower-case failed is not.
    void failedInvitationsAreListed()
    {
        ApiTestEnvironment api;
        const QVariantList answer {
                QVariantMap {{QStringLiteral("email"), QStringLiteral("a@example.org")},
                             {QStringLiteral("status"), QStringLiteral("FAILED")}},
                QVariantMap {{QStringLiteral("email"), QStringLiteral("b@example.org")},
                             {QStringLiteral("status"), QStringLiteral("failed")}},
                QVariantMap {{QStringLiteral("email"), QStringLiteral("c@example.org")}},
        };
        // Two answers for the two calls below: the first with failures, the second an empty list.
        // Status 201 alone does not make an invitation a success.
        api.server.script("/groups/v2/g1/invitations/",
                          {ApiTestEnvironment::json(201, answer),
                           ApiTestEnvironment::json(201, QVariantList())});
        RemoteGroup record;
        record.remoteUuid = QStringLiteral("g1");
        GroupService service;
        GroupEvents events(&service);

        const QStringList invitees {QStringLiteral("a@example.org"),
                                    QStringLiteral("b@example.org"),
                                    QStringLiteral("c@example.org")};
        service.inviteMembers(record, invitees);
        QVERIFY(events.waitFor(1));
        QCOMPARE(events.events, QStringList({QStringLiteral("inviteFailed")}));
        // The addresses keep the order of the answer and are joined by a comma and a line break; b
        // is absent.
        const QString expected = QStringLiteral(
                "The following invites failed to send: \n\na@example.org,\nc@example.org");
        QCOMPARE(events.errors.first().errorMessage(), expected);
        // The same text serves as technical and as friendly message, since it is made here from
        // the answer and not from an HTTP error.
        QCOMPARE(events.errors.first().friendlyMessage(), expected);
        QCOMPARE(events.errors.first().errorType(), ApiError::UnknownError);

        const QVariantMap sent = JsonUtils::parseObject(
                QString::fromUtf8(api.server.requests().first().body), nullptr);
        // All three invitees go out in one request, under recipients.
        QCOMPARE(sent.value(QStringLiteral("recipients")).toList().size(), 3);

        // An empty list of invitees ends in the success signal too; nothing in the answer has
        // failed.
        service.inviteMembers(record, {});
        QVERIFY(events.waitFor(2));
        QCOMPARE(events.events.last(), QStringLiteral("invited"));
    }

    void cancelDuringPaging()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response hanging;
        // The answer never comes, so the cancellation is sure to meet a page request under way.
        hanging.hang = true;
        api.server.script(groupsPath, {hanging});
        GroupService service;
        GroupEvents events(&service);

        service.sync();
        // Without this wait cancel() could run before the request has reached the server.
        QVERIFY(TestTime::waitFor([&] { return api.server.requestCount() == 1; }, 15000));
        service.cancel();
        // Checked before the event loop runs again: the cancellation is announced from within
        // cancel().
        QCOMPARE(events.events, QStringList({QStringLiteral("cancelled")}));
        // The completion follows later through the event loop, so listeners see both signals after
        // a cancelled sync, in this order. The pause below makes sure that no list and no failure
        // come after them.
        QVERIFY(events.waitFor(2));
        QTest::qWait(200);
        QCOMPARE(events.events,
                 QStringList({QStringLiteral("cancelled"), QStringLiteral("complete")}));
    }
};

CORVANTA_TEST_CLASS(GroupServiceTest)
#include "tst_GroupService.moc"
