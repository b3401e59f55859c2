// Generated files of 10,000 records in each tagged-line format (RIS, PubMed
// nbib, Ovid/Medlars) imported through their plug-ins, next to a plain read of the same file
// (QTextStream::readLine to the end): records per second of both.

#include "data/Document.h"
#include "importExport/ImportJob.h"
#include "importExport/OvidMedlarsImportPlugin.h"
#include "importExport/PubmedNbibImportPlugin.h"
#include "importExport/RisImportPlugin.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace TaggedLineBench {

// The generators write this many records to each file, importWith requires as many documents back,
// and counters() turns the number into a rate. Each format has a generator, a function that writes
// its file on first use, and benchmarks that pass the path to readPlain or importWith. The plain
// read and the import of a format thus work on the same bytes.
const int recordCount = 10000;

QByteArray risRecord(int index)
{
    const QByteArray number = QByteArray::number(index);
    // The literals are split after \xad because a hex escape takes in every hex digit that
    // follows, and the next letter, a, is one. Index 31 gives the year 1991, volume 32, issue 8
    // and pages 31 to 43. The indented line continues the abstract, and ER closes the record.
    return "TY  - JOUR\n"
           "T1  - A Study of Typical Record "
            + number
            + " in a Library\n"
              "AU  - Lee, Ann\n"
              "AU  - M\xc3\xbcller, Bo R.\n"
              "AU  - Garc\xc3\xad"
              "a D\xc3\xad"
              "az, Carla\n"
              "PY  - "
            + QByteArray::number(1990 + index % 30)
            + "/03/15/\n"
              "JF  - Journal of Examples\n"
              "VL  - "
            + QByteArray::number(index % 90 + 1) + "\nIS  - " + QByteArray::number(index % 12 + 1)
            + "\nSP  - " + QByteArray::number(index % 500) + "\nEP  - "
            + QByteArray::number(index % 500 + 12)
            + "\nSN  - 1234-5678\n"
              "DO  - 10.1000/example."
            + number
            + "\nKW  - measurement\nKW  - effect\n"
              "UR  - https://example.org/record/"
            + number + "\nN2  - Sentence " + number
            + " of an abstract about a measured effect on caf\xc3\xa9 tables,\n"
              "  which goes on over a second line.\n"
              "ER  - \n";
}

QByteArray pubmedRecord(int index)
{
    const QByteArray number = QByteArray::number(index);
    // The blank line at the end separates this record from the next. Authors appear twice, as full
    // name in FAU and short form in AU, and the abstract goes on over an indented line, so the
    // import has to pair and join lines.
    return "PMID- " + QByteArray::number(20000000 + index) + "\nOWN - NLM\nSTAT- MEDLINE\nDP  - "
            + QByteArray::number(1990 + index % 30) + " Mar 15\nTI  - A Study of Typical Record "
            + number
            + " in a Library.\n"
              "PG  - 101-13\n"
              "AB  - Sentence "
            + number
            + " of an abstract about a measured effect on caf\xc3\xa9 tables,\n"
              "      which goes on over a second line.\n"
              "FAU - Lee, Ann\nAU  - Lee A\nFAU - M\xc3\xbcller, Bo R\nAU  - M\xc3\xbcller BR\n"
              "LA  - eng\nPT  - Journal Article\nPT  - Review\nPL  - England\n"
              "JT  - Journal of Examples\nIS  - 1234-5678 (Print)\nVI  - "
            + QByteArray::number(index % 90 + 1) + "\nIP  - 3\nAID - 10.1000/example." + number
            + " [doi]\nMH  - Humans\nMH  - *Tables/analysis/*statistics\n\n";
}

// A PubMed record as the database gives most today: an address for each
// author, wrapped after a blank where it is long, and an author's ORCID.
QByteArray pubmedRecordWithAddresses(int index)
{
    const QByteArray number = QByteArray::number(index);
    // Cuts off the last newline, which makes the blank line that ends the record. Without that the
    // addresses would stand after the end of the record; the blank line is added again behind
    // them.
    return pubmedRecord(index).chopped(1)
            + "AD  - Department of Obstetrics & Gynecology, King's College London, London, \n"
              "      UK. Electronic address: ann.lee"
            + number
            + "@example.org.\n"
              "AD  - Institute of Geology, University of Oslo, Oslo, Norway.\n"
              "AUID- ORCID: 0000-0002-1825-0097\n\n";
}

QByteArray ovidRecord(int index)
{
    const QByteArray number = QByteArray::number(index);
    // The number in angle brackets opens the record and counts from 1: index 0 gives <1> with UI
    // 20000000. EL holds two addresses on one line, separated by a blank.
    return "<" + QByteArray::number(index + 1) + ">\nUI  - " + QByteArray::number(20000000 + index)
            + "\nST  - MEDLINE\nTI  - A Study of Typical Record " + number
            + " in a Library.\n"
              "FA  - Lee, Ann\nFA  - M\xc3\xbcller, Bo R\nAU  - Lee A\n"
              "DO  - https://doi.org/10.1000/example."
            + number + "\nDP  - " + QByteArray::number(1990 + index % 30)
            + " Mar 15\nPT  - Journal Article\n"
              "EL  - https://example.org/a/"
            + number + " https://example.org/b/" + number + "\nAB  - Sentence " + number
            + " of an abstract about a measured effect on caf\xc3\xa9 tables,\n"
              "      which goes on over a second line.\n\n";
}

using RecordWriter = QByteArray (*)(int);

QString writeFile(const QString &name, RecordWriter record)
{
    // One directory for all files, kept until the program ends. Each caller needs a name of its
    // own, because opening for writing empties a file that is already there.
    static QTemporaryDir dir;
    const QString filePath = dir.filePath(name);
    QFile file(filePath);
    file.open(QIODevice::WriteOnly);
    // The file is closed, and its buffer written out, when it goes out of scope on return, before
    // a caller can read it.
    for (int i = 0; i < recordCount; ++i)
        file.write(record(i));
    return filePath;
}

const QString &risFile()
{
    // Written on the first call only. The benchmarks fetch the path before their measured loop
    // starts, so generating the records is not timed.
    static const QString path = writeFile(QStringLiteral("bench.ris"), risRecord);
    return path;
}

const QString &pubmedFile()
{
    static const QString path = writeFile(QStringLiteral("bench.nbib"), pubmedRecord);
    return path;
}

const QString &pubmedFileWithAddresses()
{
    // A separate file, so that the longer records do not change the figures of the plain PubMed
    // benchmarks.
    static const QString path
            = writeFile(QStringLiteral("bench-addresses.nbib"), pubmedRecordWithAddresses);
    return path;
}

const QString &ovidFile()
{
    static const QString path = writeFile(QStringLiteral("bench.ovid"), ovidRecord);
    return path;
}

// Called after the loop, when the iteration count is complete. A rate is divided by the measured
// time: 20 iterations in 2 seconds are 200,000 records, reported as 100,000 per second.
void counters(benchmark::State &state, const QString &path)
{
    state.counters["records_per_second"] = benchmark::Counter(
            double(state.iterations()) * recordCount, benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = double(QFile(path).size());
}

// The reference: every line read with QTextStream::readLine, nothing more.
void readPlain(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        // Opened anew in each iteration, as in importWith, so both times include opening the file
        // and start at its beginning.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file does not open");
            return;
        }
        QTextStream stream(&file);
        // The files hold UTF-8, so the reference includes the cost of decoding it.
        stream.setCodec("UTF-8");
        int lines = 0;
        while (!stream.atEnd()) {
            // Keeps the compiler from dropping the read, whose result is not used otherwise.
            benchmark::DoNotOptimize(stream.readLine());
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    counters(state, path);
}

// With storeNotes, each document's note is made ready to store too, as
// the import job does.
void importWith(benchmark::State &state, ImportPlugin *plugin, const QString &path,
                bool storeNotes = false)
{
    // Done before the loop so that it is not timed.
    Document::initClass();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file does not open");
            return;
        }
        // Each iteration gets a new job, so nothing is carried over from the import before.
        ImportJob::Pointer job(new ImportJob);
        job->setUrl(QUrl::fromLocalFile(path));
        const QList<Document::Pointer> documents = plugin->importDocuments(job, &file);
        // A rate means nothing if records were lost or split, so any other number ends the
        // benchmark with an error.
        if (documents.size() != recordCount) {
            state.SkipWithError("not every record was imported");
            return;
        }
        // Runs inside the measured loop, so the reported rate includes preparing the notes.
        if (storeNotes) {
            for (const Document::Pointer &document : documents)
                benchmark::DoNotOptimize(ImportJob::storedNote(
                        document->fieldValue<QString>(DocumentEnums::NoteField)));
        }
        benchmark::DoNotOptimize(documents);
    }
    counters(state, path);
}

void BM_ReadRisFilePlain(benchmark::State &state)
{
    readPlain(state, risFile());
}
// Repeats until at least 2 seconds are measured, and by wall time, so that waiting for the file
// counts too.
BENCHMARK(BM_ReadRisFilePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ImportRisFile(benchmark::State &state)
{
    // The plug-in is made once and serves all iterations; its construction is not timed.
    RisImportPlugin plugin;
    importWith(state, &plugin, risFile());
}
BENCHMARK(BM_ImportRisFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ReadPubmedNbibFilePlain(benchmark::State &state)
{
    readPlain(state, pubmedFile());
}
BENCHMARK(BM_ReadPubmedNbibFilePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ImportPubmedNbibFile(benchmark::State &state)
{
    PubmedNbibImportPlugin plugin;
    importWith(state, &plugin, pubmedFile());
}
BENCHMARK(BM_ImportPubmedNbibFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ReadOvidMedlarsFilePlain(benchmark::State &state)
{
    readPlain(state, ovidFile());
}
BENCHMARK(BM_ReadOvidMedlarsFilePlain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The import with the notes made ready to store, as every import job does:
// the addresses are plain text and take no markup parse.
void BM_ImportPubmedNbibFileWithAddresses(benchmark::State &state)
{
    PubmedNbibImportPlugin plugin;
    // The last argument turns on the preparing of notes, which the other import benchmarks leave
    // off. Their rates therefore differ from this one by more than the longer records.
    importWith(state, &plugin, pubmedFileWithAddresses(), true);
}
BENCHMARK(BM_ImportPubmedNbibFileWithAddresses)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();

void BM_ImportOvidMedlarsFile(benchmark::State &state)
{
    OvidMedlarsImportPlugin plugin;
    importWith(state, &plugin, ovidFile());
}
BENCHMARK(BM_ImportOvidMedlarsFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace TaggedLineBench
