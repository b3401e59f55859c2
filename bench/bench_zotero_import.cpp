// A Zotero 6/7 database of 10,000 items (three people, two collections three
// deep, a note, five tags, half with a small stored PDF) imported through the
// Zotero import plug-in, next to a plain SQL read of the same rows (every
// table the reader uses stepped to its end, no documents built): items per
// second of both, and the process's peak resident memory after the import.

#include "data/Document.h"
#include "importExport/ZoteroImportPlugin.h"
#include "importExport/ZoteroTestDatabase.h"
#include "ImportPluginBenchRun.h"
#include "ZoteroPlainRead.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

const int zoteroBenchItemCount = 10000;

// Ten top collections with three children each and three grandchildren per
// child: every item sits in two of the 90 grandchildren.
void writeZoteroBenchCollections(ZoteroTestDatabase &database)
{
    int id = 1;
    for (int top = 0; top < 10; ++top) {
        const int topId = id++;
        database.addCollection(topId, QStringLiteral("Subject %1").arg(top));
        for (int child = 0; child < 3; ++child) {
            const int childId = id++;
            database.addCollection(childId, QStringLiteral("Topic %1.%2").arg(top).arg(child),
                                   topId);
            for (int grandchild = 0; grandchild < 3; ++grandchild)
                database.addCollection(
                        id++, QStringLiteral("Part %1.%2.%3").arg(top).arg(child).arg(grandchild),
                        childId);
        }
    }
}

QList<int> zoteroBenchLeaves()
{
    QList<int> leaves;
    int id = 1;
    for (int top = 0; top < 10; ++top) {
        ++id;
        for (int child = 0; child < 3; ++child) {
            ++id;
            for (int grandchild = 0; grandchild < 3; ++grandchild)
                leaves.append(id++);
        }
    }
    return leaves;
}

ZoteroTestItem zoteroBenchItem(int index, const QList<int> &leaves)
{
    ZoteroTestItem item;
    item.id = index + 1;
    item.type = index % 3 ? QStringLiteral("journalArticle") : QStringLiteral("book");
    item.dateAdded = QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC)
                             .addSecs(qint64(index) * 600)
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    item.dateModified = item.dateAdded;
    const QString number = QString::number(index);
    item.fields
            = {{"title", "A Study of Typical Item " + number + " in a Library"},
               {"date", QStringLiteral("%1-03-00 March %1").arg(1990 + index % 30)},
               {"publicationTitle", "Journal of Examples"},
               {"volume", QString::number(index % 90 + 1)},
               {"pages", QStringLiteral("%1-%2").arg(index % 500).arg(index % 500 + 12)},
               {"DOI", "10.1000/example." + number},
               {"url", "https://example.org/items/" + number},
               {"abstractNote", "Sentence " + number + " of an abstract about a measured effect."}};
    item.creators = {{"Ann", "Lee" + QString::number(index % 700)},
                     {"Bo R.", "M\u00fcller" + QString::number(index % 300), "editor"},
                     {"Carla", "Garc\u00eda" + QString::number(index % 500)}};
    item.tags = QStringList {"measurement", "effect", "topic " + QString::number(index % 40),
                             "batch " + QString::number(index % 25),
                             "year " + QString::number(index % 30)};
    item.collections
            = {leaves.at(index % leaves.size()), leaves.at((index * 7 + 3) % leaves.size())};
    if (item.collections.at(0) == item.collections.at(1))
        item.collections.removeLast();
    item.notes = {{100000 + index, "<p>Read on " + number + ".</p><p>Second<br>line</p>"}};
    if (index % 2 == 0) {
        const ZoteroTestItem::Attachment pdf = zoteroTestAttachment(
                200000 + index, QStringLiteral("K%1").arg(index, 7, 10, QLatin1Char('0')),
                QStringLiteral("item%1.pdf").arg(index), zoteroTestPdf(number.toLatin1()));
        item.attachments = {pdf};
    }
    return item;
}

const QString &zoteroBenchDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QDir().mkpath(dir.filePath(QStringLiteral("Zotero")));
        const QString databasePath = dir.filePath(QStringLiteral("Zotero/zotero.sqlite"));
        ZoteroTestDatabase database(databasePath, ZoteroTestDatabase::ParentItemForm);
        database.begin();
        writeZoteroBenchCollections(database);
        const QList<int> leaves = zoteroBenchLeaves();
        for (int i = 0; i < zoteroBenchItemCount; ++i)
            database.addItem(zoteroBenchItem(i, leaves));
        database.commit();
        database.close();
        return databasePath;
    }();
    return path;
}

void zoteroBenchCounters(benchmark::State &state)
{
    state.counters["items_per_second"] = benchmark::Counter(
            double(state.iterations()) * zoteroBenchItemCount, benchmark::Counter::kIsRate);
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = double(usage.ru_maxrss) / 1024.0;
}

// The reference: every row of every table the reader uses, every column
// read, nothing built.
void BM_ReadZoteroDatabasePlain(benchmark::State &state)
{
    const QString &path = zoteroBenchDatabase();
    for (auto _ : state) {
        const qint64 values = readZoteroTablesPlain(path);
        if (values < 0) {
            state.SkipWithError("the database does not read");
            return;
        }
        benchmark::DoNotOptimize(values);
    }
    zoteroBenchCounters(state);
}
BENCHMARK(BM_ReadZoteroDatabasePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The whole import: the copy and its check, the lookups, one document per
// item with its people, folders, tags, notes and copied PDFs.
// The first import copies the 5,000 PDFs into the download folder and is
// reported on its own; the timed imports reuse those copies, as every
// later import of the same database does.
void BM_ImportZoteroDatabase(benchmark::State &state)
{
    ZoteroImportPlugin plugin;
    QElapsedTimer first;
    first.start();
    {
        QFile file(zoteroBenchDatabase());
        file.open(QIODevice::ReadOnly);
        if (plugin.importDocuments(ImportJob::Pointer(new ImportJob), &file).size()
            != zoteroBenchItemCount) {
            state.SkipWithError("the first import missed items");
            return;
        }
    }
    const double firstImportMs = double(first.elapsed());
    if (runImportPluginBenchmark(state, plugin, zoteroBenchDatabase(), zoteroBenchItemCount)) {
        zoteroBenchCounters(state);
        state.counters["first_import_ms"] = firstImportMs;
    }
}
BENCHMARK(BM_ImportZoteroDatabase)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
