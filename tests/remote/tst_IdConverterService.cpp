#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/FakeIdConverterMapper.h"
#include "data/IdConverterMapperImpl.h"
#include "remote/IdConverterServiceImpl.h"
#include "remote/OApiRequestIds.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The server's answer key for one requested item: "u12" or "g7".
QString answerKey(const QVariantMap &item)
{
    const QString letter = item.value(QStringLiteral("type")).toString() == QLatin1String("group")
            ? QStringLiteral("g")
            : QStringLiteral("u");
    return letter + QString::number(item.value(QStringLiteral("id")).toULongLong());
}

QString uuidFor(const QString &key)
{
    return QStringLiteral("uuid-") + key;
}

// Answers every conversion with a uuid made from the key, plus the extra
// entries given.
TestHttpServer::Response convertAll(const TestHttpServer::Request &request,
                                    const QVariantMap &extra = QVariantMap())
{
    bool ok = false;
    const QVariantList items = JsonUtils::parse(request.body, &ok).toList();
    QVariantMap answer = extra;
    for (const QVariant &item : items) {
        const QString key = answerKey(item.toMap());
        answer.insert(key, QVariantMap {{QStringLiteral("id"), uuidFor(key)}});
    }
    return ApiTestEnvironment::json(200, answer);
}

// The fake mapper, with a record of what was saved.
class RecordingMapper : public FakeIdConverterMapper
{
public:
    void saveUuids(const QHash<quint64, QString> &uuids, EntityType type) override
    {
        saved.append({type, uuids});
        FakeIdConverterMapper::saveUuids(uuids, type);
    }

    QList<QPair<EntityType, QHash<quint64, QString>>> saved;
};

} // namespace

class IdConverterServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void migratesALibraryInBatches()
    {
        ApiTestEnvironment api;
        api.server.setHandler([](const TestHttpServer::Request &r) { return convertAll(r); });
        LibraryTestDatabase library;
        QVERIFY(library.insertLegacySyncRows(1234, 10));

        IdConverterMapperImpl mapper(library.db, nullptr);
        OApiRequestIds ids;
        IdConverterServiceImpl service(&mapper, &ids);
        QCOMPARE(service.mapper(), &mapper);
        QSignalSpy progress(&service, &IdConverterService::migrationProgress);
        QSignalSpy completed(&service, &IdConverterService::migrationCompleted);
        QSignalSpy failed(&service, &IdConverterService::migrationFailed);
        service.migrateIds();
        QVERIFY(completed.wait(TestTime::scaled(30000)));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(failed.count(), 0);

        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/ids/");
        QCOMPARE(sent.size(), 3);
        QList<int> batchSizes;
        QSet<QString> keys;
        for (const TestHttpServer::Request &request : sent) {
            QCOMPARE(request.method, QByteArray("POST"));
            const QVariantList items = JsonUtils::parse(request.body).toList();
            batchSizes.append(items.size());
            for (const QVariant &item : items)
                keys.insert(answerKey(item.toMap()));
        }
        QCOMPARE(batchSizes, (QList<int> {500, 500, 244}));
        QCOMPARE(keys.size(), 1244); // every record once
        QVERIFY(keys.contains(QStringLiteral("g10")));
        QVERIFY(keys.contains(QStringLiteral("u2234")));

        QCOMPARE(progress.count(), 4);
        const QList<QPair<int, int>> expected {{0, 1244}, {500, 1244}, {1000, 1244}, {1244, 1244}};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(progress.at(i).at(0).toInt(), expected.at(i).first);
            QCOMPARE(progress.at(i).at(1).toInt(), expected.at(i).second);
        }

        QVERIFY(mapper.fetchIdsToMigrate(IdConverterMapper::DocumentEntity).isEmpty());
        QVERIFY(mapper.fetchIdsToMigrate(IdConverterMapper::GroupEntity).isEmpty());
        QCOMPARE(mapper.remoteUuid(1001, IdConverterMapper::DocumentEntity),
                 QStringLiteral("uuid-u1001"));
        QCOMPARE(mapper.remoteUuid(7, IdConverterMapper::GroupEntity), QStringLiteral("uuid-g7"));
    }

    void nothingToMigrateCompletesWithoutARequest()
    {
        ApiTestEnvironment api;
        RecordingMapper mapper;
        OApiRequestIds ids;
        IdConverterServiceImpl service(&mapper, &ids);
        QStringList events;
        connect(&service, &IdConverterService::migrationProgress, this, [&](int done, int total) {
            events << QStringLiteral("progress %1/%2").arg(done).arg(total);
        });
        connect(&service, &IdConverterService::migrationCompleted, this,
                [&] { events << QStringLiteral("completed"); });
        service.migrateIds();

        QCOMPARE(events,
                 (QStringList {QStringLiteral("progress 0/0"), QStringLiteral("completed")}));
        QCOMPARE(mapper.saved.size(), 2);
        QCOMPARE(mapper.saved.at(0).first, IdConverterMapper::DocumentEntity);
        QCOMPARE(mapper.saved.at(1).first, IdConverterMapper::GroupEntity);
        QVERIFY(mapper.saved.at(0).second.isEmpty());
        QVERIFY(mapper.saved.at(1).second.isEmpty());
        QTest::qWait(50);
        QCOMPARE(api.server.requestCount(), 0);
    }

    void unreadableKeysAreLoggedAndSkipped()
    {
        ApiTestEnvironment api;
        const QVariantMap extra {
                {QStringLiteral("x12"), QVariantMap {{QStringLiteral("id"), "a"}}},
                {QStringLiteral("u12a"), QVariantMap {{QStringLiteral("id"), "b"}}}};
        api.server.setHandler(
                [extra](const TestHttpServer::Request &r) { return convertAll(r, extra); });
        LogCapture log;
        RecordingMapper mapper;
        mapper.addLegacyIds(IdConverterMapper::DocumentEntity, {12, 13});
        mapper.addLegacyIds(IdConverterMapper::GroupEntity, {12});
        OApiRequestIds ids;
        IdConverterServiceImpl service(&mapper, &ids);
        QSignalSpy completed(&service, &IdConverterService::migrationCompleted);
        service.migrateIds();
        QVERIFY(completed.wait(TestTime::scaled(15000)));

        QCOMPARE(mapper.saved.size(), 2);
        const QHash<quint64, QString> documents {{12, QStringLiteral("uuid-u12")},
                                                 {13, QStringLiteral("uuid-u13")}};
        QCOMPARE(mapper.saved.at(0).second, documents);
        QCOMPARE(mapper.saved.at(1).second,
                 (QHash<quint64, QString> {{12, QStringLiteral("uuid-g12")}}));
        QVERIFY(log.text().contains(QStringLiteral("Unsupported entity type in ID")));
        QVERIFY(log.text().contains(QStringLiteral("x12")));
        QVERIFY(log.text().contains(QStringLiteral("Failed to parse legacy ID")));
        QVERIFY(log.text().contains(QStringLiteral("u12a")));
    }

    void failedBatchWritesNothing()
    {
        ApiTestEnvironment api;
        int answered = 0;
        api.server.setHandler([&answered](const TestHttpServer::Request &r) {
            // The second batch is refused, every other one answered.
            return answered++ != 1
                    ? convertAll(r)
                    : ApiTestEnvironment::json(
                            500,
                            QVariantMap {{QStringLiteral("message"), QStringLiteral("broken")}});
        });
        LibraryTestDatabase library;
        QVERIFY(library.insertLegacySyncRows(600, 0));
        IdConverterMapperImpl mapper(library.db, nullptr);
        OApiRequestIds ids;
        IdConverterServiceImpl service(&mapper, &ids);
        QSignalSpy completed(&service, &IdConverterService::migrationCompleted);
        QSignalSpy failed(&service, &IdConverterService::migrationFailed);
        service.migrateIds();
        QVERIFY(failed.wait(TestTime::scaled(15000)));
        QTest::qWait(50);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(api.server.requestCount(), 2);
        QCOMPARE(mapper.fetchIdsToMigrate(IdConverterMapper::DocumentEntity).size(), 600);
        QCOMPARE(library.one(QStringLiteral("SELECT count(*) FROM RemoteDocuments WHERE "
                                            "remoteUuid IS NOT NULL"))
                         .toInt(),
                 0);

        // A later run starts again from the mapper's list.
        service.migrateIds();
        QVERIFY(completed.wait(TestTime::scaled(15000)));
        QVERIFY(mapper.fetchIdsToMigrate(IdConverterMapper::DocumentEntity).isEmpty());
    }

    void kindNamesOnTheWire()
    {
        QCOMPARE(IdConverterServiceImpl::apiStringForEntity(IdConverterMapper::DocumentEntity),
                 QStringLiteral("document"));
        QCOMPARE(IdConverterServiceImpl::apiStringForEntity(IdConverterMapper::GroupEntity),
                 QStringLiteral("group"));
        QVERIFY(IdConverterServiceImpl::apiStringForEntity(IdConverterMapper::EntityType(5))
                        .isEmpty());
    }
};

CORVANTA_TEST_CLASS(IdConverterServiceTest)
#include "tst_IdConverterService.moc"
