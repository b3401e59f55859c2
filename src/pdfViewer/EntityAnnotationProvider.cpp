/*
 * Runs a fetch as one or more rounds of requests. fetch() resets the state and calls tryFetch(),
 * which answers from the cache or starts one request per pending kind. The result slots add
 * converted annotations to m_annotations, and requestFinished() rebuilds the shared collection
 * from them. An answer of 202 or 204 puts its kind back into m_pendingTypes and starts the poll
 * timer, which leads to tryFetch() again. Once no request is active and no poll is due, the list
 * may be cached and the fetch is declared over.
 */
#include "pdfViewer/EntityAnnotationProvider.h"

#include <QMetaEnum>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include "pdfViewer/EntityAnnotationCache.h"
#include "remote/OApiRequestEnrichments.h"
#include "shared/account/WebSiteLink.h"
#include "shared/settings/Settings.h"
#include "shared/utils/WithFunctionFactory.h"

QSharedPointer<OApiRequestEnrichments> createDefaultRequest()
{
    QSharedPointer<OApiRequestEnrichments> request(new OApiRequestEnrichments());
    request->addExpectedStatus(404);
    return request;
}

QString annotListSummary(const QVector<EntityAnnotation::Pointer> &annotations)
{
    QHash<int, int> counts;
    for (const EntityAnnotation::Pointer &annotation : annotations)
        ++counts[annotation->entityType()];
    const QMetaEnum types = QMetaEnum::fromType<EntityAnnotation::EntityType>();
    QStringList parts;
    // A QHash has no fixed order, so neither have the parts. Only the annotations passed in are
    // counted, not their children.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts.append(QStringLiteral("%1 %2s")
                             .arg(it.value())
                             .arg(QString::fromLatin1(types.valueToKey(it.key()))));
    }
    return parts.join(QStringLiteral(", "));
}

EntityAnnotationProvider::EntityAnnotationProvider(QObject *parent)
    : QObject(parent)
    , m_requestFactory(new WithFunctionFactory<OApiRequestEnrichments,
                                               QSharedPointer<OApiRequestEnrichments> (*)()>(
              &createDefaultRequest))
    , m_collection(new AnnotationCollection)
{
    // Each further round has to be earned by another 202 or 204 answer, which starts the timer
    // again.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(1000);
    connect(&m_pollTimer, &QTimer::timeout, this, &EntityAnnotationProvider::tryFetch);
}

EntityAnnotationProvider::~EntityAnnotationProvider()
{
    for (const QSharedPointer<OApiRequestEnrichments> &request : qAsConst(m_activeRequests)) {
        // Disconnected before the cancel, so that no signal it causes reaches an object being
        // destroyed.
        request->disconnect(this);
        request->cancel();
    }
}

// Applies from the next request on. With a null factory startRequest() does nothing, so a fetch
// not answered by the cache ends without asking the service.
void EntityAnnotationProvider::setRequestFactory(
        const QSharedPointer<Factory<OApiRequestEnrichments>> &factory)
{
    m_requestFactory = factory;
}

void EntityAnnotationProvider::fetch(const QString &fileHash,
                                     EntityAnnotationProvider::FetchTypes types)
{
    // Disconnected first, so that no late answer for the previous file
    // reaches this fetch.
    for (const QSharedPointer<OApiRequestEnrichments> &request : qAsConst(m_activeRequests)) {
        request->disconnect(this);
        // The kinds are keyed by raw address, so an entry left behind could be taken for that of a
        // later request at the same address.
        m_requestKinds.remove(request.data());
        request->cancel();
    }
    m_activeRequests.clear();

    m_annotations.resize(0);
    m_collection->clear();

    m_fileHash = fileHash;
    m_attemptCount = 0;
    // A poll still due for the previous file would otherwise start an extra round for the new one.
    m_pollTimer.stop();
    m_fetchErrors.clear();
    m_fetchTypes = types;
    m_pendingTypes = types;

    // Set before tryFetch(), so that even a cache hit emits fetchStarted() and then
    // fetchFinished(). A fetch that replaces a running one emits no second fetchStarted().
    setFetching(true);

    if (!m_fileHash.isEmpty()) {
        tryFetch();
    } else {
        rebuildCollection();
        setFetching(false);
    }
}

QVector<EntityAnnotation::Pointer>
EntityAnnotationProvider::allEntities(const Option<EntityTypes> &filter) const
{
    // No filter lets everything through, while an empty list matches nothing. The filter set by
    // setFilter() plays no part here.
    if (!filter)
        return m_annotations;
    QVector<EntityAnnotation::Pointer> result;
    for (const EntityAnnotation::Pointer &annotation : m_annotations) {
        if (filter.value().contains(annotation->entityType()))
            result.append(annotation);
    }
    return result;
}

// Works on the annotations already fetched, so it takes effect at once and needs no request.
void EntityAnnotationProvider::setFilter(const Option<EntityTypes> &filter)
{
    m_filter = filter;
    rebuildCollection();
}

void EntityAnnotationProvider::tryFetch()
{
    if (m_cache) {
        const Option<EntityAnnotationCache::Entry> cached = m_cache->fetch(m_fileHash);
        if (cached) {
            // A hit ends the fetch without a request, and so without the fetchFinished() that
            // names a kind.
            m_annotations += cached.value().annotations;
            rebuildCollection();
            setFetching(false);
            return;
        }
    }

    ++m_attemptCount;
    // Taken and cleared before any request starts: one that fails at once may add its kind for the
    // next round, and clearing afterwards would lose it.
    const FetchTypes types = m_pendingTypes;
    m_pendingTypes = FetchTypes();
    if (types.testFlag(FetchContents))
        startRequest(FetchContents);
    if (types.testFlag(FetchEntities))
        startRequest(FetchEntities);
    // If no kind was asked for or the factory gave no request, nothing is active and the fetch
    // ends here.
    setFetching(!m_activeRequests.isEmpty());
}

void EntityAnnotationProvider::startRequest(FetchType type)
{
    const QSharedPointer<OApiRequestEnrichments> request = m_requestFactory
            ? m_requestFactory->create()
            : QSharedPointer<OApiRequestEnrichments>();
    if (!request)
        return;
    if (type == FetchContents) {
        connect(request.data(), &OApiRequestEnrichments::tocResult, this,
                &EntityAnnotationProvider::contentsFetchSuccess);
        connect(request.data(), &OApiRequestEnrichments::tocFailed, this,
                &EntityAnnotationProvider::requestFailed);
    } else {
        connect(request.data(), &OApiRequestEnrichments::entitiesResult, this,
                &EntityAnnotationProvider::entityFetchSuccess);
        connect(request.data(), &OApiRequestEnrichments::entitiesFailed, this,
                &EntityAnnotationProvider::requestFailed);
    }
    connect(request.data(), &ApiRequest::finished, this,
            &EntityAnnotationProvider::requestFinished);
    // Recorded before the call, which may fail at once.
    m_activeRequests.append(request);
    m_requestKinds.insert(request.data(), type);
    if (type == FetchContents)
        request->toc(m_fileHash);
    else
        request->entities(m_fileHash);
}

void EntityAnnotationProvider::contentsFetchSuccess(const OApiEnrichmentContentsFetchResult &result)
{
    for (const OApiEnrichmentAnnotation &record : result.elements()) {
        const EntityAnnotation::Pointer annotation
                = convertEnrichmentAnnotation(m_fileHash, record);
        // Rejected records come back null and are dropped. The others reach the collection only
        // when requestFinished() rebuilds it.
        if (annotation)
            m_annotations.append(annotation);
    }
}

void EntityAnnotationProvider::entityFetchSuccess(const OApiEnrichmentEntitiesFetchResult &result)
{
    for (const OApiEnrichmentEntity &element : result.entities()) {
        const EntityAnnotation::Pointer annotation
                = convertEnrichmentAnnotation(m_fileHash, element.entity());
        if (annotation)
            m_annotations.append(annotation);
    }
}

// The limit counts rounds, the first included. With a limit of 3, a 202 in rounds 1 and 2 leads to
// another round, since 1 < 3 and 2 < 3; in round 3 it is recorded as an error instead.
void EntityAnnotationProvider::requestFailed(const ApiError &error)
{
    const int limit = Settings::global()->value(Settings::Debug_EnrichmentPollLimit).toInt();
    const int status = error.networkError().httpStatus();
    // 202 and 204: the service has not finished analysing the file yet.
    if ((status == 202 || status == 204) && m_attemptCount < limit) {
        // Only the kind that was not ready is asked for again: if the contents arrived and the
        // entities gave 202, the next round requests FetchEntities alone. The lookup works only
        // until requestFinished() takes the kind out, so the failure signal has to come before
        // finished().
        auto *request = qobject_cast<OApiRequestEnrichments *>(sender());
        if (request && m_requestKinds.contains(request))
            m_pendingTypes |= m_requestKinds.value(request);
        // Starting a running timer restarts it, so two requests that are both not ready share one
        // round.
        m_pollTimer.start();
        return;
    }
    m_fetchErrors.append(error);
}

void EntityAnnotationProvider::requestFinished()
{
    auto *finished = qobject_cast<OApiRequestEnrichments *>(sender());
    // This copy keeps the request alive after it leaves the list. It stays null if the sender is
    // not an active request, and the signal is then ignored.
    QSharedPointer<OApiRequestEnrichments> request;
    for (int i = 0; i < m_activeRequests.size(); ++i) {
        if (m_activeRequests.at(i).data() == finished) {
            request = m_activeRequests.takeAt(i);
            break;
        }
    }
    if (!request)
        return;
    const FetchType type = m_requestKinds.take(finished);
    request->disconnect(this);
    // The request is still inside its own signal: it goes once that is over.
    QMetaObject::invokeMethod(
            this, [request]() { Q_UNUSED(request) }, Qt::QueuedConnection);

    // Rebuilt before the signal, so that its receivers find this request's annotations in the
    // collection.
    rebuildCollection();
    emit fetchFinished(type);

    // Another request is still running or another round is due, so the list is not complete yet.
    if (!m_activeRequests.isEmpty() || m_pollTimer.isActive())
        return;
    // A failure that may pass (offline, a server fault, an analysis still
    // running) is not kept, so the next fetch of the file asks again.
    if (m_cache && !m_fileHash.isEmpty() && errorsAreLasting())
        m_cache->insert(m_fileHash, EntityAnnotationCache::Entry {m_annotations});
    setFetching(false);
}

bool EntityAnnotationProvider::errorsAreLasting() const
{
    // Only 404 counts as lasting, and no errors at all count too. Entities found next to a 404 for
    // the contents are therefore cached, but a 503 for either prevents it.
    for (const ApiError &error : m_fetchErrors) {
        if (error.networkError().httpStatus() != 404)
            return false;
    }
    return true;
}

void EntityAnnotationProvider::setFetching(bool fetching)
{
    // Only a change is announced, so tryFetch() can report an ongoing fetch each round without
    // repeating fetchStarted().
    if (fetching == m_fetching)
        return;
    m_fetching = fetching;
    if (fetching)
        emit fetchStarted();
    else
        emit fetchFinished();
}

void EntityAnnotationProvider::rebuildCollection()
{
    // The same object is refilled, not replaced, because annotations() has shared it with callers.
    m_collection->clear();
    for (const EntityAnnotation::Pointer &annotation : qAsConst(m_annotations))
        addToCollection(annotation);
}

// Flattens the tree, parents before their children, and tests each annotation by its own type.
// With a filter of Table, an Outline holding a Table adds only the Table.
void EntityAnnotationProvider::addToCollection(const EntityAnnotation::Pointer &annotation)
{
    if (!m_filter || m_filter.value().contains(annotation->entityType()))
        m_collection->addAnnotation(Annotation::Pointer(annotation.data()));
    // Children of a filtered-out annotation may still pass.
    for (const EntityAnnotation::Pointer &child : annotation->children())
        addToCollection(child);
}

const QHash<QString, EntityAnnotation::EntityType> &EntityAnnotationProvider::entityTypeTable()
{
    // Built on the first call. A type not listed here is also turned into an Outline by
    // convertEnrichmentAnnotation(), but with a warning.
    static const QHash<QString, EntityAnnotation::EntityType> table = {
            {QStringLiteral(".Outline"), EntityAnnotation::Outline},
            {QStringLiteral(".Paragraph"), EntityAnnotation::Outline},
            {QStringLiteral(".Title"), EntityAnnotation::Outline},
            {QStringLiteral(".Section"), EntityAnnotation::Outline},
            {QStringLiteral(".Table"), EntityAnnotation::Table},
            {QStringLiteral(".Figure"), EntityAnnotation::Figure},
            {QStringLiteral(".NamedEntity"), EntityAnnotation::SystemEntity},
    };
    return table;
}

// Works recursively. A rejected record takes its whole subtree with it, while a rejected child
// leaves its parent and siblings in place.
EntityAnnotation::Pointer
EntityAnnotationProvider::convertEnrichmentAnnotation(const QString &fileHash,
                                                      const OApiEnrichmentAnnotation &record)
{
    if (record.positions().isEmpty()) {
        qWarning() << "Missing position list for annotation";
        return {};
    }
    if (record.label().isEmpty() && record.normalized().isEmpty()) {
        qWarning() << "No label for entity annotation";
        return {};
    }

    EntityAnnotation::Pointer annotation = EntityAnnotation::create(
            QString(), fileHash, QString(), QDateTime(), Annotation::Linked);
    annotation->setLabel(record.label());
    annotation->setContentXml(record.data());
    annotation->setEntityType(
            entityTypeTable().value(record.type(), EntityAnnotation::OtherEntity));
    annotation->setEntityUri(record.uri());
    annotation->setClassLabel(record.classlabel());
    annotation->setDescription(record.description());
    annotation->setLocalId(record.id());

    // The normalized form replaces the label when there is one. This has to come before the search
    // link below, which is built from the final label.
    if (!record.normalized().isEmpty())
        annotation->setLabel(record.normalized());

    // OtherEntity comes only from the table's default value and never leaves this method.
    if (annotation->entityType() == EntityAnnotation::OtherEntity) {
        qWarning() << "Unknown annotation type" << record.type();
        annotation->setEntityType(EntityAnnotation::Outline);
    }

    // A system entity without a URI of its own links to a search for its label instead; other
    // types keep their empty URI.
    if (annotation->entityType() == EntityAnnotation::SystemEntity
        && annotation->entityUri().isEmpty()) {
        qWarning() << "Missing URI for system entity annotation" << annotation->label();
        QUrl search = WebSiteLink::url(QStringLiteral("/research-papers/search"));
        QUrlQuery query;
        // Encoded here so that "&", "=" and "+" in a label stay part of it.
        query.addQueryItem(QStringLiteral("query"),
                           QString::fromLatin1(QUrl::toPercentEncoding(annotation->label())));
        search.setQuery(query);
        annotation->setEntityUri(search.toString());
    }

    // One rectangle per position, so an annotation can cover several places or pages. The page id
    // is passed on without an offset.
    QList<PdfRect> region;
    for (const OApiEnrichmentRegion &position : record.positions()) {
        const OApiEnrichmentBoundingBox box = position.boundingbox();
        region.append(PdfRect(static_cast<quint16>(position.pageid()),
                              QPointF(box.minx(), box.miny()), QPointF(box.maxx(), box.maxy())));
    }
    annotation->setRegion(region);

    for (const OApiEnrichmentAnnotation &childRecord : record.children()) {
        const EntityAnnotation::Pointer child = convertEnrichmentAnnotation(fileHash, childRecord);
        if (child)
            annotation->addChild(child);
    }
    return annotation;
}

#include "moc_EntityAnnotationProvider.cpp"
