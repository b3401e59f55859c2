// Formatting with the CSL engine: 1,000 citations, and a bibliography of
// 1,000 documents, in APA, IEEE and a note style (en-US), each next to the
// same processor script under node on the same items, style, locale and
// clusters, the two run in turn; and the engine's start-up until it is
// ready; and the library's citation column filling its rows.

#include "LibraryLoadFixture.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslEngine.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "citationFormat/StyleLocales.h"
#include "common/SourceTree.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const int documentCount = 1000;

QList<Document::Pointer> citedDocuments()
{
    QList<Document::Pointer> documents;
    for (int i = 0; i < documentCount; ++i)
        documents.append(LibraryLoadFixture::libraryLoadDocument(i));
    return documents;
}

QString stylePath(const QString &name)
{
    return Locations::findResource(QStringLiteral("citationStyles-1.0/%1.csl").arg(name));
}

bool waitForEngine(const CslEngine &engine)
{
    QElapsedTimer timer;
    timer.start();
    while (engine.engineLoadedStatus() == CslEngine::Loading && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return engine.engineLoadedStatus() == CslEngine::Ready;
}

// The same processor script under node, started once on the request and
// then made to format once per call of run(), so that its runs alternate
// with the engine's and load on the machine weighs on both alike.
class NodeRunner
{
public:
    // False, with the reason in error, when node could not be started.
    bool start(const QList<QSharedPointer<CitationCluster>> &clusters, const QString &style,
               bool citations, QString *error)
    {
        QHash<Document::Pointer, int> index;
        const QString items = DocumentToCiteprocJson::convert(clusters, &index, true);
        QVariantList clusterList;
        if (citations) {
            for (int i = 0; i < clusters.size(); ++i) {
                const Document::Pointer document = clusters.at(i)->documents().value(0);
                clusterList << QVariantMap {
                        {QStringLiteral("citationID"), QStringLiteral("CITATION-%1").arg(i)},
                        {QStringLiteral("citationItems"),
                         QVariantList {QVariantMap {
                                 {QStringLiteral("id"),
                                  QStringLiteral("ITEM-%1").arg(index.value(document))}}}},
                        {QStringLiteral("properties"),
                         clusters.at(i)->jsonData().value(QStringLiteral("properties"))}};
            }
        }
        QVariantMap locales;
        for (const StyleLocales::LocaleInfo &locale : StyleLocales::readLocales())
            locales.insert(locale.code, StyleLocales::localeContent(locale.code));
        QFile styleFile(style);
        if (!styleFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("no style");
            return false;
        }
        const QVariantMap request {
                {QStringLiteral("style"), QString::fromUtf8(styleFile.readAll())},
                {QStringLiteral("locale"), QStringLiteral("en-US")},
                {QStringLiteral("locales"), locales},
                {QStringLiteral("items"), JsonUtils::parse(items.toUtf8())},
                {QStringLiteral("clusters"), clusterList}};
        QFile requestFile(m_dir.filePath(QStringLiteral("request.json")));
        if (!requestFile.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write the request");
            return false;
        }
        requestFile.write(JsonUtils::formatJson(request, false));
        requestFile.close();

        const QString combined = QDir(Locations::findResourceDir(QStringLiteral("citeproc-js")))
                                         .filePath(QStringLiteral("src/corvanta-combined.js"));
        m_node.start(QStringLiteral("node"),
                     {sourceTreePath(QStringLiteral("bench/citeproc-node.js")), combined,
                      requestFile.fileName()});
        if (!m_node.waitForStarted(60000)) {
            *error = QStringLiteral("node did not start");
            return false;
        }
        return true;
    }

    // The milliseconds of one run, or a negative number with the reason in
    // error.
    double run(QString *error)
    {
        m_node.write("\n");
        QElapsedTimer timer;
        timer.start();
        while (!m_node.canReadLine() && m_node.state() == QProcess::Running
               && timer.elapsed() < 600000)
            m_node.waitForReadyRead(1000);
        if (!m_node.canReadLine()) {
            *error = QStringLiteral("node failed: ")
                    + QString::fromUtf8(m_node.readAllStandardError());
            return -1;
        }
        const QVariantMap answer = JsonUtils::parseObject(m_node.readLine());
        if (answer.value(QStringLiteral("texts")).toInt() == 0) {
            *error = QStringLiteral("node formatted nothing");
            return -1;
        }
        return answer.value(QStringLiteral("time")).toDouble();
    }

    ~NodeRunner()
    {
        m_node.closeWriteChannel();
        if (!m_node.waitForFinished(60000))
            m_node.kill();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_node;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle)
                             : (values.at(middle - 1) + values.at(middle)) / 2;
}

const char *const benchStyleNames[] = {"apa", "ieee", "chicago-note-bibliography"};

// range(0): 0 APA, 1 IEEE, 2 Chicago notes (each citation in a footnote of
// its own); range(1): 1 for 1,000 citations, 0 for the bibliography of 1,000
// documents alone.
void BM_FormatWithCslEngine(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    static const QList<Document::Pointer> documents = citedDocuments();
    const bool notes = state.range(0) == 2;
    const QString style = stylePath(QLatin1String(benchStyleNames[state.range(0)]));
    const bool citations = state.range(1) == 1;
    QList<QSharedPointer<CitationCluster>> clusters;
    if (citations) {
        for (const Document::Pointer &document : documents) {
            clusters << QSharedPointer<CitationCluster>::create(QList<Document::Pointer> {document},
                                                                Account());
            if (notes)
                clusters.last()->setNoteIndex(clusters.size());
        }
    } else {
        clusters << QSharedPointer<CitationCluster>::create(documents, Account());
    }
    const CslEngine::OutputOptions options = citations
            ? CslEngine::OutputOptions(CslEngine::FreshProcessor)
            : CslEngine::FreshProcessor | CslEngine::BibliographyOnly;

    CslEngine engine(nullptr);
    if (!waitForEngine(engine)) {
        state.SkipWithError("the citation processor did not load");
        return;
    }
    engine.loadStyle(style);
    engine.setLocaleCode(QStringLiteral("en-US"));
    NodeRunner node;
    QString error;
    if (!node.start(clusters, style, citations, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }

    Settings::global()->store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"),
                                          600000);

    // Each repetition formats with the engine, then with node.
    QList<double> engineTimes;
    QList<double> nodeTimes;
    QList<double> ratios;
    int texts = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QStringList result = engine.formattedCitationsAndBibliography(clusters, options);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        texts = result.size();
        if (texts == 0) {
            state.SkipWithError(qPrintable(engine.errorMessage()));
            break;
        }
        const double nodeMs = node.run(&error);
        if (nodeMs <= 0) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        engineTimes << seconds * 1000;
        nodeTimes << nodeMs;
        ratios << seconds * 1000 / nodeMs;
    }
    Settings::global()->store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
    if (ratios.isEmpty())
        return;
    state.counters["engine_ms"] = median(engineTimes);
    state.counters["node_ms"] = median(nodeTimes);
    // The median of the repetitions' own ratios: each compares two runs
    // taken one right after the other.
    state.counters["engine_to_node_ratio"] = median(ratios);
    state.counters["texts"] = texts;
}
BENCHMARK(BM_FormatWithCslEngine)
        ->ArgNames({"style", "citations"})
        ->Args({0, 1})
        ->Args({0, 0})
        ->Args({1, 1})
        ->Args({1, 0})
        ->Args({2, 1})
        ->Args({2, 0})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

// The library's citation column: 24 documents' entries, one request per
// document as the column asks for them, after a change that makes the
// processor anew (a style, a locale or the abbreviations); range(0) the
// style as above.
void BM_CitationColumnEntries(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    QList<Document::Pointer> documents;
    for (int i = 0; i < 24; ++i)
        documents.append(LibraryLoadFixture::libraryLoadDocument(i));
    CslEngine engine(nullptr);
    if (!waitForEngine(engine)) {
        state.SkipWithError("the citation processor did not load");
        return;
    }
    engine.loadStyle(stylePath(QLatin1String(benchStyleNames[state.range(0)])));
    engine.setLocaleCode(QStringLiteral("en-US"));
    const auto formatted = [&documents] {
        return std::all_of(documents.cbegin(), documents.cend(), [](const Document::Pointer &d) {
            return !d->fieldValue<QString>(DocumentEnums::CitationField).isEmpty();
        });
    };
    for (auto _ : state) {
        for (const Document::Pointer &document : documents)
            document->setFieldValue(DocumentEnums::CitationField, QString());
        engine.invalidateResults();
        QElapsedTimer timer;
        timer.start();
        for (const Document::Pointer &document : documents)
            engine.applyStyle(document, CslEngine::FreshProcessor | CslEngine::BibliographyOnly);
        while (!formatted() && timer.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!formatted()
            || documents.first()
                       ->fieldValue<QString>(DocumentEnums::CitationField)
                       .startsWith(QLatin1String("Error"))) {
            state.SkipWithError("the entries were not formatted");
            return;
        }
    }
}
BENCHMARK(BM_CitationColumnEntries)
        ->ArgName("style")
        ->DenseRange(0, 2)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

void BM_CslEngineStartUp(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        CslEngine engine(nullptr);
        const bool ready = waitForEngine(engine);
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!ready) {
            state.SkipWithError("the citation processor did not load");
            return;
        }
    }
}
BENCHMARK(BM_CslEngineStartUp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace
