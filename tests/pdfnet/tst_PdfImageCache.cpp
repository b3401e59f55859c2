/*
 * Checks the ordered set and the image cache, whose size limit is counted in bytes. Most of the
 * cache tests use images of 400 bytes, so a limit of 800 holds two and a third forces a decision
 * about what to evict. That decision depends on recent use and on pins, and the tests follow it
 * through the keys left and the byte total.
 */
#include "common/TestRegistry.h"
#include "pdfViewer/PdfImageCache.h"
#include "shared/utils/OrderedSet.h"

#include <QtTest>

namespace {

// Requests made here differ in their page number alone, so the page tells the cache entries apart.
PdfRenderRequest cacheRequest(int page)
{
    PdfRenderRequest request;
    request.pageNumber = page;
    request.scale = 1;
    request.devicePixelRatio = 1;
    return request;
}

// 10 x 10 pixels of 32 bits: 400 bytes.
PdfImageCache::CacheImage cacheImage()
{
    PdfImageCache::CacheImage image;
    // The pixels are left uninitialised, as just the size is of interest.
    image.image = QImage(10, 10, QImage::Format_ARGB32);
    return image;
}

} // namespace

class PdfImageCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void orderedSet()
    {
        // Adding a value that is already present moves it: 3 goes to the front and the size stays
        // 3. The copy must keep 3, 1, 2 while the original changes, and removing the absent 42
        // does nothing.
        OrderedSet<int> set;
        set.append(1);
        set.append(2);
        set.append(3);
        set.prepend(3);
        QCOMPARE(set.toList(), (QList<int> {3, 1, 2}));
        QCOMPARE(set.size(), 3);
        const OrderedSet<int> copy = set;
        set.remove(1);
        set.append(3);
        QCOMPARE(set.toList(), (QList<int> {2, 3}));
        QCOMPARE(copy.toList(), (QList<int> {3, 1, 2}));
        QVERIFY(copy.contains(1));
        QCOMPARE(copy.first(), 3);
        QCOMPARE(copy.last(), 2);
        set.remove(42);
        QCOMPARE(set.size(), 2);
    }

    void fetchTouchesOnlyHits()
    {
        PdfImageCache cache;
        cache.setMaxCachedDataSize(800);
        cache.insert(cacheRequest(1), cacheImage());
        cache.insert(cacheRequest(2), cacheImage());
        // A miss must not enter page 3 into the order of use. The hit on page 1 moves it behind
        // page 2, so the third image brings the total to 1200 and page 2 is dropped to return to
        // 800.
        QVERIFY(cache.fetch(cacheRequest(3)).isNull());
        QVERIFY(!cache.fetch(cacheRequest(1)).isNull());
        // A is now the most recent: the one eviction takes B.
        cache.insert(cacheRequest(3), cacheImage());
        QVERIFY(cache.contains(cacheRequest(1)));
        QVERIFY(!cache.contains(cacheRequest(2)));
        QVERIFY(cache.contains(cacheRequest(3)));
        QCOMPARE(cache.currentDataSize(), 800);
    }

    void pinnedImagesStay()
    {
        PdfImageCache cache;
        cache.setMaxCachedDataSize(800);
        cache.insert(cacheRequest(1), cacheImage());
        cache.insert(cacheRequest(2), cacheImage());
        cache.pin(cacheRequest(1));
        cache.pin(cacheRequest(2));
        // The 800 bytes are all pinned, so not one more byte fits, while a request for 0 still
        // does.
        QVERIFY(!cache.hasRoomFor(1));
        QVERIFY(cache.hasRoomFor(0));
        // With nothing else to evict, the new image is kept and the total goes over the limit, to
        // 1200.
        cache.insert(cacheRequest(3), cacheImage());
        QCOMPARE(cache.cacheKeys().size(), 3);
        QCOMPARE(cache.currentDataSize(), 1200);
        QVERIFY(cache.currentDataSize() > cache.maxCachedDataSize());

        // Lowering the limit evicts at once, but just the unpinned page 3. The pinned 800 bytes
        // stay above a limit of 0, so there isn't even room for 0 bytes. The keys are compared as
        // a set because their order doesn't matter here.
        cache.setMaxCachedDataSize(0);
        QCOMPARE(
                QSet<int>({cache.cacheKeys().at(0).pageNumber, cache.cacheKeys().at(1).pageNumber}),
                QSet<int>({1, 2}));
        QCOMPARE(cache.cacheKeys().size(), 2);
        QVERIFY(!cache.hasRoomFor(0));
        QCOMPARE(cache.currentDataSize(), 800);
    }

    void replacingKeepsTheCount()
    {
        PdfImageCache cache;
        cache.insert(cacheRequest(1), cacheImage());
        PdfImageCache::CacheImage bigger;
        bigger.image = QImage(20, 10, QImage::Format_ARGB32);
        PdfRenderRequest same = cacheRequest(1);
        // A different requestId does not make a different key, so the insert replaces the image.
        // The total is the new 20 x 10 x 4 = 800 bytes, without the 400 of the old one.
        same.requestId = 9;
        cache.insert(same, bigger);
        QCOMPARE(cache.cacheKeys().size(), 1);
        QCOMPARE(cache.currentDataSize(), 800);
        QCOMPARE(cache.fetch(cacheRequest(1)).width(), 20);
        cache.evict(cacheRequest(1));
        // Evicting a page that was never inserted leaves the total as it is.
        cache.evict(cacheRequest(5));
        QCOMPARE(cache.currentDataSize(), 0);
    }

    void clearForgetsPins()
    {
        PdfImageCache cache;
        cache.insert(cacheRequest(1), cacheImage());
        cache.pin(cacheRequest(1));
        // Page 2 is pinned without having an image; clear() must forget that pin too.
        cache.pin(cacheRequest(2));
        cache.clear();
        QVERIFY(!cache.isPinned(cacheRequest(1)));
        QVERIFY(!cache.isPinned(cacheRequest(2)));
        QVERIFY(cache.cacheKeys().isEmpty());
        QCOMPARE(cache.currentDataSize(), 0);
    }

    void byteCounts()
    {
        PdfImageCache::CacheImage image;
        QVERIFY(image.isNull());
        QCOMPARE(image.byteCount(), 0);
        QCOMPARE(image.width(), 0);
        image.pixmap = QPixmap(4, 5);
        image.image = QImage(10, 10, QImage::Format_ARGB32);
        // With both kinds set, the bytes add up but the dimensions are those of the pixmap, 4 x 5.
        // The pixmap's share is taken from pixmapByteCount because its depth depends on the
        // platform.
        QCOMPARE(image.byteCount(), PdfImageCache::pixmapByteCount(image.pixmap) + 400);
        QCOMPARE(image.width(), 4);
        QCOMPARE(image.height(), 5);
    }
};

CORVANTA_TEST_CLASS(PdfImageCacheTest)
#include "tst_PdfImageCache.moc"
