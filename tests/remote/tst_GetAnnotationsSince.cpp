#include "common/AnnotationPageServer.h"
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/SyncTokenMapper.h"
#include "remote/ApiPagedWalk.h"
#include "remote/GetAnnotationsSince.h"
#include "remote/OpenApiPagination.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QSignalSpy>
#include <QtTest>

// A listed record as the paging sees it: its id.
struct PagedRecord
{
    int number = 0;
    QString id() const { return QString::number(number); }
};

class GetAnnotationsSinceTest : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<TestLibraryStore> m_library;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_tokens;

    void addGroup(const QString &uuid)
    {
        QVERIFY(SqliteUtils::exec(
                TestLibraryStoreInternals::database(m_library->store.data()),
                QStringLiteral("INSERT INTO Groups (remoteUuid, name, groupType, status, access, "
                               "syncPolicy, downloadFilesPolicy, uploadFilesPolicy, isOwner, "
                               "isReadOnly, isPrivate) VALUES ('%1', 'Group', 'SharedGroupType', "
                               "'ObjectUnchanged', 'PrivateAccess', 'SyncAllFiles', 0, 0, 1, 0, 1)")
                        .arg(uuid)));
    }

    QString token(const QString &groupUuid, SyncTokenMapper::TokenType type)
    {
        return m_tokens->lastSyncTokenFromUuid(groupUuid, type).token;
    }

private slots:
    void init()
    {
        m_library.reset(new TestLibraryStore);
        m_tokens = SyncTokenMapper::create(
                TestLibraryStoreInternals::database(m_library->store.data()),
                m_library->store.data());
        addGroup(QStringLiteral("g1"));
    }

    void cleanup()
    {
        m_tokens.reset();
        m_library.reset();
    }

    void pagination()
    {
        QStringList calls;
        OpenApiPagination<PagedRecord> pages(
                [&](const PagedRecord &last) { calls << last.id(); },
                [&] { calls << QStringLiteral("end"); },
                [&](const ApiError &error) { calls << error.errorMessage(); });
        pages.receivedPage({{1}, {2}, {3}});
        pages.receivedPage({{4}});
        pages.receivedPage({});
        QCOMPARE(calls, QStringList({"3", "4", "end"}));
    }

    // A page given before (its last record already asked after) ends the
    // listing with the failure instead of asking after it again.
    void paginationEndsAtARepeatedPage_data()
    {
        QTest::addColumn<QList<QVector<int>>>("pages");
        QTest::addColumn<QStringList>("calls");
        const QString repeated = ApiPagedWalk::SeenMarkers::repeatedPageError().errorMessage();
        QTest::newRow("the same page again")
                << QList<QVector<int>> {{1, 2}, {1, 2}} << QStringList {"2", repeated};
        QTest::newRow("an earlier page again")
                << QList<QVector<int>> {{1, 2}, {3, 4}, {1, 2}}
                << QStringList {"2", "4", repeated};
        QTest::newRow("a new page ending on a marker asked with")
                << QList<QVector<int>> {{1, 2}, {3, 2}} << QStringList {"2", repeated};
    }

    void paginationEndsAtARepeatedPage()
    {
        QFETCH(QList<QVector<int>>, pages);
        QFETCH(QStringList, calls);
        QStringList seen;
        OpenApiPagination<PagedRecord> pagination(
                [&](const PagedRecord &last) { seen << last.id(); },
                [&] { seen << QStringLiteral("end"); },
                [&](const ApiError &error) { seen << error.errorMessage(); });
        for (const QVector<int> &numbers : pages) {
            QVector<PagedRecord> page;
            for (int number : numbers)
                page.append(PagedRecord {number});
            pagination.receivedPage(page);
        }
        QCOMPARE(seen, calls);
        QVERIFY(!calls.last().isEmpty());
    }

    void tokensOfTheMapper()
    {
        QCOMPARE(m_tokens->localGroupId(QString()), 0);
        QCOMPARE(m_tokens->localGroupId(QStringLiteral("unknown")), -1);
        QVERIFY(m_tokens->localGroupId(QStringLiteral("g1")) > 0);
        QVERIFY(token(QString(), SyncTokenMapper::FilesAdded).isEmpty());
        QCOMPARE(token(QString(), SyncTokenMapper::AnnotationsModified),
                 QStringLiteral("1970-01-01T00:00:00Z"));
        QVERIFY(SyncTokenMapper::isDefaultToken(
                m_tokens->lastSyncTokenFromUuid(QString(), SyncTokenMapper::AnnotationsModified)));
        m_tokens->setSyncTokenFromUuid(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified,
                                       QString::fromLatin1(AnnotationPageServer::Date));
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
        // A date that cannot be read keeps the token.
        m_tokens->setSyncTokenFromUuid(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified,
                                       QStringLiteral("yesterday"));
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
        QVERIFY(!SyncTokenMapper::isDefaultToken(m_tokens->lastSyncTokenFromUuid(
                QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified)));
    }

    void modifiedWalkPagesAndStoresTokens()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        server.annotationCounts.insert(QStringLiteral("g1"), 450);
        m_tokens->setSyncTokenFromISODate(m_tokens->localGroupId(QStringLiteral("g1")),
                                          SyncTokenMapper::AnnotationsModified,
                                          QStringLiteral("2026-01-01T00:00:00.000Z"));

        GetAnnotationsSince::Pointer walk = GetAnnotationsSince::create(
                {QStringLiteral("g1")}, m_tokens, GetAnnotationsSince::Modified);
        QSignalSpy done(walk.data(), &GetAnnotationsSince::annotationsFromServer);
        QSignalSpy failed(walk.data(), &GetAnnotationsSince::annotationsFromServerFailed);
        QSignalSpy progress(walk.data(), &GetAnnotationsSince::progressChanged);
        walk->start();
        QVERIFY(done.wait(TestTime::scaled(20000)));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(done.first().first().value<QList<OApiAnnotationResult>>().size(), 450);
        QCOMPARE(progress.last().at(0).toInt(), 450);

        const QList<TestHttpServer::Request> requests = server.listings();
        QCOMPARE(requests.size(), 4);
        const QStringList markers {QString(), "g1-199", "g1-399", "g1-449"};
        for (int i = 0; i < requests.size(); ++i) {
            const QUrlQuery query = AnnotationPageServer::query(requests.at(i));
            QCOMPARE(query.queryItemValue(QStringLiteral("marker")), markers.at(i));
            QCOMPARE(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("200"));
            QCOMPARE(query.queryItemValue(QStringLiteral("group_id")), QStringLiteral("g1"));
            QCOMPARE(query.queryItemValue(QStringLiteral("include_trashed")),
                     QStringLiteral("true"));
            QCOMPARE(query.queryItemValue(QStringLiteral("modified_since")),
                     QStringLiteral("2026-01-01T00:00:00.000Z"));
            QVERIFY(!query.hasQueryItem(QStringLiteral("deleted_since")));
        }

        // Nothing is stored before the owner asks.
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QStringLiteral("2026-01-01T00:00:00.000Z"));
        walk->saveAllTokens();
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsDeleted),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
    }

    void deletedWalkAndAnExistingDeletedToken()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        const int group = m_tokens->localGroupId(QStringLiteral("g1"));
        m_tokens->setSyncTokenFromISODate(group, SyncTokenMapper::AnnotationsDeleted,
                                          QStringLiteral("2025-01-01T00:00:00.000Z"));

        GetAnnotationsSince::Pointer deleted = GetAnnotationsSince::create(
                {QStringLiteral("g1")}, m_tokens, GetAnnotationsSince::Deleted);
        QSignalSpy deletedDone(deleted.data(), &GetAnnotationsSince::annotationsFromServer);
        deleted->start();
        QVERIFY(deletedDone.wait(TestTime::scaled(20000)));
        const QUrlQuery query = AnnotationPageServer::query(server.listings().first());
        QCOMPARE(query.queryItemValue(QStringLiteral("deleted_since")),
                 QStringLiteral("2025-01-01T00:00:00.000Z"));
        QVERIFY(!query.hasQueryItem(QStringLiteral("modified_since")));
        QCOMPARE(query.queryItemValue(QStringLiteral("include_trashed")), QStringLiteral("true"));

        // A modified walk leaves a deleted token that is already set alone.
        GetAnnotationsSince::Pointer modified = GetAnnotationsSince::create(
                {QStringLiteral("g1")}, m_tokens, GetAnnotationsSince::Modified);
        QSignalSpy modifiedDone(modified.data(), &GetAnnotationsSince::annotationsFromServer);
        modified->start();
        QVERIFY(modifiedDone.wait(TestTime::scaled(20000)));
        modified->saveAllTokens();
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsDeleted),
                 QStringLiteral("2025-01-01T00:00:00.000Z"));
    }

    void noGroupsGiveAnEmptyResult()
    {
        GetAnnotationsSince::Pointer walk
                = GetAnnotationsSince::create({}, m_tokens, GetAnnotationsSince::Modified);
        QSignalSpy done(walk.data(), &GetAnnotationsSince::annotationsFromServer);
        walk->start();
        QCOMPARE(done.count(), 0); // the next turn of the event loop
        QVERIFY(done.wait(TestTime::scaled(5000)));
        QVERIFY(done.first().first().value<QList<OApiAnnotationResult>>().isEmpty());
    }

    // A service repeating the library's first page: the walk fails with the
    // repeated page's error and saves no token for it.
    void repeatedPageFailsTheWalk()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        server.annotationCounts.insert(QString(), 300);
        server.repeatFirstPage = true;

        GetAnnotationsSince::Pointer walk
                = GetAnnotationsSince::create({QString()}, m_tokens, GetAnnotationsSince::Modified);
        QSignalSpy done(walk.data(), &GetAnnotationsSince::annotationsFromServer);
        QSignalSpy failed(walk.data(), &GetAnnotationsSince::annotationsFromServerFailed);
        walk->start();
        QVERIFY(failed.wait(TestTime::scaled(20000)));
        QTest::qWait(200);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().value<ApiError>().errorMessage(),
                 ApiPagedWalk::SeenMarkers::repeatedPageError().errorMessage());
        QCOMPARE(done.count(), 0);
        QCOMPARE(server.listings().size(), 2);
        walk->saveAllTokens();
        QCOMPARE(token(QString(), SyncTokenMapper::AnnotationsModified),
                 QStringLiteral("1970-01-01T00:00:00Z"));
    }

    void failureOnTheSecondGroup()
    {
        ApiTestEnvironment environment;
        AnnotationPageServer server(environment);
        server.annotationCounts.insert(QString(), 3);
        server.failing.insert(QStringLiteral("g1"));

        GetAnnotationsSince::Pointer walk = GetAnnotationsSince::create(
                {QString(), QStringLiteral("g1")}, m_tokens, GetAnnotationsSince::Modified);
        QSignalSpy done(walk.data(), &GetAnnotationsSince::annotationsFromServer);
        QSignalSpy failed(walk.data(), &GetAnnotationsSince::annotationsFromServerFailed);
        walk->start();
        QVERIFY(failed.wait(TestTime::scaled(20000)));
        QTest::qWait(200);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(done.count(), 0);
        QCOMPARE(server.listings().size(), 3); // two pages of the library, one of g1

        walk->saveAllTokens();
        QCOMPARE(token(QString(), SyncTokenMapper::AnnotationsModified),
                 QString::fromLatin1(AnnotationPageServer::DateToken));
        QCOMPARE(token(QStringLiteral("g1"), SyncTokenMapper::AnnotationsModified),
                 QStringLiteral("1970-01-01T00:00:00Z"));
    }
};

CORVANTA_TEST_CLASS(GetAnnotationsSinceTest)
#include "tst_GetAnnotationsSince.moc"
