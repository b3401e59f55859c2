#pragma once

#include "data/Document.h"
#include "importExport/ImportJob.h"
#include "importExport/ImportPlugin.h"

#include <QFile>
#include <QUrl>

#include <benchmark/benchmark.h>

// Imports the file through the plug-in once per iteration, with a job as the
// import manager gives it; fails the benchmark when the file does not open or
// a record goes missing.
inline bool runImportPluginBenchmark(benchmark::State &state, ImportPlugin &plugin,
                                     const QString &path, int expectedDocuments)
{
    Document::initClass();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file does not open");
            return false;
        }
        ImportJob::Pointer job(new ImportJob);
        job->setUrl(QUrl::fromLocalFile(path));
        const QList<Document::Pointer> documents = plugin.importDocuments(job, &file);
        if (documents.size() != expectedDocuments) {
            state.SkipWithError("not every record was imported");
            return false;
        }
        benchmark::DoNotOptimize(documents);
    }
    return true;
}
