/*
 * Sends one batch of collections to Zotero in a single request and waits for the answer inside
 * run(). The request's signals pass through the receiver into postCollectionsResult() or
 * postCollectionsFailed(), which set m_success and end the wait. After a success the new keys have
 * been written back to the collections, where later requests read them as parent keys. Parents
 * therefore have to get their keys in an earlier batch than their children.
 */
#include "services/farewell/FarewellCreateCollectionsJob.h"

#include <algorithm>

#include "openapi/ZoteroApiCreateCollections.h"
#include "remote/ZoteroApiQueryFactory.h"
#include "remote/ZoteroApiRequestCollections.h"
#include "services/farewell/FarewellCreateCollectionsJobResponseReceiver.h"
#include "services/farewell/FarewellJobSchedulerCallbacks.h"
#include "services/farewell/GoLikeDefer.h"
#include "services/farewell/WorkPlan.h"
#include "services/farewell/ZoteroCollection.h"
#include "shared/log/ApplicationLog.h"

// The set drops duplicate pointers and orders by address, so the batch order is fixed here but
// follows neither the names nor the folder tree.
FarewellCreateCollectionsJob::FarewellCreateCollectionsJob(
        std::shared_ptr<WorkPlan> plan,
        std::set<std::shared_ptr<ZoteroCollection>> const &collections)
    : m_plan(std::move(plan))
    , m_collections(collections.begin(), collections.end())
{ }

FarewellCreateCollectionsJob::~FarewellCreateCollectionsJob() = default;

std::string FarewellCreateCollectionsJob::name() const
{
    return "FarewellCreateCollectionsJob";
}

// FarewellCreateItemsJob and FarewellCreateFileJob return 2 as well, so this number does not put
// collections ahead of the items that need their keys.
int FarewellCreateCollectionsJob::priority() const
{
    return 2;
}

bool FarewellCreateCollectionsJob::willCreate(
        std::shared_ptr<ZoteroCollection> const &collection) const
{
    return std::find(m_collections.begin(), m_collections.end(), collection)
            != m_collections.end();
}

bool FarewellCreateCollectionsJob::run()
{
    const std::unique_ptr<ZoteroApiRequestCollections> request
            = schedulerCallbacks()->makeApiRequest<ZoteroApiRequestCollections>();
    // callAddress() builds on this id, so it is set before any answer can come.
    setZoteroUserId(request->userId().toStdString());
    m_receiver.reset(new FarewellCreateCollectionsJobResponseReceiver(this));
    QObject::connect(request.get(), &ZoteroApiRequestCollections::postCollectionsResult,
                     m_receiver.get(),
                     &FarewellCreateCollectionsJobResponseReceiver::postCollectionsResult,
                     Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestCollections::postCollectionsFailed,
                     m_receiver.get(),
                     &FarewellCreateCollectionsJobResponseReceiver::postCollectionsFailed,
                     Qt::DirectConnection);

    ZoteroApiCreateCollections body;
    for (const std::shared_ptr<ZoteroCollection> &collection : m_collections) {
        ZoteroApiCreateCollection record;
        record.setName(collection->name());
        // The key is read now, so a parent in this same batch would not have one from this request
        // yet.
        if (const std::shared_ptr<ZoteroCollection> parent = collection->parent())
            record.setParentcollection(parent->key());
        body.append(record);
    }
    // Cleared before sending: an answer sets it through a direct connection, and a wait that ends
    // without one counts as a failure.
    m_success = false;
    request->postCollections(body);
    yield();
    return m_success;
}

QString FarewellCreateCollectionsJob::callAddress() const
{
    return ZoteroApiQueryFactory::createRequestUrl(
                   QStringLiteral("/users/%1/collections")
                           .arg(QString::fromStdString(zoteroUserId())))
            .toString();
}

void FarewellCreateCollectionsJob::postCollectionsResult(
        const ZoteroApiMultiCreateCollectionResponse &result, const ApiRequest::ReplyHeaders &)
{
    GoLikeDefer endWait([this] { endYield(); });
    if (!result.failed().isEmpty()) {
        // The whole batch counts as failed: no key is written.
        reportRefusedObjects(result.failed(), callAddress(), printDetailedErrorToLog());
        m_success = false;
        return;
    }
    // The body was filled in the order of m_collections, so record 2 of the request is
    // m_collections[2].
    writeCreatedKeys(result.success(), m_collections);
    m_success = true;
}

// The error text is set before endYield(), so that it is in place when run() returns.
void FarewellCreateCollectionsJob::postCollectionsFailed(const ApiError &apiError)
{
    LOG << "Zotero post collection failed.";
    m_success = false;
    const QString message = failedCallMessage(apiError);
    recordFailedCall(apiError, 200, callAddress(), message);
    setError(message + printDetailedErrorToLog());
    endYield();
}

// Lists the whole batch even if one collection was refused, since then none of them gets its key.
QString FarewellCreateCollectionsJob::printDetailedErrorToLog() const
{
    QString text = QStringLiteral("\nFailed Corvanta folder names: \n");
    for (const std::shared_ptr<ZoteroCollection> &collection : m_collections)
        text += collection->name() + QLatin1Char('\n');
    LOG << text;
    return text;
}
