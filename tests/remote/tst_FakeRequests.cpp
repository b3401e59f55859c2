#include "common/TestRegistry.h"

#include "remote/FakeIdConverterService.h"
#include "remote/FakeOApiRequestIds.h"
#include "remote/FakeOApiRequestProfiles.h"
#include "remote/IdConverterServiceImpl.h"
#include "remote/FakeRemoteEventsProxy.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

OApiIdToUuid legacyId(const QString &type, quint64 id)
{
    OApiIdToUuid item;
    item.setType(type);
    item.setId(id);
    return item;
}

OApiIdToUuidMap convert(const OApiIdToUuidList &items)
{
    FakeOApiRequestIds request;
    QSignalSpy results(&request, &OApiRequestIds::convertIdsToUuidsResult);
    QSignalSpy failures(&request, &OApiRequestIds::convertIdsToUuidsFailed);
    request.convertIdsToUuids(items);
    // Answered inside the call.
    if (results.count() != 1 || failures.count() != 0)
        return OApiIdToUuidMap();
    return results.first().first().value<OApiIdToUuidMap>();
}

Event eventNumbered(int sequenceNumber)
{
    Event event;
    event.setSequenceNumber(sequenceNumber);
    return event;
}

} // namespace

class FakeOApiRequestIdsTest : public QObject
{
    Q_OBJECT

private slots:
    void neverRunning()
    {
        FakeOApiRequestIds request;
        QVERIFY(!request.isRunning());
        request.convertIdsToUuids({legacyId("document", 1)});
        QVERIFY(!request.isRunning());
    }

    // The uuid is the key's string hash (h = 31 h + c) in the first field.
    void uuidOfKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("uuid");
        QTest::newRow("document 1") << "u1"
                                    << "00000e5c-0000-0000-0000-000000000000";
        QTest::newRow("group 1") << "g1"
                                 << "00000caa-0000-0000-0000-000000000000";
        QTest::newRow("document 123") << "u123"
                                      << "0035ed9d-0000-0000-0000-000000000000";
        QTest::newRow("empty key") << ""
                                   << "00000000-0000-0000-0000-000000000000";
    }

    void uuidOfKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, uuid);
        QCOMPARE(FakeOApiRequestIds::uuidForKey(key), uuid);
        // The same as Qt's own string hash with seed 0.
        QCOMPARE(FakeOApiRequestIds::uuidForKey(key).left(8),
                 QStringLiteral("%1").arg(qHash(key, 0), 8, 16, QLatin1Char('0')));
    }

    void keysAndUuids()
    {
        const OApiIdToUuidMap answer = convert(
                {legacyId("document", 12), legacyId("group", 12), legacyId("document", 12)});
        QCOMPARE(answer.keys(), (QStringList {"g12", "u12"}));
        const QString document = answer.value("u12").id();
        const QString group = answer.value("g12").id();
        QVERIFY(document != group);
        QCOMPARE(document, FakeOApiRequestIds::uuidForKey("u12"));
        QCOMPARE(group, FakeOApiRequestIds::uuidForKey("g12"));
        // Another request gives the same document the same uuid.
        QCOMPARE(convert({legacyId("document", 12)}).value("u12").id(), document);
    }

    // Any other type, in any letter case, lands under the empty key.
    void otherTypes()
    {
        const OApiIdToUuidMap answer = convert(
                {legacyId("folder", 3), legacyId("Document", 4), legacyId("document", 5)});
        QCOMPARE(answer.keys(), (QStringList {"", "u5"}));
        QCOMPARE(answer.value("").id(), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    }

    // The real migration reads the fake's answer keys back.
    void realMigrationOverTheFake()
    {
        FakeIdConverterMapper mapper;
        mapper.addLegacyIds(IdConverterMapper::DocumentEntity, {12, 40});
        mapper.addLegacyIds(IdConverterMapper::GroupEntity, {12});
        FakeOApiRequestIds request;
        IdConverterServiceImpl service(&mapper, &request);
        QSignalSpy completed(&service, &IdConverterService::migrationCompleted);
        QSignalSpy failed(&service, &IdConverterService::migrationFailed);
        service.migrateIds();
        QVERIFY(completed.count() == 1 || completed.wait(TestTime::defaultLimit()));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(mapper.remoteUuid(12, IdConverterMapper::DocumentEntity),
                 FakeOApiRequestIds::uuidForKey("u12"));
        QCOMPARE(mapper.remoteUuid(40, IdConverterMapper::DocumentEntity),
                 FakeOApiRequestIds::uuidForKey("u40"));
        QCOMPARE(mapper.remoteUuid(12, IdConverterMapper::GroupEntity),
                 FakeOApiRequestIds::uuidForKey("g12"));
    }

    void emptyList()
    {
        FakeOApiRequestIds request;
        QSignalSpy results(&request, &OApiRequestIds::convertIdsToUuidsResult);
        request.convertIdsToUuids({});
        QCOMPARE(results.count(), 1);
        QVERIFY(results.first().first().value<OApiIdToUuidMap>().isEmpty());
    }
};

class FakeIdConverterServiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Each migration is answered on the next pass, never inside the call.
    void migrationsCompleteOnTheNextPass()
    {
        FakeIdConverterService service;
        QSignalSpy completed(&service, &IdConverterService::migrationCompleted);
        QSignalSpy failed(&service, &IdConverterService::migrationFailed);
        QSignalSpy progress(&service, &IdConverterService::migrationProgress);
        service.migrateIds();
        service.migrateIds();
        QCOMPARE(service.migrationCount(), 2);
        QCOMPARE(completed.count(), 0);
        QTRY_COMPARE(completed.count(), 2);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(progress.count(), 0);

        service.resetMigrationCount();
        QCOMPARE(service.migrationCount(), 0);
        service.migrateIds();
        QCOMPARE(service.migrationCount(), 1);
        QTRY_COMPARE(completed.count(), 3);
    }

    void mapperAndFakeConversions()
    {
        FakeIdConverterService service;
        IdConverterMapper *mapper = service.mapper();
        QVERIFY(mapper);
        QCOMPARE(service.mapper(), mapper);
        QVERIFY(mapper->remoteUuid(5, IdConverterMapper::DocumentEntity).isEmpty());

        service.enableFakeConversions();
        const QString uuid = mapper->remoteUuid(5, IdConverterMapper::DocumentEntity);
        QVERIFY(uuid.startsWith(QLatin1String(FakeIdConverterMapper::UUID_PREFIX)));
        QCOMPARE(mapper->remoteId(uuid, IdConverterMapper::DocumentEntity), quint64(5));
    }
};

class FakeOApiRequestProfilesTest : public QObject
{
    Q_OBJECT

private slots:
    void migratedIsCountedAndNeverAnswered()
    {
        FakeOApiRequestProfiles request;
        QSignalSpy result(&request, &OApiRequestProfiles::getSelfMigratedResult);
        QSignalSpy failed(&request, &OApiRequestProfiles::getSelfMigratedFailed);
        QSignalSpy finished(&request, &ApiRequest::finished);
        request.getSelfMigrated();
        request.getSelfMigrated();
        QCOMPARE(request.getSelfMigratedCounter(), 2);
        QCOMPARE(request.getSelfMigratableCounter(), 0);
        // Not later either.
        QTest::qWait(50);
        QCOMPARE(result.count(), 0);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 0);
    }

    void migratableAnswersTheSetStatus()
    {
        FakeOApiRequestProfiles request;
        QSignalSpy result(&request, &OApiRequestProfiles::getSelfMigratableResult);
        QSignalSpy failed(&request, &OApiRequestProfiles::getSelfMigratableFailed);

        request.getSelfMigratable();
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.last().first().value<OApiMigratable>().status(), OApiMigratable::Not);

        request.setMigratableStatus(OApiMigratable::Required);
        request.getSelfMigratable();
        QCOMPARE(result.count(), 2);
        const OApiMigratable answer = result.last().first().value<OApiMigratable>();
        QVERIFY(answer.statusHasValue());
        QCOMPARE(answer.status(), OApiMigratable::Required);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(request.getSelfMigratableCounter(), 2);
        QCOMPARE(request.getSelfMigratedCounter(), 0);
    }
};

class FakeRemoteEventsProxyTest : public QObject
{
    Q_OBJECT

private slots:
    void reportsTheLastEvent_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<qulonglong>("reported");
        QTest::newRow("in order") << QList<int> {5, 6, 7} << qulonglong(7);
        QTest::newRow("others out of order") << QList<int> {9, 2, 7} << qulonglong(7);
        QTest::newRow("single") << QList<int> {7} << qulonglong(7);
        // Widened with its sign.
        QTest::newRow("negative") << QList<int> {1, -1} << qulonglong(-1);
    }

    void reportsTheLastEvent()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(qulonglong, reported);
        FakeRemoteEventsProxy proxy(QStringLiteral("{session}"));
        QSignalSpy succeeded(&proxy, &RemoteEventsProxy::eventsSendSucceeded);
        QSignalSpy failed(&proxy, &RemoteEventsProxy::eventsSendFailed);
        QVector<Event> events;
        for (int number : numbers)
            events.append(eventNumbered(number));
        proxy.sendEvents(events);
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(succeeded.first().first().toULongLong(), reported);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(proxy.lastSentEvents().size(), numbers.size());
        QCOMPARE(proxy.lastSentEvents().last().sequenceNumber(), numbers.last());
    }

    void emptySendReportsNothing()
    {
        FakeRemoteEventsProxy proxy(QStringLiteral("{session}"));
        QCOMPARE(proxy.sessionId(), QStringLiteral("{session}"));
        QSignalSpy succeeded(&proxy, &RemoteEventsProxy::eventsSendSucceeded);
        QSignalSpy failed(&proxy, &RemoteEventsProxy::eventsSendFailed);
        proxy.sendEvents({eventNumbered(3)});
        proxy.sendEvents({});
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(failed.count(), 0);
        // The kept events are those of the last send.
        QVERIFY(proxy.lastSentEvents().isEmpty());
    }
};

CORVANTA_TEST_CLASS(FakeOApiRequestIdsTest)
CORVANTA_TEST_CLASS(FakeIdConverterServiceTest)
CORVANTA_TEST_CLASS(FakeOApiRequestProfilesTest)
CORVANTA_TEST_CLASS(FakeRemoteEventsProxyTest)

#include "tst_FakeRequests.moc"
