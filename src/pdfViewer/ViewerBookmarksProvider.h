#pragma once

#include "pdfViewer/BookmarksProvider.h"

#include <QFutureWatcher>
#include <QSet>

#include <functional>

class PdfBackend;

// Reads the PDF's own outline on the global thread pool, each time with a
// fresh backend from the factory so the worker shares nothing with the GUI
// thread. The web service's extracted outline is added by the entity layer.
class ViewerBookmarksProvider : public BookmarksProvider
{
    Q_OBJECT

public:
    // Returns a new backend the caller owns; called on worker threads.
    using BackendFactory = std::function<PdfBackend *()>;

    explicit ViewerBookmarksProvider(const BackendFactory &backendFactory,
                                     QObject *parent = nullptr);
    ~ViewerBookmarksProvider() override;

public slots:
    void fetch(const QString &filePath, const QString &hash) override;
    void recordError(BookmarksProvider::SourceType source, const QString &hash) override;
    bool hasRecordedError(BookmarksProvider::SourceType source,
                          const QString &hash) const override;

private slots:
    void updateBookmarks();
    void embeddedFetchFinished();

private:
    BackendFactory m_backendFactory;
    DocumentBookmarkNode::Pointer m_embeddedRoot;
    QString m_filePath;
    QString m_fileHash;
    QFutureWatcher<DocumentBookmarkNode::Pointer> *m_watcher;
    bool m_embeddedFetching = false;
    QSet<QString> m_recordedErrors;
};

// Opens the file without a password with a backend from the factory and
// returns its outline; null when the file does not open.
DocumentBookmarkNode::Pointer extractEmbeddedTableOfContents(
        const ViewerBookmarksProvider::BackendFactory &backendFactory, const QString &filePath);
