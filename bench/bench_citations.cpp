// Formatting with the CSL engine: 1,000 citations, and a bibliography of
// 1,000 documents, in APA, IEEE and a note style (en-US), each next to the
// same processor script under node on the same items, style, locale and
// clusters, the two run in turn (wall and CPU, and the program's own
// process alone), warm and as the first request of a fresh page and a
// fresh node; the text of a request of 1,000 citations before the
// page gets it; the engine's start-up until it is ready; and the library's
// citation column filling its rows.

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

#include <time.h>
#include <unistd.h>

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
        const QString items = itemsJson(clusters, &index);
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

    // Hands node the documents' items as they are now (after an edit), for
    // its next runs; node reads them before its next run, outside its time.
    bool updateItems(const QList<QSharedPointer<CitationCluster>> &clusters, QString *error)
    {
        QHash<Document::Pointer, int> index;
        QFile itemsFile(m_dir.filePath(QStringLiteral("items.json")));
        if (!itemsFile.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write the items");
            return false;
        }
        // Written as start() writes them in the request.
        itemsFile.write(JsonUtils::formatJson(
                JsonUtils::parse(itemsJson(clusters, &index).toUtf8()), false));
        itemsFile.close();
        m_node.write(QByteArrayLiteral("items ") + QFile::encodeName(itemsFile.fileName()) + '\n');
        return true;
    }

    // The milliseconds of one run, or a negative number with the reason in
    // error; cpuMs, when given, gets the run's CPU milliseconds.
    double run(QString *error, double *cpuMs = nullptr)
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
        if (cpuMs)
            *cpuMs = answer.value(QStringLiteral("cpu")).toDouble();
        return answer.value(QStringLiteral("time")).toDouble();
    }

    qint64 processId() const { return m_node.processId(); }

    ~NodeRunner()
    {
        m_node.closeWriteChannel();
        if (!m_node.waitForFinished(60000))
            m_node.kill();
    }

private:
    // The items of the clusters' documents, as ITEM-<n> by the order they
    // are first cited in (index), as node takes them. Converted apart from
    // the engine's requests, so that node's conversion leaves no item of
    // theirs converted ahead of them.
    static QString itemsJson(const QList<QSharedPointer<CitationCluster>> &clusters,
                             QHash<Document::Pointer, int> *index)
    {
        QList<Document::Pointer> documents;
        for (const QSharedPointer<CitationCluster> &cluster : clusters) {
            for (const Document::Pointer &document : cluster->documents()) {
                if (!index->contains(document)) {
                    documents << document;
                    index->insert(document, documents.size());
                }
            }
        }
        return DocumentToCiteprocJson::serialize(DocumentToCiteprocJson::convert(documents, true));
    }

    QTemporaryDir m_dir;
    QProcess m_node;
};

// CPU milliseconds of another process (all its threads), from /proc, in
// the kernel's clock ticks (10 ms); 0 when it is gone.
double processCpuMs(qint64 pid, qint64 *parent = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis: state, ppid, ...
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    if (parent)
        *parent = fields.at(1).toLongLong();
    static const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) * tick;
}

// CPU milliseconds of this process, to the nanosecond: all its threads (the
// web engine's browser side runs in them), none of the processes it started.
double ownCpuMs()
{
    timespec time {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// The CPU milliseconds of every process this one started and of theirs (the
// web engine's page runs in one of them), but for the subtree of excluded,
// by process.
QHash<qint64, double> startedProcessesCpuMs(qint64 excluded)
{
    const qint64 self = QCoreApplication::applicationPid();
    QHash<qint64, qint64> parents;
    QHash<qint64, double> cpu;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == self)
            continue;
        qint64 parent = 0;
        const double ms = processCpuMs(pid, &parent);
        parents.insert(pid, parent);
        cpu.insert(pid, ms);
    }
    QHash<qint64, double> started;
    for (auto it = parents.constBegin(); it != parents.constEnd(); ++it) {
        if (it.key() == excluded)
            continue;
        for (qint64 up = it.value(); up > 1 && up != excluded; up = parents.value(up, 0)) {
            if (up == self) {
                started.insert(it.key(), cpu.value(it.key()));
                break;
            }
        }
    }
    return started;
}

// The CPU milliseconds the whole machine spent busy, all cores together, in
// the kernel's clock ticks; 0 when /proc/stat cannot be read.
double machineBusyMs()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // cpu user nice system idle iowait irq softirq steal ...
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    if (fields.size() < 9 || fields.at(0) != "cpu")
        return 0;
    double busy = 0;
    for (int i = 1; i <= 8; ++i) {
        if (i != 4 && i != 5)
            busy += fields.at(i).toDouble();
    }
    static const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    return busy * tick;
}

// This process alone, the processes it started (but node) by process, and
// the whole machine's busy time.
struct CpuTimes
{
    double own = 0;
    QHash<qint64, double> started;
    double machine = 0;
};

// The walk through /proc costs this process a few milliseconds: it is
// taken before the own figure at the start and after it at the end, so
// that none of it counts as the engine's.
CpuTimes cpuTimesBefore(qint64 node)
{
    const QHash<qint64, double> started = startedProcessesCpuMs(node);
    const double machine = machineBusyMs();
    return {ownCpuMs(), started, machine};
}

CpuTimes cpuTimesAfter(qint64 node)
{
    const double own = ownCpuMs();
    const double machine = machineBusyMs();
    return {own, startedProcessesCpuMs(node), machine};
}

// The CPU of the span from before to after, this process's and its started
// processes' together. A process that ended in between (the page of an
// engine gone before) counts for nothing rather than as a loss.
double wholeCpuMs(const CpuTimes &before, const CpuTimes &after)
{
    double total = after.own - before.own;
    for (auto it = after.started.constBegin(); it != after.started.constEnd(); ++it)
        total += it.value() - before.started.value(it.key(), 0);
    return total;
}

// The cores' worth of CPU the rest of the machine kept busy over a span of
// wallMs: the program's own CPU on the request rises with them (they share
// its memory bandwidth and caches), so a figure is read beside it.
double otherCpusBusy(const CpuTimes &before, const CpuTimes &after, double wallMs)
{
    if (wallMs <= 0 || before.machine <= 0 || after.machine <= 0)
        return 0;
    return qMax(0.0, after.machine - before.machine - wholeCpuMs(before, after)) / wallMs;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

// One cluster per document (each in a footnote of its own for a note
// style), or for the bibliography alone one cluster of them all.
QList<QSharedPointer<CitationCluster>> requestClusters(const QList<Document::Pointer> &documents,
                                                       bool citations, bool notes)
{
    QList<QSharedPointer<CitationCluster>> clusters;
    if (!citations) {
        clusters << QSharedPointer<CitationCluster>::create(documents, Account());
        return clusters;
    }
    for (const Document::Pointer &document : documents) {
        clusters << QSharedPointer<CitationCluster>::create(QList<Document::Pointer> {document},
                                                            Account());
        if (notes)
            clusters.last()->setNoteIndex(clusters.size());
    }
    return clusters;
}

CslEngine::OutputOptions requestOptions(bool citations)
{
    return citations ? CslEngine::OutputOptions(CslEngine::FreshProcessor)
                     : CslEngine::FreshProcessor | CslEngine::BibliographyOnly;
}

// The engine ready with the style in en-US, and node started on the same
// request; false, the benchmark skipped with the reason, when either
// failed.
bool startEngines(CslEngine *engine, NodeRunner *node,
                  const QList<QSharedPointer<CitationCluster>> &clusters, const QString &style,
                  bool citations, benchmark::State &state)
{
    if (!waitForEngine(*engine)) {
        state.SkipWithError("the citation processor did not load");
        return false;
    }
    engine->loadStyle(style);
    engine->setLocaleCode(QStringLiteral("en-US"));
    QString error;
    if (!node->start(clusters, style, citations, &error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    return true;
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
    const QList<QSharedPointer<CitationCluster>> clusters
            = requestClusters(documents, citations, notes);
    const CslEngine::OutputOptions options = requestOptions(citations);
    CslEngine engine(nullptr);
    NodeRunner node;
    QString error;
    if (!startEngines(&engine, &node, clusters, style, citations, state))
        return;

    Settings::global()->store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"),
                                          600000);

    // Each repetition formats with the engine, then with node.
    QList<double> engineTimes;
    QList<double> nodeTimes;
    QList<double> ratios;
    QList<double> ownCpu;
    QList<double> engineCpu;
    QList<double> nodeCpu;
    QList<double> cpuRatios;
    QList<double> othersBusy;
    int texts = 0;
    for (auto _ : state) {
        const CpuTimes before = cpuTimesBefore(node.processId());
        QElapsedTimer timer;
        timer.start();
        const QStringList result = engine.formattedCitationsAndBibliography(clusters, options);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const CpuTimes after = cpuTimesAfter(node.processId());
        state.SetIterationTime(seconds);
        texts = result.size();
        if (texts == 0) {
            state.SkipWithError(qPrintable(engine.errorMessage()));
            break;
        }
        double nodeCpuMs = 0;
        const double nodeMs = node.run(&error, &nodeCpuMs);
        if (nodeMs <= 0) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        engineTimes << seconds * 1000;
        nodeTimes << nodeMs;
        ratios << seconds * 1000 / nodeMs;
        ownCpu << after.own - before.own;
        othersBusy << otherCpusBusy(before, after, seconds * 1000);
        engineCpu << wholeCpuMs(before, after);
        nodeCpu << nodeCpuMs;
        if (nodeCpuMs > 0)
            cpuRatios << (wholeCpuMs(before, after)) / nodeCpuMs;
    }
    Settings::global()->store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
    if (ratios.isEmpty())
        return;
    state.counters["engine_ms"] = median(engineTimes);
    state.counters["node_ms"] = median(nodeTimes);
    // The median of the repetitions' own ratios: each compares two runs
    // taken one right after the other.
    state.counters["engine_to_node_ratio"] = median(ratios);
    // In CPU: the program with the processes it started (its page's among
    // them) against node's own; and the program's process alone, where all
    // but the page's script runs (to the nanosecond).
    state.counters["engine_cpu_ms"] = median(engineCpu);
    state.counters["node_cpu_ms"] = median(nodeCpu);
    if (!cpuRatios.isEmpty())
        state.counters["engine_to_node_cpu_ratio"] = median(cpuRatios);
    state.counters["own_process_cpu_ms"] = median(ownCpu);
    state.counters["other_cpus_busy"] = median(othersBusy);
    state.counters["texts"] = texts;
}
// Every style, citations and the bibliography alone, in five repetitions
// (a warm median is then not the first one's).
void styleAndRequestRuns(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"style", "citations"});
    for (int style = 0; style < 3; ++style)
        benchmark->Args({style, 1})->Args({style, 0});
    benchmark->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->UseManualTime();
}
BENCHMARK(BM_FormatWithCslEngine)->Apply(styleAndRequestRuns);

// A user's first citation after a start: per sample a fresh engine (its
// page in a render process of its own, the engine's start-up not counted)
// and documents made anew (none of their items made before) take one
// request; then a fresh node takes its first run on the same request. The
// engine's CPU counts this process and the processes it started (the page's
// render process among them); node's, its run alone. Medians and the least
// of the samples; range() as for BM_FormatWithCslEngine.
void BM_FirstCitationRequest(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    const bool notes = state.range(0) == 2;
    const QString style = stylePath(QLatin1String(benchStyleNames[state.range(0)]));
    const bool citations = state.range(1) == 1;
    const CslEngine::OutputOptions options = requestOptions(citations);
    Settings::global()->store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"),
                                          600000);
    QList<double> engineTimes, nodeTimes, whole, own, nodeCpu, cpuRatios, othersBusy;
    QString error;
    for (auto _ : state) {
        const QList<QSharedPointer<CitationCluster>> clusters
                = requestClusters(citedDocuments(), citations, notes);
        double seconds = 0;
        CpuTimes before, after;
        {
            CslEngine engine(nullptr);
            if (!waitForEngine(engine)) {
                state.SkipWithError("the citation processor did not load");
                break;
            }
            engine.loadStyle(style);
            engine.setLocaleCode(QStringLiteral("en-US"));
            // The tail of the page's start-up is not the request's: a user
            // cites some time after the start.
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            before = cpuTimesBefore(0);
            QElapsedTimer timer;
            timer.start();
            const QStringList result = engine.formattedCitationsAndBibliography(clusters, options);
            seconds = timer.nsecsElapsed() / 1e9;
            after = cpuTimesAfter(0);
            if (result.isEmpty()) {
                state.SkipWithError(qPrintable(engine.errorMessage()));
                break;
            }
        }
        state.SetIterationTime(seconds);
        NodeRunner node;
        if (!node.start(clusters, style, citations, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        double nodeCpuMs = 0;
        const double nodeMs = node.run(&error, &nodeCpuMs);
        if (nodeMs <= 0) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        engineTimes << seconds * 1000;
        nodeTimes << nodeMs;
        whole << wholeCpuMs(before, after);
        own << after.own - before.own;
        othersBusy << otherCpusBusy(before, after, seconds * 1000);
        nodeCpu << nodeCpuMs;
        if (nodeCpuMs > 0)
            cpuRatios << whole.last() / nodeCpuMs;
    }
    Settings::global()->store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
    if (whole.isEmpty())
        return;
    state.counters["cold_engine_ms"] = median(engineTimes);
    state.counters["cold_node_ms"] = median(nodeTimes);
    state.counters["cold_engine_cpu_ms"] = median(whole);
    state.counters["cold_node_cpu_ms"] = median(nodeCpu);
    state.counters["cold_own_process_cpu_ms"] = median(own);
    state.counters["cold_own_process_cpu_least_ms"] = *std::min_element(own.cbegin(), own.cend());
    state.counters["cold_other_cpus_busy"] = median(othersBusy);
    if (!cpuRatios.isEmpty()) {
        state.counters["cold_engine_to_node_cpu_ratio"] = median(cpuRatios);
        state.counters["cold_engine_to_node_cpu_ratio_least"]
                = *std::min_element(cpuRatios.cbegin(), cpuRatios.cend());
    }
}
BENCHMARK(BM_FirstCitationRequest)->Apply(styleAndRequestRuns);

// CPU milliseconds of the calling thread alone, to the nanosecond.
double threadCpuMs()
{
    timespec time {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// One request's CPU: the calling thread's, this process's (the web engine's
// browser side with it), and the whole with the processes it started but
// node; and node's on the same request, run right after.
struct PhaseRun
{
    double thread = 0;
    double own = 0;
    double whole = 0;
    double node = 0;
};

// 1,000 citations, or the bibliography of 1,000 documents, in a library of
// range(2) documents made for the run: the first request for them (none of
// their items made before; in the larger library every other document's
// item was made first, as a request for the whole library's bibliography
// leaves them), the same request again, and the request after every cited
// document was edited. Each request is followed by node's on the same
// items. range(0) the style as above, range(1) 1 for citations.
void BM_CitationRequestPhases(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    const bool notes = state.range(0) == 2;
    const QString style = stylePath(QLatin1String(benchStyleNames[state.range(0)]));
    const bool citations = state.range(1) == 1;
    const int librarySize = int(state.range(2));
    QList<Document::Pointer> library;
    for (int i = 0; i < librarySize; ++i)
        library.append(LibraryLoadFixture::libraryLoadDocument(i));
    // Spread over the library.
    QList<Document::Pointer> cited;
    QList<Document::Pointer> others;
    for (int i = 0; i < librarySize; ++i)
        (i % (librarySize / documentCount) == 0 && cited.size() < documentCount ? cited : others)
                << library.at(i);
    const QList<QSharedPointer<CitationCluster>> clusters
            = requestClusters(cited, citations, notes);
    const CslEngine::OutputOptions options = requestOptions(citations);
    CslEngine engine(nullptr);
    NodeRunner node;
    QString error;
    if (!startEngines(&engine, &node, clusters, style, citations, state))
        return;
    // A request of one other document first: the cold phase is then the
    // cited documents' first request, not the page's.
    const Document::Pointer first = LibraryLoadFixture::libraryLoadDocument(librarySize);
    if (engine.formattedCitationsAndBibliography(
                      {QSharedPointer<CitationCluster>::create(QList<Document::Pointer> {first},
                                                               Account())},
                      options)
                .isEmpty()) {
        state.SkipWithError(qPrintable(engine.errorMessage()));
        return;
    }
    if (!others.isEmpty()) {
        QHash<Document::Pointer, int> index;
        benchmark::DoNotOptimize(DocumentToCiteprocJson::convert(
                {QSharedPointer<CitationCluster>::create(others, Account())}, &index, true));
    }
    Settings::global()->store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"),
                                          600000);

    // After an edit node gets the edited items too: its processor then
    // formats the same data as the page's, new fields and all.
    const auto runOnce = [&](PhaseRun *run, bool itemsChanged) {
        const CpuTimes before = cpuTimesBefore(node.processId());
        const double threadBefore = threadCpuMs();
        const QStringList result = engine.formattedCitationsAndBibliography(clusters, options);
        const double threadAfter = threadCpuMs();
        const CpuTimes after = cpuTimesAfter(node.processId());
        if (result.isEmpty()) {
            error = engine.errorMessage();
            return false;
        }
        run->thread = threadAfter - threadBefore;
        run->own = after.own - before.own;
        run->whole = wholeCpuMs(before, after);
        if (itemsChanged && !node.updateItems(clusters, &error))
            return false;
        return node.run(&error, &run->node) > 0;
    };
    const auto record = [&state](const char *phase, const QVector<PhaseRun> &runs) {
        QList<double> thread, own, whole, nodeCpu, ratio;
        for (const PhaseRun &run : runs) {
            thread << run.thread;
            own << run.own;
            whole << run.whole;
            nodeCpu << run.node;
            ratio << (run.node > 0 ? run.whole / run.node : 0);
        }
        const std::string name(phase);
        state.counters[name + "_thread_ms"] = median(thread);
        state.counters[name + "_own_ms"] = median(own);
        state.counters[name + "_whole_ms"] = median(whole);
        state.counters[name + "_node_ms"] = median(nodeCpu);
        state.counters[name + "_ratio"] = median(ratio);
    };

    const int repeats = 2;
    int round = 0;
    for (auto _ : state) {
        QVector<PhaseRun> cold(1), warm(repeats), edited(repeats);
        bool ok = runOnce(&cold[0], false);
        for (int i = 0; ok && i < repeats; ++i)
            ok = runOnce(&warm[i], false);
        for (int i = 0; ok && i < repeats; ++i) {
            ++round;
            for (const Document::Pointer &document : qAsConst(cited))
                document->setFieldValue(DocumentEnums::GenreField,
                                        QStringLiteral("Genre %1").arg(round % 2));
            ok = runOnce(&edited[i], true);
        }
        if (!ok) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        record("cold", cold);
        record("warm", warm);
        record("edited", edited);
    }
    Settings::global()->store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
}
BENCHMARK(BM_CitationRequestPhases)
        ->ArgNames({"style", "citations", "library"})
        ->ArgsProduct({{0, 1, 2}, {1, 0}, {documentCount, 30 * documentCount}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

// What the program does for 1,000 citations before the page gets them: the
// documents' item data (the conversion and its JSON text) and the clusters'
// JSON, as the engine builds them for one request; range(0) 1 for the
// first request after every document changed, 0 for a request again on
// the same documents.
void BM_CitationRequestText(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    static const QList<Document::Pointer> documents = citedDocuments();
    QList<QSharedPointer<CitationCluster>> clusters;
    for (const Document::Pointer &document : documents)
        clusters << QSharedPointer<CitationCluster>::create(QList<Document::Pointer> {document},
                                                            Account());
    const bool changed = state.range(0) == 1;
    int length = 0;
    int round = 0;
    for (auto _ : state) {
        if (changed) {
            // A value that differs from the last one, so that every record
            // holds something new.
            state.PauseTiming();
            ++round;
            for (const Document::Pointer &document : documents)
                document->setFieldValue(DocumentEnums::GenreField,
                                        QStringLiteral("Genre %1").arg(round % 2));
            state.ResumeTiming();
        }
        QHash<Document::Pointer, int> index;
        QString text = DocumentToCiteprocJson::convert(clusters, &index, true);
        for (int i = 0; i < clusters.size(); ++i) {
            QVariantList items;
            for (const CitationCluster::Citation &citation : clusters.at(i)->citations())
                items << clusters.at(i)->jsonDataFromCitation(
                        citation, index.value(citation.document), CitationCluster::WithoutItemData);
            QVariantMap json = clusters.at(i)->jsonData(items);
            json.insert(QStringLiteral("citationID"), QStringLiteral("CITATION-%1").arg(i));
            text += DocumentToCiteprocJson::serialize(json);
        }
        length = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["characters"] = length;
}
BENCHMARK(BM_CitationRequestText)
        ->ArgName("changed")
        ->DenseRange(0, 1)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);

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
