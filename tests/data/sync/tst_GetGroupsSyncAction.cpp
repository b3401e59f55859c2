#include "common/StatefulWebService.h"
#include "data/sync/FreshGroupServices.h"
#include "common/TestRegistry.h"
#include "data/sync/StepReportDriver.h"

#include "data/SharedGroup.h"
#include "data/sync/AppFeatures.h"
#include "data/sync/GetGroupsSyncAction.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "services/features/FeatureService.h"
#include "services/groups/GroupService.h"
#include "services/profile/ProfileService.h"

#include <QtTest>

namespace {

// Keeps the group lists and feature flags handed to the store.
class RecordingStore : public GroupsSyncProcessor, public AppFeatures
{
public:
    void processListedRemoteGroups(const QList<RemoteGroup> &groups) override
    {
        lists.append(groups);
    }
    QList<RemoteGroup> remoteGroups(QFlags<GroupsSyncProcessor::Permission>) const override
    {
        return {};
    }
    RemoteGroup remoteGroupFromGroup(Group *) const override { return {}; }
    RemoteGroup remoteGroupFromRemoteUuid(const QString &) const override { return {}; }
    Group *groupFromRemoteUuid(const QString &) const override { return nullptr; }
    void enableFeatures(const QHash<QString, bool> &features) override { flags.append(features); }

    QList<QList<RemoteGroup>> lists;
    QList<QHash<QString, bool>> flags;
};

QStringList pathsOf(const QList<TestHttpServer::Request> &requests)
{
    QStringList paths;
    for (const TestHttpServer::Request &request : requests) {
        const QString path = QString::fromUtf8(request.path());
        if (paths.isEmpty() || paths.last() != path)
            paths.append(path);
    }
    return paths;
}

} // namespace

class GetGroupsSyncActionTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { FreshGroupServices::install(); }
    void cleanup() { FreshGroupServices::remove(); }

    void featuresThenProfileThenGroups()
    {
        StatefulWebService service;
        service.features = QStringList {QStringLiteral("corvanta.dorazer.groups_overview")};
        service.profiles.insert(QStringLiteral("owner-2"),
                                StatefulWebService::profileRecord(QStringLiteral("owner-2"),
                                                                  QStringLiteral("Other")));
        service.groups
                = {StatefulWebService::groupRecord(QStringLiteral("g1"), QStringLiteral("Lab"),
                                                   QStringLiteral("self-1")),
                   StatefulWebService::groupRecord(QStringLiteral("g2"), QStringLiteral("Reading"),
                                                   QStringLiteral("owner-2"),
                                                   QStringLiteral("member"))};
        StepReportDriver driver;
        RecordingStore store;
        auto *action = new GetGroupsSyncAction(&store, &driver, &store);

        action->start();
        QVERIFY(TestTime::waitFor([&] { return !driver.reports.isEmpty(); }, 20000));
        QTest::qWait(100);
        QVERIFY2(driver.errors.isEmpty(), qPrintable(driver.errors.value(0).toString()));
        QCOMPARE(driver.reports, QStringList {QStringLiteral("done")});
        QCOMPARE(pathsOf(service.api.server.requests()).mid(0, 3),
                 (QStringList {QStringLiteral("/application_features/"),
                               QStringLiteral("/profiles/me/"), QStringLiteral("/groups/v2/")}));
        QCOMPARE(store.flags.size(), 1);
        QCOMPARE(store.flags.first(),
                 (QHash<QString, bool> {
                         {QStringLiteral("corvanta.dorazer.groups_overview"), true}}));
        QCOMPARE(store.lists.size(), 1);
        QStringList names;
        for (const RemoteGroup &record : store.lists.first())
            names.append(record.remoteUuid + QLatin1Char(':') + record.group->name());
        names.sort();
        QCOMPARE(names, (QStringList {QStringLiteral("g1:Lab"), QStringLiteral("g2:Reading")}));
    }

    void aFailedFetchFailsTheStepAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("own profile") << StatefulWebService::selfProfilePath() << 500;
        QTest::newRow("group page") << StatefulWebService::groupsPath() << 503;
    }

    void aFailedFetchFailsTheStepAndChangesNothing()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        StatefulWebService service;
        service.groups = {StatefulWebService::groupRecord(
                QStringLiteral("g1"), QStringLiteral("Lab"), QStringLiteral("self-1"))};
        service.fault(path, 1, ApiTestEnvironment::json(status, QVariantMap()));
        StepReportDriver driver;
        RecordingStore store;
        auto *action = new GetGroupsSyncAction(&store, &driver, &store);

        action->start();
        QVERIFY(TestTime::waitFor([&] { return !driver.reports.isEmpty(); }, 20000));
        QTest::qWait(200);
        QCOMPARE(driver.reports, QStringList {QStringLiteral("failed")});
        QVERIFY2(driver.errors.first().httpStatus().hasValue(),
                 qPrintable(driver.errors.first().toString()));
        QCOMPARE(driver.errors.first().httpStatus().value(), status);
        QVERIFY(store.lists.isEmpty());
    }

    void aFailedFeatureFetchIsPassedOver()
    {
        StatefulWebService service;
        service.fault(StatefulWebService::featuresPath(), 1,
                      ApiTestEnvironment::json(500, QVariantMap()));
        StepReportDriver driver;
        RecordingStore store;
        auto *action = new GetGroupsSyncAction(&store, &driver, &store);

        action->start();
        QVERIFY(TestTime::waitFor([&] { return !driver.reports.isEmpty(); }, 20000));
        QCOMPARE(driver.reports, QStringList {QStringLiteral("done")});
        QVERIFY(store.flags.isEmpty());
        QCOMPARE(store.lists.size(), 1);
        QVERIFY(store.lists.first().isEmpty());
    }

    // A signal of a service whose wait is over, or not yet begun, reaches
    // nothing.
    void onlyTheCurrentWaitListens()
    {
        StatefulWebService service;
        TestHttpServer::Response slowProfile = ApiTestEnvironment::json(200, service.selfProfile);
        slowProfile.delayMs = 400;
        service.fault(StatefulWebService::selfProfilePath(), 1, slowProfile);
        StepReportDriver driver;
        RecordingStore store;
        auto *action = new GetGroupsSyncAction(&store, &driver, &store);

        action->start();
        QVERIFY(TestTime::waitFor(
                [&] {
                    return !service.api.server.requestsTo(StatefulWebService::selfProfilePath())
                                    .isEmpty();
                },
                20000));
        emit GroupService::instance()->getGroupsSuccess({});
        emit GroupService::instance()->getGroupsFailed(ApiError());
        emit FeatureService::instance()->syncComplete(true);
        QTest::qWait(50);
        QVERIFY(driver.reports.isEmpty());
        QVERIFY(store.lists.isEmpty());

        QVERIFY(TestTime::waitFor([&] { return !driver.reports.isEmpty(); }, 20000));
        emit IProfileService::instance()->gotSelfProfileFailed(ApiError());
        emit GroupService::instance()->getGroupsSuccess({});
        QTest::qWait(100);
        QCOMPARE(driver.reports, QStringList {QStringLiteral("done")});
        QCOMPARE(store.lists.size(), 1);
    }

    // A step abandoned while the group list is on its way - its store may be
    // closing - hands nothing on, not even an answer already queued for it.
    void anAbandonedStepTakesNoAnswer()
    {
        StatefulWebService service;
        StepReportDriver driver;
        RecordingStore store;
        auto *action = new GetGroupsSyncAction(&store, &driver, &store);

        action->start();
        QVERIFY(TestTime::waitFor(
                [&] {
                    return !service.api.server.requestsTo(StatefulWebService::groupsPath())
                                    .isEmpty();
                },
                20000));
        emit GroupService::instance()->getGroupsSuccess({});
        action->abandon();
        QTest::qWait(300);
        QVERIFY(store.lists.isEmpty());
        QVERIFY(driver.reports.isEmpty());
    }
};

CORVANTA_TEST_CLASS(GetGroupsSyncActionTest)
#include "tst_GetGroupsSyncAction.moc"
