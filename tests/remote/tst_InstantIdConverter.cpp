/*
 * Scripts answers on a test HTTP server and checks which of them an InstantIdConverter remembers.
 * Each test queues responses for a path, calls the converter and compares the server's request
 * count, so a lookup answered from memory shows as a count that did not move. Repeated calls use
 * up the queued responses in order, which lets a test give a bad answer first and a good one next.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "remote/InstantIdConverter.h"

#include <QtTest>

namespace {

// The key joins a letter for the kind with the number asked about: "g77" for group 77, "u12" for
// document 12.
TestHttpServer::Response uuidsAnswer(const QString &key, const QString &uuid)
{
    return ApiTestEnvironment::json(
            200, QVariantMap {{key, QVariantMap {{QStringLiteral("id"), uuid}}}});
}

TestHttpServer::Response idAnswer(const QString &type, quint64 id)
{
    return ApiTestEnvironment::json(
            200, QVariantMap {{QStringLiteral("type"), type}, {QStringLiteral("id"), id}});
}

} // namespace

class InstantIdConverterTest : public QObject
{
    Q_OBJECT

private slots:
    void answersAreCachedBothWays()
    {
        ApiTestEnvironment api;
        api.server.script("/ids/", {uuidsAnswer(QStringLiteral("g77"), QStringLiteral("g-uuid"))});
        InstantIdConverter converter;
        QCOMPARE(converter.remoteGroupUuidFromRemoteId(77), QStringLiteral("g-uuid"));
        QCOMPARE(api.server.requestCount(), 1);
        const TestHttpServer::Request sent = api.server.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(JsonUtils::parse(sent.body),
                 QVariant(QVariantList {QVariantMap {{QStringLiteral("type"), "group"},
                                                     {QStringLiteral("id"), 77}}}));

        // The single POST must serve both directions: the uuid lookup was never sent, yet the
        // count stays 1.
        QCOMPARE(converter.remoteGroupUuidFromRemoteId(77), QStringLiteral("g-uuid"));
        QCOMPARE(converter.remoteGroupIdFromRemoteUuid(QStringLiteral("g-uuid")), 77ULL);
        QCOMPARE(api.server.requestCount(), 1);

        // The kinds have caches of their own.
        api.server.script("/ids/d-uuid/", {idAnswer(QStringLiteral("document"), 77)});
        // Document 77 has the same number as the group above. In a shared cache one uuid would
        // replace the other, and the group lookup below would fail.
        QCOMPARE(converter.remoteDocumentIdFromRemoteUuid(QStringLiteral("d-uuid")), 77ULL);
        QCOMPARE(converter.remoteDocumentUuidFromRemoteId(77), QStringLiteral("d-uuid"));
        QCOMPARE(converter.remoteGroupUuidFromRemoteId(77), QStringLiteral("g-uuid"));
        QCOMPARE(api.server.requestCount(), 2);
    }

    void answersForSomethingElseAreNotRecorded()
    {
        ApiTestEnvironment api;
        api.server.script("/ids/",
                          {uuidsAnswer(QStringLiteral("u13"), QStringLiteral("x")),
                           uuidsAnswer(QStringLiteral("u12"), QStringLiteral("y"))});
        api.server.script(
                "/ids/some-uuid/",
                {idAnswer(QStringLiteral("group"), 5), idAnswer(QStringLiteral("document"), 5)});
        InstantIdConverter converter;
        // The first answer is keyed u13 although 12 was asked, so the result is empty and the
        // second call has to ask again.
        QCOMPARE(converter.remoteDocumentUuidFromRemoteId(12), QString());
        QCOMPARE(converter.remoteDocumentUuidFromRemoteId(12), QStringLiteral("y"));
        // The type has to match too: id 5 of a group gives 0, id 5 of a document is taken.
        QCOMPARE(converter.remoteDocumentIdFromRemoteUuid(QStringLiteral("some-uuid")), 0ULL);
        QCOMPARE(converter.remoteDocumentIdFromRemoteUuid(QStringLiteral("some-uuid")), 5ULL);
        QCOMPARE(api.server.requestCount(), 4);
    }

    void failuresAreNotCached()
    {
        ApiTestEnvironment api;
        api.server.script("/ids/gone/",
                          {TestHttpServer::text(404, ""), idAnswer(QStringLiteral("group"), 9)});
        api.server.script("/ids/", {TestHttpServer::text(500, "")});
        InstantIdConverter converter;
        QCOMPARE(converter.remoteGroupIdFromRemoteUuid(QStringLiteral("gone")), 0ULL);
        QCOMPARE(converter.remoteGroupIdFromRemoteUuid(QStringLiteral("gone")), 9ULL);
        QCOMPARE(converter.remoteGroupUuidFromRemoteId(3), QString());
        // Two requests for "gone", the 404 and then the 9, and one for number 3.
        QCOMPARE(api.server.requestCount(), 3);
    }
};

CORVANTA_TEST_CLASS(InstantIdConverterTest)
#include "tst_InstantIdConverter.moc"
