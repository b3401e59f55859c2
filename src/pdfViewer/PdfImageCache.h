#pragma once

#include "pdfViewer/PdfRenderRequest.h"
#include "shared/utils/OrderedSet.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>

// Keeps rendered page images within a byte budget, forgetting the least
// recently used first and never a pinned one (the pages in view).
class PdfImageCache
{
public:
    // The image a render delivers; the generator fills only the image.
    struct CacheImage
    {
        QPixmap pixmap;
        QImage image;

        bool isNull() const { return pixmap.isNull() && image.isNull(); }
        int byteCount() const;
        int width() const;
        int height() const;
    };

    PdfImageCache();
    virtual ~PdfImageCache();
    PdfImageCache(const PdfImageCache &) = delete;
    PdfImageCache &operator=(const PdfImageCache &) = delete;

    // A hit becomes the most recently used; a miss gives a null image.
    CacheImage fetch(const PdfRenderRequest &request);
    bool contains(const PdfRenderRequest &request) const { return m_entries.contains(request); }
    QList<PdfRenderRequest> cacheKeys() const { return m_entries.keys(); }

    // Always stores the image, even when only pinned images are left to
    // make room: the size may then exceed the maximum for a while.
    void insert(const PdfRenderRequest &request, const CacheImage &image);
    void evict(const PdfRenderRequest &request);
    // Forgets the pins too.
    void clear();

    void pin(const PdfRenderRequest &request) { m_pinned.insert(request); }
    void unpin(const PdfRenderRequest &request) { m_pinned.remove(request); }
    bool isPinned(const PdfRenderRequest &request) const { return m_pinned.contains(request); }
    void unpinAll() { m_pinned.clear(); }

    // Evicts unpinned images until the cache fits the new maximum.
    void setMaxCachedDataSize(int bytes);
    int maxCachedDataSize() const { return m_maxCachedDataSize; }
    int currentDataSize() const { return m_currentDataSize; }

    // Whether an image of this size fits beside the pinned ones.
    bool hasRoomFor(qint64 bytes) const;
    // Evicts unpinned images, least recently used first, until the image fits.
    void makeRoomFor(const CacheImage &image);

    static int pixmapByteCount(const QPixmap &pixmap);

private:
    OrderedSet<PdfRenderRequest> m_recency;
    QHash<PdfRenderRequest, CacheImage> m_entries;
    QSet<PdfRenderRequest> m_pinned;
    int m_currentDataSize = 0;
    int m_maxCachedDataSize = 15 * 1024 * 1024;
};

Q_DECLARE_METATYPE(PdfImageCache::CacheImage)
