// The duplicate finder over 20,000 generated documents of which 1,000 pairs
// are planted duplicates: a whole search from newSearch to its results, and
// tokenising the same documents alone (no links, no clusters), with the
// pairs found and the heap bytes the finder holds per document.

#include "LibraryLoadFixture.h"
#include "data/DuplicateDocumentsFinder.h"

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <random>

namespace {

const int finderBenchDocumentCount = 20000;
const int finderBenchPlantedPairs = 1000;

// The reading covers the whole process, not just the finder, so callers take one before the work
// and one after it and use the difference.
size_t finderBenchHeapBytes()
{
    return mallinfo2().uordblks;
}

QString finderBenchWord(std::mt19937 &random)
{
    // The distribution below draws indexes 0 to 19, one for each of these 20 entries. Its upper
    // bound must change with the table, or the index runs past the end.
    static const char *const syllables[]
            = {"ka",  "lo",  "mi",  "ne",  "ru",  "sa",  "to",   "vi",  "ber", "dan",
               "fel", "gor", "hin", "jul", "mor", "pel", "quin", "tas", "vor", "zem"};
    std::uniform_int_distribution<int> syllable(0, 19);
    std::uniform_int_distribution<int> length(2, 4);
    QString word;
    // The length is drawn once, as the loop starts, while a new syllable is drawn on every turn. A
    // word thus has 2 to 4 syllables, such as "kalomi" from three.
    for (int i = length(random); i > 0; --i)
        word += QLatin1String(syllables[syllable(random)]);
    return word;
}

// Originals with random titles, authors and years; each planted duplicate
// repeats an original's title with other case and punctuation, its year and
// its authors.
QList<Document::Pointer> finderBenchDocuments()
{
    // The fixed seed gives every call the same documents, so both benchmarks work on equal input
    // and runs of one build can be compared. Adding or reordering draws below changes all the
    // documents that follow.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> words(5, 10);
    std::uniform_int_distribution<int> years(1950, 2025);
    QList<Document::Pointer> documents;
    documents.reserve(finderBenchDocumentCount);
    // The copies are part of the total: 20,000 - 1,000 leaves 19,000 originals.
    const int originals = finderBenchDocumentCount - finderBenchPlantedPairs;
    for (int i = 0; i < originals; ++i) {
        QStringList title;
        for (int n = words(random); n > 0; --n)
            title.append(finderBenchWord(random));
        // The index is padded with zeros to 12 digits, so 7 ends in 000000000007. Copies count
        // from 0 as well but carry 0001 in the fourth group, which keeps their ids apart from the
        // originals'.
        const Document::Pointer document = Document::create(
                QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0')));
        document->setFieldValue(DocumentEnums::TitleField, title.join(QLatin1Char(' ')));
        document->setFieldValue(DocumentEnums::YearField, years(random));
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QVariant::fromValue(QList<QStringList> {
                                        {finderBenchWord(random), finderBenchWord(random)},
                                        {finderBenchWord(random), finderBenchWord(random)}}));
        documents.append(document);
    }
    for (int i = 0; i < finderBenchPlantedPairs; ++i) {
        // The step is 19,000 / 1,000 = 19, so copy 0 repeats document 0, copy 1 document 19 and
        // copy 999 document 18,981. Each original is copied at most once, and appending the copies
        // does not move the originals' indexes.
        const Document::Pointer original = documents.at(i * (originals / finderBenchPlantedPairs));
        const Document::Pointer copy = Document::create(
                QStringLiteral("{00000000-0000-0000-0001-%1}").arg(i, 12, 10, QLatin1Char('0')));
        copy->setFieldValue(DocumentEnums::TitleField,
                            original->fieldValue<QString>(DocumentEnums::TitleField).toUpper()
                                    + QStringLiteral("."));
        copy->setFieldValue(DocumentEnums::YearField,
                            original->fieldValue<int>(DocumentEnums::YearField));
        copy->setFieldValue(DocumentEnums::AuthorsField,
                            original->fieldValue<QVariant>(DocumentEnums::AuthorsField));
        documents.append(copy);
    }
    return documents;
}

// Returns once both halves of the progress pair are equal. It sleeps between polls and handles no
// events of this thread meanwhile, so the polling can add about a millisecond to the measured
// time.
void finderBenchWaitTokenized(DuplicateDocumentsFinder &finder, int searchId)
{
    for (;;) {
        const QPair<int, int> progress = finder.addDocumentsProgress(searchId);
        if (progress.first == progress.second)
            return;
        QThread::msleep(1);
    }
}

void BM_DuplicateFinderSearch(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    const QList<Document::Pointer> documents = finderBenchDocuments();
    const std::unique_ptr<DuplicateDocumentsFinder> finder(
            DuplicateDocumentsFinder::buildDefault());
    int pairs = 0;
    int groups = 0;
    double bytesPerDocument = 0;
    for (auto _ : state) {
        // Read before newSearch, so that what the search itself allocates counts towards the bytes
        // per document.
        const size_t before = finderBenchHeapBytes();
        const int searchId = finder->newSearch();
        // The results are handed over to this thread's event loop.
        bool done = false;
        QList<QList<QString>> found;
        // Connected anew in each iteration because the lambda holds references to done and found,
        // which live for one iteration only. It must be disconnected before they go out of scope.
        const QMetaObject::Connection connection = QObject::connect(
                finder.get(), &DuplicateDocumentsFinder::findDuplicatesResults, finder.get(),
                [&done, &found](int, const QList<QList<QString>> &groups) {
                    // This groups is the signal's argument and hides the int counter of the same
                    // name outside the lambda.
                    found = groups;
                    done = true;
                });
        finder->addDocuments(searchId, documents);
        // The search for duplicates starts only after every document is tokenised.
        finderBenchWaitTokenized(*finder, searchId);
        finder->findDuplicates(searchId);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The clock stops here, so the heap reading, the counting and deleteSearch stay out of the
        // measured time.
        state.PauseTiming();
        QObject::disconnect(connection);
        bytesPerDocument = double(finderBenchHeapBytes() - before) / documents.size();
        groups = found.size();
        pairs = 0;
        // A group of n documents stands for n * (n - 1) / 2 pairs: 1 for two documents, 3 for
        // three. If just the planted duplicates are found, groups and pairs are both 1,000.
        for (const QList<QString> &group : found)
            pairs += group.size() * (group.size() - 1) / 2;
        // Deleted after the heap reading, which needs the search alive, and before the next
        // iteration takes its own starting value.
        finder->deleteSearch(searchId);
        state.ResumeTiming();
    }
    // The counters are set after the loop and so show the last iteration, not a mean over the
    // three.
    state.counters["groups"] = groups;
    state.counters["pairs_found"] = pairs;
    state.counters["planted_pairs"] = finderBenchPlantedPairs;
    state.counters["bytes_per_document"] = bytesPerDocument;
}
// Wall time is measured because this thread's CPU time would leave out the sleeps in
// finderBenchWaitTokenized.
BENCHMARK(BM_DuplicateFinderSearch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DuplicateFinderTokenizeOnly(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    const QList<Document::Pointer> documents = finderBenchDocuments();
    const std::unique_ptr<DuplicateDocumentsFinder> finder(
            DuplicateDocumentsFinder::buildDefault());
    double bytesPerDocument = 0;
    for (auto _ : state) {
        const size_t before = finderBenchHeapBytes();
        const int searchId = finder->newSearch();
        finder->addDocuments(searchId, documents);
        finderBenchWaitTokenized(*finder, searchId);
        state.PauseTiming();
        // Read while the search still exists. No result list is held here, unlike in the full
        // search, so the figure covers the added documents alone.
        bytesPerDocument = double(finderBenchHeapBytes() - before) / documents.size();
        finder->deleteSearch(searchId);
        state.ResumeTiming();
    }
    state.counters["bytes_per_document"] = bytesPerDocument;
}
BENCHMARK(BM_DuplicateFinderTokenizeOnly)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();

} // namespace
