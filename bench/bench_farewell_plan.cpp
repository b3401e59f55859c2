// The plan of an export to Zotero for a generated library of 10,000
// documents (200 folders, 3,000 document notes, 4,000 attached files with
// a sticky note each: 21,000 items), and of one of 47,619 documents in the
// same proportions (100,000 items), next to a plain walk that reads the same fields
// from the live records, folders and sticky notes; documents per second of
// both, their ratio, and how long the snapshot holds the GUI thread. The
// plan checks every item against the service's published schema, as an
// export does once its check has fetched it. The plan should stay within
// 2 times the walk, the snapshot under 200 ms.

#include "LibraryLoadFixture.h"
#include "common/ZoteroPublishedItemType.h"

#include "data/AnnotationMapper.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "localData/PdfNote.h"
#include "services/database/IDatabaseService.h"
#include "services/farewell/FarewellLibrarySnapshot.h"
#include "services/farewell/FarewellWorkFinderJob.h"
#include "services/farewell/WorkPlan.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

const int farewellTopFolderCount = 20;
const int farewellChildFolderCount = 9; // under each top folder: 200 folders in all

// The synced library a signed-in user exports, open as the program has it.
struct FarewellBenchLibrary
{
    explicit FarewellBenchLibrary(int documentCount)
    {
        // Three documents in ten have a note, four in ten a file.
        const int fileCount = documentCount / 10 * 4;
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        store = QSharedPointer<RemoteDataStore>(new RemoteDataStore(dir.path(), account));
        store->suspendAutoHourlySync();
        IDatabaseService::instance()->setDataStore(store);
        Group *library = store->groupFromId(0);
        const QList<Folder *> folders = LibraryLoadFixture::addTopicFolders(
                library, store.data(), farewellTopFolderCount, farewellChildFolderCount);
        QList<Document::Pointer> documents;
        documents.reserve(documentCount);
        for (int i = 0; i < documentCount; ++i) {
            Document::Pointer document = LibraryLoadFixture::libraryLoadDocument(i);
            if (i >= fileCount)
                document->setFiles({});
            if (i % 10 < 3)
                document->setFieldValue(
                        DocumentEnums::NoteField,
                        QStringLiteral("Read section %1 again<m:linebreak/>then compare").arg(i));
            document->setKeywords({QStringLiteral("keyword %1").arg(i % 30)});
            documents.append(document);
        }
        store->startTransaction();
        library->addDocuments(documents);
        for (int i = 0; i < documents.size(); ++i)
            folders.at(i % folders.size())->addDocument(documents.at(i));
        AnnotationMapper mapper(IDatabaseService::instance()->database(), store.data());
        for (int i = 0; i < fileCount; ++i) {
            const Document::Pointer &document = documents.at(i);
            const Annotation::Pointer note = PdfNote::create(
                    PdfPoint(1, QPointF(10, 20)), document->files().first().hash(), QString(),
                    QDateTime(), QDateTime(), Corvanta::Uuid::createUuid().toString(),
                    QStringLiteral("Sticky note %1").arg(i), QColor(), Annotation::Linked);
            mapper.save(note, document->id());
        }
        store->endTransaction();
    }

    QTemporaryDir dir;
    Account account;
    QSharedPointer<RemoteDataStore> store;
};

// One library open at a time, as the program has it.
const FarewellBenchLibrary &farewellBenchLibrary(int documentCount)
{
    LibraryLoadFixture::ensureApplication();
    static std::unique_ptr<FarewellBenchLibrary> library;
    static int openCount = 0;
    if (!library || openCount != documentCount) {
        // The new store replaces the old one before the old one closes.
        auto next = std::make_unique<FarewellBenchLibrary>(documentCount);
        library = std::move(next);
        openCount = documentCount;
    }
    return *library;
}

// The item types, fields and creator types the export's check fetches
// from the service before the plan is made.
const std::vector<std::shared_ptr<ZoteroItemType>> &farewellPublishedItemTypes()
{
    static const std::vector<std::shared_ptr<ZoteroItemType>> types = [] {
        std::vector<std::shared_ptr<ZoteroItemType>> list;
        for (const ZoteroPublishedItemType &published : zoteroPublishedSchema()) {
            bool found = false;
            list.push_back(std::make_shared<ZoteroItemType>(
                    zoteroPublishedItemType(published.itemType, &found)));
        }
        return list;
    }();
    return types;
}

// What the plan reads, read straight from the live library: every field
// of the mapping rows, folders, note, files and their sticky notes.
qint64 farewellPlainWalk(const FarewellBenchLibrary &library)
{
    static const QList<DocumentEnums::Field> fields {
            DocumentEnums::TypeField,     DocumentEnums::AbstractField,
            DocumentEnums::AuthorsField,  DocumentEnums::EditorsField,
            DocumentEnums::KeywordsField, DocumentEnums::TagsField,
            DocumentEnums::UrlsField,     DocumentEnums::LanguageField,
            DocumentEnums::YearField,     DocumentEnums::DoiField,
            DocumentEnums::IssnField,     DocumentEnums::IssueField,
            DocumentEnums::PagesField,    DocumentEnums::PublicationField,
            DocumentEnums::SeriesField,   DocumentEnums::ShortTitleField,
            DocumentEnums::TitleField,    DocumentEnums::VolumeField,
            DocumentEnums::NoteField,     DocumentEnums::DeletionPendingField};
    qint64 read = 0;
    Group *group = library.store->groupFromId(0);
    std::function<void(const QList<Folder *> &)> walkFolders = [&](const QList<Folder *> &list) {
        for (Folder *folder : list) {
            read += folder->name().size();
            walkFolders(folder->childFolders());
        }
    };
    walkFolders(group->topLevelFolders());
    AnnotationMapper mapper(IDatabaseService::instance()->database(),
                            IDatabaseService::instance()->errorHandler());
    const QHash<QString, QStringList> stickyNotes = mapper.fetchNoteTextsByFile();
    for (const Document::Pointer &document : group->documents()) {
        for (DocumentEnums::Field field : fields)
            read += document->fieldValue<QVariant>(field).toString().size();
        read += document->folders().size();
        for (const DocumentFile &file : document->files()) {
            read += file.localFile().fileName().size();
            read += stickyNotes.value(file.hash()).size();
        }
    }
    return read;
}

void BM_FarewellPlan(benchmark::State &state)
{
    const int documentCount = int(state.range(0));
    const FarewellBenchLibrary &library = farewellBenchLibrary(documentCount);
    double planSeconds = 0;
    double walkSeconds = 0;
    double takeSeconds = 0;
    double longestHold = 0;
    size_t items = 0;
    for (auto _ : state) {
        QElapsedTimer walkTimer;
        walkTimer.start();
        benchmark::DoNotOptimize(farewellPlainWalk(library));
        walkSeconds += walkTimer.nsecsElapsed() / 1e9;

        auto plan = std::make_shared<WorkPlan>();
        plan->itemTypes = farewellPublishedItemTypes();
        QElapsedTimer planTimer;
        planTimer.start();
        if (!FarewellWorkFinderJob(plan).run())
            state.SkipWithError("the finder failed");
        const double seconds = planTimer.nsecsElapsed() / 1e9;
        planSeconds += seconds;
        state.SetIterationTime(seconds);
        items = plan->allItems.size();

        // The copy alone, as the export thread has the GUI thread make it.
        QElapsedTimer takeTimer;
        takeTimer.start();
        const auto snapshot = FarewellLibrarySnapshot::take();
        takeSeconds += takeTimer.nsecsElapsed() / 1e9;
        longestHold = qMax(longestHold, double(snapshot->guiThreadMilliseconds));
    }
    const double iterations = double(state.iterations());
    state.counters["plan_ms"] = planSeconds / iterations * 1000;
    state.counters["walk_ms"] = walkSeconds / iterations * 1000;
    state.counters["plan_to_walk_ratio"] = planSeconds / walkSeconds;
    state.counters["plan_documents_per_s"] = documentCount * iterations / planSeconds;
    state.counters["walk_documents_per_s"] = documentCount * iterations / walkSeconds;
    state.counters["snapshot_ms"] = takeSeconds / iterations * 1000;
    state.counters["gui_hold_ms"] = longestHold;
    state.counters["items"] = double(items);
}

} // namespace

BENCHMARK(BM_FarewellPlan)->Arg(10000)->Arg(47619)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
