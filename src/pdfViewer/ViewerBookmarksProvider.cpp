/*
 * Gathers bookmark trees from two sources that finish independently. fetch() drops the old trees
 * and starts both reads; each finish handler stores its tree and calls updateBookmarks(), which
 * publishes trees with entries and refreshes the common status. The pool task captures only the
 * factory and the path, never this object, so the members stay out of the worker's reach.
 */
#include "pdfViewer/ViewerBookmarksProvider.h"

#include "pdfViewer/EntityAnnotationProvider.h"
#include "pdfViewer/PdfBackend.h"
#include "shared/jobs/WatchedPoolRun.h"

// Runs on a pool thread when started by fetch(), hence the backend created for this one call. A
// missing factory or a failed creation also gives null.
DocumentBookmarkNode::Pointer
extractEmbeddedTableOfContents(const QSharedPointer<Factory<PdfBackend>> &backendFactory,
                               const QString &filePath)
{
    if (!backendFactory)
        return {};
    const QSharedPointer<PdfBackend> backend = backendFactory->create();
    if (!backend || !backend->openFile(filePath, nullptr))
        return {};
    return backend->extractTableOfContents();
}

// Recurses through the children, so the bookmark tree has the entity tree's shape. An entity whose
// region covers pages 3 and 4 gets a target with page 0, but it keeps its title and its children.
DocumentBookmarkNode::Pointer bookmarkNodeFromEntity(const EntityAnnotation::Pointer &entity)
{
    // Invalid (page 0) when the region spans several pages.
    const PdfRect bounds = PdfRect::boundingRect(entity->region());
    DocumentBookmarkNode::Pointer node(new DocumentBookmarkNode);
    node->setTitle(entity->label());
    node->setTarget(PdfLinkTarget(PdfLinkTarget::Rect, bounds.pageNumber(), bounds.rect()));
    QList<DocumentBookmarkNode::Pointer> children;
    for (const EntityAnnotation::Pointer &child : entity->children())
        children.append(bookmarkNodeFromEntity(child));
    node->setChildren(children);
    return node;
}

ViewerBookmarksProvider::ViewerBookmarksProvider(
        const QSharedPointer<Factory<PdfBackend>> &backendFactory,
        const QSharedPointer<EntityAnnotationProvider> &entityProvider, QObject *parent)
    : BookmarksProvider(parent)
    , m_backendFactory(backendFactory)
    , m_entityProvider(entityProvider)
    , m_watcher(new QFutureWatcher<DocumentBookmarkNode::Pointer>())
{
    // The entity provider may be null; the embedded outline is then the only source.
    if (m_entityProvider) {
        m_entityProvider->setFilter(
                EntityAnnotationProvider::EntityTypes({EntityAnnotation::Outline}));
        connect(m_entityProvider.data(), &EntityAnnotationProvider::fetchStarted, this,
                &ViewerBookmarksProvider::updateFetchStatus);
        connect(m_entityProvider.data(), QOverload<>::of(&EntityAnnotationProvider::fetchFinished),
                this, &ViewerBookmarksProvider::externalFetchFinished);
    }
    connect(m_watcher, &QFutureWatcherBase::finished, this,
            &ViewerBookmarksProvider::embeddedFetchFinished);
}

ViewerBookmarksProvider::~ViewerBookmarksProvider()
{
    // A running extraction holds the factory; let it return first.
    m_watcher->disconnect(this);
    // Cancelling does not interrupt a function that is already running, so the wait below is still
    // needed. The disconnect above comes first so that the end of the run cannot call into an
    // object being destroyed.
    m_watcher->cancel();
    m_watcher->waitForFinished();
    WatchedPoolRun::received(m_watcher);
    delete m_watcher;
    if (m_entityProvider)
        m_entityProvider->disconnect(this);
}

void ViewerBookmarksProvider::fetch(const QString &filePath, const QString &hash)
{
    m_filePath = filePath;
    m_fileHash = hash;
    // Both trees go before anything new starts; otherwise the next updateBookmarks() could publish
    // the previous file's contents again.
    m_externalRoot.reset();
    m_embeddedRoot.reset();
    m_watcher->cancel();
    clear();
    if (!filePath.isEmpty()) {
        // Raised before the start, so that updateBookmarks() at the end of this method already
        // reports Fetching.
        m_embeddedFetching = true;
        // The factory and the path are captured by value, so a later fetch() can change the
        // members while this task runs.
        WatchedPoolRun::start(m_watcher, [factory = m_backendFactory, filePath] {
            return extractEmbeddedTableOfContents(factory, filePath);
        });
    } else {
        // A cancelled extraction still reports its end, and carries no tree.
        m_embeddedFetching = m_watcher->isRunning();
    }
    if (m_entityProvider)
        m_entityProvider->fetch(hash, EntityAnnotationProvider::FetchContents);
    // Sets the fetch status even when no tree has arrived yet.
    updateBookmarks();
}

void ViewerBookmarksProvider::embeddedFetchFinished()
{
    m_embeddedFetching = false;
    const QFuture<DocumentBookmarkNode::Pointer> future = m_watcher->future();
    // A cancelled extraction's result belongs to a file no longer shown.
    if (!future.isCanceled() && future.resultCount() > 0)
        m_embeddedRoot = future.result();
    updateBookmarks();
}

// Puts the outline entities under a root node made here. An empty outline still gives a root,
// which updateBookmarks() then passes over.
void ViewerBookmarksProvider::externalFetchFinished()
{
    DocumentBookmarkNode::Pointer root(new DocumentBookmarkNode);
    QList<DocumentBookmarkNode::Pointer> children;
    const QVector<EntityAnnotation::Pointer> outline = m_entityProvider->allEntities(
            EntityAnnotationProvider::EntityTypes({EntityAnnotation::Outline}));
    for (const EntityAnnotation::Pointer &entity : outline)
        children.append(bookmarkNodeFromEntity(entity));
    root->setChildren(children);
    m_externalRoot = root;
    updateBookmarks();
}

// Runs after each source's end, so it compares with the root already set: when the embedded tree
// arrives second, the external one is not set again.
void ViewerBookmarksProvider::updateBookmarks()
{
    // An outline without entries is no source.
    if (m_embeddedRoot && m_embeddedRoot->countNodes(1) > 0 && root(Embedded) != m_embeddedRoot)
        setRoot(Embedded, m_embeddedRoot);
    if (m_externalRoot && m_externalRoot->countNodes(1) > 0
        && root(EnrichmentService) != m_externalRoot)
        setRoot(EnrichmentService, m_externalRoot);
    updateFetchStatus();
}

void ViewerBookmarksProvider::updateFetchStatus()
{
    const bool externalFetching = m_entityProvider && m_entityProvider->isFetching();
    // One pending source is enough for Fetching. A file that did not open also ends in
    // FetchSuccess, only without an embedded tree.
    setFetchStatus(m_embeddedFetching || externalFetching ? Fetching : FetchSuccess);
}

void ViewerBookmarksProvider::recordError(BookmarksProvider::SourceType, const QString &hash)
{
    // One record per file covers both sources.
    m_recordedErrors.insert(hash);
}

// Records outlast fetch(): a hash once inserted stays for the life of this object.
bool ViewerBookmarksProvider::hasRecordedError(BookmarksProvider::SourceType,
                                               const QString &hash) const
{
    return m_recordedErrors.contains(hash);
}

#include "moc_ViewerBookmarksProvider.cpp"
