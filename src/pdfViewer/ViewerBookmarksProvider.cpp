#include "pdfViewer/ViewerBookmarksProvider.h"

#include <QScopedPointer>
#include <QtConcurrent>

#include "pdfViewer/PdfBackend.h"

DocumentBookmarkNode::Pointer extractEmbeddedTableOfContents(
        const ViewerBookmarksProvider::BackendFactory &backendFactory, const QString &filePath)
{
    if (!backendFactory)
        return {};
    QScopedPointer<PdfBackend> backend(backendFactory());
    if (!backend || !backend->openFile(filePath, nullptr))
        return {};
    return backend->extractTableOfContents();
}

ViewerBookmarksProvider::ViewerBookmarksProvider(const BackendFactory &backendFactory,
                                                 QObject *parent)
    : BookmarksProvider(parent)
    , m_backendFactory(backendFactory)
    , m_watcher(new QFutureWatcher<DocumentBookmarkNode::Pointer>())
{
    connect(m_watcher, &QFutureWatcherBase::finished, this,
            &ViewerBookmarksProvider::embeddedFetchFinished);
}

ViewerBookmarksProvider::~ViewerBookmarksProvider()
{
    // A running extraction holds the factory; let it return first.
    m_watcher->disconnect(this);
    m_watcher->cancel();
    m_watcher->waitForFinished();
    delete m_watcher;
}

void ViewerBookmarksProvider::fetch(const QString &filePath, const QString &hash)
{
    m_filePath = filePath;
    m_fileHash = hash;
    m_embeddedRoot.reset();
    m_watcher->cancel();
    clear();
    if (!filePath.isEmpty()) {
        m_embeddedFetching = true;
        m_watcher->setFuture(
                QtConcurrent::run(extractEmbeddedTableOfContents, m_backendFactory, filePath));
    } else {
        // A cancelled extraction still reports its end, and carries no tree.
        m_embeddedFetching = m_watcher->isRunning();
    }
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

void ViewerBookmarksProvider::updateBookmarks()
{
    if (m_embeddedRoot && m_embeddedRoot->countNodes(1) > 0 && root(Embedded) != m_embeddedRoot)
        setRoot(Embedded, m_embeddedRoot);
    setFetchStatus(m_embeddedFetching ? Fetching : FetchSuccess);
}

void ViewerBookmarksProvider::recordError(BookmarksProvider::SourceType, const QString &hash)
{
    m_recordedErrors.insert(hash);
}

bool ViewerBookmarksProvider::hasRecordedError(BookmarksProvider::SourceType,
                                               const QString &hash) const
{
    return m_recordedErrors.contains(hash);
}

#include "moc_ViewerBookmarksProvider.cpp"
