#pragma once

#include "localData/EntityAnnotation.h"
#include "pdfViewer/BookmarksProvider.h"
#include "shared/utils/Factory.h"

#include <QFutureWatcher>
#include <QSet>
#include <QSharedPointer>

class EntityAnnotationProvider;
class PdfBackend;

// The contents of the shown PDF from both sources: the file's own outline,
// read on the global thread pool with a backend of the worker's own, and the
// outline the web service extracted, from the entity provider's annotations.
class ViewerBookmarksProvider : public BookmarksProvider
{
    Q_OBJECT

public:
    ViewerBookmarksProvider(const QSharedPointer<Factory<PdfBackend>> &backendFactory,
                            const QSharedPointer<EntityAnnotationProvider> &entityProvider,
                            QObject *parent = nullptr);
    // Waits for a running extraction to return.
    ~ViewerBookmarksProvider() override;

public slots:
    void fetch(const QString &filePath, const QString &hash) override;
    void recordError(BookmarksProvider::SourceType source, const QString &hash) override;
    bool hasRecordedError(BookmarksProvider::SourceType source, const QString &hash) const override;

private slots:
    void updateBookmarks();
    void externalFetchFinished();
    void embeddedFetchFinished();
    void updateFetchStatus();

private:
    QSharedPointer<Factory<PdfBackend>> m_backendFactory;
    QSharedPointer<EntityAnnotationProvider> m_entityProvider;
    DocumentBookmarkNode::Pointer m_externalRoot;
    DocumentBookmarkNode::Pointer m_embeddedRoot;
    QString m_filePath;
    QString m_fileHash;
    QFutureWatcher<DocumentBookmarkNode::Pointer> *m_watcher;
    bool m_embeddedFetching = false;
    QSet<QString> m_recordedErrors;
};

// Opens the file without a password with a backend from the factory and
// returns its outline; null when the file does not open.
DocumentBookmarkNode::Pointer
extractEmbeddedTableOfContents(const QSharedPointer<Factory<PdfBackend>> &backendFactory,
                               const QString &filePath);

// A bookmark to the bounding rectangle of the entity's region, with the
// entity's children below it whatever their type.
DocumentBookmarkNode::Pointer bookmarkNodeFromEntity(const EntityAnnotation::Pointer &entity);
