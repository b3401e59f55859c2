/*
 * Holds the outline trees and the fetch status and signals their changes; the fetching itself is
 * left to subclasses, which report through setRoot() and setFetchStatus().
 */
#include "pdfViewer/BookmarksProvider.h"

BookmarksProvider::BookmarksProvider(QObject *parent)
    : QObject(parent)
{
    // Queued connections need these types registered under the names used in the signal
    // signatures.
    qRegisterMetaType<BookmarksProvider::SourceType>("BookmarksProvider::SourceType");
    qRegisterMetaType<BookmarksProvider::Status>("BookmarksProvider::Status");
}

void BookmarksProvider::setRoot(SourceType source, const DocumentBookmarkNode::Pointer &root)
{
    m_roots.insert(source, root);
    emit bookmarksChanged();
}

void BookmarksProvider::clear()
{
    m_roots.clear();
    emit bookmarksChanged();
}

void BookmarksProvider::setFetchStatus(Status status)
{
    if (status == m_status)
        return;
    const Status previous = m_status;
    m_status = status;
    emit fetchStatusChanged(status);
    // Only leaving Fetching ends a fetch: going from NotFetched straight to FetchSuccess emits
    // fetchStatusChanged() alone.
    if (previous == Fetching)
        emit fetchFinished();
}

double BookmarksProvider::score(SourceType source) const
{
    const DocumentBookmarkNode::Pointer tree = m_roots.value(source);
    return tree ? tree->countNodes(2) : 0;
}

DocumentBookmarkNode::Pointer BookmarksProvider::root(BookmarksProvider::SourceType source) const
{
    return m_roots.value(source);
}

#include "moc_BookmarksProvider.cpp"
