/*
 * Runs full syncs between a local store and the tests' web service with one reading position
 * waiting on either side. The handler is wrapped first, so that the answers to all later requests
 * are watched for refusals. Two papers are then added, one position is recorded locally and the
 * other is put straight into the service. The first sync must exchange them, and a second sync
 * must post nothing more.
 */
#include "common/TestRegistry.h"
#include "data/sync/SyncedLibrary.h"

#include "data/sync/RecentlyReadService.h"
#include "localData/PdfViewState.h"
#include "shared/text/DateUtils.h"

#include <QtTest>

// Reading positions in a whole sync of the store against the tests' web
// service: each sync sends the positions waiting and merges the service's
// list, and nothing it asks for is refused.
class ReadingPositionSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void positionsTravelBothWaysWithoutRefusals()
    {
        SyncedLibrary::Library l;
        QStringList refused;
        // The original handler is fetched before it is replaced and is kept by value in the
        // wrapper, which passes each request on and notes answers of 400 and above.
        const TestHttpServer::Handler serve = l.service.api.server.handler();
        l.service.api.server.setHandler([serve, &refused](const TestHttpServer::Request &request) {
            const TestHttpServer::Response response = serve(request);
            if (response.status >= 400)
                refused.append(QStringLiteral("%1 %2: %3")
                                       .arg(QString::fromLatin1(request.method),
                                            QString::fromLatin1(request.target))
                                       .arg(response.status));
            return response;
        });

        // Two read papers whose files the service holds.
        const QString readHere
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        const QString readElsewhere
                = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        QList<Document::Pointer> papers;
        for (const QString &fileUuid : {readHere, readElsewhere}) {
            // The hash is made from the first eight characters of the uuid, filled up with zeros
            // to forty, so the two papers get files with different hashes.
            DocumentFile file(fileUuid.left(8).leftJustified(40, QLatin1Char('0')));
            // The remote uuid is what ties the local file to the service's file_id; the local id
            // below is made of the document id and the hash.
            file.setRemoteFileUuid(fileUuid);
            const Document::Pointer paper = Document::create();
            paper->setFieldValue(DocumentEnums::TitleField, fileUuid);
            paper->setFiles({file});
            papers.append(paper);
        }
        l.library()->addDocuments(papers);
        // The document ids are asked for after addDocuments(), once the papers are in the library.
        const DocumentFile::Id here(l.id(papers.at(0)), papers.at(0)->files().first().hash());
        const DocumentFile::Id elsewhere(l.id(papers.at(1)), papers.at(1)->files().first().hash());

        PdfViewState read(QPointF(0, 420), 7, PdfViewState::FitWidth, 1.0f, 0);
        read.setFileId(here);
        // Dated a minute back, so that the position from the other computer, dated now, is the
        // newer one and comes first in recentActivities().
        read.setTimestamp(QDateTime::currentDateTimeUtc().addSecs(-60));
        const QSharedPointer<RecentlyReadService> positions = l.store->recentlyReadService();
        positions->record(read);
        // Read on another computer a minute later.
        l.service.recentlyRead.insert(
                readElsewhere,
                {{QStringLiteral("id"), QStringLiteral("rr-other")},
                 {QStringLiteral("file_id"), readElsewhere},
                 {QStringLiteral("page"), 3},
                 {QStringLiteral("vertical_position"), 90.0},
                 {QStringLiteral("date"), DateUtils::toISO8601(QDateTime::currentDateTimeUtc())}});

        // The spy is made after record(), so an update sent by recording locally cannot pass for
        // the merge.
        QSignalSpy updated(positions.data(), &RecentlyReadService::updated);
        QVERIFY(l.sync(SyncManager::FullSync));
        // A true result from sync() is not taken as proof that both directions are done: the wait
        // needs the posted position and the update signal.
        QVERIFY(TestTime::waitFor(
                [&] { return l.service.recentlyRead.contains(readHere) && !updated.isEmpty(); },
                15000));
        QCOMPARE(l.service.recentlyRead.value(readHere).value(QStringLiteral("page")).toInt(), 7);
        QCOMPARE(l.service.recentlyRead.value(readHere)
                         .value(QStringLiteral("vertical_position"))
                         .toDouble(),
                 420.0);
        const Option<PdfViewState> fromElsewhere = positions->findByFileId(elsewhere);
        QVERIFY(fromElsewhere.hasValue());
        QCOMPARE(int(fromElsewhere.value().position().pageNumber()), 3);
        QCOMPARE(positions->recentActivities().first().fileId(), elsewhere);

        // The next sync has nothing more to send.
        QVERIFY(l.sync(SyncManager::FullSync));
        // Leaves time for a stray post to arrive before counting; the one post expected is that of
        // the first sync.
        QTest::qWait(300);
        QCOMPARE(l.service.recentlyReadPosts.size(), 1);
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
    }
};

CORVANTA_TEST_CLASS(ReadingPositionSyncTest)
#include "tst_ReadingPositionSync.moc"
