// One page of 10,000 library documents as the web API sends it, read as
// records and converted to library documents, next to plain JSON parsing
// of the same bytes: documents per second of both.

#include "data/Document.h"
#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiUserDocuments.h"
#include "remote/OpenApiConversionUtils.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Sizes the page, the record count every benchmark here checks for, and the reported rate, so all
// three move together when it changes.
const int conversionDocumentCount = 10000;

QVariantMap conversionPerson(const QString &first, const QString &last)
{
    return {{QStringLiteral("first_name"), first}, {QStringLiteral("last_name"), last}};
}

// A typical synced record: people, identifiers, keywords, tags, a link and
// the client data that carries the local uuid.
QVariantMap conversionDocument(int index)
{
    // The index is padded with zeros to twelve decimal digits, the length of the last group of a
    // UUID: index 42 ends in 000000000042. The same padding keeps the id below distinct and of
    // constant length.
    const QString uuid
            = QStringLiteral("6f1c2a4e-0000-4000-8000-%1").arg(index, 12, 10, QLatin1Char('0'));
    const QString number = QString::number(index);
    // Values cycle with the index, so records differ while the page stays the same from run to
    // run. Index 1234 gives year 1994 (1234 % 30 = 4), volume 65, issue 11, pages 234-246, "topic
    // 34", "method 2", read true and starred false. The client data is a string that itself holds
    // JSON text, not a nested map, which is why the formatted bytes are turned back into a
    // QString. The year goes out as a number, volume and issue as strings.
    QVariantMap record {
            {QStringLiteral("id"),
             QStringLiteral("a1b2c3d4-0000-4000-9000-%1").arg(index, 12, 10, QLatin1Char('0'))},
            {QStringLiteral("group_id"), QStringLiteral("g-1")},
            {QStringLiteral("profile_id"), QStringLiteral("p-1")},
            {QStringLiteral("client_data"),
             QString::fromUtf8(JsonUtils::formatJson(
                     QVariantMap {{QStringLiteral("dorazer_id"), uuid}}, true))},
            {QStringLiteral("created"), QStringLiteral("2019-03-04T05:06:07.089Z")},
            {QStringLiteral("last_modified"), QStringLiteral("2020-01-02T03:04:05.678Z")},
            {QStringLiteral("type"), QStringLiteral("journal")},
            {QStringLiteral("title"),
             QStringLiteral("A study of typical record number %1 in a library").arg(index)},
            {QStringLiteral("abstract"),
             QStringLiteral("Sentence %1 of an abstract about a measured effect. ")
                     .arg(index)
                     .repeated(8)},
            {QStringLiteral("source"), QStringLiteral("Journal of Examples")},
            {QStringLiteral("year"), 1990 + index % 30},
            {QStringLiteral("volume"), QString::number(index % 90 + 1)},
            {QStringLiteral("issue"), QString::number(index % 12 + 1)},
            {QStringLiteral("pages"),
             QStringLiteral("%1-%2").arg(index % 500).arg(index % 500 + 12)},
            {QStringLiteral("authors"),
             QVariantList {conversionPerson(QStringLiteral("Ann"), QStringLiteral("Lee ") + number),
                           conversionPerson(QStringLiteral("Bo R."), QStringLiteral("Berg")),
                           conversionPerson(QStringLiteral("C."), QStringLiteral("Diaz"))}},
            {QStringLiteral("identifiers"),
             QVariantMap {{QStringLiteral("doi"), QStringLiteral("10.1000/example.") + number},
                          {QStringLiteral("pmid"), QString::number(20000000 + index)}}},
            {QStringLiteral("keywords"),
             QVariantList {QStringLiteral("measurement"), QStringLiteral("effect"),
                           QStringLiteral("topic %1").arg(index % 40),
                           QStringLiteral("method %1").arg(index % 7)}},
            {QStringLiteral("tags"), QVariantList {QStringLiteral("reading")}},
            {QStringLiteral("websites"),
             QVariantList {QStringLiteral("https://example.org/papers/") + number}},
            {QStringLiteral("confirmed"), true},
            {QStringLiteral("read"), index % 2 == 0},
            {QStringLiteral("starred"), index % 5 == 0},
            {QStringLiteral("hidden"), false},
            {QStringLiteral("authored"), false},
    };
    return record;
}

// Built by the lambda on the first call and kept for the life of the process, so the benchmarks
// all work on identical bytes and the returned reference stays valid. They first call it ahead of
// their loops, which keeps building and formatting the records out of the measured time.
const QByteArray &conversionPage()
{
    static const QByteArray page = [] {
        QVariantList documents;
        documents.reserve(conversionDocumentCount);
        for (int i = 0; i < conversionDocumentCount; ++i)
            documents.append(conversionDocument(i));
        return JsonUtils::formatJson(documents);
    }();
    return page;
}

// Has to run after the loop, when iterations() holds the completed passes. kIsRate divides the
// value by the measured time: 200 passes are 2,000,000 documents, which over 2 seconds reports
// 1,000,000 per second. The page size is a plain value and is not divided.
void setDocumentsPerSecond(benchmark::State &state)
{
    state.counters["documents_per_second"] = benchmark::Counter(
            double(state.iterations()) * conversionDocumentCount, benchmark::Counter::kIsRate);
    state.counters["page_bytes"] = double(conversionPage().size());
}

// The reference: the page's bytes parsed into a JSON document, nothing more.
void BM_ParseUserDocumentsJson(benchmark::State &state)
{
    const QByteArray &page = conversionPage();
    for (auto _ : state) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(page, &error);
        // array() is empty when the root is not an array, so the size check catches a wrong root
        // as well as lost records. SkipWithError only marks the run as failed and does not leave
        // the loop, hence the return, which also leaves the counters unset.
        if (error.error != QJsonParseError::NoError
            || document.array().size() != conversionDocumentCount) {
            state.SkipWithError("the page does not parse");
            return;
        }
        // Marks the result as used, so the compiler cannot drop the work behind it. The document
        // is released at the end of each pass, so freeing it is part of the measured time.
        benchmark::DoNotOptimize(document);
    }
    setDocumentsPerSecond(state);
}
// The conversion benchmarks use the same unit, minimum time and wall clock, so their rates can be
// set directly against this one.
BENCHMARK(BM_ParseUserDocumentsJson)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The whole way of a listing page: the bytes parsed, read as
// OApiUserDocuments by the reader given, and every record converted to a
// library document.
template<typename Read>
void convertPages(benchmark::State &state, Read read)
{
    // Done once before any record becomes a Document, and outside the loop so that it is not
    // measured.
    Document::initClass();
    const QByteArray &page = conversionPage();
    for (auto _ : state) {
        bool ok = false;
        // The reader must leave the flag true only if the bytes parsed and the records were read.
        // Its type is a template parameter, so each lambda is called directly, without a
        // std::function in between.
        const OApiUserDocuments records = read(page, &ok);
        // A reader that reported success but dropped records would do less work and look faster;
        // the count rules that out.
        if (!ok || records.size() != conversionDocumentCount) {
            state.SkipWithError("the page does not read as documents");
            return;
        }
        // The list and the records both end with the pass, so destroying them is measured along
        // with the conversion.
        QList<Document::Pointer> documents;
        documents.reserve(records.size());
        for (const OApiUserDocument &record : records)
            documents.append(OpenApiConversionUtils::userDocumentApiToLocal(record));
        benchmark::DoNotOptimize(documents);
    }
    setDocumentsPerSecond(state);
}

// As the request base reads document pages: straight from the bytes.
void BM_ConvertUserDocuments(benchmark::State &state)
{
    convertPages(state, [](const QByteArray &page, bool *ok) {
        bool parsed = false;
        QString error;
        // One call reports two outcomes, parsed for the text and ok for the records. The caller
        // looks at a single flag, so both are folded into it. The error text is dropped, as a
        // failed run reports the fixed message of convertPages.
        const OApiUserDocuments records
                = OApiCodec::fromJsonText<OApiUserDocuments>(page, &parsed, ok, error);
        *ok = *ok && parsed;
        return records;
    });
}
BENCHMARK(BM_ConvertUserDocuments)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Through the parsed JSON, the reader of pages the one pass does not take.
void BM_ConvertUserDocumentsFromParsedJson(benchmark::State &state)
{
    convertPages(state, [](const QByteArray &page, bool *ok) {
        bool parsed = false;
        // The whole page becomes a QJsonValue before the first record is read, so building and
        // freeing that tree counts too. The second step runs even if the parse failed; combining
        // the flags afterwards keeps such a pass from being accepted.
        const QJsonValue value = JsonUtils::parseJson(page, &parsed);
        QString error;
        const OApiUserDocuments records = OApiUserDocuments::fromJson(value, ok, error);
        *ok = *ok && parsed;
        return records;
    });
}
BENCHMARK(BM_ConvertUserDocumentsFromParsedJson)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();

// Through the variant tree the other resources are read from.
void BM_ConvertUserDocumentsFromVariants(benchmark::State &state)
{
    convertPages(state, [](const QByteArray &page, bool *ok) {
        bool parsed = false;
        // Only the intermediate form differs from the benchmark above, a QVariant in place of a
        // QJsonValue, so the gap between the two is the cost of that tree and of reading from it.
        const QVariant value = JsonUtils::parse(page, &parsed);
        QString error;
        const OApiUserDocuments records = OApiUserDocuments::fromQVariant(value, ok, error);
        *ok = *ok && parsed;
        return records;
    });
}
BENCHMARK(BM_ConvertUserDocumentsFromVariants)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();

} // namespace
