#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "data/sync/StepReportDriver.h"

#include "data/Group.h"
#include "data/MergeDataMapper.h"
#include "data/RemoteDataStore.h"
#include "data/sync/DefaultSyncActionFactory.h"
#include "data/sync/DocumentsBatchSyncAction.h"
#include "data/sync/DocumentsPagedSyncAction.h"
#include "data/sync/SyncAction.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "remote/OApiRequestDocuments.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QPointer>

#include <list>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program's sync steps for groups and documents only: the file,
// annotation and folder steps are left out of the run.
class DocumentStepsFactory : public DefaultSyncActionFactory
{
public:
    SyncAction *createSyncAction(SynchronizeJob::Action action, SyncDriver *driver,
                                 const QString &groupUuid) const override
    {
        if (action == SynchronizeJob::GetGroups || int(action) > SynchronizeJob::UntrashDocuments)
            return nullptr;
        return DefaultSyncActionFactory::createSyncAction(action, driver, groupUuid);
    }
};

// A step driver that, like the sync queue, lets the step go on after the
// errors that make the sync restart, and writes down their status.
class RestartingDriver : public StepReportDriver
{
public:
    bool actionError(SyncAction *, const ApiError &error) override
    {
        const int status = error.httpStatus().hasValue() ? error.httpStatus().value() : 0;
        reports.append(QStringLiteral("error:%1").arg(status));
        return status == 404 || status == 409 || status == 412;
    }
    void actionFailed(SyncAction *action, const ApiError &error) override
    {
        action->setInProgress(false);
        StepReportDriver::actionFailed(action, error);
    }
    void actionDone(SyncAction *action) override
    {
        action->setInProgress(false);
        StepReportDriver::actionDone(action);
    }
};

QVariantMap serverDocument(const QString &id, const QString &title)
{
    return {{"id", id}, {"title", title}, {"type", "journal"}};
}

QString localUuidOf(const QVariantMap &record)
{
    return JsonUtils::parseObject(record.value("client_data").toString())
            .value("dorazer_id")
            .toString();
}

QStringList allDone(int steps)
{
    QStringList reports;
    for (int i = 0; i < steps; ++i)
        reports.append(QStringLiteral("done"));
    return reports;
}

QString bare(const QString &uuid)
{
    return Corvanta::Uuid::removeCurlyBrackets(uuid);
}

class LibraryFile : public RemoteDataStore
{
public:
    static SqliteDatabase::Pointer database(RemoteDataStore *store)
    {
        return static_cast<LibraryFile *>(store)->m_database;
    }
};

// A synced library file and the web service; steps run one by one or as a
// whole sync of the document steps.
struct Library
{
    Library()
    {
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        open();
    }

    void open()
    {
        store.reset();
        store.reset(
                new RemoteDataStore(dir.path(), account, nullptr, {},
                                    QSharedPointer<SyncActionFactory>(new DocumentStepsFactory)));
        store->suspendAutoHourlySync();
    }

    QStringList run(SynchronizeJob::Action action, const QString &groupUuid = QString())
    {
        // The driver outlives the run: answers still under way when a step
        // failed reach it.
        drivers.emplace_back();
        RestartingDriver &driver = drivers.back();
        SyncAction *step = nullptr;
        if (action <= SynchronizeJob::GetTrashedDocuments)
            step = new DocumentsPagedSyncAction(action, groupUuid, store.data(),
                                                store->syncTokenMapper(), &driver, nullptr);
        else
            step = new DocumentsBatchSyncAction(action, groupUuid, store.data(), &driver);
        step->setInProgress(true);
        step->start();
        if (!QTest::qWaitFor(
                    [&] {
                        return driver.reports.contains("done") || driver.reports.contains("failed")
                                || driver.reports.contains("conflicts");
                    },
                    30000))
            return {"no report"};
        QTest::qWait(30);
        return driver.reports;
    }

    QStringList download()
    {
        QStringList reports;
        for (auto action :
             {SynchronizeJob::GetNewAndModifiedDocuments, SynchronizeJob::GetRemovedDocuments,
              SynchronizeJob::GetTrashedDocuments})
            reports += run(action);
        return reports;
    }

    // The upload steps in the order of a sync.
    QStringList upload()
    {
        QStringList reports;
        for (auto action : {SynchronizeJob::CreateDocuments, SynchronizeJob::UntrashDocuments,
                            SynchronizeJob::ModifyDocuments, SynchronizeJob::RemoveDocuments,
                            SynchronizeJob::TrashDocuments})
            reports += run(action);
        return reports;
    }

    // A whole sync through the store's sync manager; true when it succeeded.
    bool sync(SyncManager::SyncType type)
    {
        QSignalSpy finished(store.data(), &RemoteDataStore::syncFinished);
        store->sync(type);
        // A run whose steps have nothing to send may end within the call.
        if (finished.isEmpty() && !finished.wait(30000))
            return false;
        QTest::qWait(30);
        return store->syncManager()->syncSucceeded();
    }

    Group *library() const { return store->groupFromRemoteUuid(QString()); }

    Document::Pointer addLocal(const QString &title)
    {
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        library()->addDocuments({document});
        return document;
    }

    QList<Document::Pointer> addLocal(int count)
    {
        QList<Document::Pointer> documents;
        for (int i = 1; i <= count; ++i) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Local %1").arg(i));
            documents.append(document);
        }
        library()->addDocuments(documents);
        return documents;
    }

    int id(const Document::Pointer &document) const { return store->localIdFromDocument(document); }

    QString remoteUuid(const Document::Pointer &document) const
    {
        return store->remoteUuidFromDocument(document);
    }

    QVariantMap onServer(const QString &id) const { return service.documents().value(id).record; }

    // Every local document once on the server, under the id it knows.
    void verifyEachOnceOnServer(const QList<Document::Pointer> &documents) const
    {
        for (const Document::Pointer &document : documents) {
            const QStringList ids = service.idsOfLocalDocument(
                    bare(document->fieldValue<QString>(DocumentEnums::UuidField)));
            QCOMPARE(ids, QStringList {remoteUuid(document)});
        }
    }

    int rows(const QString &sql) const
    {
        store->commitAutoTransaction();
        return SqliteUtils::queryResultOneData(LibraryFile::database(store.data()), sql).toInt();
    }

    int requests(const QByteArray &method) const
    {
        int count = 0;
        for (const TestHttpServer::Request &request : service.api.server.requests())
            count += request.method == method ? 1 : 0;
        return count;
    }

    QTemporaryDir dir;
    Account account;
    StatefulWebService service;
    QScopedPointer<RemoteDataStore> store;
    std::list<RestartingDriver> drivers;
};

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
        QCOMPARE(l.rows(QStringLiteral("SELECT COUNT(*) FROM RemoteDocuments WHERE remoteUuid = "
                                       "'new-0001' AND status = 'ObjectUnchanged'")),
                 1);

        // Nothing left to send.
        const int posts = l.requests("POST");
        QCOMPARE(l.upload(), allDone(5));
        QCOMPARE(l.requests("POST"), posts);
        QCOMPARE(l.service.documents().size(), 1);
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
};

CORVANTA_TEST_CLASS(DocumentUploadTest)
#include "tst_DocumentUpload.moc"
