// The web library sync against the tests' stand-in Zotero library on
// 127.0.0.1, next to the plain work of the same requests:
// - the first pass over 10,000 items without files against plain paging of
//   the same listings (every page fetched and read into records, nothing
//   stored); goal: within 3 times;
// - a second pass after 100 items changed, against plain paging of what
//   changed (the deleted listing and the changed objects since the version
//   the first pass reached); goal: within 1.5 times;
// - a first pass over 1,000 items with a small stored file each against
//   plain paging of them and plain downloads of the files; goal: within 2
//   times.
// Each reports its peak resident memory (the process's high-water mark,
// reset before the measured step); goal: the passes at most twice the plain
// paging's. The stand-in serves from a thread of its own.

#include "LibraryLoadFixture.h"
#include "ZoteroStandInThread.h"

#include "common/ZoteroApiHost.h"
#include "importExport/ZoteroLargeLibrary.h"
#include "importExport/ZoteroSyncLibrary.h"
#include "libCorvanta/JsonUtils.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

namespace {

const int apiSyncBenchItems = 10000;
const int apiSyncBenchChanged = 100;
const int apiSyncBenchFiles = 1000;

// The process's peak resident memory from now on: the kernel resets its
// high-water mark to the present size.
void apiSyncBenchResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double apiSyncBenchPeakMib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Plain requests to the stand-in, as a client without any bookkeeping makes
// them: one at a time, each answer read whole.
class ApiSyncBenchPlainClient
{
public:
    explicit ApiSyncBenchPlainClient(const ZoteroWebLibrary &web)
        : m_base(web.apiServer() + QStringLiteral("/users/") + web.userId())
        , m_key(web.apiKey().toUtf8())
    { }

    // Every page of the listing read into records; the count of records.
    int page(const QString &what, int since)
    {
        QUrl url(m_base + QLatin1Char('/') + what);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("since"), QString::number(since));
        query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
        query.addQueryItem(QStringLiteral("limit"), QStringLiteral("100"));
        url.setQuery(query);
        int records = 0;
        while (url.isValid()) {
            QNetworkReply *reply = get(url);
            const QByteArray body = reply->readAll();
            const QVariantList page = JsonUtils::parse(body).toList();
            records += page.size();
            url = nextLink(reply->rawHeader("Link"));
            reply->deleteLater();
        }
        return records;
    }

    // The keys the deleted listing names since the version.
    int deleted(int since)
    {
        QUrl url(m_base + QStringLiteral("/deleted"));
        url.setQuery(QStringLiteral("since=%1").arg(since));
        QNetworkReply *reply = get(url);
        const QVariantMap answer = JsonUtils::parse(reply->readAll()).toMap();
        reply->deleteLater();
        return answer.value(QStringLiteral("items")).toList().size()
                + answer.value(QStringLiteral("collections")).toList().size();
    }

    // The bytes of the attachment's stored file, through its redirect.
    qint64 download(const QString &itemKey)
    {
        QNetworkReply *reply
                = get(QUrl(m_base + QStringLiteral("/items/") + itemKey + QStringLiteral("/file")));
        const qint64 size = reply->readAll().size();
        reply->deleteLater();
        return size;
    }

private:
    QNetworkReply *get(const QUrl &url)
    {
        QNetworkRequest request(url);
        request.setRawHeader("Zotero-API-Key", m_key);
        request.setRawHeader("Zotero-API-Version", "3");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        return reply;
    }

    static QUrl nextLink(const QByteArray &header)
    {
        for (const QByteArray &part : header.split(',')) {
            if (part.contains("rel=\"next\"")) {
                const int start = part.indexOf('<');
                const int end = part.indexOf('>');
                if (start >= 0 && end > start)
                    return QUrl(QString::fromUtf8(part.mid(start + 1, end - start - 1)));
            }
        }
        return QUrl();
    }

    QString m_base;
    QByteArray m_key;
    QNetworkAccessManager m_network;
};

// Items in collections, without notes or files of their own.
ZoteroLargeLibrary apiSyncBenchShape(int items, int collections)
{
    ZoteroLargeLibrary large;
    large.items = items;
    large.collections = collections;
    large.notes = 0;
    large.storedFiles = 0;
    large.linkedFiles = 0;
    return large;
}

struct ApiSyncBenchStep
{
    double ms = 0;
    double peakMib = 0;
};

template<typename Function>
ApiSyncBenchStep apiSyncBenchMeasure(Function function)
{
    apiSyncBenchResetPeak();
    QElapsedTimer timer;
    timer.start();
    function();
    return {double(timer.nsecsElapsed()) / 1e6, apiSyncBenchPeakMib()};
}

void apiSyncBenchReport(benchmark::State &state, const char *name, const ApiSyncBenchStep &pass,
                        const ApiSyncBenchStep &plain)
{
    state.counters[std::string(name) + "_ms"] = pass.ms;
    state.counters["plain_ms"] = plain.ms;
    state.counters["ratio_to_plain"] = plain.ms > 0 ? pass.ms / plain.ms : 0;
    state.counters["peak_rss_mib"] = pass.peakMib;
    state.counters["plain_peak_rss_mib"] = plain.peakMib;
}

// What each benchmark's run starts from: the stand-in library on a thread of
// its own, the program pointed at it, and the library's shape (filled by the
// benchmark, which adds what it measures).
struct ApiSyncBenchSetup
{
    ApiSyncBenchSetup(int items, int collections)
        : web(*server.library)
        , host(web)
        , large(apiSyncBenchShape(items, collections))
    {
        // The linked files lie in a temporary folder, not in the home folder.
        Settings::global()->setValue(Settings::Zotero_LinkedAttachmentsFolder, linked.path(),
                                     Settings::RunOnlyStorage);
    }

    QTemporaryDir linked;
    ZoteroStandInThread server;
    ZoteroWebLibrary &web;
    const ZoteroApiHost host;
    ZoteroLargeLibrary large;
};

// The first pass over 10,000 items and 200 collections, then a second one
// after 100 of the items changed.
void BM_ZoteroApiSyncPasses(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    for (auto _ : state) {
        ApiSyncBenchSetup setup(apiSyncBenchItems, 200);
        ZoteroWebLibrary &web = setup.web;
        ZoteroLargeLibrary &large = setup.large;
        bool filled = false;
        setup.server.call([&] { filled = large.fill(web, setup.linked.path()); });
        if (!filled) {
            state.SkipWithError("the stand-in library could not be filled");
            return;
        }

        ApiSyncBenchPlainClient plain(web);
        int records = 0;
        const ApiSyncBenchStep plainFirst = apiSyncBenchMeasure([&] {
            records = plain.page(QStringLiteral("collections"), 0)
                    + plain.page(QStringLiteral("items"), 0);
        });
        ZoteroSyncLibrary library(web);
        QString outcome;
        const ApiSyncBenchStep first
                = apiSyncBenchMeasure([&] { outcome = library.pass(1200000); });
        if (outcome != QLatin1String("success")
            || library.group()->documents().size() != apiSyncBenchItems) {
            state.SkipWithError(qPrintable(QStringLiteral("first pass: ") + outcome));
            return;
        }

        int version = 0;
        setup.server.call([&] {
            version = web.libraryVersion();
            for (int i = 0; i < apiSyncBenchChanged; ++i)
                web.updateItem(large.itemKeys.at(i * (apiSyncBenchItems / apiSyncBenchChanged)),
                               {{"title", QStringLiteral("Changed item %1").arg(i)}});
        });
        // What changed: the objects and the removals since the version.
        const ApiSyncBenchStep plainSecond = apiSyncBenchMeasure([&] {
            plain.deleted(version);
            plain.page(QStringLiteral("collections"), version);
            plain.page(QStringLiteral("items"), version);
        });
        const ApiSyncBenchStep second
                = apiSyncBenchMeasure([&] { outcome = library.pass(600000); });
        if (outcome != QLatin1String("success")) {
            state.SkipWithError(qPrintable(QStringLiteral("second pass: ") + outcome));
            return;
        }
        state.SetIterationTime(first.ms / 1000.0);
        apiSyncBenchReport(state, "first_pass", first, plainFirst);
        state.counters["records"] = records;
        state.counters["second_pass_ms"] = second.ms;
        state.counters["plain_second_ms"] = plainSecond.ms;
        state.counters["second_ratio_to_plain"]
                = plainSecond.ms > 0 ? second.ms / plainSecond.ms : 0;
        state.counters["second_peak_rss_mib"] = second.peakMib;
    }
}
BENCHMARK(BM_ZoteroApiSyncPasses)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// 1,000 items with a small stored file each: the first pass against plain
// paging of the items and plain downloads of the files.
void BM_ZoteroApiSyncFiles(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    for (auto _ : state) {
        ApiSyncBenchSetup setup(apiSyncBenchFiles, 8);
        ZoteroWebLibrary &web = setup.web;
        ZoteroLargeLibrary &large = setup.large;
        QStringList fileKeys;
        setup.server.call([&] {
            large.fill(web, setup.linked.path());
            for (int i = 0; i < apiSyncBenchFiles; ++i)
                fileKeys.append(web.addStoredFile(large.itemKeys.at(i),
                                                  ZoteroLargeLibrary::storedFileContents(i),
                                                  QStringLiteral("stored%1.pdf").arg(i)));
        });

        ApiSyncBenchPlainClient plain(web);
        qint64 bytes = 0;
        const ApiSyncBenchStep plainStep = apiSyncBenchMeasure([&] {
            plain.page(QStringLiteral("collections"), 0);
            plain.page(QStringLiteral("items"), 0);
            for (const QString &key : qAsConst(fileKeys))
                bytes += plain.download(key);
        });
        ZoteroSyncLibrary library(web);
        QString outcome;
        const ApiSyncBenchStep pass = apiSyncBenchMeasure([&] { outcome = library.pass(600000); });
        int downloads = 0;
        setup.server.call([&] {
            for (const QString &key : qAsConst(fileKeys))
                downloads += web.downloadsOf(key);
        });
        // The plain client fetched each file once before the pass did.
        if (outcome != QLatin1String("success") || downloads != 2 * apiSyncBenchFiles) {
            state.SkipWithError(qPrintable(QStringLiteral("pass: ") + outcome));
            return;
        }
        state.SetIterationTime(pass.ms / 1000.0);
        apiSyncBenchReport(state, "pass", pass, plainStep);
        state.counters["plain_bytes"] = double(bytes);
    }
}
BENCHMARK(BM_ZoteroApiSyncFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace
