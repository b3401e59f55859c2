/*
 * Writes a generated library into a temporary folder and opens it again in the ways the benchmarks
 * need: as a store, as bare SQL statements, or as the account a window signs in with. The
 * constructor fills the database through a store that is closed before it returns, so later opens
 * start from a finished file. The folder, the account and the kind are what ties these together:
 * name() derives the database's name from the account, and each open must use the same three to
 * reach the same library.
 */
#include "LibraryLoadFixture.h"

#include "citationFormat/CslEngine.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqlQuery.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>
#include <QFile>

double LibraryLoadFixture::residentMegabytes()
{
    // The second field of statm is the number of resident pages, counted here as 4096 bytes each:
    // 25600 pages give 100. A file that cannot be read gives 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

// Everything in the document follows from the index, so two calls with one index give equal
// contents in separate objects. Index 123 gives Journal of Examples 23, year 1993, volume 34,
// pages 123-135 and the tag "topic 3".
Document::Pointer LibraryLoadFixture::libraryLoadDocument(int index)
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
    // Counted from a fixed second, not from the clock, so that runs agree and documents of
    // neighbouring indexes are added one second apart.
    const QDateTime added = QDateTime::fromSecsSinceEpoch(1500000000 + index, Qt::UTC);
    document->setFieldValue(DocumentEnums::AddedField, added);
    document->setFieldValue(DocumentEnums::ModifiedField, added.addDays(3));
    document->setTags({QStringLiteral("reading"), QStringLiteral("topic %1").arg(index % 40)});
    // The hash is of the index's digits, not of any file's contents: it only has to differ between
    // documents. The PDF it names is not created here.
    const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::number(index), QCryptographicHash::Sha1).toHex());
    document->setFiles({DocumentFile(
            hash, QUrl::fromLocalFile(QStringLiteral("/home/user/Papers/%1.pdf").arg(hash)))});
    return document;
}

namespace {

// Fills an empty store in the order the steps depend on: the folders, then the documents in the
// library, then the documents in their folders, and last the server links, which look up the local
// id of each document.
void fillLoadFixtureLibrary(LocalDataStore *store, int documentCount)
{
    Group *library = store->groupFromId(0);
    QList<Folder *> folders;
    for (int i = 0; i < LibraryLoadFixture::folderCount; ++i)
        folders.append(
                new Folder(QStringLiteral("Folder %1").arg(i), nullptr, library, nullptr, false));
    library->addFolders(folders);
    QList<Document::Pointer> documents;
    documents.reserve(documentCount);
    for (int i = 0; i < documentCount; ++i)
        documents.append(LibraryLoadFixture::libraryLoadDocument(i));
    // One transaction spans the documents, their folders and their links, rather than one for each
    // of the many small writes.
    store->startTransaction();
    library->addDocuments(documents);
    // Deals the documents out in turn: with 20 folders, document 45 goes to folder 5, and 100,000
    // documents make 5,000 in each.
    for (int i = 0; i < documents.size(); ++i)
        folders.at(i % folders.size())->addDocument(documents.at(i));
    // Only a synced store passes the cast; a local one skips the links. The uuids are random, so
    // this part of the database differs from run to run.
    if (auto *synced = qobject_cast<RemoteDataStore *>(store)) {
        for (const Document::Pointer &document : qAsConst(documents))
            synced->linkLocalServerDocumentIds(
                    synced->localIdFromDocument(document),
                    Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets),
                    false);
    }
    store->endTransaction();
}

} // namespace

LibraryLoadFixture::LibraryLoadFixture(Kind kind, int documents)
    : kind(kind)
{
    // The profile uuid must be set before a store is made or name() is asked for, since the
    // database's name comes from the account. A new one for each fixture keeps their accounts
    // apart.
    account.setProfileUuid(
            Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    if (kind == Synced) {
        // The store lives only to the end of its branch, so it is destroyed before the constructor
        // returns.
        RemoteDataStore store(dir.path(), account);
        store.suspendAutoHourlySync();
        fillLoadFixtureLibrary(&store, documents);
    } else {
        LocalDataStore store(dir.path(), account, name(), nullptr, makeLoader());
        fillLoadFixtureLibrary(&store, documents);
    }
}

LocalDataStore *LibraryLoadFixture::openStore(const Notification::Pointer &loading) const
{
    if (kind == Synced) {
        auto *store = new RemoteDataStore(dir.path(), account, nullptr, loading);
        store->suspendAutoHourlySync();
        return store;
    }
    // Builds its loader here because makeLoader() passes an empty notification, and this load has
    // to report on the caller's.
    return new LocalDataStore(dir.path(), account, name(), nullptr,
                              QSharedPointer<DatabaseLoader>(new DatabaseLoaderImpl(loading, {})));
}

QSharedPointer<DatabaseLoader> LibraryLoadFixture::makeLoader()
{
    return QSharedPointer<DatabaseLoader>(new DatabaseLoaderImpl(Notification::Pointer(), {}));
}

// These have to be kept in step with the queries of the store's load, or rawScan() no longer
// measures the same rows. The order of the scalar columns does not matter there, as no value is
// read.
QStringList LibraryLoadFixture::loadStatements() const
{
    QStringList columns = DocumentMapper::scalarFields().values();
    QStringList statements {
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
            QStringLiteral("SELECT documentId, folderId FROM DocumentFolders WHERE status != '%1'")
                    .arg(DocumentMapper::statusName(RemoteEnums::ObjectRemoved)),
    };
    // A local library leaves this statement out, so the scans of the two kinds differ by one
    // table.
    if (kind == Synced)
        statements << QStringLiteral("SELECT documentId, status, groupId, remoteUuid, inTrash "
                                     "FROM RemoteDocuments");
    return statements;
}

// Opens the database directly, without a store, and opening it is part of the call's cost. A
// statement that does not run adds no rows, so only a lower count shows it.
qint64 LibraryLoadFixture::rawScan() const
{
    SqliteDatabase::Pointer db = LocalDatabaseHandler::loadDatabase(
            dir.path(), account, name(), DatabaseLoaderImpl::schemaPaths(), nullptr);
    qint64 rows = 0;
    for (const QString &sql : loadStatements()) {
        SqlQuery query(db, nullptr);
        if (!query.exec(sql))
            continue;
        while (query.next())
            ++rows;
    }
    return rows;
}

// Each folder is added to the group before a child is made under it. Two topics of three parts
// give eight folders, with the topics at positions 0 and 4.
QList<Folder *> LibraryLoadFixture::addTopicFolders(Group *group, DataStore *store, int topics,
                                                   int partsEach)
{
    QList<Folder *> folders;
    for (int i = 0; i < topics; ++i) {
        auto *top = new Folder(QStringLiteral("Topic %1").arg(i), nullptr, group, store, false);
        group->addFolders({top});
        folders.append(top);
        for (int j = 0; j < partsEach; ++j) {
            auto *child
                    = new Folder(QStringLiteral("Part %1").arg(j), top, group, store, false);
            group->addFolders({child});
            folders.append(child);
        }
    }
    return folders;
}

bool LibraryLoadFixture::signInAs(const LibraryLoadFixture &library)
{
    Account::setEmailSession(QStringLiteral("bench@example.org"));
    Account::setProfileUuidSession(library.account.profileUuid());
    Settings *settings = Settings::global();
    settings->setValue(Settings::General_UserDataPath, library.dir.path(),
                       Settings::RunOnlyStorage);
    settings->setValue(Settings::CorvantaWeb_UserEmail, QStringLiteral("bench@example.org"),
                       Settings::RunOnlyStorage);
    // Port 0 lets the system choose a free port. The probe gives it up when the function returns,
    // leaving the number in the settings for the window's server, away from the port of a program
    // already running.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    settings->setValue(Settings::General_HttpServerPort, probe.serverPort(),
                       Settings::RunOnlyStorage);
    return Account::fromSettings().databaseKey() == library.name();
}

void LibraryLoadFixture::releaseWindowStore()
{
    IDatabaseService::instance()->setDataStore({});
    // The store is let go first, then events run for a fixed second, whether or not requests are
    // still open.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    // Carries out the deletions still waiting from deleteLater(), as no event loop need run after
    // this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void LibraryLoadFixture::ensureApplication()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast the call.
    static int argc = 1;
    static char name[] = "corvanta_bench";
    static char *argv[] = {name, nullptr};
    // As the program does, before any web page is made.
    CslEngine::keepProcessorPriority();
    // Made once and left to live until the process ends; later calls find it and make no second
    // one.
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    Document::initClass();
}
