// A generated EndNote XML file of 10,000 records imported through the
// EndNote XML import plug-in, next to a plain QXmlStreamReader pass over the
// same file (every token read, record elements counted, no objects built):
// records per second of both.

#include "data/Document.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "ImportPluginBenchRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

// Used to write the file, to check the plain pass and to work out the rate, so the three always
// agree.
const int endnoteBenchRecordCount = 10000;

// A typical record as EndNote writes it: styled text, three authors,
// keywords, dates, URLs and a few elements the reader skips.
QByteArray endnoteBenchRecord(int index)
{
    // Goes into the record number, title, DOI, abstract and URL, which makes every record
    // distinct.
    const QByteArray number = QByteArray::number(index);
    // The literals break after \xad on purpose: a hex escape takes in every hex digit that
    // follows, so the "a" of "García" and of "Díaz" would become part of it. The fields cycle with
    // the index: record 1234 gets pages 234-246, volume 65, number 11, topic 34, year 1994 and
    // accession number 10001234.
    return "<record><database name=\"Bench.enl\" path=\"Bench.enl\">Bench.enl</database>"
           "<source-app name=\"EndNote\" version=\"17.0\">EndNote</source-app><rec-number>"
            + number
            + "</rec-number><ref-type name=\"Journal Article\">17</ref-type><contributors>"
              "<authors><author><style face=\"normal\" font=\"default\" size=\"100%\">Lee, Ann"
              "</style></author><author>M\xc3\xbcller, Bo R.</author><author>Garc\xc3\xad"
              "a D\xc3\xad"
              "az, Carla</author></authors></contributors><titles><title><style face=\"normal\" "
              "font=\"default\" size=\"100%\">A Study of Typical Record "
            + number
            + " in a Library</style></title><secondary-title>Journal of Examples"
              "</secondary-title></titles><periodical><full-title>Journal of Examples"
              "</full-title></periodical><pages>"
            + QByteArray::number(index % 500) + "-" + QByteArray::number(index % 500 + 12)
            + "</pages><volume>" + QByteArray::number(index % 90 + 1) + "</volume><number>"
            + QByteArray::number(index % 12 + 1)
            + "</number><keywords><keyword>measurement</keyword><keyword>effect</keyword>"
              "<keyword>topic "
            + QByteArray::number(index % 40) + "</keyword></keywords><dates><year>"
            + QByteArray::number(1990 + index % 30)
            + "</year><pub-dates><date>Mar</date></pub-dates></dates><accession-num>"
            + QByteArray::number(10000000 + index)
            + "</accession-num><electronic-resource-num>10.1000/example." + number
            + "</electronic-resource-num><abstract>Sentence " + number
            + " of an abstract about a measured effect on caf\xc3\xa9 tables,\nwith 5% of the "
              "samples.</abstract><label>one; two</label><urls><related-urls><url>"
              "https://example.org/records/"
            + number + "</url></related-urls></urls></record>\n";
}

// The first call writes the file and later calls return the same path, so both benchmarks read
// identical bytes.
const QString &endnoteBenchFile()
{
    // Declared before path, whose initialiser uses it. Being static, it keeps the folder until the
    // program ends and then removes it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString filePath = dir.filePath(QStringLiteral("bench.xml"));
        QFile file(filePath);
        file.open(QIODevice::WriteOnly);
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><xml><records>\n");
        for (int i = 0; i < endnoteBenchRecordCount; ++i)
            file.write(endnoteBenchRecord(i));
        file.write("</records></xml>\n");
        // The local QFile is closed on leaving the lambda, so the data is written out before
        // anyone gets the path.
        return filePath;
    }();
    return path;
}

// Call it after the timing loop, when the iteration count is final. The rate is all records over
// the elapsed time: 10 iterations in 2 seconds give 100,000 / 2 = 50,000 records per second.
void endnoteBenchCounters(benchmark::State &state)
{
    state.counters["records_per_second"] = benchmark::Counter(
            double(state.iterations()) * endnoteBenchRecordCount, benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = double(QFile(endnoteBenchFile()).size());
}

// The reference: one pull-parser pass over the file, nothing built.
void BM_ReadEndnoteXmlPlain(benchmark::State &state)
{
    // Fetched before the loop, so that generating the file is not timed.
    const QString &path = endnoteBenchFile();
    for (auto _ : state) {
        // Opened afresh in each iteration, so every pass starts at the first byte and includes the
        // file access.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file does not open");
            return;
        }
        QXmlStreamReader reader(&file);
        int records = 0;
        // atEnd() is also true after a parse error, so malformed XML ends the loop, and hasError()
        // has to be asked afterwards.
        while (!reader.atEnd()) {
            // The name must match in full, so the enclosing "records" element is not counted.
            if (reader.readNext() == QXmlStreamReader::StartElement
                && reader.name() == QLatin1String("record"))
                ++records;
        }
        // The count check keeps a pass that read too little from being reported as a fast one.
        if (reader.hasError() || records != endnoteBenchRecordCount) {
            state.SkipWithError("the file does not read");
            return;
        }
    }
    endnoteBenchCounters(state);
}
BENCHMARK(BM_ReadEndnoteXmlPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The whole import: element mapping, names, keywords, URLs, one document each.
void BM_ImportEndnoteXmlFile(benchmark::State &state)
{
    // Built once outside the loop, so its construction is not part of the import time.
    EndnoteXmlImportPlugin plugin;
    // The counters are added only when the run reports success.
    if (runImportPluginBenchmark(state, plugin, endnoteBenchFile(), endnoteBenchRecordCount))
        endnoteBenchCounters(state);
}
BENCHMARK(BM_ImportEndnoteXmlFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
