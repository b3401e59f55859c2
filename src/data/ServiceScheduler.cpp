/*
 * Runs the data store services on one worker thread and links them to the store, which is used on
 * the scheduler's own thread. Store changes go out as queued calls, counted per service in
 * m_pendingChanges until the service acknowledges them. Requests from services come back through
 * answerRequest, which blocks the service until they are answered. Field edits are the exception:
 * they are only noted in m_pendingUpdates and reach the store together when m_updateTimer fires.
 * Stopping goes through cancelAll, which needs this thread to keep handling events until the
 * worker has ended.
 */
#include "data/ServiceScheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "data/DataStore.h"
#include "data/DataStoreService.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "libCorvanta/Uuid.h"
#include "localData/AbbreviationsStore.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/jobs/HandOverOrder.h"

namespace {

// How often the waiting loops look at the flags the service thread sets.
constexpr int serviceSchedulerPollMs = 10;

} // namespace

ServiceScheduler::ServiceScheduler(QObject *parent)
    : QObject(parent)
    , m_thread(new QThread(this))
    , m_updateTimer(new UpdateTimer(this))
{
    // Queued calls copy their arguments by type name, so types passed that way have to be
    // registered before the first such call.
    qRegisterMetaType<ServiceScheduler *>("ServiceScheduler*");
    qRegisterMetaType<DataStoreService *>("DataStoreService*");
    qRegisterMetaType<Corvanta::Uuid>("Corvanta::Uuid");
    qRegisterMetaType<QHash<QString, QString> *>("QHash<QString, QString>*");
    m_updateTimer->setMinimumDelay(200);
    m_updateTimer->setMaximumDelay(5000);
    connect(m_updateTimer, &UpdateTimer::update, this, &ServiceScheduler::commitPendingUpdates);
    // What the service thread did is handed over when cancelAll's wait for
    // it returns; Qt orders the two through its own locks.
    QThread *const serviceThread = m_thread;
    // Direct, so that the mark is made on the ending thread, which emits finished; a queued call
    // would run on the thread that owns m_thread.
    connect(
            m_thread, &QThread::finished, m_thread,
            [serviceThread] { HandOverOrder::sent(serviceThread); }, Qt::DirectConnection);
    m_thread->start(QThread::InheritPriority);
}

ServiceScheduler::~ServiceScheduler()
{
    // The thread must have ended before the services are deleted from here, or one could still be
    // running. The list is emptied first, so that a removeService call made during a deletion
    // cannot change the list being walked.
    cancelAll();
    const QList<DataStoreService *> services = m_services;
    m_services.clear();
    qDeleteAll(services);
}

// Needed after cancelAll, which leaves the thread stopped. Does nothing while the thread runs.
void ServiceScheduler::start()
{
    if (!m_thread->isRunning())
        m_thread->start(QThread::InheritPriority);
}

// The old store is disconnected first, so that its changes no longer reach the services. A null
// store is allowed: requests for documents and filters then leave their output as it was, and the
// next commit drops the pending updates.
void ServiceScheduler::setDataStore(DataStore *store)
{
    if (m_store)
        disconnectStore(m_store);
    m_store = store;
    if (store)
        connectStore(store);
}

DataStore *ServiceScheduler::dataStore() const
{
    return m_store;
}

void ServiceScheduler::setAbbreviationsStore(AbbreviationsStore *store)
{
    m_abbreviationsStore = store;
}

// Adding to and removing from a folder share one slot, because services are told only which folder
// changed, not which documents. A connection added here needs its counterpart in disconnectStore.
void ServiceScheduler::connectStore(DataStore *store)
{
    connect(store, &DataStore::documentsChanged, this, &ServiceScheduler::storeDocumentsChanged);
    connect(store, &DataStore::documentsRemoved, this, &ServiceScheduler::storeDocumentsRemoved);
    connect(store, &DataStore::documentsAddedToFolder, this, &ServiceScheduler::storeFolderChanged);
    connect(store, &DataStore::documentsRemovedFromFolder, this,
            &ServiceScheduler::storeFolderChanged);
}

void ServiceScheduler::disconnectStore(DataStore *store)
{
    disconnect(store, &DataStore::documentsChanged, this, &ServiceScheduler::storeDocumentsChanged);
    disconnect(store, &DataStore::documentsRemoved, this, &ServiceScheduler::storeDocumentsRemoved);
    disconnect(store, &DataStore::documentsAddedToFolder, this,
               &ServiceScheduler::storeFolderChanged);
    disconnect(store, &DataStore::documentsRemovedFromFolder, this,
               &ServiceScheduler::storeFolderChanged);
}

// A blocking queued call, with the order of the hand-over both ways marked
// for the thread sanitizer: the service reads what this thread wrote once the
// call returns, and this thread reads the request's arguments.
template<typename Call>
void ServiceScheduler::answerRequest(const Call &call)
{
    // A blocking queued call to the current thread would wait for itself for ever, so here the
    // call is made directly.
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // The captures by reference hold because the calling thread stays blocked until call has
    // returned. The output pointers that services pass in their requests rely on the same.
    HandOverOrder::post(this, [this, &call] {
        QMetaObject::invokeMethod(
                this,
                [this, &call] {
                    call();
                    HandOverOrder::sent(this);
                },
                Qt::BlockingQueuedConnection);
    });
    HandOverOrder::received(this);
}

void ServiceScheduler::addService(DataStoreService *service)
{
    m_services.append(service);
    // Qt does not move an object that has a parent, so the parent is taken away first. From then
    // on the destructor deletes the service, unless removeService has taken it off the list.
    service->setParent(nullptr);
    service->moveToThread(m_thread);
    // Run on the service's thread, which each blocks until answered here.
    const auto direct = Qt::DirectConnection;
    connect(
            service, &DataStoreService::updateDocument, this,
            [this](const QString &uuid, Document::Field field, const QVariant &newValue) {
                answerRequest([&] { updateDocument(uuid, field, newValue); });
            },
            direct);
    connect(
            service, &DataStoreService::fetchFilterList, this,
            [this](QList<FilterId> *filterIds, QStringList *names) {
                answerRequest([&] { fetchFilterList(filterIds, names); });
            },
            direct);
    connect(
            service, &DataStoreService::fetchFilterDocuments, this,
            [this](const FilterId &filterId, QStringList *documentIds) {
                answerRequest([&] { fetchFilterDocuments(filterId, documentIds); });
            },
            direct);
    connect(
            service, &DataStoreService::fetchDocumentsById, this,
            [this](const QStringList &ids, QList<Document::Pointer> *documents) {
                answerRequest([&] { fetchDocumentsById(ids, documents); });
            },
            direct);
    connect(
            service, &DataStoreService::fetchDocumentIds, this,
            [this](QStringList *documentIds) {
                answerRequest([&] { fetchDocumentIds(documentIds); });
            },
            direct);
    connect(
            service, &DataStoreService::fetchDocumentFieldValues, this,
            [this](const QStringList &ids, Document::Field field, QVariantList *values) {
                answerRequest([&] { fetchDocumentFieldValues(ids, field, values); });
            },
            direct);
    connect(
            service, &DataStoreService::fetchPublicationAbbreviations, this,
            [this](const QList<Document::Pointer> &documents,
                   QHash<QString, QString> *publicationAbbreviations) {
                answerRequest([&] {
                    fetchPublicationAbbreviations(documents, publicationAbbreviations);
                });
            },
            direct);
}

// Neither deletes the service nor moves it back from the worker thread; both are left to the
// caller. Its count is dropped so that the waiting loops do not wait for it, and an
// acknowledgement that still arrives finds no entry and is ignored.
void ServiceScheduler::removeService(DataStoreService *service)
{
    disconnect(service, nullptr, this, nullptr);
    m_services.removeAll(service);
    m_pendingChanges.remove(service);
}

QList<DataStoreService *> ServiceScheduler::services() const
{
    return m_services;
}

// Adds up the calls still unacknowledged: two for one service and one for another give 3.
int ServiceScheduler::pendingChangeCount() const
{
    int sum = 0;
    for (int count : m_pendingChanges)
        sum += count;
    return sum;
}

int ServiceScheduler::activeServiceCount() const
{
    int active = 0;
    for (DataStoreService *service : m_services) {
        if (!service->isIdle())
            ++active;
    }
    return active;
}

void ServiceScheduler::notifySettingsChanged(DataStoreService *service)
{
    // Counted before posting, so that an acknowledgement cannot arrive ahead of its count, be
    // ignored and leave the waiting loops without an end. Unlike store changes, this is also sent
    // to a service that is not enabled.
    ++m_pendingChanges[service];
    HandOverOrder::post(service, [&] {
        QMetaObject::invokeMethod(service, "settingsChanged", Qt::QueuedConnection,
                                  Q_ARG(ServiceScheduler *, this));
    });
}

// Both parts are needed: a service may look idle while a call to it is still queued, and it may go
// on working after it has acknowledged the call.
bool ServiceScheduler::hasWork() const
{
    return pendingChangeCount() > 0 || activeServiceCount() > 0;
}

void ServiceScheduler::runEventsUntilIdle()
{
    // The timer wakes the loop so that it sees the idle flags, which a
    // service sets without sending an event.
    QTimer wakeUp;
    wakeUp.start(serviceSchedulerPollMs);
    while (hasWork()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Done inside the loop and not after it, because committing updates can change documents
        // and so give the services new work to wait for.
        m_updateTimer->emitPendingUpdate();
    }
}

void ServiceScheduler::waitForIdle()
{
    runEventsUntilIdle();
}

// The order matters: the flags ask the services to stop early, the loop lets outstanding calls be
// acknowledged, and only then is the thread told to quit. The thread stays stopped afterwards
// until start is called.
void ServiceScheduler::cancelAll()
{
    for (DataStoreService *service : qAsConst(m_services))
        service->setCanceled(true);
    // Notifications sent while the thread was stopped wait in its queue; no
    // one would ever acknowledge them, and the wait below would never end.
    if (hasWork() && !m_thread->isRunning())
        m_thread->start(QThread::InheritPriority);
    runEventsUntilIdle();
    m_thread->quit();
    // A service that reports itself idle may still be inside a request that
    // waits for this thread; answer such requests while waiting, or the two
    // threads would wait for each other for ever.
    while (!m_thread->wait(serviceSchedulerPollMs))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    HandOverOrder::received(m_thread);
    // The flags are lowered only once the thread has ended, so that no service takes up its work
    // again halfway through the stop.
    for (DataStoreService *service : qAsConst(m_services))
        service->setCanceled(false);
}

// Sends uuids and not the documents, which belong to this thread; a service can ask for copies
// through fetchDocumentsById. The slot is looked up by name at run time, so renaming it or
// changing its parameters in a service is not caught when compiling. A call that finds no slot is
// never acknowledged, and its count stays up.
void ServiceScheduler::relayDocuments(const QList<Document::Pointer> &documents, const char *slot)
{
    const QStringList ids = documentIdList(documents);
    const QList<DataStoreService *> services = m_services;
    for (DataStoreService *service : services) {
        if (!service->isEnabled())
            continue;
        ++m_pendingChanges[service];
        HandOverOrder::post(service, [&] {
            // A list of its own, let go of while posting: Qt frees its copy
            // on the service's thread.
            QStringList posted = ids;
            posted.detach();
            QMetaObject::invokeMethod(service, slot, Qt::QueuedConnection,
                                      Q_ARG(ServiceScheduler *, this), Q_ARG(QStringList, posted));
        });
    }
}

void ServiceScheduler::storeDocumentsChanged(const QList<Document::Pointer> &documents)
{
    relayDocuments(documents, "storeDocumentsChanged");
}

void ServiceScheduler::storeDocumentsRemoved(const QList<Document::Pointer> &documents)
{
    relayDocuments(documents, "storeDocumentsRemoved");
}

void ServiceScheduler::storeFolderChanged(Folder *folder)
{
    if (!m_store)
        return;
    // The id is looked up here, on the store's thread, so that the service receives a plain number
    // and no pointer to the folder.
    const int folderId = m_store->idFromFolder(folder);
    const QList<DataStoreService *> services = m_services;
    for (DataStoreService *service : services) {
        if (!service->isEnabled())
            continue;
        ++m_pendingChanges[service];
        HandOverOrder::post(service, [&] {
            QMetaObject::invokeMethod(service, "storeFolderChanged", Qt::QueuedConnection,
                                      Q_ARG(ServiceScheduler *, this), Q_ARG(int, folderId));
        });
    }
}

// Takes one call off the service's count and removes the entry at zero: after two changes, the
// first answer leaves 1 and the second erases it. A service without an entry, such as a removed
// one, is passed over.
void ServiceScheduler::acknowledged(DataStoreService *service)
{
    auto it = m_pendingChanges.find(service);
    if (it == m_pendingChanges.end())
        return;
    if (--it.value() <= 0)
        m_pendingChanges.erase(it);
}

// The kinds of acknowledgement are not told apart; this and the handlers below each take one off
// the same count.
void ServiceScheduler::serviceProcessedDocumentsChanged(DataStoreService *service)
{
    acknowledged(service);
}

void ServiceScheduler::serviceProcessedDocumentsRemoved(DataStoreService *service)
{
    acknowledged(service);
}

void ServiceScheduler::serviceProcessedFolderChanged(DataStoreService *service)
{
    acknowledged(service);
}

void ServiceScheduler::serviceSettingsUpdated(DataStoreService *service)
{
    acknowledged(service);
}

// Only notes the edit, so the service goes on before the store has changed and may still read the
// old value. Edits are kept in order: of two for the same field, the later one wins.
void ServiceScheduler::updateDocument(const QString &uuid, Document::Field field,
                                      const QVariant &newValue)
{
    m_pendingUpdates.append(PendingUpdate {uuid, field, newValue});
    m_updateTimer->scheduleUpdate();
}

void ServiceScheduler::commitPendingUpdates()
{
    if (!m_store) {
        m_pendingUpdates.clear();
        return;
    }
    // Declared before the batch starts, so that the transaction is still open when
    // endModificationBatch runs and ends on leaving the function.
    DataStore::Transaction transaction(m_store);
    m_store->startModificationBatch();
    for (const PendingUpdate &update : qAsConst(m_pendingUpdates)) {
        const Document::Pointer document = m_store->documentFromUuid(update.uuid);
        // The document may have been removed since the edit was noted; the edit is then dropped.
        if (document)
            document->setFieldValue(update.field, update.newValue);
    }
    // Emptied before the batch ends, so that updates noted in answer to what endModificationBatch
    // sets off are kept for the next commit.
    m_pendingUpdates.resize(0);
    m_store->endModificationBatch();
}

// Folders and groups have ids of their own here; another kind of filter, or a missing store, gives
// a default FilterId.
FilterId ServiceScheduler::filterIdFromFilter(Filter *filter) const
{
    if (!m_store)
        return FilterId();
    if (auto *folder = qobject_cast<Folder *>(filter))
        return FilterId(FilterId::Folder, m_store->idFromFolder(folder));
    if (auto *group = qobject_cast<Group *>(filter))
        return FilterId(FilterId::Group, m_store->idFromGroup(group));
    return FilterId();
}

// Joins the names from the topmost filter down: C under B under A gives "A-B-C". If A has no name
// the result is "B-C", without a leading dash.
QString ServiceScheduler::filterName(Filter *filter) const
{
    QString name;
    if (Filter *parent = filter->parentFilter())
        name = filterName(parent);
    if (!name.isEmpty())
        name += QLatin1Char('-');
    return name + filter->data(Qt::EditRole).toString();
}

Filter *ServiceScheduler::filterFromId(const FilterId &id) const
{
    if (!m_store)
        return nullptr;
    for (Group *group : m_store->groups()) {
        if (Filter *found = filterFromId(group, id))
            return found;
    }
    return nullptr;
}

// The store resolves the id, and the walk finds the result only if it hangs below the given
// filter. m_store is not checked here, so the caller must have done it.
Filter *ServiceScheduler::filterFromId(Filter *filter, const FilterId &id) const
{
    if (filter == m_store->filterFromId(id))
        return filter;
    for (Filter *child : filter->childFilters()) {
        if (Filter *found = filterFromId(child, id))
            return found;
    }
    return nullptr;
}

// Lists a parent before its children. Both lists grow by one entry per filter, even when the id is
// a default one, so the same index in each means the same filter.
void ServiceScheduler::fetchFilterList(Filter *filter, QList<FilterId> *filterIds,
                                       QStringList *names) const
{
    filterIds->append(filterIdFromFilter(filter));
    names->append(filterName(filter));
    for (Filter *child : filter->childFilters())
        fetchFilterList(child, filterIds, names);
}

void ServiceScheduler::fetchFilterList(QList<FilterId> *filterIds, QStringList *names)
{
    if (!m_store)
        return;
    for (Group *group : m_store->groups())
        fetchFilterList(group, filterIds, names);
}

void ServiceScheduler::fetchFilterDocuments(FilterId filterId, QStringList *documentIds)
{
    Filter *filter = filterFromId(filterId);
    if (!filter)
        return;
    Group *group = filter ? filter->ascendToGroup() : nullptr;
    if (!group)
        return;
    // Only documents of the filter's own group are tested. An unknown filter has returned above
    // with the list untouched.
    for (const Document::Pointer &document : group->documents()) {
        if (filter->accepts(document))
            documentIds->append(document->fieldValue<QString>(DocumentEnums::UuidField));
    }
}

// Hands out new documents filled with the stored fields, so that a service does not work on the
// store's own objects from its thread. Unknown uuids are skipped, so results must be matched by
// uuid and not by position.
void ServiceScheduler::fetchDocumentsById(QStringList ids, QList<Document::Pointer> *documents)
{
    if (!m_store)
        return;
    for (const QString &uuid : qAsConst(ids)) {
        const Document::Pointer found = m_store->documentFromUuid(uuid);
        if (!found)
            continue;
        Document::Pointer copy = Document::create();
        copy->setFields(found->fields());
        documents->append(copy);
    }
}

void ServiceScheduler::fetchDocumentIds(QStringList *documentIds)
{
    if (!m_store)
        return;
    for (Group *group : m_store->groups()) {
        for (const Document::Pointer &document : group->documents())
            documentIds->append(document->fieldValue<QString>(DocumentEnums::UuidField));
    }
}

// Unknown uuids leave no gap: for a, b and c with b missing, values receives two entries and the
// one for c comes second. A caller that needs to pair them must pass uuids that exist.
void ServiceScheduler::fetchDocumentFieldValues(QStringList ids, Document::Field field,
                                                QVariantList *values)
{
    if (!m_store)
        return;
    for (const QString &uuid : qAsConst(ids)) {
        if (const Document::Pointer document = m_store->documentFromUuid(uuid))
            values->append(document->fieldValue<QVariant>(field));
    }
}

void ServiceScheduler::fetchPublicationAbbreviations(
        QList<Document::Pointer> documents, QHash<QString, QString> *publicationAbbreviations)
{
    if (!m_abbreviationsStore)
        return;
    for (const Document::Pointer &document : qAsConst(documents)) {
        const QString publication = document->fieldValue<QString>(DocumentEnums::PublicationField);
        // Keyed by publication name, so several documents of one journal end up as a single entry.
        publicationAbbreviations->insert(
                publication, m_abbreviationsStore->abbreviationOrPublication(publication));
    }
}

// Gives one uuid per document in the same order; documentFromUuid leads back from it to the
// document.
QStringList ServiceScheduler::documentIdList(const QList<Document::Pointer> &documents) const
{
    QStringList ids;
    ids.reserve(documents.size());
    for (const Document::Pointer &document : documents)
        ids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
    return ids;
}

#include "moc_ServiceScheduler.cpp"
