// A Zotero library of 10,000 items on 400 pages of 25, as the web API sends
// its item listing: the pages parsed into variant trees as a reply is, and
// the parsed trees read as item lists, side by side; items per second of
// both. Reading should cost no more than parsing.

#include "libCorvanta/JsonUtils.h"
#include "openapi/ZoteroApiItemList.h"

#include <QVector>

#include <benchmark/benchmark.h>

namespace {

// The total is derived, 400 * 25 = 10,000. It bounds the item indexes that are generated and
// scales the reported rate, so a change to either factor keeps both in step.
const int zoteroPageCount = 400;
const int zoteroPageSize = 25;
const int zoteroItemCount = zoteroPageCount * zoteroPageSize;

// Zotero keys are eight characters of this alphabet.
QString zoteroKey(const char *prefix, int index)
{
    static const char alphabet[] = "23456789ABCDEFGHIJKLMNPQRSTUVWXYZ";
    QString key = QLatin1String(prefix);
    // Writes the index in base 32, lowest digit first, until the key is eight characters long.
    // Once n reaches 0 the loop pads with '2', the digit for zero. For prefix "I" and index 33 the
    // digits are 1, 1, 0, 0, 0, 0, 0, which gives "I3322222". The index must not be negative,
    // because the remainder is used as an array position.
    for (int n = index; key.size() < 8; n /= 32)
        key.append(QLatin1Char(alphabet[n % 32]));
    return key;
}

QVariantMap zoteroLink(const QString &href, const char *type)
{
    return {{QStringLiteral("href"), href}, {QStringLiteral("type"), QLatin1String(type)}};
}

QVariantMap zoteroCreator(const char *type, const QString &first, const QString &last)
{
    return {{QStringLiteral("creatorType"), QLatin1String(type)},
            {QStringLiteral("firstName"), first},
            {QStringLiteral("lastName"), last}};
}

// A journal article with every member the item data record knows filled,
// three creators, five tags and two collections, inside an item object with
// its library, links and meta data.
QVariantMap zoteroItem(int index)
{
    // The prefix keeps the key ranges apart: items use "I", parents "P" and collections "C", so an
    // item and its parent, built from the same index, still get different keys.
    const QString key = zoteroKey("I", index);
    const QString number = QString::number(index);
    const QString self = QStringLiteral("https://api.zotero.org/users/475425/items/") + key;
    // The suffix index % 7 makes tags repeat across items, as they do in a real library: five
    // words with seven suffixes give 35 different tags in all. Item 9 gets "measurement2",
    // "effect2" and so on.
    QVariantList tags;
    for (const char *tag : {"measurement", "effect", "reading", "method", "review"})
        tags.append(QVariantMap {
                {QStringLiteral("tag"), QLatin1String(tag) + QString::number(index % 7)}});
    // Built before the outer object, which takes its parsed date from here. Numbers are put
    // through a remainder where values should repeat or stay in a plausible range: item 123 gets
    // volume 34, pages 123-135 and the date 1993-03-04. The two collection indexes come from 0 to
    // 19 and from 20 to 24, so an item is never in the same collection twice.
    const QVariantMap data {
            {QStringLiteral("key"), key},
            {QStringLiteral("version"), 1000 + index},
            {QStringLiteral("itemType"), QStringLiteral("journalArticle")},
            {QStringLiteral("title"),
             QStringLiteral("A study of typical item number %1 in a library").arg(index)},
            {QStringLiteral("creators"),
             QVariantList {
                     zoteroCreator("author", QStringLiteral("Ada"),
                                   QStringLiteral("Lovelace ") + number),
                     zoteroCreator("author", QStringLiteral("Charles"), QStringLiteral("Babbage")),
                     zoteroCreator("editor", QStringLiteral("Mary"),
                                   QStringLiteral("Somerville"))}},
            {QStringLiteral("abstractNote"),
             QStringLiteral("Sentence %1 of an abstract about a measured effect. ")
                     .arg(index)
                     .repeated(6)},
            {QStringLiteral("publicationTitle"), QStringLiteral("Journal of Examples")},
            {QStringLiteral("volume"), QString::number(index % 90 + 1)},
            {QStringLiteral("pages"),
             QStringLiteral("%1-%2").arg(index % 500).arg(index % 500 + 12)},
            {QStringLiteral("numPages"), QStringLiteral("13")},
            {QStringLiteral("date"), QStringLiteral("%1-03-04").arg(1990 + index % 30)},
            {QStringLiteral("series"), QStringLiteral("Studies")},
            {QStringLiteral("seriesNumber"), QString::number(index % 40)},
            {QStringLiteral("edition"), QStringLiteral("2")},
            {QStringLiteral("numberOfVolumes"), QStringLiteral("1")},
            {QStringLiteral("place"), QStringLiteral("London")},
            {QStringLiteral("publisher"), QStringLiteral("Example Press")},
            {QStringLiteral("language"), QStringLiteral("en")},
            {QStringLiteral("DOI"), QStringLiteral("10.1000/example.") + number},
            {QStringLiteral("ISSN"), QStringLiteral("1234-5678")},
            {QStringLiteral("ISBN"), QStringLiteral("978-3-16-148410-0")},
            {QStringLiteral("shortTitle"), QStringLiteral("Typical item %1").arg(index)},
            {QStringLiteral("url"), QStringLiteral("https://example.org/papers/") + number},
            {QStringLiteral("accessDate"), QStringLiteral("2020-01-02T03:04:05Z")},
            {QStringLiteral("archive"), QStringLiteral("Archive of Examples")},
            {QStringLiteral("archiveLocation"), QStringLiteral("Box ") + number},
            {QStringLiteral("libraryCatalog"), QStringLiteral("Example Catalog")},
            {QStringLiteral("callNumber"), QStringLiteral("QA76.") + number},
            {QStringLiteral("rights"), QStringLiteral("CC BY 4.0")},
            {QStringLiteral("extra"), QStringLiteral("PMID: ") + QString::number(20000000 + index)},
            {QStringLiteral("parentItem"), zoteroKey("P", index)},
            {QStringLiteral("deleted"), 0},
            {QStringLiteral("note"), QStringLiteral("<p>A note on item %1.</p>").arg(index)},
            {QStringLiteral("linkMode"), QStringLiteral("imported_file")},
            {QStringLiteral("path"), QStringLiteral("storage:item%1.pdf").arg(index)},
            {QStringLiteral("filename"), QStringLiteral("item%1.pdf").arg(index)},
            {QStringLiteral("contentType"), QStringLiteral("application/pdf")},
            {QStringLiteral("charset"), QStringLiteral("utf-8")},
            {QStringLiteral("md5"), QStringLiteral("9e107d9d372bb6826bd81d3542a419d6")},
            {QStringLiteral("mtime"), QStringLiteral("1577934245000")},
            {QStringLiteral("tags"), tags},
            {QStringLiteral("collections"),
             QVariantList {zoteroKey("C", index % 20), zoteroKey("C", 20 + index % 5)}},
            {QStringLiteral("relations"), QVariantMap()},
            {QStringLiteral("dateAdded"), QStringLiteral("2019-03-04T05:06:07Z")},
            {QStringLiteral("dateModified"), QStringLiteral("2020-01-02T03:04:05Z")},
    };
    // Key and version appear both here and inside the data and must agree, so both places use the
    // same expressions.
    return {
            {QStringLiteral("key"), key},
            {QStringLiteral("version"), 1000 + index},
            {QStringLiteral("library"),
             QVariantMap {{QStringLiteral("type"), QStringLiteral("user")},
                          {QStringLiteral("id"), 475425},
                          {QStringLiteral("name"), QStringLiteral("ada")}}},
            {QStringLiteral("links"),
             QVariantMap {{QStringLiteral("self"), zoteroLink(self, "application/json")},
                          {QStringLiteral("alternate"),
                           zoteroLink(QStringLiteral("https://www.zotero.org/ada/items/") + key,
                                      "text/html")}}},
            {QStringLiteral("meta"),
             QVariantMap {{QStringLiteral("creatorSummary"), QStringLiteral("Lovelace et al.")},
                          {QStringLiteral("parsedDate"), data.value(QStringLiteral("date"))},
                          {QStringLiteral("numChildren"), 1}}},
            {QStringLiteral("data"), data},
    };
}

// Builds the page texts on the first call and hands out the same vector afterwards. Both
// benchmarks therefore work on identical bytes, and they call this before their timed loops so
// that building the items is not measured.
const QVector<QByteArray> &zoteroPages()
{
    static const QVector<QByteArray> pages = [] {
        QVector<QByteArray> texts;
        for (int page = 0; page < zoteroPageCount; ++page) {
            QVariantList items;
            // Item indexes run on across pages: page 3, position 4 is item 79, and the last page
            // ends at 399 * 25 + 24 = 9,999.
            for (int i = 0; i < zoteroPageSize; ++i)
                items.append(zoteroItem(page * zoteroPageSize + i));
            texts.append(JsonUtils::formatJson(items));
        }
        return texts;
    }();
    return pages;
}

// Call this after the timed loop, when the iteration count is final. The counter holds all items
// handled, and kIsRate makes the library divide it by the measured time: 50 iterations in 2
// seconds are 500,000 items, reported as 250,000 per second.
void setZoteroItemsPerSecond(benchmark::State &state)
{
    state.counters["items_per_second"] = benchmark::Counter(
            double(state.iterations()) * zoteroItemCount, benchmark::Counter::kIsRate);
}

// The reference: every page parsed into a variant tree, as a request parses
// the body of a reply.
void BM_ParseZoteroItemPages(benchmark::State &state)
{
    const QVector<QByteArray> &pages = zoteroPages();
    qint64 bytes = 0;
    // Sums the library once, outside the timing, so the size does not grow with the number of
    // iterations.
    for (const QByteArray &page : pages)
        bytes += page.size();
    // One iteration covers all 400 pages, so the time shown is for the whole library and not for a
    // page.
    for (auto _ : state) {
        for (const QByteArray &page : pages) {
            bool ok = false;
            const QVariant parsed = JsonUtils::parse(page, &ok);
            // A page that fails would be cheap and flatter the rate, so the run is marked as
            // failed and left before any counter is set.
            if (!ok) {
                state.SkipWithError("a page does not parse");
                return;
            }
            // Keeps the compiler from dropping a result nobody uses. The tree is destroyed at the
            // end of each round, so freeing it is part of the measured time.
            benchmark::DoNotOptimize(parsed);
        }
    }
    setZoteroItemsPerSecond(state);
    state.counters["library_bytes"] = double(bytes);
}
// Both benchmarks are registered with the same settings so that their figures can be compared.
// Wall-clock time decides how long each runs and what the rate is divided by.
BENCHMARK(BM_ParseZoteroItemPages)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The parsed trees read as item lists, as a request reads its reply.
void BM_ReadZoteroItemPages(benchmark::State &state)
{
    // All pages are parsed up front and kept in memory, so the loop below measures reading alone.
    QVector<QVariant> trees;
    for (const QByteArray &page : zoteroPages())
        trees.append(JsonUtils::parse(page));
    for (auto _ : state) {
        for (const QVariant &tree : trees) {
            bool ok = false;
            QString error;
            const ZoteroApiItemList items = ZoteroApiItemList::fromQVariant(tree, &ok, error);
            // The count is checked as well as the flag, because the rate assumes 25 items from
            // each page. A reader that dropped items would otherwise look faster than it is.
            if (!ok || items.size() != zoteroPageSize) {
                state.SkipWithError("a page does not read as items");
                return;
            }
            benchmark::DoNotOptimize(items);
        }
    }
    setZoteroItemsPerSecond(state);
}
BENCHMARK(BM_ReadZoteroItemPages)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
