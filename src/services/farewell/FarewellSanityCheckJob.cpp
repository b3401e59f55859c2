/*
 * Fills the plan with the Zotero schema, one request at a time. run() sends a request and waits in
 * yield(); the answer comes through the receiver to one of the job's Result or Failed methods,
 * which sets m_success and calls endYield(). run() then reads the flag and either goes on to the
 * next request or returns false. The answer methods find the type a reply belongs to in
 * m_currentItemType, so no two requests may be open at once.
 */
#include "services/farewell/FarewellSanityCheckJob.h"

#include "remote/ZoteroApiRequestTypes.h"
#include "services/farewell/FarewellJobSchedulerCallbacks.h"
#include "services/farewell/FarewellSanityCheckJobResponseReceiver.h"
#include "services/farewell/WorkPlan.h"
#include "services/farewell/ZoteroItemType.h"
#include "shared/log/ApplicationLog.h"

FarewellSanityCheckJob::FarewellSanityCheckJob(std::shared_ptr<WorkPlan> plan)
    : m_plan(std::move(plan))
{ }

// Defined here, where the receiver's full type is known: the header only declares that class, and
// the unique_ptr needs it whole to delete it.
FarewellSanityCheckJob::~FarewellSanityCheckJob() = default;

std::string FarewellSanityCheckJob::name() const
{
    return "FarewellSanityCheckJob";
}

int FarewellSanityCheckJob::priority() const
{
    return 0;
}

bool FarewellSanityCheckJob::run()
{
    const std::unique_ptr<ZoteroApiRequestTypes> request
            = schedulerCallbacks()->makeApiRequest<ZoteroApiRequestTypes>();
    // The receiver is a member and the request a local of run(), so the receiver outlives the
    // request, and the connections end with the request.
    m_receiver.reset(new FarewellSanityCheckJobResponseReceiver(this));
    auto *receiver = m_receiver.get();
    using Receiver = FarewellSanityCheckJobResponseReceiver;
    // Direct, so the slot runs inside the emit: the references it is given are still valid, and
    // m_success is set before the emit returns.
    QObject::connect(request.get(), &ZoteroApiRequestTypes::getItemTypesResult, receiver,
                     &Receiver::getItemTypesResult, Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestTypes::getItemTypesFailed, receiver,
                     &Receiver::getItemTypesFailed, Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestTypes::getItemTypeFieldsResult, receiver,
                     &Receiver::getItemTypeFieldsResult, Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestTypes::getItemTypeFieldsFailed, receiver,
                     &Receiver::getItemTypeFieldsFailed, Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestTypes::getItemTypeCreatorTypesResult,
                     receiver, &Receiver::getItemTypeCreatorTypesResult, Qt::DirectConnection);
    QObject::connect(request.get(), &ZoteroApiRequestTypes::getItemTypeCreatorTypesFailed,
                     receiver, &Receiver::getItemTypeCreatorTypesFailed, Qt::DirectConnection);

    // Cleared before each request, so that a wait ended without an answer
    // (the program quitting) never counts as success.
    m_success = false;
    request->getItemTypes();
    yield();
    if (!m_success)
        return false;

    // A copy of the list, but of shared pointers: a change to the plan's list during a wait does
    // not disturb the loop, while what is added to a type shows in the plan. For the types "book"
    // and "note" the loop sends three requests, two for "book" and one for "note".
    const std::vector<std::shared_ptr<ZoteroItemType>> itemTypes = m_plan->itemTypes;
    for (const std::shared_ptr<ZoteroItemType> &itemType : itemTypes) {
        m_currentItemType = itemType;
        m_success = false;
        request->getItemTypeFields(itemType->itemType());
        yield();
        if (!m_success) {
            m_currentItemType.reset();
            return false;
        }
        // Notes have no creators.
        if (itemType->itemType() == QLatin1String("note"))
            continue;
        m_success = false;
        request->getItemTypeCreatorTypes(itemType->itemType());
        yield();
        if (!m_success) {
            m_currentItemType.reset();
            return false;
        }
    }
    // Needed also when the last type is "note", whose continue leaves the pointer set.
    m_currentItemType.reset();
    return true;
}

void FarewellSanityCheckJob::getItemTypesResult(const ZoteroApiItemTypeList &result,
                                                const ApiRequest::ReplyHeaders &)
{
    for (const ZoteroApiItemType &itemType : result)
        m_plan->itemTypes.push_back(std::make_shared<ZoteroItemType>(itemType.itemtype()));
    // Set before the wait is ended, since run() reads it once yield() returns.
    m_success = true;
    endYield();
}

void FarewellSanityCheckJob::getItemTypesFailed(const ApiError &apiError)
{
    failed(QStringLiteral("the item types"), apiError);
}

void FarewellSanityCheckJob::getItemTypeFieldsResult(const ZoteroApiItemTypeFieldList &result,
                                                     const ApiRequest::ReplyHeaders &)
{
    // Without a current type the fields are dropped, but the wait must still be ended below.
    if (m_currentItemType) {
        for (const ZoteroApiItemTypeField &field : result)
            m_currentItemType->addField(field.field());
    }
    m_success = true;
    endYield();
}

void FarewellSanityCheckJob::getItemTypeFieldsFailed(const ApiError &apiError)
{
    failed(QStringLiteral("the fields of the item type \"%1\"")
                   .arg(m_currentItemType ? m_currentItemType->itemType() : QString()),
           apiError);
}

void FarewellSanityCheckJob::getItemTypeCreatorTypesResult(const ZoteroApiCreatorList &result,
                                                           const ApiRequest::ReplyHeaders &)
{
    // Keeps the order of the reply, which matters: ItemTypeRestriction takes a type's first
    // creator type as its primary one.
    QList<QVariant> creatorTypes;
    for (const ZoteroApiCreator &creator : result)
        creatorTypes.append(ZoteroApiCreator::toQVariant(creator, false));
    if (m_currentItemType)
        m_currentItemType->setCreatorTypes(creatorTypes);
    m_success = true;
    endYield();
}

void FarewellSanityCheckJob::getItemTypeCreatorTypesFailed(const ApiError &apiError)
{
    failed(QStringLiteral("the creator types of the item type \"%1\"")
                   .arg(m_currentItemType ? m_currentItemType->itemType() : QString()),
           apiError);
}

// Common end of the three Failed methods. The error is set before endYield(), so it is in place
// when run() wakes and returns false. Both texts go in with one arg() call, so a "%1" inside
// either of them is not taken for a placeholder.
void FarewellSanityCheckJob::failed(const QString &what, const ApiError &apiError)
{
    m_success = false;
    // The export stops here; the user learns why rather than seeing the
    // progress dialog simply close.
    const QString text = QStringLiteral("The Zotero export could not read %1 from the Zotero "
                                        "web API: %2")
                                 .arg(what, describeApiError(apiError));
    LOG << text;
    setError(text);
    endYield();
}
