#include "common/TestRegistry.h"
#include "data/sync/SyncedLibrary.h"

#include "data/DataCleaner.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/MergeDataMapper.h"
#include "data/SharedGroup.h"
#include "remote/OApiRequestDocuments.h"
#include "shared/sqlite/SqliteWriteFaults.h"

#include <QPointer>

using namespace SyncedLibrary;

namespace {

// A documents request that sends nothing: the test answers it.
class HeldDocumentsRequest : public OApiRequestDocuments
{
public:
    void createDocument(const OApiUserDocument &document) override { sent = document; }

    void answer(const QString &id)
    {
        OApiUserDocument result = sent;
        result.setId(id);
        result.setCreated(QStringLiteral("2024-05-06T07:08:09.000Z"));
        emit createDocumentResult(result, {});
        emit finished();
    }

    OApiUserDocument sent;
};

// The synced document "d1" after its move into the trash (or out of it)
// failed with 500; when the move reached the server, the server made it and
// only the answer was lost. Null when a step went otherwise.
Document::Pointer documentAfterALostTrashMove(Library &l, bool toTrash, bool reachServer)
{
    l.service.putDocument(serverDocument("d1", "Title"), !toTrash);
    if (!l.sync(SyncManager::FullSync) || !l.byRemote("d1"))
        return {};
    l.service.intercept = [&l, reachServer](const TestHttpServer::Request &request,
                                            TestHttpServer::Response *response) {
        const QByteArray path = request.path();
        if (request.method != "POST" || !(path.endsWith("/trash/") || path.endsWith("/restore/")))
            return false;
        if (reachServer) {
            const QString id = QString::fromUtf8(path.split('/').value(2));
            const StatefulWebService::StoredDocument stored = l.service.documents().value(id);
            l.service.putDocument(stored.record, !stored.trashed);
        }
        *response = ApiTestEnvironment::json(500, QVariantMap());
        return true;
    };
    l.byRemote("d1")->setFieldValue(DocumentEnums::DeletionPendingField, toTrash);
    const QStringList reports
            = l.run(toTrash ? SynchronizeJob::TrashDocuments : SynchronizeJob::UntrashDocuments);
    l.service.intercept = nullptr;
    if (reports != QStringList {"error:500", "failed"}
        || l.service.documents().value("d1").trashed != (reachServer ? toTrash : !toTrash))
        return {};
    return l.byRemote("d1");
}

// "d1" after the library was opened again as after a stopped sync, which
// repairs it.
Document::Pointer documentAfterARestart(Library &l)
{
    DataCleaner::markForRepair(LibraryFile::database(l.store.data()));
    l.open();
    return l.byRemote("d1");
}

bool inTrash(const Document::Pointer &document)
{
    return document->fieldValue<bool>(DocumentEnums::DeletionPendingField);
}

class HeldRequestsAction : public DocumentsBatchSyncAction
{
public:
    using DocumentsBatchSyncAction::DocumentsBatchSyncAction;

    QList<QPointer<HeldDocumentsRequest>> requests;

protected:
    OApiRequestDocuments *newDocumentsRequest() override
    {
        auto *request = new HeldDocumentsRequest;
        requests.append(request);
        return request;
    }
};

} // namespace

class DocumentUploadTest : public QObject
{
    Q_OBJECT

private slots:
    void creationTakesTheServersIdentity()
    {
        Library l;
        const Document::Pointer document = l.addLocal(QStringLiteral("Mine"));
        auto *folder = new Folder(QStringLiteral("Reading"), nullptr, l.library(), nullptr, false);
        l.library()->addFolder(folder);
        document->addToFolder(folder);
        const Document::Pointer imported = l.addLocal(QStringLiteral("From Zotero"));
        {
            const RemoteDataStore::ApplyingServerChanges applying(l.store.data());
            imported->setFieldValue(DocumentEnums::ImporterField,
                                    QVariant::fromValue(DocumentEnums::ZoteroApiImporter));
        }
        QCOMPARE(l.run(SynchronizeJob::CreateDocuments), QStringList {"done"});

        QCOMPARE(l.service.documents().size(), 1);
        const QString id = l.remoteUuid(document);
        QCOMPARE(id, QStringLiteral("new-0001"));
        QCOMPARE(localUuidOf(l.onServer(id)),
                 bare(document->fieldValue<QString>(DocumentEnums::UuidField)));
        QCOMPARE(l.onServer(id).value("title").toString(), QStringLiteral("Mine"));
        QCOMPARE(document->fieldValue<QDateTime>(DocumentEnums::AddedField).toUTC(),
                 QDateTime::fromString(l.onServer(id).value("created").toString(),
                                       Qt::ISODateWithMs));
        // The server's time is no local change.
        QCOMPARE(l.store->documentStatus(l.id(document)), RemoteEnums::ObjectUnchanged);
        QVERIFY(!l.store->modifiedDocumentIds().contains(l.id(document)));
        QVERIFY(!l.store->addedDocumentIds().contains(l.id(document)));
        QVERIFY(l.store->mergeDataMapper()->fetchVersion(l.id(document)) > 0);
        QCOMPARE(l.store->mergeDataMapper()->fetchBaseFolders(l.id(document)),
                 QList<int> {l.store->idFromFolder(folder)});
        QCOMPARE(l.rows(QStringLiteral("SELECT COUNT(*) FROM RemoteDocuments WHERE remoteUuid = "
                                       "'new-0001' AND status = 'ObjectUnchanged'")),
                 1);

        // Nothing left to send.
        const int posts = l.requests("POST");
        QCOMPARE(l.upload(), allDone(5));
        QCOMPARE(l.requests("POST"), posts);
        QCOMPARE(l.service.documents().size(), 1);
    }

    // The date added is the service's record of when the document reached
    // the library, whichever step brings it; one row per step. A creation
    // gives the service the date the document was added here (a library
    // uploaded afresh, after a restore, keeps its dates); a download brings
    // a date the service holds over one kept here.
    void addedIsTheServicesRecord_data()
    {
        QTest::addColumn<bool>("byCreation");
        QTest::newRow("the answer to the creation") << true;
        QTest::newRow("a download of a document known here") << false;
    }

    void addedIsTheServicesRecord()
    {
        QFETCH(bool, byCreation);
        Library l;
        const QDateTime addedHere(QDate(2016, 3, 4), QTime(9, 30), Qt::UTC);
        Document::Pointer document;
        QString id;
        if (byCreation) {
            document = l.addLocal(QStringLiteral("Imported here"));
            document->setFieldValue(DocumentEnums::AddedField, addedHere);
            QCOMPARE(l.run(SynchronizeJob::CreateDocuments), QStringList {"done"});
            id = l.remoteUuid(document);
        } else {
            id = QStringLiteral("d1");
            QVariantMap record = serverDocument(id, QStringLiteral("From the service"));
            record.insert(QStringLiteral("created"), QStringLiteral("2019-07-08T10:11:12.000Z"));
            l.service.putDocument(record);
            QCOMPARE(l.download(), allDone(3));
            document = l.byRemote(id);
            QVERIFY(document);
            // A date kept here, as a library synced before may hold.
            {
                const RemoteDataStore::ApplyingServerChanges applying(l.store.data());
                document->setFieldValue(DocumentEnums::AddedField, addedHere);
            }
            l.service.changeDocument(id, {{"title", "Changed there"}});
            QCOMPARE(l.download(), allDone(3));
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                     QStringLiteral("Changed there"));
        }
        const QDateTime created = QDateTime::fromString(l.onServer(id).value("created").toString(),
                                                        Qt::ISODateWithMs);
        QVERIFY(created.isValid());
        if (byCreation)
            QCOMPARE(created, addedHere);
        else
            QVERIFY(created != addedHere);
        QCOMPARE(document->fieldValue<QDateTime>(DocumentEnums::AddedField).toUTC(), created);
        // Taking the service's date is no change of this machine's.
        QVERIFY(!l.store->modifiedDocumentIds().contains(l.id(document)));
    }

    // A document imported on one machine shows the same date added on a
    // second machine of the account once each has synced, and again after
    // the first one syncs once more.
    void twoMachinesShowTheSameAdded()
    {
        Library l;
        const QDateTime importedAt(QDate(2016, 3, 4), QTime(9, 30), Qt::UTC);
        const Document::Pointer imported = l.addLocal(QStringLiteral("Imported PDF"));
        imported->setFieldValue(DocumentEnums::AddedField, importedAt);
        QVERIFY(l.sync(SyncManager::FullSync));
        const QString id = l.remoteUuid(imported);
        QVERIFY(!id.isEmpty());
        const QDateTime onFirst
                = imported->fieldValue<QDateTime>(DocumentEnums::AddedField).toUTC();
        const QString firstFolder = l.dir.path();

        QTemporaryDir second;
        QVERIFY(second.isValid());
        l.open(second.path());
        QVERIFY(l.sync(SyncManager::FullSync));
        const Document::Pointer onSecond = l.byRemote(id);
        QVERIFY(onSecond);
        QCOMPARE(onSecond->fieldValue<QDateTime>(DocumentEnums::AddedField).toUTC(), onFirst);
        QCOMPARE(onFirst,
                 QDateTime::fromString(l.onServer(id).value("created").toString(),
                                       Qt::ISODateWithMs));

        l.open(firstFolder);
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.byRemote(id)->fieldValue<QDateTime>(DocumentEnums::AddedField).toUTC(), onFirst);
    }

    // Thirty creations keep ten requests under way; answers in any order
    // reach their own documents.
    void tenInFlightAndAnswersMatchedByDocument()
    {
        Library l;
        const QList<Document::Pointer> documents = l.addLocal(30);
        StepReportDriver driver;
        auto *action = new HeldRequestsAction(SynchronizeJob::CreateDocuments, QString(),
                                              l.store.data(), &driver);
        action->setInProgress(true);
        action->start();
        QCOMPARE(action->requests.size(), 10);

        int answered = 0;
        while (answered < 30) {
            // The requests under way, answered last first.
            QList<HeldDocumentsRequest *> open;
            for (const auto &request : qAsConst(action->requests))
                if (request && !request->property("answered").toBool())
                    open.append(request);
            QVERIFY(open.size() <= 10);
            QCOMPARE(open.size(), qMin(10, 30 - answered));
            for (int i = open.size() - 1; i >= 0; --i) {
                open[i]->setProperty("answered", true);
                open[i]->answer(QStringLiteral("srv-")
                                + localUuidOf(OApiUserDocument::toQVariant(open[i]->sent, false)));
                ++answered;
            }
        }
        QTRY_COMPARE(driver.reports, QStringList {"done"});
        QCOMPARE(action->requests.size(), 30);
        for (const Document::Pointer &document : documents) {
            QCOMPARE(l.remoteUuid(document),
                     QStringLiteral("srv-")
                             + bare(document->fieldValue<QString>(DocumentEnums::UuidField)));
            QCOMPARE(l.store->documentStatus(l.id(document)), RemoteEnums::ObjectUnchanged);
        }
        QVERIFY(l.store->addedDocumentIds().isEmpty());
        delete action;
    }

    // Creations answered after their run was aborted are still recorded (the
    // server made them); once the store is going, answers reach nothing.
    void answersAfterAnAbortAreKeptUntilTheStoreGoes()
    {
        Library l;
        const QList<Document::Pointer> documents = l.addLocal(3);
        StepReportDriver driver;
        auto *action = new HeldRequestsAction(SynchronizeJob::CreateDocuments, QString(),
                                              l.store.data(), &driver);
        action->setInProgress(true);
        action->start();
        QCOMPARE(action->requests.size(), 3);
        const auto answer = [&](int index) {
            HeldDocumentsRequest *request = action->requests.at(index);
            QVERIFY(request);
            request->answer(QStringLiteral("srv-")
                            + localUuidOf(OApiUserDocument::toQVariant(request->sent, false)));
        };
        const auto recorded = [&] {
            int count = 0;
            for (const Document::Pointer &document : documents)
                count += l.remoteUuid(document).isEmpty() ? 0 : 1;
            return count;
        };

        action->setInProgress(false);
        action->abandon();
        answer(0);
        QCOMPARE(recorded(), 1);

        action->detach();
        answer(1);
        answer(2);
        QTest::qWait(50);
        QCOMPARE(recorded(), 1);
        QVERIFY(driver.reports.isEmpty());
        // The requests still go away once answered.
        QTRY_VERIFY(!action->requests.at(1) && !action->requests.at(2));
        delete action;
    }

    // A creation whose answer was not recorded is sent again only after the
    // download had the chance to link the server's copy, so each document
    // reaches the server once; every other one of the batch stays recorded.
    void anUnrecordedCreationWaitsForTheDownload_data()
    {
        QTest::addColumn<bool>("reachedServer");
        QTest::newRow("request failed") << false;
        QTest::newRow("answer lost") << true;
    }

    void anUnrecordedCreationWaitsForTheDownload()
    {
        QFETCH(bool, reachedServer);
        Library l;
        const QList<Document::Pointer> documents = l.addLocal(10);
        int posts = 0;
        l.service.intercept
                = [&](const TestHttpServer::Request &request, TestHttpServer::Response *response) {
                      if (request.method != "POST" || ++posts != 7)
                          return false;
                      if (reachedServer) {
                          // The document is created, then the answer is lost.
                          QVariantMap record = JsonUtils::parseObject(request.body);
                          record.insert("id", "lost-1");
                          l.service.putDocument(record);
                      }
                      *response = ApiTestEnvironment::json(500, QVariantMap());
                      return true;
                  };

        QCOMPARE(l.run(SynchronizeJob::CreateDocuments), (QStringList {"error:500", "failed"}));
        // The answers still under way are recorded as they come.
        QTRY_COMPARE(
                l.rows("SELECT COUNT(*) FROM RemoteDocuments WHERE status = 'ObjectUnchanged'"), 9);
        QList<Document::Pointer> unrecorded;
        for (const Document::Pointer &document : documents) {
            if (l.remoteUuid(document).isEmpty())
                unrecorded.append(document);
        }
        QCOMPARE(unrecorded.size(), 1);
        QCOMPARE(l.service.documents().size(), reachedServer ? 10 : 9);
        QVERIFY(l.store->unconfirmedCreations().contains(l.id(unrecorded.first())));

        // A push sync does not send it again; nor does a restarted program.
        QVERIFY(l.sync(SyncManager::PushSync));
        QCOMPARE(l.service.documents().size(), reachedServer ? 10 : 9);
        l.open();
        QVERIFY(l.sync(SyncManager::PushSync));
        QCOMPARE(l.service.documents().size(), reachedServer ? 10 : 9);

        // A full sync links the server's copy or sends the document.
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.service.documents().size(), 10);
        const QList<Document::Pointer> reopened = l.library()->documents().values();
        QCOMPARE(reopened.size(), 10);
        l.verifyEachOnceOnServer(reopened);
        QVERIFY(l.store->addedDocumentIds().isEmpty());
        QVERIFY(l.store->unconfirmedCreations().isEmpty());
    }

    void removalsAndTrash()
    {
        Library l;
        for (const char *id : {"d1", "d2", "d3", "d4"})
            l.service.putDocument(serverDocument(id, id), QByteArray(id) == "d2");
        QCOMPARE(l.download(), allDone(3));
        const auto local = [&](const QString &id) { return l.store->documentFromRemoteUuid(id); };
        QVERIFY(local("d2")->fieldValue<bool>(DocumentEnums::DeletionPendingField));

        // d1 is already gone on the server; d2 lies in the server's trash.
        l.service.deleteDocument("d1");
        l.library()->removeDocuments({local("d1"), local("d2")});
        local("d3")->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QCOMPARE(l.run(SynchronizeJob::RemoveDocuments), QStringList {"done"});
        QVERIFY(l.store->removedDocumentUuids().isEmpty());
        QCOMPARE(l.rows("SELECT COUNT(*) FROM RemoteDocuments WHERE remoteUuid IN ('d1', 'd2')"),
                 0);
        QVERIFY(l.service.documents().value("d2").deleted);
        QCOMPARE(l.service.api.server.requestsTo("/trash/d2/").size(), 1);

        QCOMPARE(l.run(SynchronizeJob::TrashDocuments), QStringList {"done"});
        QVERIFY(l.service.documents().value("d3").trashed);
        QCOMPARE(l.run(SynchronizeJob::TrashDocuments), QStringList {"done"});
        QCOMPARE(l.service.api.server.requestsTo("/documents/d3/trash/").size(), 1);

        local("d3")->setFieldValue(DocumentEnums::DeletionPendingField, false);
        QCOMPARE(l.run(SynchronizeJob::UntrashDocuments), QStringList {"done"});
        QVERIFY(!l.service.documents().value("d3").trashed);
        QCOMPARE(l.upload(), allDone(5));
        QCOMPARE(l.service.api.server.requestsTo("/trash/d3/restore/").size(), 1);
        QVERIFY(!l.service.documents().value("d4").trashed);
    }

    // A group that may not sync documents sends only removals; the rest
    // waits until it may.
    void aFrozenGroupSendsOnlyRemovals()
    {
        Library l;
        auto *group = new SharedGroup("Lab", qobject_cast<LibraryGroup *>(l.library()), nullptr,
                                      l.store.data());
        QVERIFY(l.store->addGroupForTests(group));
        const QString uuid = group->remoteUuid();
        for (const char *id : {"g1", "g2", "g3"}) {
            QVariantMap record = serverDocument(id, id);
            record.insert("group_id", uuid);
            l.service.putDocument(record);
        }
        QCOMPARE(l.run(SynchronizeJob::GetNewAndModifiedDocuments, uuid), QStringList {"done"});
        const Document::Pointer added = Document::create();
        added->setFieldValue(DocumentEnums::TitleField, QStringLiteral("New"));
        group->addDocuments({added});
        l.byRemote("g1")->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Edited"));
        l.byRemote("g2")->setFieldValue(DocumentEnums::DeletionPendingField, true);
        group->removeDocuments({l.byRemote("g3")});
        group->setFrozen(true);

        const auto uploadGroup = [&] {
            QStringList reports;
            for (auto action :
                 {SynchronizeJob::CreateDocuments, SynchronizeJob::UntrashDocuments,
                  SynchronizeJob::ModifyDocuments, SynchronizeJob::RemoveDocuments,
                  SynchronizeJob::TrashDocuments})
                reports += l.run(action, uuid);
            return reports;
        };
        QCOMPARE(uploadGroup(), allDone(5));
        QCOMPARE(l.requests("POST") + l.requests("PATCH"), 0);
        QVERIFY(l.service.documents().value("g3").deleted);
        QVERIFY(!l.service.documents().value("g2").trashed);
        QCOMPARE(l.service.documents().size(), 3);

        group->setFrozen(false);
        QCOMPARE(uploadGroup(), allDone(5));
        QCOMPARE(l.service.documents().size(), 4);
        QCOMPARE(l.onServer("g1").value("title").toString(), QStringLiteral("Edited"));
        QVERIFY(l.service.documents().value("g2").trashed);
        QCOMPARE(l.onServer(l.remoteUuid(added)).value("group_id").toString(), uuid);
    }

    // A change sends the keys of the fields changed since the last exchange
    // and nothing else; the server keeps what the user never touched.
    void aChangeSendsOnlyTheChangedKeys()
    {
        Library l;
        QVariantMap record = serverDocument("d1", "Title");
        record.insert("abstract", "Abstract");
        record.insert("pages", "1-10");
        record.insert("profile_id", "self-1");
        record.insert("identifiers", QVariantMap {{"doi", "10.1/a"}, {"isbn", "123"}});
        record.insert("tags", QStringList {"a", "b"});
        l.service.putDocument(record);
        QCOMPARE(l.download(), allDone(3));
        const Document::Pointer document = l.store->documentFromRemoteUuid("d1");
        const QDateTime lastChange = l.service.documents().value("d1").changed;

        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("New title"));
        document->setFieldValue(DocumentEnums::PagesField, QString());
        document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1/b"));
        QVERIFY(l.store->modifiedDocumentIds().contains(l.id(document)));
        QCOMPARE(l.run(SynchronizeJob::ModifyDocuments), QStringList {"done"});

        QCOMPARE(l.service.documentChanges.size(), 1);
        const QVariantMap sent = l.service.documentChanges.first().second;
        QCOMPARE(sent.keys(), (QStringList {"identifiers", "pages", "title"}));
        QCOMPARE(sent.value("title").toString(), QStringLiteral("New title"));
        QVERIFY(sent.value("pages").isNull());
        QCOMPARE(sent.value("identifiers").toMap(),
                 (QVariantMap {{"doi", "10.1/b"}, {"isbn", "123"}}));
        const auto patches = l.service.api.server.requestsTo("/documents/d1/");
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().header("if-unmodified-since"),
                 StatefulWebService::httpDate(lastChange));

        const QVariantMap stored = l.onServer("d1");
        QCOMPARE(stored.value("abstract").toString(), QStringLiteral("Abstract"));
        QCOMPARE(stored.value("profile_id").toString(), QStringLiteral("self-1"));
        QVERIFY(!stored.contains("pages"));
        QCOMPARE(l.store->documentStatus(l.id(document)), RemoteEnums::ObjectUnchanged);
        QVERIFY(!l.store->modifiedDocumentIds().contains(l.id(document)));
        QCOMPARE(qint64(l.store->mergeDataMapper()->fetchVersion(l.id(document))),
                 QDateTime::fromString(stored.value("last_modified").toString(), Qt::ISODateWithMs)
                         .toMSecsSinceEpoch());

        // Nothing new, nothing sent; the next download changes nothing.
        QCOMPARE(l.upload(), allDone(5));
        QCOMPARE(l.service.documentChanges.size(), 1);
        QCOMPARE(l.download(), allDone(3));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("New title"));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::PagesField), QString());
    }

    // A public folder clears the web-index mark of the documents in it. When
    // the library's own load does that (the folder became public while the
    // library was closed), the change is sent as the user's edit would be.
    void aMarkClearedByAPublicFolderAtOpenIsSent()
    {
        Library l;
        QVariantMap record = serverDocument("d1", "Hidden paper");
        record.insert("hidden", true);
        l.service.putDocument(record);
        QCOMPARE(l.download(), allDone(3));
        Document::Pointer document = l.store->documentFromRemoteUuid("d1");
        QVERIFY(document);
        QVERIFY(document->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField));
        auto *folder = new Folder(QStringLiteral("Shown"), nullptr, l.store->groupFromId(0),
                                  nullptr, false);
        l.store->groupFromId(0)->addFolders({folder});
        folder->accept({document});
        QVERIFY(document->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField));
        QVERIFY(!l.store->modifiedDocumentIds().contains(l.id(document)));
        QVERIFY(SqliteUtils::exec(LibraryFile::database(l.store.data()),
                                  QStringLiteral("UPDATE Folders SET access = 'PublicAccess'")));
        l.store->commitAutoTransaction();

        l.open();
        document = l.store->documentFromRemoteUuid("d1");
        QVERIFY(document);
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField));
        QVERIFY(l.store->modifiedDocumentIds().contains(l.id(document)));
        QCOMPARE(l.run(SynchronizeJob::ModifyDocuments), QStringList {"done"});
        QCOMPARE(l.service.documentChanges.size(), 1);
        QCOMPARE(l.service.documentChanges.first().second.keys(), QStringList {"hidden"});
        QCOMPARE(l.onServer("d1").value("hidden").toBool(), false);

        // Sent once: the next open finds nothing to record.
        l.open();
        document = l.store->documentFromRemoteUuid("d1");
        QVERIFY(!l.store->modifiedDocumentIds().contains(l.id(document)));
        QCOMPARE(l.upload(), allDone(5));
        QCOMPARE(l.service.documentChanges.size(), 1);
    }

    // The server refuses a change made against an older copy; the restarted
    // sync merges the server's change and then sends the local one.
    void aRefusedChangeIsMergedThenSent()
    {
        Library l;
        l.service.putDocument(serverDocument("d1", "Title"));
        QVERIFY(l.sync(SyncManager::FullSync));
        const Document::Pointer document = l.store->documentFromRemoteUuid("d1");
        QVERIFY(document);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Local title"));

        // The server's copy changes between the download and the upload.
        int patches = 0;
        l.service.intercept
                = [&](const TestHttpServer::Request &request, TestHttpServer::Response *) {
                      if (request.method == "PATCH" && ++patches == 1)
                          l.service.changeDocument("d1", {{"abstract", "From the server"}});
                      return false;
                  };
        QSignalSpy restarted(l.store.data(), &RemoteDataStore::syncRestarted);
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(restarted.count(), 1);
        QCOMPARE(patches, 2);
        QCOMPARE(l.onServer("d1").value("title").toString(), QStringLiteral("Local title"));
        QCOMPARE(l.onServer("d1").value("abstract").toString(), QStringLiteral("From the server"));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::AbstractField),
                 QStringLiteral("From the server"));
        QCOMPARE(l.store->documentStatus(l.id(document)), RemoteEnums::ObjectUnchanged);
    }

    // A document removed while its creation is under way does not stay on
    // the server.
    void aDocumentRemovedDuringItsCreationGoesFromTheServer()
    {
        Library l;
        const Document::Pointer document = l.addLocal(QStringLiteral("Short-lived"));
        l.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *) {
            if (request.method == "POST") {
                l.library()->removeDocuments({document});
                l.service.intercept = nullptr;
            }
            return false;
        };
        QCOMPARE(l.run(SynchronizeJob::CreateDocuments), QStringList {"done"});
        QCOMPARE(l.service.documents().size(), 1);
        QVERIFY(l.store->removedDocumentUuids().contains("new-0001"));
        // It survives the repair after an interrupted sync.
        DataCleaner::markForRepair(LibraryFile::database(l.store.data()));
        l.open();
        QCOMPARE(l.store->removedDocumentUuids(), QSet<QString> {"new-0001"});

        QCOMPARE(l.upload(), allDone(5));
        QVERIFY(l.service.documents().value("new-0001").deleted);
        QVERIFY(l.store->removedDocumentUuids().isEmpty());
        QCOMPARE(l.rows("SELECT COUNT(*) FROM RemoteDocuments"), 0);
    }

    // A move into or out of the trash is a change of the server's copy: a
    // later edit of that document is accepted once the download brought
    // the moved copy back, instead of being refused at every sync.
    void anEditAfterATrashMoveIsSent_data()
    {
        QTest::addColumn<bool>("trashed");
        QTest::newRow("moved to the trash") << true;
        QTest::newRow("taken out of the trash") << false;
    }

    void anEditAfterATrashMoveIsSent()
    {
        QFETCH(bool, trashed);
        Library l;
        l.service.putDocument(serverDocument("d1", "Title"), !trashed);
        QVERIFY(l.sync(SyncManager::FullSync));
        const Document::Pointer document = l.store->documentFromRemoteUuid("d1");
        QVERIFY(document);
        document->setFieldValue(DocumentEnums::DeletionPendingField, trashed);
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.service.documents().value("d1").trashed, trashed);

        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Edited"));
        QVERIFY(l.sync(SyncManager::FullSync));
        if (trashed) {
            // An edit in the trash waits until the document leaves it.
            QCOMPARE(l.onServer("d1").value("title").toString(), QStringLiteral("Title"));
            document->setFieldValue(DocumentEnums::DeletionPendingField, false);
            QVERIFY(l.sync(SyncManager::FullSync));
        }
        QCOMPARE(l.onServer("d1").value("title").toString(), QStringLiteral("Edited"));
        QVERIFY(!l.service.documents().value("d1").trashed);
        QCOMPARE(l.store->documentStatus(l.id(document)), RemoteEnums::ObjectUnchanged);
    }

    // A trash move whose answer was lost (or whose request failed), undone
    // locally before the next sync: the move back reaches the server, also
    // across a restart and when the lost request lands only later, instead
    // of the download taking the lost move for the server's own change.
    void aMoveBackAfterALostTrashMoveIsSent_data()
    {
        QTest::addColumn<bool>("toTrash");
        QTest::addColumn<bool>("reachedServer");
        QTest::addColumn<bool>("landsLate");
        QTest::addColumn<bool>("reopen");
        QTest::newRow("trashing lost, restored") << true << true << false << false;
        QTest::newRow("trashing lost, restored after a restart") << true << true << false << true;
        QTest::newRow("restoring lost, trashed again") << false << true << false << false;
        QTest::newRow("restoring lost, trashed again after a restart")
                << false << true << false << true;
        QTest::newRow("trashing failed, restored") << true << false << false << true;
        QTest::newRow("trashing lands after the sync, restored") << true << false << true << true;
        QTest::newRow("restoring lands after the sync, trashed again")
                << false << false << true << false;
    }

    void aMoveBackAfterALostTrashMoveIsSent()
    {
        QFETCH(bool, toTrash);
        QFETCH(bool, reachedServer);
        QFETCH(bool, landsLate);
        QFETCH(bool, reopen);
        Library l;
        Document::Pointer document = documentAfterALostTrashMove(l, toTrash, reachedServer);
        QVERIFY(document);
        if (reopen) {
            document = documentAfterARestart(l);
            QVERIFY(document);
        }

        document->setFieldValue(DocumentEnums::DeletionPendingField, !toTrash);
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(inTrash(document), !toTrash);
        QCOMPARE(l.service.documents().value("d1").trashed, !toTrash);
        if (landsLate) {
            const StatefulWebService::StoredDocument stored = l.service.documents().value("d1");
            l.service.putDocument(stored.record, toTrash);
            QVERIFY(l.sync(SyncManager::FullSync));
            QCOMPARE(inTrash(document), !toTrash);
            QCOMPARE(l.service.documents().value("d1").trashed, !toTrash);
        }
        if (reachedServer || landsLate)
            QCOMPARE(l.rows("SELECT COUNT(*) FROM UnconfirmedTrashMoves"), 0);

        // Settled: a restarted program syncs without moving it again.
        l.open();
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(inTrash(l.byRemote("d1")), !toTrash);
        QCOMPARE(l.service.documents().value("d1").trashed, !toTrash);
        QCOMPARE(l.store->documentStatus(l.id(l.byRemote("d1"))), RemoteEnums::ObjectUnchanged);
    }

    // A document removed after a trash move whose answer was lost goes from
    // the server, on whichever side of the trash the server holds it; one
    // already gone there counts as removed.
    void aRemovalAfterALostTrashMoveReachesTheServer_data()
    {
        QTest::addColumn<bool>("toTrash");
        QTest::addColumn<bool>("reachedServer");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("goneOnServer");
        QTest::newRow("trashing lost") << true << true << false << false;
        QTest::newRow("trashing lost, removed after a restart") << true << true << true << false;
        QTest::newRow("trashing failed") << true << false << true << false;
        QTest::newRow("restoring lost") << false << true << false << false;
        QTest::newRow("restoring failed") << false << false << false << false;
        QTest::newRow("trashing lost, gone on the server") << true << true << false << true;
    }

    void aRemovalAfterALostTrashMoveReachesTheServer()
    {
        QFETCH(bool, toTrash);
        QFETCH(bool, reachedServer);
        QFETCH(bool, reopen);
        QFETCH(bool, goneOnServer);
        Library l;
        Document::Pointer document = documentAfterALostTrashMove(l, toTrash, reachedServer);
        QVERIFY(document);
        if (goneOnServer)
            l.service.deleteDocument("d1");
        if (reopen) {
            document = documentAfterARestart(l);
            QVERIFY(document);
        }

        l.library()->removeDocuments({document});
        QCOMPARE(l.upload(), allDone(5));
        QVERIFY(l.service.documents().value("d1").deleted);
        QVERIFY(l.store->removedDocumentUuids().isEmpty());
        QCOMPARE(l.rows("SELECT COUNT(*) FROM RemoteDocuments"), 0);
        QCOMPARE(l.rows("SELECT COUNT(*) FROM UnconfirmedTrashMoves"), 0);
        if (!goneOnServer)
            QCOMPARE(l.service.api.server.requestsTo("/documents/d1/").size()
                             + l.service.api.server.requestsTo("/trash/d1/").size(),
                     reachedServer ? 1 : 2);
    }

    // A document removed before the download linked the copy that its lost
    // creation left on the server does not come back: the server's copy is
    // removed, and the removal is kept across restarts until then.
    void aRemovedUnconfirmedCreationGoesFromTheServer_data()
    {
        QTest::addColumn<bool>("restartBeforeRemoval");
        QTest::addColumn<bool>("restartAfterRemoval");
        QTest::addColumn<bool>("trashedOnServer");
        QTest::newRow("same session") << false << false << false;
        QTest::newRow("removed after a restart") << true << false << false;
        QTest::newRow("restarted after the removal") << true << true << false;
        QTest::newRow("server copy in the trash") << true << true << true;
    }

    void aRemovedUnconfirmedCreationGoesFromTheServer()
    {
        QFETCH(bool, restartBeforeRemoval);
        QFETCH(bool, restartAfterRemoval);
        QFETCH(bool, trashedOnServer);
        Library l;
        l.addLocal(QStringLiteral("Short-lived"));
        l.service.intercept
                = [&](const TestHttpServer::Request &request, TestHttpServer::Response *response) {
                      if (request.method != "POST")
                          return false;
                      // The document is created, then the answer is lost.
                      QVariantMap record = JsonUtils::parseObject(request.body);
                      record.insert("id", "lost-1");
                      l.service.putDocument(record, trashedOnServer);
                      *response = ApiTestEnvironment::json(500, QVariantMap());
                      return true;
                  };
        QCOMPARE(l.run(SynchronizeJob::CreateDocuments), (QStringList {"error:500", "failed"}));
        l.service.intercept = nullptr;
        QCOMPARE(l.service.documents().size(), 1);

        if (restartBeforeRemoval)
            l.open();
        QCOMPARE(l.documentCount(), 1);
        l.library()->removeDocuments(l.library()->documents().values());
        if (restartAfterRemoval) {
            DataCleaner::markForRepair(LibraryFile::database(l.store.data()));
            l.open();
        }

        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.documentCount(), 0);
        QVERIFY(l.service.documents().value("lost-1").deleted);
        QCOMPARE(l.rows("SELECT COUNT(*) FROM RemoteDocuments"), 0);
        QCOMPARE(l.rows("SELECT COUNT(*) FROM RemovedUnconfirmedDocuments"), 0);

        // Nothing comes back later, after a restart either.
        l.open();
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.documentCount(), 0);
    }

    // A document removed once its creation step began, while its own
    // request still waited behind the ten under way, does not come back
    // when the server's copy outlived a lost answer: that copy goes too.
    void aDocumentRemovedBeforeItsQueuedCreationLeftDoesNotComeBack_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same session") << false;
        QTest::newRow("restarted") << true;
    }

    void aDocumentRemovedBeforeItsQueuedCreationLeftDoesNotComeBack()
    {
        QFETCH(bool, restart);
        Library l;
        const QList<Document::Pointer> documents = l.addLocal(11);
        QString removed;
        l.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *response) {
            if (request.method != "POST")
                return false;
            if (removed.isEmpty()) {
                // Ten requests left at once; the eleventh waits for an answer.
                for (const Document::Pointer &document : documents) {
                    if (!l.store->unconfirmedCreations().contains(l.id(document))) {
                        removed = bare(document->fieldValue<QString>(DocumentEnums::UuidField));
                        l.library()->removeDocuments({document});
                        break;
                    }
                }
                return false;
            }
            const QVariantMap record = JsonUtils::parseObject(request.body);
            if (localUuidOf(record) != removed)
                return false;
            // Created, then the answer is lost.
            QVariantMap stored = record;
            stored.insert("id", "lost-1");
            l.service.putDocument(stored);
            *response = ApiTestEnvironment::json(500, QVariantMap());
            return true;
        };
        l.run(SynchronizeJob::CreateDocuments);
        l.service.intercept = nullptr;
        QVERIFY(!removed.isEmpty());
        QCOMPARE(l.documentCount(), 10);
        if (restart) {
            DataCleaner::markForRepair(LibraryFile::database(l.store.data()));
            l.open();
        }

        QVERIFY(l.sync(SyncManager::FullSync));
        QVERIFY(l.sync(SyncManager::FullSync));
        QCOMPARE(l.documentCount(), 10);
        QVERIFY(!l.store->documentFromUuid(QUuid(removed).toString()));
        QVERIFY(l.service.idsOfLocalDocument(removed).isEmpty());
        l.verifyEachOnceOnServer(l.library()->documents().values());
        QCOMPARE(l.rows("SELECT COUNT(*) FROM RemovedUnconfirmedDocuments"), 0);
    }

    // A creation sends its document as it is when its own request leaves:
    // an edit made after the step read its batch, while the request still
    // waited behind the ten under way, goes with it and leaves nothing to
    // send again.
    void anEditBeforeAQueuedCreationLeftGoesWithIt()
    {
        Library l;
        const QList<Document::Pointer> documents = l.addLocal(11);
        Document::Pointer edited;
        l.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *) {
            if (request.method != "POST" || edited)
                return false;
            for (const Document::Pointer &document : documents) {
                if (!l.store->unconfirmedCreations().contains(l.id(document))) {
                    edited = document;
                    document->setFieldValue(DocumentEnums::TitleField,
                                            QStringLiteral("Edited before it left"));
                    break;
                }
            }
            return false;
        };
        QCOMPARE(l.run(SynchronizeJob::CreateDocuments), QStringList {"done"});
        l.service.intercept = nullptr;
        QVERIFY(edited);
        const QString id = l.remoteUuid(edited);
        QVERIFY(!id.isEmpty());
        QCOMPARE(l.onServer(id).value("title").toString(), QStringLiteral("Edited before it left"));
        QVERIFY(!l.store->modifiedDocumentIds().contains(l.id(edited)));
        QCOMPARE(l.store->documentStatus(l.id(edited)), RemoteEnums::ObjectUnchanged);
        l.verifyEachOnceOnServer(l.library()->documents().values());
    }

    // A field edited while its document's request is under way is not lost:
    // it stays pending against the value sent and goes with the next sync,
    // and the download in between keeps it.
    void anEditDuringTheRequestStaysPending_data()
    {
        QTest::addColumn<bool>("creation");
        QTest::newRow("creation") << true;
        QTest::newRow("change") << false;
    }

    void anEditDuringTheRequestStaysPending()
    {
        QFETCH(bool, creation);
        Library l;
        Document::Pointer document;
        if (creation) {
            document = l.addLocal(QStringLiteral("Sent title"));
        } else {
            l.service.putDocument(serverDocument("d1", "Title"));
            QCOMPARE(l.download(), allDone(3));
            document = l.store->documentFromRemoteUuid("d1");
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Sent title"));
        }
        l.service.intercept = [&](const TestHttpServer::Request &request,
                                  TestHttpServer::Response *) {
            if (request.method == "POST" || request.method == "PATCH") {
                document->setFieldValue(DocumentEnums::TitleField,
                                        QStringLiteral("Edited meanwhile"));
                document->setFieldValue(DocumentEnums::NoteField, QStringLiteral("A note"));
                l.service.intercept = nullptr;
            }
            return false;
        };
        QCOMPARE(
                l.run(creation ? SynchronizeJob::CreateDocuments : SynchronizeJob::ModifyDocuments),
                QStringList {"done"});
        const QString id = l.remoteUuid(document);
        QVERIFY(!id.isEmpty());
        QCOMPARE(l.onServer(id).value("title").toString(), QStringLiteral("Sent title"));
        QVERIFY(l.store->modifiedDocumentIds().contains(l.id(document)));

        QCOMPARE(l.download(), allDone(3));
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Edited meanwhile"));
        QCOMPARE(l.upload(), allDone(5));
        QCOMPARE(l.onServer(id).value("title").toString(), QStringLiteral("Edited meanwhile"));
        QCOMPARE(l.onServer(id).value("notes").toString(), QStringLiteral("A note"));
        QCOMPARE(l.service.documentChanges.last().second.keys(), (QStringList {"notes", "title"}));
        QCOMPARE(l.store->documentStatus(l.id(document)), RemoteEnums::ObjectUnchanged);
        QCOMPARE(l.service.documents().size(), 1);
    }

    // A sync whose commit failed (a full disk, a failing device) is no
    // success, and what it took along is fetched and sent again by the next
    // one: after a restart and a sync every change of both machines is in
    // the library once and on the server once. Each commit of the sync
    // fails in turn, counted by a run where none fails.
    void aSyncWhoseCommitFailedIsDoneAgain_data()
    {
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<bool>("restart");
        QTest::newRow("one write of the device failing") << false << true;
        QTest::newRow("disk full to the end of the sync") << true << true;
        QTest::newRow("one write failing, next sync without a restart") << false << false;
    }

    void aSyncWhoseCommitFailedIsDoneAgain()
    {
        QFETCH(bool, persistent);
        QFETCH(bool, restart);
        QVERIFY(SqliteWriteFaults::install());
        const auto disarm = qScopeGuard([] { SqliteWriteFaults::clear(); });
        const QString written = QStringLiteral("Written here");
        const QString edited = QStringLiteral("Edited here");
        const QString retitled = QStringLiteral("Retitled elsewhere");
        const QString added = QStringLiteral("Added elsewhere");
        // Synced once; then a creation and an edit here, a change and an
        // addition on a second machine. The local uuid of the creation.
        const auto prepare = [&](Library &l) {
            l.service.putDocument(serverDocument("d1", "First paper"));
            l.service.putDocument(serverDocument("d2", "Second paper"));
            if (!l.sync(SyncManager::FullSync) || !l.byRemote("d2"))
                return QString();
            const Document::Pointer created = l.addLocal(written);
            l.byRemote("d2")->setFieldValue(DocumentEnums::AbstractField, edited);
            l.service.changeDocument("d1", {{"title", retitled}});
            l.service.putDocument(serverDocument("d3", added));
            l.store->commitAutoTransaction();
            return bare(created->fieldValue<QString>(DocumentEnums::UuidField));
        };
        const auto path = [](Library &l) { return LibraryFile::database(l.store.data())->filePath(); };

        int commits = 0;
        {
            Library l;
            QVERIFY(!prepare(l).isEmpty());
            SqliteWriteFaults::failTransaction(path(l), 0, SqliteWriteFaults::Error::DiskFull,
                                               false);
            QVERIFY(l.sync(SyncManager::FullSync));
            commits = SqliteWriteFaults::transactionsWritten();
            SqliteWriteFaults::clear();
        }
        QVERIFY2(commits >= 2, qPrintable(QString::number(commits)));

        for (int nth = 1; nth <= commits; ++nth) {
            const QString at = QStringLiteral("commit %1 of %2").arg(nth).arg(commits);
            Library l;
            const QString createdUuid = prepare(l);
            QVERIFY2(!createdUuid.isEmpty(), qPrintable(at));
            QSignalSpy said(l.store.data(), &LocalDataStore::databaseError);
            SqliteWriteFaults::failTransaction(path(l), nth,
                                               persistent ? SqliteWriteFaults::Error::DiskFull
                                                          : SqliteWriteFaults::Error::IoError,
                                               persistent);
            // Failed writes of the sync's steps, before the sync is judged;
            // only its clearing of the repair mark comes after.
            int failedInSteps = -1;
            const QMetaObject::Connection judged = connect(
                    l.store->syncManager(), &SyncManager::synchronising, this,
                    [&failedInSteps](bool running) {
                        if (!running)
                            failedInSteps = SqliteWriteFaults::transactionsFailed();
                    });
            const bool succeeded = l.sync(SyncManager::FullSync);
            disconnect(judged);
            const int failed = SqliteWriteFaults::transactionsFailed();
            SqliteWriteFaults::clear();
            if (failed == 0)
                continue;
            QVERIFY2(failedInSteps >= 0, qPrintable(at));

            // The next start, or the same, and its sync.
            if (restart)
                l.open();
            QVERIFY2(l.sync(SyncManager::FullSync), qPrintable(at));
            if (!restart) {
                // What the failed run applied is in memory only, and the run
                // after it finds nothing new to write; the tokens kept back
                // bring it into the file at the next start's sync.
                l.open();
                QVERIFY2(l.sync(SyncManager::FullSync), qPrintable(at));
            }
            for (int start = 1; start <= 2; ++start) {
                const QString when = at + (start == 1 ? " after the sync" : " at the start after");
                QCOMPARE(l.documentCount(), 4);
                QCOMPARE(l.title("d1"), retitled);
                QCOMPARE(l.title("d3"), added);
                for (const char *id : {"d1", "d2", "d3"})
                    QVERIFY2(l.remoteRows(id) == 1, qPrintable(when + " " + id));
                QCOMPARE(l.byRemote("d2")->fieldValue<QString>(DocumentEnums::AbstractField),
                         edited);
                QCOMPARE(l.onServer("d2").value("abstract").toString(), edited);
                const QStringList sent = l.service.idsOfLocalDocument(createdUuid);
                QVERIFY2(sent.size() == 1, qPrintable(when + ": " + sent.join(',')));
                QCOMPARE(l.title(sent.first()), written);
                QVERIFY2(l.store->modifiedDocumentIds().isEmpty(), qPrintable(when));
                QVERIFY2(l.store->addedDocumentIds().isEmpty(), qPrintable(when));
                l.open();
            }
            // Said, and not called a success when a step's write failed.
            QVERIFY2(said.count() > 0, qPrintable(at));
            QVERIFY2(succeeded == (failedInSteps == 0), qPrintable(at));
        }
    }
};

CORVANTA_TEST_CLASS(DocumentUploadTest)
#include "tst_DocumentUpload.moc"
