// Organising a library of 10,000 documents with one small file each into an
// empty organiser folder: Organizer::organizeAllDocuments until its results
// are written back into the library store, next to a plain loop copying the
// same files, and their ratio.

#include "LibraryLoadFixture.h"

#include "data/TestLibraryStore.h"

#include "data/Group.h"
#include "organizer/Organizer.h"
#include "shared/jobs/WorkerJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace OrganizerBench {

const int organizerBenchDocuments = 10000;

// The library and the user's files.
struct OrganizerBenchLibrary
{
    OrganizerBenchLibrary()
    {
        const QString userFolder = files.path();
        for (int i = 0; i < organizerBenchDocuments; ++i) {
            const QString path = QStringLiteral("%1/file%2.pdf").arg(userFolder).arg(i);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            const QByteArray content = "%PDF-1.4 small file " + QByteArray::number(i);
            file.write(content);
            file.close();
            sources.append(path);
            Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Paper %1").arg(i));
            document->setFieldValue(DocumentEnums::YearField, 2000 + i % 20);
            QFile readBack(path);
            readBack.open(QIODevice::ReadOnly);
            document->setFiles(
                    {DocumentFile(Document::generateHash(&readBack), QUrl::fromLocalFile(path))});
            documents.append(document);
        }
        library->groupFromId(0)->addDocuments(documents);
    }

    // Points every document at the user's file again.
    void restore()
    {
        for (int i = 0; i < documents.size(); ++i) {
            DocumentFile file = documents.at(i)->files().value(0);
            file.setLocalFile(QUrl::fromLocalFile(sources.at(i)));
            documents.at(i)->setFiles({file});
        }
    }

    QTemporaryDir files;
    TestLibraryStore library;
    QStringList sources;
    QList<Document::Pointer> documents;
};

void BM_OrganizeAllDocuments(benchmark::State &state)
{
    LibraryLoadFixture::ensureApplication();
    // Not a static: the store must close while the services it uses live.
    OrganizerBenchLibrary bench;
    double organizeSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        QTemporaryDir copies;
        QElapsedTimer copyTimer;
        copyTimer.start();
        for (int i = 0; i < bench.sources.size(); ++i)
            QFile::copy(bench.sources.at(i), copies.filePath(QStringLiteral("%1.pdf").arg(i)));
        copySeconds += copyTimer.nsecsElapsed() / 1e9;

        QTemporaryDir target;
        Organizer organizer(bench.library->settings());
        organizer.setOrganizerLocation(target.path());
        organizer.setCopyToCollectionEnabled(true);
        organizer.setDataStore(bench.library.store.data());
        QElapsedTimer organizeTimer;
        organizeTimer.start();
        const OrganizerJob::Pointer job = organizer.organizeAllDocuments();
        QEventLoop loop;
        QObject::connect(job.data(), &WorkerJob::finished, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        loop.exec();
        // Commits what arrived at once instead of after the quiet time.
        organizer.waitForFinished();
        const double seconds = organizeTimer.nsecsElapsed() / 1e9;
        organizeSeconds += seconds;
        state.SetIterationTime(seconds);
        organizer.setDataStore(nullptr);
        bench.restore();
    }
    const double iterations = double(state.iterations());
    state.counters["organize_ms"] = organizeSeconds / iterations * 1000;
    state.counters["plain_copy_ms"] = copySeconds / iterations * 1000;
    state.counters["organize_to_copy_ratio"] = organizeSeconds / copySeconds;
    state.counters["documents"] = organizerBenchDocuments;
}
BENCHMARK(BM_OrganizeAllDocuments)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace OrganizerBench
