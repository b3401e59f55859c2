// A library of 100,000 records with 15 typical fields each, built the way
// the store loads it: heap bytes per record, the UTF-16 bytes of its texts
// and the overhead beyond them, and records per second.

#include "data/Document.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

const int benchmarkDocumentCount = 100000;

// Counts what malloc has handed out in the whole process, not just for documents, so only the
// difference of two readings is meaningful. Blocks that glibc maps directly with mmap are kept in
// another field and do not show up here.
size_t benchmarkHeapBytesInUse()
{
    return mallinfo2().uordblks;
}

QString benchmarkAbstract(int index)
{
    // About 800 characters, as a typical abstract.
    QString text;
    text.reserve(820);
    // Stops at the first whole sentence that reaches 800 characters. With index 12345 a sentence
    // has 55 characters, so 14 give 770 and the fifteenth ends the text at 825.
    while (text.size() < 800)
        text += QStringLiteral("Sentence %1 of an abstract about a measured effect. ").arg(index);
    return text;
}

void fillBenchmarkDocument(Document &document, int index)
{
    // Times derive from the index, one second apart, and not from the clock, so every run builds
    // the same records.
    const QDateTime added = QDateTime::fromSecsSinceEpoch(1500000000 + index, Qt::UTC);
    document.setFieldValue(
            DocumentEnums::TitleField,
            QStringLiteral("A study of typical record number %1 in a library").arg(index));
    document.setFieldValue(DocumentEnums::TypeField, DocumentEnums::JournalArticle);
    document.setFieldValue(
            DocumentEnums::AuthorsField,
            QList<QStringList> {{QStringLiteral("Ann"), QStringLiteral("Lee %1").arg(index)},
                                {QStringLiteral("Bo"), QStringLiteral("Berg")},
                                {QStringLiteral("C."), QStringLiteral("Diaz")}});
    document.setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Journal of Examples"));
    document.setFieldValue(DocumentEnums::YearField, 1990 + index % 30);
    document.setFieldValue(DocumentEnums::VolumeField, QString::number(index % 90 + 1));
    document.setFieldValue(DocumentEnums::IssueField, QString::number(index % 12 + 1));
    document.setFieldValue(DocumentEnums::PagesField,
                           QStringLiteral("%1-%2").arg(index % 500).arg(index % 500 + 12));
    document.setFieldValue(DocumentEnums::DoiField,
                           QStringLiteral("10.1000/example.%1").arg(index));
    document.setFieldValue(DocumentEnums::AbstractField, benchmarkAbstract(index));
    document.setFieldValue(DocumentEnums::AddedField, added);
    document.setFieldValue(DocumentEnums::ModifiedField, added.addDays(3));
    document.setTags({QStringLiteral("reading"), QStringLiteral("topic %1").arg(index % 40)});
    document.setFieldValue(DocumentEnums::ReadField, index % 2 == 0);
    // Hashes the digits of the index, not a file's content, which gives each record its own 40 hex
    // characters without touching the disk. The same hash names the PDF in the path.
    const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::number(index), QCryptographicHash::Sha1).toHex());
    document.setFiles({DocumentFile(
            hash, QUrl::fromLocalFile(QStringLiteral("/home/user/Papers/%1.pdf").arg(hash)))});
}

// The UTF-16 bytes of the texts a record holds: the floor any layout needs
// unless texts are shared between records.
double benchmarkTextBytes(const Document &document)
{
    qint64 characters = 0;
    const QHash<DocumentEnums::Field, QVariant> fields = document.fields();
    // Each branch handles one type that carries text; the list types without a built-in id are
    // compared through qMetaTypeId. Numbers, booleans and dates match no branch and add nothing. A
    // new field type with text needs a branch here, or its characters will be reported as
    // overhead.
    for (const QVariant &value : fields) {
        const int type = value.userType();
        if (type == QMetaType::QString) {
            characters += value.toString().size();
        } else if (type == QMetaType::QStringList) {
            for (const QString &text : value.toStringList())
                characters += text.size();
        } else if (type == qMetaTypeId<QList<QStringList>>()) {
            for (const QStringList &person : value.value<QList<QStringList>>()) {
                for (const QString &part : person)
                    characters += part.size();
            }
        } else if (type == qMetaTypeId<QList<QUrl>>()) {
            for (const QUrl &url : value.value<QList<QUrl>>())
                characters += url.toString().size();
        } else if (type == qMetaTypeId<QList<DocumentFile>>()) {
            for (const DocumentFile &file : value.value<QList<DocumentFile>>()) {
                characters += file.hash().size() + file.localFile().toString().size()
                        + file.remoteFileUuid().size() + file.catalogDocumentId().size();
            }
        }
    }
    // A QChar takes two bytes, so an abstract of 825 characters counts as 1650. String headers,
    // terminators and spare capacity are left out and end up in the overhead.
    return double(characters) * 2;
}

void BM_LoadDocuments(benchmark::State &state)
{
    Document::initClass();
    double bytesPerDocument = 0;
    double textBytesPerDocument = 0;
    for (auto _ : state) {
        QList<Document::Pointer> library;
        // Reserved before the first heap reading, so the array set aside here is not charged to
        // the records.
        library.reserve(benchmarkDocumentCount);
        const size_t before = benchmarkHeapBytesInUse();
        for (int i = 0; i < benchmarkDocumentCount; ++i) {
            const Document::Pointer document
                    = Document::create(QStringLiteral("{00000000-0000-0000-0000-%1}")
                                               .arg(i, 12, 10, QLatin1Char('0')));
            fillBenchmarkDocument(*document, i);
            library.append(document);
        }
        // Read while the library still holds every record; after the clear below, the difference
        // would no longer show their memory.
        bytesPerDocument = double(benchmarkHeapBytesInUse() - before) / benchmarkDocumentCount;
        benchmark::DoNotOptimize(library);
        // Counting the texts and destroying the records happen with the clock stopped, so the rate
        // covers loading alone. Without the explicit clear, the list would be torn down at the end
        // of the pass, after timing has resumed.
        state.PauseTiming();
        // Collects a sum over the library and then becomes an average, so it has to start from
        // zero in each pass.
        textBytesPerDocument = 0;
        for (const Document::Pointer &document : qAsConst(library))
            textBytesPerDocument += benchmarkTextBytes(*document);
        textBytesPerDocument /= benchmarkDocumentCount;
        library.clear();
        state.ResumeTiming();
    }
    // The memory figures come from the last pass, while the rate covers all of them.
    state.counters["bytes_per_document"] = bytesPerDocument;
    state.counters["text_bytes_per_document"] = textBytesPerDocument;
    state.counters["overhead_bytes_per_document"] = bytesPerDocument - textBytesPerDocument;
    state.counters["documents_per_second"] = benchmark::Counter(
            double(state.iterations()) * benchmarkDocumentCount, benchmark::Counter::kIsRate);
}
// A fixed count replaces the library's own search for a suitable number of passes, as each one
// builds the full library: three passes load 300,000 records.
BENCHMARK(BM_LoadDocuments)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
