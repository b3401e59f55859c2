/*
 * Sends one batch of items to Zotero in a single request and waits for the answer inside run().
 * Before sending, each note or file is linked to its parent's key and each other item to the keys
 * of its collections, so those keys must have been written by earlier jobs. The receiver hands the
 * answer to postItemsResult() or postItemsFailed(), which set m_success and end the wait. m_posted
 * ties the answer's records back to the items.
 */
#include "services/farewell/FarewellCreateItemsJob.h"

#include <QVariantList>

#include "openapi/ZoteroApiCreateItems.h"
#include "remote/ZoteroApiQueryFactory.h"
#include "remote/ZoteroApiRequestItems.h"
#include "services/farewell/FarewellCreateItemsJobResponseReceiver.h"
#include "services/farewell/FarewellJobSchedulerCallbacks.h"
#include "services/farewell/GoLikeDefer.h"
#include "services/farewell/WorkPlan.h"
#include "services/farewell/ZoteroCollection.h"
#include "services/farewell/ZoteroItem.h"
#include "shared/log/ApplicationLog.h"

FarewellCreateItemsJob::FarewellCreateItemsJob(std::shared_ptr<WorkPlan> plan,
                                               std::set<std::shared_ptr<ZoteroItem>> const &items)
    : m_plan(std::move(plan))
    , m_items(items.begin(), items.end())
{ }

FarewellCreateItemsJob::~FarewellCreateItemsJob() = default;

std::string FarewellCreateItemsJob::name() const
{
    return "FarewellCreateItemsJob";
}

int FarewellCreateItemsJob::priority() const
{
    return 2;
}

// Gives a copy of the whole batch, including the notes and files that run() leaves out for want of
// a parent.
std::vector<std::shared_ptr<ZoteroItem>> FarewellCreateItemsJob::getItems() const
{
    return m_items;
}

bool FarewellCreateItemsJob::run()
{
    const std::unique_ptr<ZoteroApiRequestItems> request
            = schedulerCallbacks()->makeApiRequest<ZoteroApiRequestItems>();
    setZoteroUserId(request->userId().toStdString());
    m_receiver.reset(new FarewellCreateItemsJobResponseReceiver(this));
    QObject::connect(request.get(), &ZoteroApiRequestItems::postItemsResult, m_receiver.get(),
                     &FarewellCreateItemsJobResponseReceiver::postItemsResult,
                     Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestItems::postItemsFailed, m_receiver.get(),
                     &FarewellCreateItemsJobResponseReceiver::postItemsFailed,
                     Qt::DirectConnection);

    ZoteroApiCreateItems body;
    // Filled anew on each run and in step with body, so that both have the same positions.
    m_posted.clear();
    for (const std::shared_ptr<ZoteroItem> &item : m_items) {
        // A local map: the links added below do not go into the item itself.
        QVariantMap properties = item->propertyMap();
        if (item->isNote() || item->isFile()) {
            const std::shared_ptr<ZoteroItem> parent = item->parent();
            if (!parent) {
                if (item->isNote())
                    LOG << "A note without an associated parent document is skipped for "
                           "exporting.";
                else
                    LOG << "A file without an associated parent document is skipped for "
                           "exporting.";
                continue;
            }
            // Read at this moment, so a parent created by this same request would not have its new
            // key yet.
            properties.insert(QStringLiteral("parentItem"), parent->key());
        } else {
            // An item in no collection still sends the property, as an empty list.
            QVariantList collectionKeys;
            for (const std::shared_ptr<ZoteroCollection> &collection : item->collections())
                collectionKeys.append(collection->key());
            properties.insert(QStringLiteral("collections"), collectionKeys);
        }
        body.append(properties);
        m_posted.push_back(item);
    }
    // Cleared before sending, so that a wait that ends without an answer counts as a failure.
    m_success = false;
    request->postItems(body);
    yield();
    return m_success;
}

QString FarewellCreateItemsJob::callAddress() const
{
    return ZoteroApiQueryFactory::createRequestUrl(
                   QStringLiteral("/users/%1/items").arg(QString::fromStdString(zoteroUserId())))
            .toString();
}

void FarewellCreateItemsJob::postItemsResult(const ZoteroApiMultiCreateItemResponse &result,
                                             const ApiRequest::ReplyHeaders &)
{
    GoLikeDefer endWait([this] { endYield(); });
    if (!result.failed().isEmpty()) {
        // The whole batch counts as failed: no key is written.
        reportRefusedObjects(result.failed(), callAddress(), printDetailedErrorToLog());
        m_success = false;
        return;
    }
    // Paired with m_posted and not with m_items: from a document, a note without a parent and a
    // file with one, only the document and the file are sent, and record 1 is the file, while
    // m_items[1] is the note.
    writeCreatedKeys(result.success(), m_posted);
    m_success = true;
}

// The recorded message stays short; the list of items goes only into the job's error text, which
// is set before the wait ends.
void FarewellCreateItemsJob::postItemsFailed(const ApiError &apiError)
{
    LOG << "Zotero post item failed.";
    m_success = false;
    const QString message = failedCallMessage(apiError);
    recordFailedCall(apiError, 200, callAddress(), message);
    setError(message + printDetailedErrorToLog());
    endYield();
}

// Names each item by the first of title, caseName and nameOfAct that is not empty; an item with
// none of them gives an empty line. It goes through m_items, so items that were not posted are
// listed too.
QString FarewellCreateItemsJob::printDetailedErrorToLog() const
{
    QString text = QStringLiteral("\nFailed items: \n");
    for (const std::shared_ptr<ZoteroItem> &item : m_items) {
        const QVariantMap properties = item->propertyMap();
        QString line = properties.value(QStringLiteral("title")).toString();
        if (line.isEmpty())
            line = properties.value(QStringLiteral("caseName")).toString();
        if (line.isEmpty())
            line = properties.value(QStringLiteral("nameOfAct")).toString();
        text += line + QLatin1Char('\n');
    }
    LOG << text;
    return text;
}
