// One continuous Zotero sync pass over a Zotero 6/7 database of 10,000
// items already linked to a library of 10,000 documents, after 100 items
// were changed, 10 added and 10 deleted in Zotero; next to it a plain SQL
// read of the same rows. The pass's 50 ms pause after each updated document
// is counted apart, and the longest time the pass held the GUI thread (the
// largest gap between two ticks of a 1 ms timer there) is reported.

#include "LibraryLoadFixture.h"
#include "ZoteroPlainRead.h"
#include "data/LibraryGroup.h"
#include "data/TestLibraryStore.h"
#include "importExport/ZoteroSync.h"
#include "importExport/ZoteroTestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

const int zoteroSyncBenchItems = 10000;
const int zoteroSyncBenchChanged = 100;
const int zoteroSyncBenchAdded = 10;
const int zoteroSyncBenchDeleted = 10;

QString zoteroSyncBenchTime(int index)
{
    return QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC)
            .addSecs(qint64(index) * 600)
            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

ZoteroTestItem zoteroSyncBenchItem(int index)
{
    ZoteroTestItem item;
    item.id = index + 1;
    item.dateAdded = zoteroSyncBenchTime(index);
    item.dateModified = item.dateAdded;
    const QString number = QString::number(index);
    item.fields = {{"title", "A Study of Typical Item " + number + " in a Library"},
                   {"date", QStringLiteral("%1").arg(1990 + index % 30)},
                   {"publicationTitle", "Journal of Examples"},
                   {"DOI", "10.1000/example." + number},
                   {"abstractNote", "Sentence " + number + " of an abstract."}};
    item.creators = {{"Ann", "Lee" + QString::number(index % 700)}};
    item.tags = QStringList {"topic " + QString::number(index % 40)};
    item.collections = {index % 10 + 1};
    return item;
}

// Times of one pass, in milliseconds.
struct ZoteroSyncBenchPass
{
    double total = 0;
    qint64 longestHold = 0;
    int added = -1;
};

ZoteroSyncBenchPass zoteroSyncBenchRun(ZoteroSync &sync)
{
    ZoteroSyncBenchPass pass;
    bool done = false;
    const QMetaObject::Connection connection
            = QObject::connect(&sync, &ZoteroSync::syncFinished, [&](int added) {
                  pass.added = added;
                  done = true;
              });
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { pass.longestHold = std::max(pass.longestHold, sinceTick.restart()); });
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    ticks.start(1);
    // The pass's first step runs on this thread too.
    sync.startSync();
    pass.longestHold = std::max(pass.longestHold, sinceTick.restart());
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    pass.total = double(total.nsecsElapsed()) / 1e6;
    ticks.stop();
    QObject::disconnect(connection);
    return pass;
}

double zoteroSyncBenchPlainRead(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 values = readZoteroTablesPlain(path);
    benchmark::DoNotOptimize(values);
    return values < 0 ? -1 : double(timer.nsecsElapsed()) / 1e6;
}

void BM_ZoteroSyncPass(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zotero.sqlite"));
    std::unique_ptr<ZoteroTestDatabase> zotero(
            new ZoteroTestDatabase(path, ZoteroTestDatabase::ParentItemForm));
    zotero->begin();
    for (int collection = 1; collection <= 10; ++collection)
        zotero->addCollection(collection, QStringLiteral("Subject %1").arg(collection));
    for (int i = 0; i < zoteroSyncBenchItems; ++i)
        zotero->addItem(zoteroSyncBenchItem(i));
    zotero->commit();

    // The library linked to every item by a first pass.
    TestLibraryStore library;
    Group *group = library->groupFromId(0);
    ZoteroSync sync(group, library.store.data(), nullptr, QSharedPointer<ZoteroLibrary>());
    // A clock that stands still: the countdown after Zotero's writes below
    // never starts a pass of its own; the benchmark starts each one.
    sync.setClock([] { return qint64(0); });
    sync.setSqlitePath(path);
    sync.setEnabledStartup(true);
    const ZoteroSyncBenchPass first = zoteroSyncBenchRun(sync);
    if (first.added != zoteroSyncBenchItems || group->documents().size() != zoteroSyncBenchItems) {
        state.SkipWithError("the first pass did not link every item");
        return;
    }

    // Zotero's changes since.
    const QString later = QDateTime::currentDateTimeUtc().addSecs(3600).toString(
            QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    zotero->begin();
    for (int i = 0; i < zoteroSyncBenchChanged; ++i) {
        const int id = i * (zoteroSyncBenchItems / zoteroSyncBenchChanged) + 1;
        zotero->exec(QStringLiteral("UPDATE items SET dateModified = ? WHERE itemID = ?"),
                     {later, id});
        zotero->exec(QStringLiteral("INSERT INTO itemDataValues (valueID, value) VALUES (?, ?)"),
                     {900000 + i, QStringLiteral("Changed title %1").arg(i)});
        zotero->exec(QStringLiteral("UPDATE itemData SET valueID = ? WHERE itemID = ? AND "
                                    "fieldID = 1"),
                     {900000 + i, id});
    }
    for (int i = 0; i < zoteroSyncBenchAdded; ++i)
        zotero->addItem(zoteroSyncBenchItem(zoteroSyncBenchItems + i));
    for (int i = 0; i < zoteroSyncBenchDeleted; ++i)
        zotero->exec(QStringLiteral("DELETE FROM items WHERE itemID = ?"),
                     {i * (zoteroSyncBenchItems / zoteroSyncBenchDeleted) + 50});
    zotero->commit();
    zotero->close();

    ZoteroSyncBenchPass pass;
    for (auto _ : state) {
        pass = zoteroSyncBenchRun(sync);
        state.SetIterationTime(pass.total / 1000.0);
    }
    const double pauses = double(zoteroSyncBenchChanged) * ZoteroSync::updatePauseMs;
    const double plain = zoteroSyncBenchPlainRead(path);
    state.counters["pass_ms"] = pass.total;
    state.counters["pauses_ms"] = pauses;
    state.counters["pass_without_pauses_ms"] = pass.total - pauses;
    state.counters["plain_read_ms"] = plain;
    state.counters["ratio_to_plain"] = plain > 0 ? (pass.total - pauses) / plain : 0;
    state.counters["longest_gui_hold_ms"] = double(pass.longestHold);
    state.counters["added"] = pass.added;
    state.counters["documents_after"] = double(group->documents().size());
    state.counters["first_pass_ms"] = first.total;
}
BENCHMARK(BM_ZoteroSyncPass)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
