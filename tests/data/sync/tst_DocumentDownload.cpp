/*
 * Runs the document download steps against the tests' web service and checks what reaches the
 * local library. A test puts, changes or deletes records on the service, runs one step, the three
 * download steps in order or a whole sync, and then compares the store, the library file and
 * sometimes the service's own records. The steps answer with report strings, so an expected
 * outcome is a list such as three times "done". Behind many of the checks lies one merge rule: a
 * field untouched here takes the server's value, while a field edited here is kept and either
 * waits for an upload or becomes a conflict.
 */
#include "common/TestRegistry.h"
#include "data/sync/SyncedLibrary.h"

#include "data/DocumentConflictResolver.h"
#include "data/LibraryGroup.h"
#include "data/MergeDataMapper.h"
#include "data/SharedGroup.h"

using namespace SyncedLibrary;

// Every test builds its own Library, with its own folder, account and service, so no test depends
// on the order of the others. Qt Test pairs a slot with the one of the same name plus "_data" and
// runs it once for each row added there.
class DocumentDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void serverDocumentsComeIntoTheLibrary()
    {
        Library l;
        // Ids are padded to three digits, so number 77 becomes "d077" with the title "Paper 77".
        for (int i = 1; i <= 120; ++i)
            l.service.putDocument(
                    serverDocument(QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("Paper %1").arg(i)));
        QCOMPARE(l.download(), (QStringList {"done", "done", "done"}));
        QCOMPARE(l.documentCount(), 120);
        QCOMPARE(l.title("d077"), QStringLiteral("Paper 77"));
        // This local id is kept for the rest of the test: the later downloads have to update this
        // document in place, not replace it.
        const int id = l.store->localIdFromDocument(l.byRemote("d077"));
        QCOMPARE(l.store->documentStatus(id), RemoteEnums::ObjectUnchanged);
        QVERIFY(l.store->mergeDataMapper()->fetchVersion(id) > 0);

        // A change the user never touched is taken as it comes, an emptied
        // field too.
        l.service.changeDocument("d077", {{"abstract", "Text"}});
        QCOMPARE(l.download(), (QStringList {"done", "done", "done"}));
        // The second download meets 120 known documents and one changed record; the new abstract
        // lands in the document already here.
        QCOMPARE(l.byRemote("d077")->fieldValue<QString>(DocumentEnums::AbstractField),
                 QStringLiteral("Text"));
        l.service.changeDocument("d077", {{"abstract", ""}});
        QCOMPARE(l.download(), (QStringList {"done", "done", "done"}));
        // QString comparison treats null and empty as equal, so the cleared field may be held as
        // either.
        QCOMPARE(l.byRemote("d077")->fieldValue<QString>(DocumentEnums::AbstractField), QString());
        QCOMPARE(l.documentCount(), 120);
        // Values taken from the server must not count as local edits, or the next upload would
        // send them straight back.
        QVERIFY(!l.store->modifiedDocumentIds().contains(id));
    }

    // A server record carrying a local uuid takes over only that document's
    // own unconfirmed creation in the same group; any other document of the
    // uuid stays the user's, and the record comes in as a document of its own.
    void linkingByLocalUuid_data()
    {
        QTest::addColumn<bool>("alreadySynced");
        QTest::addColumn<bool>("linked");
        // The columns are alreadySynced, then linked: a document without a server id is linked,
        // one that has an id is not.
        QTest::newRow("creation not yet confirmed") << false << true;
        QTest::newRow("already synced under another id") << true << false;
    }

    void linkingByLocalUuid()
    {
        QFETCH(bool, alreadySynced);
        QFETCH(bool, linked);
        Library l;
        const Document::Pointer local = l.addLocal(QStringLiteral("Local title"));
        const QString localUuid = local->fieldValue<QString>(DocumentEnums::UuidField);
        const int localId = l.store->localIdFromDocument(local);
        // Giving the document the server id "other-1" first means its creation counts as
        // confirmed, so the uuid in the record below must no longer claim it.
        if (alreadySynced)
            l.store->linkLocalServerDocumentIds(localId, QStringLiteral("other-1"), false);
        l.service.putDocument(serverDocument("srv-1", "Server title", localUuid));

        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        // This holds in both rows, for different reasons: a linked document keeps its local title
        // against "Server title", and an unlinked one is not touched at all.
        QCOMPARE(local->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Local title"));
        if (linked) {
            QCOMPARE(l.documentCount(), 1);
            QCOMPARE(l.store->remoteUuidFromDocument(local), QStringLiteral("srv-1"));
            // The local values go out with the next upload.
            QVERIFY(l.store->modifiedDocumentIds().contains(localId));
            // Once linked, the document is sent as a change to "srv-1" instead of a second
            // creation, and the server's title gives way to the local one.
            QCOMPARE(l.run(SynchronizeJob::ModifyDocuments), QStringList {"done"});
            QCOMPARE(l.service.documents().value("srv-1").record.value("title").toString(),
                     QStringLiteral("Local title"));
            QCOMPARE(l.store->documentStatus(localId), RemoteEnums::ObjectUnchanged);
        } else {
            // The record comes in beside the local document, which keeps "other-1". The newcomer
            // needs a uuid of its own, as the one named in the record is already taken by the
            // local document.
            QCOMPARE(l.documentCount(), 2);
            QCOMPARE(l.store->remoteUuidFromDocument(local), QStringLiteral("other-1"));
            QCOMPARE(l.title("srv-1"), QStringLiteral("Server title"));
            QVERIFY(l.byRemote("srv-1")->fieldValue<QString>(DocumentEnums::UuidField)
                    != localUuid);
        }
    }

    // A record of another group never takes over the document, even with
    // the document's uuid: the local creation is still sent on its own.
    void aRecordOfAnotherGroupIsNotLinked()
    {
        Library l;
        const Document::Pointer local = l.addLocal(QStringLiteral("Local title"));
        const QString localUuid = local->fieldValue<QString>(DocumentEnums::UuidField);
        const int localId = l.store->localIdFromDocument(local);
        auto *group = new SharedGroup("Lab", qobject_cast<LibraryGroup *>(l.library()), nullptr,
                                      l.store.data());
        QVERIFY(l.store->addGroupForTests(group));
        // The record names the local document's uuid but carries the shared group's id, so the
        // group is all that speaks against linking.
        QVariantMap record = serverDocument("srv-1", "Server title", localUuid);
        record.insert("group_id", group->remoteUuid());
        l.service.putDocument(record);

        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments, group->remoteUuid()),
                 QStringList {"done"});
        QVERIFY(l.store->remoteUuidFromDocument(local).isEmpty());
        // ObjectCreated together with the empty server id keeps the document queued for the
        // creation step further down.
        QCOMPARE(l.store->documentStatus(localId), RemoteEnums::ObjectCreated);
        QCOMPARE(local->group(), l.library());
        const Document::Pointer server = l.byRemote("srv-1");
        QVERIFY(server);
        QCOMPARE(server->group(), group);
        QVERIFY(server->fieldValue<QString>(DocumentEnums::UuidField) != localUuid);

        // Run without a group uuid, the step sends the creations of the user's own library, where
        // the local document still lies.
        QCOMPARE(l.run(SynchronizeJob::CreateDocuments), QStringList {"done"});
        const QString created = l.store->remoteUuidFromDocument(local);
        // The service now holds two records that name the same local uuid, and the local document
        // must belong to the new one, not to "srv-1".
        QVERIFY(!created.isEmpty() && created != QLatin1String("srv-1"));
        QCOMPARE(l.title(created), QStringLiteral("Local title"));
        QCOMPARE(l.title("srv-1"), QStringLiteral("Server title"));
    }

    // The store has no group "g-unknown", so the page has nowhere to go. The step asks for a
    // restart instead of filing the documents under another group or saving a part of them.
    void aPageOfAnUnknownGroupIsRefusedWhole()
    {
        Library l;
        for (const char *id : {"u1", "u2"}) {
            QVariantMap record = serverDocument(id, id);
            record.insert("group_id", "g-unknown");
            l.service.putDocument(record);
        }
        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments, "g-unknown"),
                 QStringList {"restart:failed to save updates to group documents"});
        QCOMPARE(l.documentCount(), 0);
        QVERIFY(!l.byRemote("u1"));
        // The row count is read from the library file, so it also catches a sync row left behind
        // without a document in memory.
        QCOMPARE(l.remoteRows("u1"), 0);
    }

    // Four documents cover the cases: "d1" is deleted on the server alone, "d2" on both sides,
    // "d3" nowhere, and "Mine" has never been sent.
    void serverDeletions()
    {
        Library l;
        for (const char *id : {"d1", "d2", "d3"})
            l.service.putDocument(serverDocument(id, id));
        QCOMPARE(l.download(), (QStringList {"done", "done", "done"}));
        const Document::Pointer pending = l.byRemote("d2");
        l.library()->removeDocuments({pending}); // deletion not yet sent
        QVERIFY(l.store->removedDocumentUuids().contains("d2"));
        const Document::Pointer created = l.addLocal(QStringLiteral("Mine"));

        l.service.deleteDocument("d1");
        l.service.deleteDocument("d2");
        QCOMPARE(l.run(SynchronizeJob::GetRemovedDocuments), QStringList {"done"});
        QVERIFY(!l.byRemote("d1"));
        // A deletion that came from the server must not be queued as a removal to send back; its
        // sync row goes as well.
        QVERIFY(!l.store->removedDocumentUuids().contains("d1"));
        QCOMPARE(l.remoteRows("d1"), 0);
        // The user's own removal stays queued although the server has already dropped "d2";
        // clearing it is left to the upload's removal step.
        QVERIFY(l.store->removedDocumentUuids().contains("d2"));
        QCOMPARE(l.title("d3"), QStringLiteral("d3"));
        // A document without a server id cannot be named in the server's list of deletions, so it
        // has to survive the step.
        QVERIFY(l.store->localIdFromDocument(created) != 0);
    }

    void trashStateOfALocalChange_data()
    {
        QTest::addColumn<bool>("zoteroImport");
        QTest::addColumn<bool>("staysTrashed");
        // In both rows the document is trashed here and not on the server; the importer alone
        // decides which side wins.
        QTest::newRow("the user's trashing stays") << false << true;
        QTest::newRow("a Zotero web import follows the server") << true << false;
    }

    void trashStateOfALocalChange()
    {
        QFETCH(bool, zoteroImport);
        QFETCH(bool, staysTrashed);
        Library l;
        l.service.putDocument(serverDocument("d1", "One"));
        QCOMPARE(l.download(), (QStringList {"done", "done", "done"}));
        const Document::Pointer document = l.byRemote("d1");
        if (zoteroImport) {
            // While this guard lives, field changes count as the server's, so setting the importer
            // leaves no local edit. It ends with the block, before the trashing below, which has
            // to count as the user's change.
            const RemoteDataStore::ApplyingServerChanges applying(l.store.data());
            document->setFieldValue(DocumentEnums::ImporterField,
                                    QVariant::fromValue(DocumentEnums::ZoteroApiImporter));
        }
        document->setFieldValue(DocumentEnums::DeletionPendingField, true);

        // The server changes just the title, which brings the record into the next listing while
        // its trash state still says "not trashed".
        l.service.changeDocument("d1", {{"title", "One, revised"}});
        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        QCOMPARE(document->fieldValue<bool>(DocumentEnums::DeletionPendingField), staysTrashed);
        // The new title arrives in both rows: keeping the local trash state does not hold back the
        // record's other fields.
        QCOMPARE(l.title("d1"), QStringLiteral("One, revised"));
    }

    void conflictsGoToTheUser()
    {
        Library l;
        l.service.putDocument(serverDocument("d1", "Base"));
        QCOMPARE(l.download(), (QStringList {"done", "done", "done"}));
        const Document::Pointer document = l.byRemote("d1");
        const int id = l.store->localIdFromDocument(document);
        int asked = 0;
        QList<DocumentConflictResolver::ConflictData> shown;
        bool resolve = false;
        // With no context object the lambda runs directly inside the emit, so an answer given
        // there is in place before the step goes on. While resolve is false the handler only
        // records what it was shown and leaves the conflict open.
        QObject::connect(l.store.data(), &RemoteDataStore::conflictResolutionRequested,
                         [&](DocumentConflictResolver *resolver) {
                             ++asked;
                             QCOMPARE(resolver->countDocumentsWithConflicts(), 1);
                             QCOMPARE(resolver->documentsWithConflicts(), QList<int> {id});
                             shown.append(resolver->fetchConflictData(id));
                             if (resolve)
                                 resolver->resolveConflict(
                                         id, {{DocumentEnums::TitleField, QVariant("Chosen")}});
                         });

        // No conflict, no question.
        l.service.changeDocument("d1", {{"abstract", "From the server"}});
        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        // Only the server changed the abstract, so it is merged without asking.
        QCOMPARE(asked, 0);

        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Local"));
        l.service.changeDocument("d1", {{"title", "Server"}});
        // The title now has three different values: "Base" from the last exchange, "Local" here
        // and "Server" there. With no answer from the handler the step reports the conflict and
        // then aborts.
        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments),
                 (QStringList {"conflicts", "abort:unresolved document metadata conflicts"}));
        QCOMPARE(asked, 1);
        const auto &data = shown.first();
        QCOMPARE(data.baseValues.value(0).first, DocumentEnums::TitleField);
        QCOMPARE(data.baseValues.value(0).second.toString(), QStringLiteral("Base"));
        QCOMPARE(data.clashingValues.value(0).second.toString(), QStringLiteral("Server"));
        QCOMPARE(data.currentFields.value(DocumentEnums::TitleField).toString(),
                 QStringLiteral("Local"));
        // Until the user decides, the document goes on showing the local value.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("Local"));

        // Offered again at the next sync; the chosen value is sent next.
        resolve = true;
        // The server has not changed since, so the question comes from the conflict that was
        // stored, not from a new edit.
        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        QCOMPARE(asked, 2);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Chosen"));
        // "Chosen" differs from the server's "Server", so the resolved field counts as a local
        // change still to be sent.
        QVERIFY(l.store->modifiedDocumentIds().contains(id));
        QCOMPARE(l.store->mergeDataMapper()->countDocumentsWithConflicts(), 0);

        // The chosen value goes out with the next upload, and stays.
        QCOMPARE(l.run(SynchronizeJob::ModifyDocuments), QStringList {"done"});
        QCOMPARE(l.service.documents().value("d1").record.value("title").toString(),
                 QStringLiteral("Chosen"));
        QCOMPARE(l.service.documentChanges.size(), 1);
        // The abstract came from the server and is left out of the change; only the title the user
        // decided on is sent.
        QCOMPARE(l.service.documentChanges.first().second.keys(), QStringList {"title"});
        QCOMPARE(l.store->documentStatus(id), RemoteEnums::ObjectUnchanged);
        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"done"});
        // Downloading the record that the upload has just changed must not raise the same conflict
        // again.
        QCOMPARE(asked, 2);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Chosen"));
    }

    // A broken page 3 of 5 leaves nothing of it; the next sync ends with
    // every document once.
    void aBrokenPageIsListedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The first row is a successful status with cut-off JSON, the second an error status with
        // valid JSON, so both parsing and status handling are covered.
        QTest::newRow("unparsable") << 200 << QByteArray("[{\"id\":");
        QTest::newRow("500") << 500 << QByteArray("{}");
    }

    // The library is closed (the program quits) while a page of a sync is
    // on its way: the page arrives after the store went and reaches nothing.
    void aPageArrivingAfterTheStoreWentReachesNothing()
    {
        Library l;
        for (int i = 1; i <= 5; ++i)
            l.service.putDocument(serverDocument(QStringLiteral("d%1").arg(i),
                                                 QStringLiteral("Paper %1").arg(i)));
        const int delayMs = TestTime::scaled(300);
        int listings = 0;
        // Returning false leaves the request to the service; returning true sends the response
        // filled in here. Only document listings are held back, so the steps before them run at
        // normal speed.
        l.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *response) {
            if (request.method != "GET" || request.path() != StatefulWebService::documentsPath())
                return false;
            // The page is built at once from the service's records and only its delivery waits, so
            // a complete, valid answer is already under way when the store goes.
            ++listings;
            *response = ApiTestEnvironment::response(
                    l.service.WebServiceLibrary::answer(ApiTestEnvironment::call(request)));
            response->delayMs = delayMs;
            return true;
        };
        // The sync is started directly on the store because l.sync() would wait for its end.
        l.store->sync(SyncManager::FullSync);
        QVERIFY(TestTime::waitFor([&] { return listings > 0; }, 30000));
        // The listing has been received but its answer is still held, so the store is destroyed in
        // the middle of the step.
        l.store.reset();
        // Long enough for the held answer and whatever it would start.
        QTest::qWait(3 * delayMs);
        // A second listing would mean that the late page had still driven the sync on to another
        // request.
        QCOMPARE(listings, 1);

        // The hook is removed before reopening so that the next sync gets its pages without delay.
        l.service.intercept = nullptr;
        l.open();
        // The same folder is opened again, so a count of zero shows that nothing of the late page
        // was written to the file.
        QCOMPARE(l.documentCount(), 0);
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.documentCount(), 5);
    }

    void aBrokenPageIsListedAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Library l;
        for (int i = 1; i <= 450; ++i)
            l.service.putDocument(
                    serverDocument(QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("Paper %1").arg(i)));
        // The third listing request gets the broken answer. With 450 records in five pages, the
        // pages hold 100 each and the last one 50.
        l.service.fault(StatefulWebService::documentsPath(), 3,
                        TestHttpServer::text(status, body, "application/json"));
        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments), QStringList {"failed"});
        // Pages 1 and 2 were saved before the failure and stay: 2 × 100 = 200 documents.
        QCOMPARE(l.documentCount(), 200);
        // The token must not advance after a failed run. Otherwise the next sync would ask only
        // for later changes and the 250 documents not yet fetched would never come.
        QVERIFY(SyncTokenMapper::isDefaultToken(
                l.store->syncTokenMapper()->lastSyncToken(0, SyncTokenMapper::DocumentsModified)));

        // This run lists everything from the start, so it meets the 200 documents already here and
        // must match them by server id.
        QCOMPARE(l.download(), (QStringList {"done", "done", "done"}));
        QCOMPARE(l.documentCount(), 450);
        QSet<QString> uuids;
        for (const Document::Pointer &document : l.library()->documents())
            uuids.insert(l.store->remoteUuidFromDocument(document));
        // The count alone could hide a duplicate next to a missing document; 450 different server
        // ids among 450 documents rule that out.
        QCOMPARE(uuids.size(), 450);
    }
};

// The .moc file is included at the end because a Q_OBJECT class declared in a source file needs
// its generated code compiled in the same file, after the class.
CORVANTA_TEST_CLASS(DocumentDownloadTest)
#include "tst_DocumentDownload.moc"
