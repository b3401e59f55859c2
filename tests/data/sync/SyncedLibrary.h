#pragma once

#include "common/StatefulWebService.h"
#include "data/sync/StepReportDriver.h"

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "data/sync/DefaultSyncActionFactory.h"
#include "data/sync/DocumentsBatchSyncAction.h"
#include "data/sync/DocumentsPagedSyncAction.h"
#include "data/sync/SyncAction.h"
#include "libCorvanta/JsonUtils.h"
#include "libCorvanta/Uuid.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <list>

// A synced library file against the tests' web service, for the document
// sync tests: its steps run one by one or as whole syncs of the store.
namespace SyncedLibrary {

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

// A server record; with a local uuid, as the program's creation sends it.
inline QVariantMap serverDocument(const QString &id, const QString &title,
                                  const QString &localUuid = QString())
{
    QVariantMap record {{"id", id}, {"title", title}, {"type", "journal"}};
    if (!localUuid.isEmpty())
        record.insert("client_data",
                      JsonUtils::formatJson(QVariantMap {{"dorazer_id", localUuid}}, false));
    return record;
}

inline QString localUuidOf(const QVariantMap &record)
{
    return JsonUtils::parseObject(record.value("client_data").toString())
            .value("dorazer_id")
            .toString();
}

inline QStringList allDone(int steps)
{
    QStringList reports;
    for (int i = 0; i < steps; ++i)
        reports.append(QStringLiteral("done"));
    return reports;
}

inline QString bare(const QString &uuid)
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

    // The library file in its folder, or in another folder: a second
    // machine of the same account against the same service.
    void open(const QString &folder = QString())
    {
        store.reset();
        store.reset(
                new RemoteDataStore(folder.isEmpty() ? dir.path() : folder, account, nullptr, {},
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
        // Errors that let the step go on come first; then the step ends,
        // a conflict report followed by the abort.
        if (!TestTime::waitFor(
                    [&] {
                        for (const QString &report : qAsConst(driver.reports))
                            if (!report.startsWith(QLatin1String("error:")))
                                return true;
                        return false;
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
        if (finished.isEmpty() && !finished.wait(TestTime::scaled(30000)))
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

    Document::Pointer byRemote(const QString &remoteUuid) const
    {
        return store->documentFromRemoteUuid(remoteUuid);
    }

    QString title(const QString &remoteUuid) const
    {
        const Document::Pointer document = byRemote(remoteUuid);
        return document ? document->fieldValue<QString>(DocumentEnums::TitleField) : "<missing>";
    }

    int documentCount() const { return library()->documents().size(); }

    // The sync rows of a server uuid, read from the file itself.
    int remoteRows(const QString &remoteUuid) const
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM RemoteDocuments WHERE remoteUuid = '%1'")
                            .arg(remoteUuid));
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

} // namespace SyncedLibrary
