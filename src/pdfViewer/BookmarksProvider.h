#pragma once

#include "data/DocumentBookmarkNode.h"

#include <QHash>
#include <QList>
#include <QObject>

// Keeps one outline tree per source for the shown PDF, the fetch status and
// a score by which the contents tab picks the best-filled source.
class BookmarksProvider : public QObject
{
    Q_OBJECT

public:
    enum SourceType { NoSource = 0, Embedded = 1, EnrichmentService = 2 };
    Q_ENUM(SourceType)
    enum Status { NotFetched = 0, Fetching = 1, FetchSuccess = 2, FetchError = 3 };
    Q_ENUM(Status)

    explicit BookmarksProvider(QObject *parent = nullptr);

    void setRoot(SourceType source, const DocumentBookmarkNode::Pointer &root);
    void clear();
    void setFetchStatus(Status status);
    // Nodes in the first three levels below the source's root.
    double score(SourceType source) const;

public slots:
    virtual void fetch(const QString &filePath, const QString &hash) = 0;
    virtual void recordError(BookmarksProvider::SourceType source, const QString &hash) = 0;
    virtual bool hasRecordedError(BookmarksProvider::SourceType source,
                                  const QString &hash) const = 0;
    DocumentBookmarkNode::Pointer root(BookmarksProvider::SourceType source) const;
    BookmarksProvider::Status fetchStatus() const { return m_status; }
    QList<BookmarksProvider::SourceType> availableSources() const { return m_roots.keys(); }

signals:
    void fetchStatusChanged(BookmarksProvider::Status status);
    void fetchFinished();
    void bookmarksChanged();

private:
    Status m_status = NotFetched;
    QHash<SourceType, DocumentBookmarkNode::Pointer> m_roots;
};

Q_DECLARE_METATYPE(BookmarksProvider::SourceType)
Q_DECLARE_METATYPE(BookmarksProvider::Status)
