/*
 * Checks how EnrichmentStatusCache keeps, per file hash, one bit mask of available kinds and one
 * of unavailable kinds. The tests record or query statuses, then compare the stored entry with the
 * copy carried by the statusUpdate signal, so both the state and its announcement are covered.
 */
#include "common/TestRegistry.h"

#include "pdfViewer/EnrichmentStatusCache.h"

#include <QSignalSpy>
#include <QtTest>

class EnrichmentStatusCacheTest : public QObject
{
    Q_OBJECT

    static EnrichmentStatusCache::Entry spiedEntry(const QSignalSpy &spy, int index)
    {
        // The signal's arguments are the hash at 0 and the entry at 1.
        return spy.at(index).at(1).value<EnrichmentStatusCache::Entry>();
    }

private slots:
    // A kind is in at most one set; Unknown takes it out of both. Every
    // record is announced.
    void recordMovesBits()
    {
        EnrichmentStatusCache cache;
        QSignalSpy updates(&cache, &EnrichmentStatusCache::statusUpdate);
        const QString hash = QStringLiteral("f00d");

        cache.recordStatus(hash, 1, EnrichmentStatusCache::Available);
        QCOMPARE(cache.entry(hash).available(), 1);
        QCOMPARE(cache.entry(hash).status(1), EnrichmentStatusCache::Available);
        cache.recordStatus(hash, 1, EnrichmentStatusCache::Unknown);
        QCOMPARE(updates.size(), 2);
        QCOMPARE(updates.at(1).at(0).toString(), hash);
        QCOMPARE(spiedEntry(updates, 1).available(), 0);
        // Both masks have to be 0: Unknown is the absence of a bit, not a third mask.
        QCOMPARE(spiedEntry(updates, 1).notAvailable(), 0);
        QCOMPARE(cache.entry(hash).status(1), EnrichmentStatusCache::Unknown);

        cache.recordStatus(hash, 2, EnrichmentStatusCache::Available);
        // Kinds are bit values, so 1 and 2 both unavailable give the mask 1 | 2 = 3. Making kind 1
        // available again moves its bit across and leaves 2 behind.
        cache.recordStatus(hash, 1, EnrichmentStatusCache::NotAvailable);
        cache.recordStatus(hash, 2, EnrichmentStatusCache::NotAvailable);
        QCOMPARE(cache.entry(hash).available(), 0);
        QCOMPARE(cache.entry(hash).notAvailable(), 3);
        cache.recordStatus(hash, 1, EnrichmentStatusCache::Available);
        QCOMPARE(cache.entry(hash).available(), 1);
        QCOMPARE(cache.entry(hash).notAvailable(), 2);
        QCOMPARE(spiedEntry(updates, updates.size() - 1).available(), 1);
        QCOMPARE(spiedEntry(updates, updates.size() - 1).notAvailable(), 2);
    }

    // A query answers with what is known, an empty entry for a new file,
    // and stores nothing.
    void queryAnswersWithoutStoring()
    {
        EnrichmentStatusCache cache;
        cache.recordStatus(QStringLiteral("known"), 1, EnrichmentStatusCache::NotAvailable);
        // Attached after the first record, so the two signals counted below come from the queries.
        QSignalSpy updates(&cache, &EnrichmentStatusCache::statusUpdate);

        cache.queryStatus(QStringLiteral("known"));
        cache.queryStatus(QStringLiteral("new"));
        QCOMPARE(updates.size(), 2);
        QCOMPARE(spiedEntry(updates, 0).status(1), EnrichmentStatusCache::NotAvailable);
        QCOMPARE(updates.at(1).at(0).toString(), QStringLiteral("new"));
        QCOMPARE(spiedEntry(updates, 1).available(), 0);
        QCOMPARE(spiedEntry(updates, 1).notAvailable(), 0);
        // Still Unknown after the query, which shows that asking did not give the new file a
        // status.
        QCOMPARE(cache.entry(QStringLiteral("new")).status(1), EnrichmentStatusCache::Unknown);
    }
};

// The .moc include has to follow the class, since a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same unit.
CORVANTA_TEST_CLASS(EnrichmentStatusCacheTest)
#include "tst_EnrichmentStatusCache.moc"
