/*
 * Keeps three structures in step: the entries by request, the requests by recency, and a running
 * byte total. Storing, evicting and clearing update them together, so the total equals the sum of
 * the entries' sizes. Pins are separate: a request may be pinned before its image arrives, and
 * weighs nothing until it does.
 */
#include "PdfImageCache.h"

int PdfImageCache::CacheImage::byteCount() const
{
    int bytes = 0;
    if (!pixmap.isNull())
        bytes += pixmapByteCount(pixmap);
    if (!image.isNull())
        bytes += int(image.sizeInBytes());
    return bytes;
}

int PdfImageCache::CacheImage::width() const
{
    return !pixmap.isNull() ? pixmap.width() : image.width();
}

int PdfImageCache::CacheImage::height() const
{
    return !pixmap.isNull() ? pixmap.height() : image.height();
}

PdfImageCache::PdfImageCache() = default;

PdfImageCache::~PdfImageCache()
{
    clear();
}

PdfImageCache::CacheImage PdfImageCache::fetch(const PdfRenderRequest &request)
{
    if (!m_recency.contains(request))
        return CacheImage();
    m_recency.prepend(request);
    return m_entries.value(request);
}

void PdfImageCache::insert(const PdfRenderRequest &request, const CacheImage &image)
{
    // Runs before the lookup because it may evict the old entry under this very request; an
    // iterator taken earlier would then dangle.
    makeRoomFor(image);
    const auto old = m_entries.constFind(request);
    if (old != m_entries.constEnd()) {
        m_currentDataSize -= old->byteCount();
        m_entries.erase(old);
    }
    m_entries.insert(request, image);
    m_recency.prepend(request);
    m_currentDataSize += image.byteCount();
}

void PdfImageCache::evict(const PdfRenderRequest &request)
{
    // An absent request takes out a null image of 0 bytes, so the total stays right.
    m_currentDataSize -= m_entries.take(request).byteCount();
    m_recency.remove(request);
}

void PdfImageCache::clear()
{
    while (!m_recency.isEmpty())
        evict(m_recency.last());
    m_entries.clear();
    m_currentDataSize = 0;
    m_pinned.clear();
}

void PdfImageCache::setMaxCachedDataSize(int bytes)
{
    m_maxCachedDataSize = bytes;
    makeRoomFor(CacheImage());
}

bool PdfImageCache::hasRoomFor(qint64 bytes) const
{
    // Unpinned images are ignored, since makeRoomFor() can evict them: with a maximum of 15 MB and
    // 6 MB pinned, 9 MB fits however full the cache is.
    qint64 pinnedBytes = 0;
    for (const PdfRenderRequest &request : m_pinned) {
        const auto entry = m_entries.constFind(request);
        if (entry != m_entries.constEnd())
            pinnedBytes += entry->byteCount();
    }
    return bytes >= 0 && bytes <= m_maxCachedDataSize - pinnedBytes;
}

void PdfImageCache::makeRoomFor(const CacheImage &image)
{
    const qint64 needed = image.byteCount();
    // From the least recently used end; pinned images are stepped over.
    while (m_currentDataSize + needed > m_maxCachedDataSize && !m_recency.isEmpty()) {
        // Taken anew in each round, as evict() changes the recency order.
        const QList<PdfRenderRequest> order = m_recency.toList();
        auto victim = std::find_if(
                order.crbegin(), order.crend(),
                [this](const PdfRenderRequest &request) { return !isPinned(request); });
        if (victim == order.crend())
            return;
        evict(*victim);
    }
}

int PdfImageCache::pixmapByteCount(const QPixmap &pixmap)
{
    return pixmap.width() * pixmap.height() * (pixmap.depth() / 8);
}
