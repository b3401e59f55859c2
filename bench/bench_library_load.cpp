// Opening a library of 100,000 documents (typical fields, three authors,
// two tags, one attached file and one folder link each) in an encrypted
// library database: the time to construct the library store next to a raw
// scan of the same rows (the six load statements stepped to the end, no
// objects built), their ratio, and the resident memory the store adds.

#include "data/DatabaseLoaderImpl.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "libCorvanta/Uuid.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqlQuery.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int libraryLoadDocumentCount = 100000;

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

Document::Pointer libraryLoadDocument(int index)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(
            DocumentEnums::TitleField,
            QStringLiteral("A study of typical record number %1 in a library").arg(index));
    document->setFieldValue(DocumentEnums::TypeField, DocumentEnums::JournalArticle);
    document->setFieldValue(
            DocumentEnums::AuthorsField,
            QList<QStringList> {{QStringLiteral("Ann"), QStringLiteral("Lee %1").arg(index)},
                                {QStringLiteral("Bo"), QStringLiteral("Berg")},
                                {QStringLiteral("C."), QStringLiteral("Diaz")}});
    document->setFieldValue(DocumentEnums::PublicationField,
                            QStringLiteral("Journal of Examples %1").arg(index % 50));
    document->setFieldValue(DocumentEnums::YearField, 1990 + index % 30);
    document->setFieldValue(DocumentEnums::VolumeField, QString::number(index % 90 + 1));
    document->setFieldValue(DocumentEnums::PagesField,
                            QStringLiteral("%1-%2").arg(index % 500).arg(index % 500 + 12));
    document->setFieldValue(DocumentEnums::DoiField,
                            QStringLiteral("10.1000/example.%1").arg(index));
    document->setFieldValue(
            DocumentEnums::AbstractField,
            QStringLiteral("We measured the effect in record %1 and report what we found. ")
                    .arg(index)
                    .repeated(4));
    const QDateTime added = QDateTime::fromSecsSinceEpoch(1500000000 + index, Qt::UTC);
    document->setFieldValue(DocumentEnums::AddedField, added);
    document->setFieldValue(DocumentEnums::ModifiedField, added.addDays(3));
    document->setTags({QStringLiteral("reading"), QStringLiteral("topic %1").arg(index % 40)});
    const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::number(index), QCryptographicHash::Sha1).toHex());
    document->setFiles({DocumentFile(
            hash, QUrl::fromLocalFile(QStringLiteral("/home/user/Papers/%1.pdf").arg(hash)))});
    return document;
}

// The library database, written once through the store itself.
struct LibraryLoadFixture
{
    LibraryLoadFixture()
    {
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        LocalDataStore store(dir.path(), account, name(), nullptr, makeLoader());
        Group *library = store.groupFromId(0);
        QList<Folder *> folders;
        for (int i = 0; i < 20; ++i)
            folders.append(new Folder(QStringLiteral("Folder %1").arg(i), nullptr, library, nullptr,
                                      false));
        library->addFolders(folders);
        QList<Document::Pointer> documents;
        documents.reserve(libraryLoadDocumentCount);
        for (int i = 0; i < libraryLoadDocumentCount; ++i)
            documents.append(libraryLoadDocument(i));
        store.startTransaction();
        library->addDocuments(documents);
        for (int i = 0; i < documents.size(); ++i)
            folders.at(i % folders.size())->addDocument(documents.at(i));
        store.endTransaction();
    }

    QString name() const { return account.newDatabaseKey(); }
    static QSharedPointer<DatabaseLoader> makeLoader()
    {
        return QSharedPointer<DatabaseLoader>(new DatabaseLoaderImpl(Notification::Pointer(), {}));
    }

    // The load statements stepped to the end; returns the rows read.
    qint64 rawScan() const
    {
        SqliteDatabase::Pointer db = LocalDatabaseHandler::loadDatabase(
                dir.path(), account, name(), DatabaseLoaderImpl::schemaPaths(), nullptr);
        QStringList columns = DocumentMapper::scalarFields().values();
        const QStringList statements {
                QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                        + QStringLiteral(", id FROM Documents "),
                QStringLiteral("SELECT documentId, keyword FROM DocumentKeywords"),
                QStringLiteral("SELECT documentId, tag FROM DocumentTags"),
                QStringLiteral("SELECT documentId , contribution, firstNames, lastName FROM "
                               "DocumentContributors ORDER BY DocumentContributors.id ASC"),
                QStringLiteral("SELECT documentId, url, position FROM DocumentUrls ORDER BY "
                               "position ASC"),
                QStringLiteral("SELECT documentId, Files.hash, localUrl, unlinked, "
                               "downloadRestricted, remoteFileUuid FROM DocumentFiles JOIN Files "
                               "ON DocumentFiles.hash = Files.hash"),
        };
        qint64 rows = 0;
        for (const QString &sql : statements) {
            SqlQuery query(db, nullptr);
            if (!query.exec(sql))
                continue;
            while (query.next())
                ++rows;
        }
        return rows;
    }

    QTemporaryDir dir;
    Account account;
};

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "corvanta_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    Document::initClass();
}

void BM_LibraryStoreConstruction(benchmark::State &state)
{
    ensureApplication();
    static LibraryLoadFixture fixture;
    double scanSeconds = 0;
    double storeSeconds = 0;
    double residentDelta = 0;
    int loadedDocuments = 0;
    for (auto _ : state) {
        QElapsedTimer scanTimer;
        scanTimer.start();
        benchmark::DoNotOptimize(fixture.rawScan());
        const double scan = scanTimer.nsecsElapsed() / 1e9;

        const double before = residentMegabytes();
        QElapsedTimer storeTimer;
        storeTimer.start();
        auto *store = new LocalDataStore(fixture.dir.path(), fixture.account, fixture.name(),
                                         nullptr, LibraryLoadFixture::makeLoader());
        const double construction = storeTimer.nsecsElapsed() / 1e9;
        // The first opening shows what the store holds; later ones reuse
        // memory the allocator kept.
        residentDelta = qMax(residentDelta, residentMegabytes() - before);
        loadedDocuments = store->documentsModifiedSince(QDateTime(), {}).size();
        delete store;

        state.SetIterationTime(construction);
        scanSeconds += scan;
        storeSeconds += construction;
    }
    const double iterations = double(state.iterations());
    state.counters["store_ms"] = storeSeconds / iterations * 1000;
    state.counters["raw_scan_ms"] = scanSeconds / iterations * 1000;
    state.counters["store_to_scan_ratio"] = storeSeconds / scanSeconds;
    state.counters["store_resident_MB"] = residentDelta;
    state.counters["resident_MB"] = residentMegabytes();
    state.counters["documents"] = loadedDocuments;
}
BENCHMARK(BM_LibraryStoreConstruction)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseManualTime();

} // namespace
