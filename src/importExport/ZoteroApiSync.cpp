#include "importExport/ZoteroApiSync.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

#include "data/DocumentCopyMovePolicy.h"
#include "data/DocumentFile.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "data/ZoteroApiMapper.h"
#include "importExport/ZoteroApiConversionUtils.h"
#include "localData/EventUtils.h"
#include "network/NetworkReply.h"
#include "remote/ZoteroApiRequest.h"
#include "remote/ZoteroApiQueryFactory.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/text/NoteFormatter.h"
#include "shared/utils/SecureHash.h"

const char ZoteroApiSync::zoteroFilterName[] = "My Zotero Library";
const char ZoteroApiSync::noteSeparator[] = "\n-----------------\n";

namespace {

// The most objects the API sends in one page of a listing.
const int listingPageSize = 100;

// Up to this many item keys are looked up one by one; more read the whole
// key table at once.
const int zoteroKeyLookupLimit = 500;

const QList<ZoteroApiSyncJob::Action> &zoteroSyncSteps()
{
    static const QList<ZoteroApiSyncJob::Action> steps {
            ZoteroApiSyncJob::GetCollections, ZoteroApiSyncJob::GetItems,
            ZoteroApiSyncJob::CopyFiles, ZoteroApiSyncJob::GetFiles};
    return steps;
}

// The fields the conversion fills: a document linked to an item takes
// these from it and keeps everything else (its notes, files, reading state,
// citation key and the date it came into the library).
const QList<DocumentEnums::Field> &zoteroConvertedFields()
{
    return ZoteroApiConversionUtils::convertedFields();
}

EventLog *zoteroSyncEventLog()
{
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    auto *local = qobject_cast<LocalDataStore *>(store.data());
    return local ? local->eventLog() : nullptr;
}

// The stored key as text, up to its first zero byte.
QString zoteroStoredText(const QVariant &value)
{
    QByteArray bytes = value.toByteArray();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

} // namespace

ZoteroApiSync::ZoteroApiSync(Group *group, RemoteDataStore *store, QNetworkAccessManager *manager,
                             QObject *parent)
    : QObject(parent)
    , m_group(group)
    , m_store(store)
    , m_mapper(store ? store->zoteroItemApiMapper() : nullptr)
    , m_manager(manager)
    , m_job(ZoteroApiSyncJob::create(zoteroSyncSteps()))
{
    qRegisterMetaType<ZoteroApiItemList>("ZoteroApiItemList");
    qRegisterMetaType<ZoteroApiSyncJob::Pointer>("ZoteroApiSyncJob::Pointer");
    qRegisterMetaType<QSharedPointer<SyncNotification>>("QSharedPointer<SyncNotification>");
    connect(this, &ZoteroApiSync::error, this, &ZoteroApiSync::syncFinishedError,
            Qt::DirectConnection);
    connect(this, &ZoteroApiSync::success, this, &ZoteroApiSync::syncFinishedSuccess,
            Qt::DirectConnection);
}

ZoteroApiSync::~ZoteroApiSync() = default;

void ZoteroApiSync::syncIfEnabled()
{
    if (m_store && m_store->readSetting(Settings::Zotero_ApiSyncEnabled).toBool())
        sync();
}

void ZoteroApiSync::sync()
{
    if (m_running)
        return;
    if (!m_store || !m_mapper || !m_group) {
        LOG << "ZoteroApiSync: no library to copy the Zotero library into";
        return;
    }
    m_running = true;
    const int pass = ++m_pass;

    // A job of its own for every pass: a cancelled pass must not cancel the
    // ones after it.
    m_job = ZoteroApiSyncJob::create(zoteroSyncSteps());
    connect(m_job.data(), &WorkerJob::canceled, this, &ZoteroApiSync::cancel, Qt::QueuedConnection);
    m_job->syncStarts();

    m_userId = m_store->readSetting(Settings::Zotero_ApiUserId).toString();
    m_apiKey = zoteroStoredText(m_store->readSetting(Settings::Zotero_ApiKey));
    m_pendingDownloads.clear();
    m_failedDownloads.clear();
    m_downloadFailureCauses.clear();
    m_refusedDownloads.clear();
    m_limitedDownloads.clear();
    m_tooLargeDownloads.clear();
    m_missingLinkedFiles.clear();
    m_refusedLinkedFiles.clear();
    m_attachedMd5s.clear();
    m_downloadOrder.clear();
    m_downloadOrderOfFile.clear();
    m_listingVersions.clear();
    m_downloader.reset();

    m_deletedRequest.reset(new ZoteroApiRequestDeleteditems(m_manager));
    m_deletedRequest->setUserId(m_userId);
    m_deletedRequest->setApiKey(m_apiKey);
    connect(m_deletedRequest.get(), &ZoteroApiRequestDeleteditems::deletedItemsResult, this,
            [this](const ZoteroApiDeleted &, const ApiRequest::ReplyHeaders &headers) {
                noteListingVersion(headers);
            });
    connect(
            m_deletedRequest.get(), &ZoteroApiRequestDeleteditems::deletedItemsResult, this,
            [this, pass](const ZoteroApiDeleted &deleted) {
                if (pass == m_pass && m_running)
                    processDeleted(deleted);
            },
            Qt::QueuedConnection);
    connect(
            m_deletedRequest.get(), &ZoteroApiRequestDeleteditems::deletedItemsFailed, this,
            [this, pass](const ApiError &apiError) {
                if (pass == m_pass && m_running)
                    deletedFailed(apiError);
            },
            Qt::QueuedConnection);

    m_incremental = false;
    m_listing = false;
    m_deleted = ZoteroApiDeleted();
    m_sinceVersion = m_mapper->currentVersion();
    const QVariant refusedUnder = m_store->readSetting(Settings::Zotero_LinkedFolderOfRefusals);
    if (m_sinceVersion > 0 && !refusedUnder.toString().isEmpty()
        && refusedUnder.toString() != linkedFolderMark()) {
        // Linked files were refused for where they lie, and the user has
        // chosen another folder since: only the whole listing names them
        // again.
        LOG << "ZoteroApiSync: the folder for linked attachments changed since linked files "
               "were refused, reading the whole library";
        m_sinceVersion = 0;
    }
    if (m_sinceVersion > 0) {
        setCurrentSyncingStep(ZoteroApiSyncJob::GetCollections);
        // What was deleted since the last pass decides whether this one can
        // ask for the changes alone (processDeleted).
        m_deletedRequest->deletedItems(m_sinceVersion);
        return;
    }
    startListing();
}

void ZoteroApiSync::startListing()
{
    const int pass = m_pass;
    m_listing = true;
    m_latestVersion = 0;
    m_listedCollectionKeys.clear();
    m_listedDocumentKeys.clear();

    m_collectionsPaginator.reset(new CollectionsPaginator(
            m_manager, &ZoteroApiRequestCollections::getCollectionsResult));
    ZoteroApiRequestCollections *collections = m_collectionsPaginator->request();
    collections->setUserId(m_userId);
    collections->setApiKey(m_apiKey);
    connect(
            m_collectionsPaginator->notifier().data(), &PageNotifier::finished, this,
            [this, pass] {
                if (pass == m_pass && m_running)
                    processCollections();
            },
            Qt::QueuedConnection);
    connect(
            collections, &ZoteroApiRequestCollections::getCollectionsFailed, this,
            [this, pass](const ApiError &apiError) {
                if (pass == m_pass && m_running)
                    collectionsFailed(apiError);
            },
            Qt::QueuedConnection);

    connect(
            m_collectionsPaginator->notifier().data(), &PageNotifier::failed, this,
            [this, pass](const QString &message) {
                if (pass == m_pass && m_running)
                    collectionsFailed(ApiError(ApiError::CommandFailed, message));
            },
            Qt::QueuedConnection);

    connect(collections, &ZoteroApiRequestCollections::getCollectionsResult, this,
            [this](const ZoteroApiCollectionList &, const ApiRequest::ReplyHeaders &headers) {
                noteListingVersion(headers);
            });

    m_itemsPaginator.reset(new ItemsPaginator(m_manager, &ZoteroApiRequestItems::getItemsResult));
    ZoteroApiRequestItems *items = m_itemsPaginator->request();
    connect(items, &ZoteroApiRequestItems::getItemsResult, this,
            [this](const ZoteroApiItemList &, const ApiRequest::ReplyHeaders &headers) {
                noteListingVersion(headers);
            });
    items->setUserId(m_userId);
    items->setApiKey(m_apiKey);
    connect(
            m_itemsPaginator->notifier().data(), &PageNotifier::finished, this,
            [this, pass] {
                if (pass == m_pass && m_running)
                    processItems();
            },
            Qt::QueuedConnection);
    connect(
            items, &ZoteroApiRequestItems::getItemsFailed, this,
            [this, pass](const ApiError &apiError) {
                if (pass == m_pass && m_running)
                    itemsFailed(apiError);
            },
            Qt::QueuedConnection);
    connect(
            m_itemsPaginator->notifier().data(), &PageNotifier::failed, this,
            [this, pass](const QString &message) {
                if (pass == m_pass && m_running)
                    itemsFailed(ApiError(ApiError::CommandFailed, message));
            },
            Qt::QueuedConnection);
    connect(m_itemsPaginator->notifier().data(), &PageNotifier::pageProgress, m_job.data(),
            &ZoteroApiSyncJob::setCurrentActionProgress, Qt::DirectConnection);

    // A full pass reads the whole listing, so what it lacks can be told
    // apart from what did not change; a later one asks for what changed.
    setCurrentSyncingStep(ZoteroApiSyncJob::GetCollections);
    collections->getCollections(listingSince(), listingPageSize);
}

int ZoteroApiSync::listingSince() const
{
    return m_incremental ? m_sinceVersion : 0;
}

void ZoteroApiSync::setCurrentSyncingStep(ZoteroApiSyncJob::Action step)
{
    m_job->setCurrentAction(step);
    emit synchronising(true, m_job);
}

QHash<QString, int> ZoteroApiSync::documentIdsOf(const QSet<QString> &keys)
{
    // Each key by its index while that costs less than reading every row.
    if (keys.size() <= zoteroKeyLookupLimit)
        return m_mapper->documentIdsOfKeys(keys);
    return m_mapper->getZoteroKeysToCorvantaIds();
}

QSet<QString> ZoteroApiSync::parentKeys(const QList<ZoteroAttachment> &attachments)
{
    QSet<QString> keys;
    for (const ZoteroAttachment &attachment : attachments)
        keys.insert(attachment.parentKey);
    return keys;
}

Folder *ZoteroApiSync::zoteroLibraryFolder()
{
    const QString name = QString::fromLatin1(zoteroFilterName);
    for (Filter *child : m_group->childFilters()) {
        auto *folder = qobject_cast<Folder *>(child);
        if (folder
            && child->data(Qt::DisplayRole).toString().compare(name, Qt::CaseInsensitive) == 0)
            return folder;
    }
    auto *folder = new Folder(name, m_group, nullptr, nullptr, true);
    m_group->addFolder(folder);
    LOG << "Collection" << name << "added in Zotero";
    return folder;
}

void ZoteroApiSync::processCollections()
{
    const DataStore::Transaction transaction(m_store.data());
    QList<ZoteroApiCollection> remaining = m_collectionsPaginator->takeResults().toList();
    for (const ZoteroApiCollection &collection : remaining)
        m_listedCollectionKeys.insert(collection.data().key());
    QHash<QString, int> folderIds = m_mapper->allCorvantaZoteroFolderKeys();
    Folder *library = zoteroLibraryFolder();

    bool progress = true;
    while (!remaining.isEmpty() && progress) {
        progress = false;
        for (int i = 0; i < remaining.size();) {
            const ZoteroApiCollectionData data = remaining.at(i).data();
            const QString key = data.key();
            const QString parentKey = data.parentcollection();
            Folder *parent = nullptr;
            bool parentKnown = false;
            if (folderIds.contains(parentKey)) {
                parent = m_store->folderFromId(folderIds.value(parentKey));
                parentKnown = true;
            } else if (parentKey.isNull()) {
                parent = library;
                parentKnown = true;
            }

            if (Folder *existing
                = folderIds.contains(key) ? m_store->folderFromId(folderIds.value(key)) : nullptr) {
                existing->setName(data.name());
                // A collection moved in Zotero moves here too.
                Folder *currentParent = existing->parentFolder();
                if (parent && parent != existing && currentParent != parent
                    && !existing->isParentOf(parent))
                    existing->setParentGroupFilter(parent);
                m_mapper->insertOrUpdateFolderInformation(folderIds.value(key), key,
                                                          data.version());
                remaining.removeAt(i);
                progress = true;
                continue;
            }
            if (!parentKnown || !parent) {
                ++i;
                continue;
            }
            auto *folder = new Folder(data.name(), parent, nullptr, nullptr, true);
            m_group->addFolder(folder);
            const int id = m_store->idFromFolder(folder);
            folderIds.insert(key, id);
            m_mapper->insertOrUpdateFolderInformation(id, key, data.version());
            remaining.removeAt(i);
            progress = true;
        }
    }
    if (!remaining.isEmpty())
        LOG << "ZoteroApiSync: Some Zotero folder from the API can't be processed (e.g. a Folder "
               "does have a folder parentnot in the database and not retrieved";

    setCurrentSyncingStep(ZoteroApiSyncJob::GetItems);
    m_itemsPaginator->request()->getItems(listingSince(), 1, listingPageSize);
}

void ZoteroApiSync::processItems()
{
    QVector<ListedItem> documents;
    QVector<ListedItem> notes;
    QList<ZoteroAttachment> copies;
    QList<ZoteroAttachment> downloads;
    const ZoteroApiItemList listed = m_itemsPaginator->takeResults();
    documents.reserve(listed.size());
    int annotations = 0;
    for (const ZoteroApiItem &item : listed) {
        if (item.version() > m_latestVersion)
            m_latestVersion = item.version();
        if (!item.dataHasValue())
            continue;
        // Read out once: each reading copies every field of the item.
        ZoteroApiItemData data = item.data();
        if (!data.itemtypeHasValue())
            continue;
        const QString type = data.itemtype();
        if (type == QLatin1String("note")) {
            notes.append({&item, std::move(data)});
        } else if (type == QLatin1String("annotation")) {
            // A highlight or comment on a PDF (Zotero 6 and later, a child of
            // the attachment): no document of its own.
            ++annotations;
        } else if (type == QLatin1String("attachment")) {
            ZoteroAttachment attachment;
            attachment.key = data.key();
            attachment.parentKey = data.parentitem();
            attachment.md5 = data.md5();
            attachment.version = data.version();
            const QString mode = data.linkmode();
            // A file the browser saved is stored in the library like one the
            // user added.
            if (mode == QLatin1String("imported_file") || mode == QLatin1String("imported_url")) {
                const ZoteroApiLinkEnclosure enclosure = item.links().enclosure();
                attachment.url = QUrl(enclosure.href());
                // No size, or none that says anything: the limit bounds it.
                if (enclosure.length() > 0)
                    attachment.size = qint64(qMin<quint64>(enclosure.length(), quint64(LLONG_MAX)));
                downloads.append(attachment);
            } else if (mode == QLatin1String("linked_file")) {
                attachment.url = QUrl::fromLocalFile(data.path());
                copies.append(attachment);
            } else {
                LOG << "Zotero API Sync: ignores Zotero file because unknown linkMode:" << mode;
            }
        } else {
            documents.append({&item, std::move(data)});
        }
    }
    if (annotations > 0) {
        LOG << "ZoteroApiSync:" << annotations << "PDF annotation items left out";
        m_job->setSummary(QT_TRANSLATE_NOOP("JobTracker", "%n PDF annotation(s) left out"),
                          annotations);
    }
    if (m_incremental && !notes.isEmpty()) {
        // A document's note is made of all its item's notes; which of them
        // a changed, moved or removed note leaves is known from the whole
        // listing only.
        LOG << "ZoteroApiSync: Zotero notes changed, reading the whole library";
        m_incremental = false;
        startListing();
        return;
    }
    {
        // Each changed value is announced to the whole folder tree: the
        // folders count the changed documents once, when all are in.
        const Filter::CountBatchScope countBatch;
        processDocuments(documents);
        // Notes are rebuilt from the whole listing only: a pass of changes
        // without notes leaves them as they are.
        if (!m_incremental)
            processNotes(notes);
        processFilesToCopy(copies);
    }
    processFilesToDownload(downloads);
}

void ZoteroApiSync::processDocuments(const QVector<ListedItem> &items)
{
    const DataStore::Transaction transaction(m_store.data());
    QSet<QString> keys;
    keys.reserve(items.size());
    for (const ListedItem &item : items)
        keys.insert(item.data.key());
    const QHash<QString, int> documentIds = documentIdsOf(keys);
    const QHash<QString, int> folderIds = m_mapper->allCorvantaZoteroFolderKeys();
    // The folders this sync manages; a document leaves those its item left.
    QHash<QString, Folder *> foldersByKey;
    QSet<Folder *> zoteroFolders;
    for (auto it = folderIds.constBegin(); it != folderIds.constEnd(); ++it) {
        if (Folder *folder = m_store->folderFromId(it.value())) {
            foldersByKey.insert(it.key(), folder);
            zoteroFolders.insert(folder);
        }
    }
    Folder *library = zoteroLibraryFolder();
    const DocumentCopyMovePolicy policy;

    // New documents and folder additions go in one batch each: every
    // addition is announced to the whole folder tree.
    QList<Document::Pointer> documents;
    documents.reserve(items.size());
    QList<Document::Pointer> created;
    // A listing read while the library changes may name an item twice.
    QHash<QString, Document::Pointer> createdByKey;
    QHash<QString, int> lastListed;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const ListedItem &item : items) {
        const QString key = item.data.key();
        m_listedDocumentKeys.insert(key);
        lastListed.insert(key, documents.size());
        const Document::Pointer converted
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(item.data);
        const int id = documentIds.value(key, -1);
        Document::Pointer document = createdByKey.value(key);
        if (!document && id > 0)
            document = m_store->documentFromId(id);
        if (document && document->group() != m_group && !createdByKey.contains(key)) {
            // Not ours any more; the item gets a document of its own again.
            document.reset();
        }
        if (!document) {
            if (id > 0)
                m_mapper->removeDocument(id);
            converted->setFieldValue(DocumentEnums::AddedField, now);
            created.append(converted);
            createdByKey.insert(key, converted);
            document = converted;
        } else if (document != converted) {
            for (DocumentEnums::Field field : zoteroConvertedFields())
                document->setFieldValue(field, converted->fieldValue<QVariant>(field));
            if (!converted->urls().isEmpty())
                document->setUrls(converted->urls());
        }
        documents.append(document);
    }
    if (!created.isEmpty())
        policy.addToFilter(created, library);

    QHash<Folder *, QList<Document::Pointer>> additions;
    // Set once the documents are in their folders: adding a document to a
    // folder takes it out of the trash.
    QList<QPair<Document::Pointer, bool>> trashMarks;
    for (int i = 0; i < items.size(); ++i) {
        const ZoteroApiItemData &data = items.at(i).data;
        if (lastListed.value(data.key()) != i)
            continue;
        const Document::Pointer &document = documents.at(i);
        const int id = m_store->idFromDocument(document);
        if (id <= 0) {
            LOG << "ZoteroApiSync: the library did not take the document of a Zotero item";
            continue;
        }
        m_mapper->insertOrUpdateDocumentInformation(id, data.key(), items.at(i).item->version());

        QSet<Folder *> wanted {library};
        for (const QString &collection : data.collections()) {
            if (!folderIds.contains(collection)) {
                LOG << "ZoteroApiSync: Trying to add a document to non-existing Zotero folder";
                continue;
            }
            Folder *folder = foldersByKey.value(collection);
            if (!folder) {
                LOG << "ZoteroApiSync: Trying to add document to a Zotero folder that doesn't "
                       "exist locally";
                continue;
            }
            wanted.insert(folder);
        }
        const QList<Folder *> current = document->folders();
        for (Folder *folder : current) {
            if (zoteroFolders.contains(folder) && !wanted.contains(folder))
                document->removeFromFolder(folder);
        }
        for (Folder *folder : qAsConst(wanted)) {
            if (!current.contains(folder))
                additions[folder].append(document);
        }
        trashMarks.append({document, data.deleted() != 0});
    }
    for (auto it = additions.constBegin(); it != additions.constEnd(); ++it) {
        if (!it.value().isEmpty())
            policy.addToFilter(it.value(), it.key());
    }
    for (const auto &mark : qAsConst(trashMarks))
        mark.first->setFieldValue(DocumentEnums::DeletionPendingField, mark.second);
}

void ZoteroApiSync::processNotes(const QVector<ListedItem> &notes)
{
    const DataStore::Transaction transaction(m_store.data());
    QSet<QString> parents;
    for (const ListedItem &note : notes)
        parents.insert(note.data.parentitem());
    const QHash<QString, int> documentIds = documentIdsOf(parents);
    // Rebuilt from the listing every pass, each note after a separator line,
    // in the order of the pages.
    QHash<int, QString> texts;
    QList<int> order;
    for (const ListedItem &note : notes) {
        const ZoteroApiItemData &data = note.data;
        const int id = documentIds.value(data.parentitem(), 0);
        const Document::Pointer document
                = id > 0 ? m_store->documentFromId(id) : Document::Pointer();
        if (!document) {
            LOG << "ZoteroSync: Zotero note for a document that is not in the library";
            continue;
        }
        QString text = texts.value(id);
        if (!text.isEmpty())
            text += QLatin1String(noteSeparator);
        else if (!texts.contains(id))
            order.append(id);
        texts.insert(id, NoteFormatter::format(text + data.note()));
        m_mapper->insertOrUpdateNoteInformation(id, data.key(), note.item->version());
    }
    for (int id : qAsConst(order)) {
        const Document::Pointer document = m_store->documentFromId(id);
        document->setFieldValue(DocumentEnums::NoteField, texts.value(id));
    }
    // A document whose notes were all deleted in Zotero loses their text.
    const QHash<QString, int> noteRows = m_mapper->zoteroItemsToCorvanta(ZoteroApiMapper::NoteType);
    for (auto it = noteRows.constBegin(); it != noteRows.constEnd(); ++it) {
        if (texts.contains(it.value()))
            continue;
        if (const Document::Pointer document = m_store->documentFromId(it.value()))
            document->setFieldValue(DocumentEnums::NoteField, QString());
        m_mapper->removeRows(ZoteroApiMapper::NoteType, it.value());
    }
}

bool ZoteroApiSync::addFileToDocument(const Document::Pointer &document, const QUrl &localFile,
                                      const QString &hash, int downloadOrder)
{
    // A file is attached once, however many passes or attachments bring it.
    const QList<DocumentFile> files = document->files();
    for (const DocumentFile &file : files) {
        if (file.localFile() == localFile || (!hash.isEmpty() && file.hash() == hash))
            return false;
    }
    DocumentFile file;
    file.setLocalFile(localFile);
    file.setHash(hash);
    file.updateStatus();
    int at = files.size();
    if (downloadOrder >= 0) {
        // Downloads end in any order; the document lists them as asked for.
        for (int i = 0; i < files.size(); ++i) {
            if (m_downloadOrderOfFile.value(files.at(i).localFile(), -1) > downloadOrder) {
                at = i;
                break;
            }
        }
        m_downloadOrderOfFile.insert(localFile, downloadOrder);
    }
    QList<DocumentFile> attached = files;
    attached.insert(at, file);
    document->setFiles(attached);
    const QString md5 = SecureHash(QCryptographicHash::Md5).fileHash(localFile.toLocalFile());
    if (!md5.isEmpty())
        attachedMd5s(document).insert(md5);
    return true;
}

QSet<QString> &ZoteroApiSync::attachedMd5s(const Document::Pointer &document)
{
    const int id = m_store->idFromDocument(document);
    auto found = m_attachedMd5s.find(id);
    if (found != m_attachedMd5s.end())
        return found.value();
    QSet<QString> md5s;
    const SecureHash md5(QCryptographicHash::Md5);
    for (const DocumentFile &file : document->files()) {
        const QString digest = md5.fileHash(file.localFilePath());
        if (!digest.isEmpty())
            md5s.insert(digest);
    }
    return m_attachedMd5s.insert(id, md5s).value();
}

void ZoteroApiSync::processFilesToCopy(const QList<ZoteroAttachment> &attachments)
{
    setCurrentSyncingStep(ZoteroApiSyncJob::CopyFiles);
    if (attachments.isEmpty())
        return;
    const DataStore::Transaction transaction(m_store.data());
    const QHash<QString, int> documentIds = documentIdsOf(parentKeys(attachments));
    const SecureHash sha1(QCryptographicHash::Sha1);
    const QString chosen
            = Settings::global()->value(Settings::Zotero_LinkedAttachmentsFolder).toString();
    const QString folder
            = QFileInfo(chosen.isEmpty() ? QDir::homePath() : chosen).canonicalFilePath();
    for (const ZoteroAttachment &attachment : attachments) {
        const int id = documentIds.value(attachment.parentKey, 0);
        const Document::Pointer document
                = id > 0 ? m_store->documentFromId(id) : Document::Pointer();
        const QString path = attachment.url.toLocalFile();
        if (!document) {
            LOG << "ZoteroApiSync: a local file for a document that no longer exists has been "
                   "tried to be linked"
                << path;
            continue;
        }
        // The library names the path, not the user: what it names is
        // judged where it really lies, links and ".." resolved.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty() && !isLinkableFile(canonical, folder, chosen.isEmpty())) {
            LOG << "ZoteroApiSync: a local file referenced by the API is no regular file in the "
                   "folder for linked attachments, not attached"
                << path;
            m_refusedLinkedFiles.append(path);
            continue;
        }
        const QString hash = canonical.isEmpty() ? QString() : sha1.fileHash(canonical);
        if (hash.isEmpty()) {
            LOG << "ZoteroApiSync: a local file referenced by the API can't be read in the local "
                   "machine, skipping"
                << path;
            m_missingLinkedFiles.append(path);
            continue;
        }
        addFileToDocument(document, QUrl::fromLocalFile(canonical), hash);
    }
}

bool ZoteroApiSync::isLinkableFile(const QString &canonicalPath, const QString &canonicalFolder,
                                   bool outsideHiddenFolders)
{
    // A folder that is the whole disk bounds nothing.
    if (canonicalFolder.isEmpty() || canonicalFolder == QDir::rootPath())
        return false;
    if (!canonicalPath.startsWith(canonicalFolder + QLatin1Char('/')))
        return false;
    if (!QFileInfo(canonicalPath).isFile())
        return false;
    if (!outsideHiddenFolders)
        return true;
    // Keys and settings live in hidden folders and files of the home folder.
    const QStringList parts = canonicalPath.mid(canonicalFolder.size() + 1).split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString &part) { return part.startsWith(QLatin1Char('.')); });
}

QList<ZoteroApiSync::ZoteroAttachment>
ZoteroApiSync::filesPendingToDownload(const QList<ZoteroAttachment> &attachments)
{
    if (attachments.isEmpty())
        return {};
    const DataStore::Transaction transaction(m_store.data());
    const QHash<QString, int> documentIds = documentIdsOf(parentKeys(attachments));
    QList<ZoteroAttachment> pending;
    for (const ZoteroAttachment &attachment : attachments) {
        const int id = documentIds.value(attachment.parentKey, 0);
        const Document::Pointer document
                = id > 0 ? m_store->documentFromId(id) : Document::Pointer();
        if (!document) {
            LOG << "Skipping to download a zoteroAttachment because the document for this doesn't "
                   "exist";
            continue;
        }
        if (!attachment.md5.isEmpty() && attachedMd5s(document).contains(attachment.md5)) {
            m_mapper->insertOrUpdateFileInformation(id, attachment.parentKey, attachment.version);
            continue;
        }
        if (!attachment.url.isValid() || attachment.url.isEmpty()) {
            LOG << "ZoteroApiSync: a Zotero file without a download address, skipping";
            continue;
        }
        pending.append(attachment);
    }
    return pending;
}

void ZoteroApiSync::processFilesToDownload(const QList<ZoteroAttachment> &attachments)
{
    setCurrentSyncingStep(ZoteroApiSyncJob::GetFiles);
    m_job->setCurrentActionProgress(0, attachments.size());
    m_pendingDownloads = filesPendingToDownload(attachments);

    // The API key goes only to the API host; a file elsewhere is fetched
    // without it, after the others.
    QList<FilesDownloader::File> files;
    QList<FilesDownloader::File> keyless;
    QSet<QUrl> queued;
    for (const ZoteroAttachment &attachment : qAsConst(m_pendingDownloads)) {
        if (queued.contains(attachment.url))
            continue;
        queued.insert(attachment.url);
        const bool apiHost = isApiHost(attachment.url);
        (apiHost ? files : keyless)
                .append({attachment.url, attachment.md5, apiHost, attachment.size});
    }
    files += keyless;
    for (int i = 0; i < files.size(); ++i)
        m_downloadOrder.insert(files.at(i).url, i);
    // Cancelled before: the pass ends where its downloads would begin.
    if (!files.isEmpty() && m_job->isCanceled()) {
        endPassWithError(QString());
        return;
    }
    // Attached in the order above, asked for with what stalled last time
    // first.
    std::stable_partition(files.begin(), files.end(), [this](const FilesDownloader::File &file) {
        return m_stalledDownloads.contains(file.url);
    });
    m_stalledDownloads.clear();

    m_downloader.reset(new FilesDownloader(m_manager));
    CallDetails::HttpHeaders headers;
    headers.insert(QString::fromLatin1(ZoteroApiRequest::apiKeyHeaderName()), m_apiKey);
    headers.insert(QString::fromLatin1(ZoteroApiRequest::apiVersionHeaderName()),
                   QString::number(ZoteroApiRequest::apiVersion()));
    m_downloader->addHeaders(headers);
    // A file that cannot be had leaves the others to come; the service's
    // waits hold for the file calls as for every other call with the key.
    m_downloader->setContinueAfterFailure(true);
    m_downloader->setHttpsOnly(true);
    m_downloader->setMaxTries(ZoteroApiRequest::MaxResends);
    m_downloader->setPacingKey(m_apiKey);
    m_downloader->setMaxWaitSeconds(ZoteroApiRequest::MaxWaitSeconds);
    const int pass = m_pass;
    connect(
            m_downloader.get(), &FilesDownloader::fileFinished, this,
            [this, pass](const FilesDownloader::Result &result) {
                if (pass == m_pass && m_running)
                    fileDownloadFinished(result);
            },
            Qt::QueuedConnection);
    connect(
            m_downloader.get(), &FilesDownloader::finished, this,
            [this, pass] {
                if (pass == m_pass && m_running)
                    filesDownloadFinished();
            },
            Qt::QueuedConnection);
    m_downloader->downloadFiles(files);
}

void ZoteroApiSync::noteListingVersion(const ApiRequest::ReplyHeaders &headers)
{
    m_listingVersions.insert(
            headers.value(Corvanta::CaseInsensitiveString(QStringLiteral("Last-Modified-Version")))
                    .toString());
}

bool ZoteroApiSync::isApiHost(const QUrl &url) const
{
    const QUrl api = ZoteroApiQueryFactory::createRequestUrl(QStringLiteral("/"));
    return url.scheme() == api.scheme() && url.host().compare(api.host(), Qt::CaseInsensitive) == 0
            && url.port(443) == api.port(443);
}

void ZoteroApiSync::fileDownloadFinished(const FilesDownloader::Result &result)
{
    if (!m_downloader)
        return;
    if (result.waitSeconds > ZoteroApiRequest::MaxWaitSeconds) {
        endPassWithError(ZoteroApiRequest::waitTooLongMessage(result.waitSeconds));
        return;
    }
    const QString shownUrl = result.url.toString(QUrl::RemoveQuery);
    switch (result.outcome) {
    case FilesDownloader::Result::Downloaded:
        attachDownloadedFile(result);
        break;
    case FilesDownloader::Result::RefusedAddress:
        m_refusedDownloads.append(shownUrl);
        break;
    case FilesDownloader::Result::RefusedContents:
        // Other bytes than the library lists: fetched again at the next pass.
        LOG << "ZoteroApiSync: refused a downloaded Zotero file whose MD5 is not the listed one"
            << shownUrl;
        noteFailedDownload(shownUrl, result.cause);
        break;
    case FilesDownloader::Result::Failed:
        LOG << "Error downloading file from Zotero:" << shownUrl << result.httpStatus
            << result.error << "Cause:" << result.cause;
        // The other files go on; this one is fetched at the next pass,
        // unless the listing itself names it above the limit.
        // A body past the listed size or the limit is a broken answer.
        if (result.tooLarge)
            m_tooLargeDownloads.append(shownUrl);
        else if (result.hitLimit && !result.bodyTooLong) {
            m_limitedDownloads.append(shownUrl);
            m_stalledDownloads.insert(result.url);
        }
        else
            noteFailedDownload(shownUrl, result.cause);
        break;
    }
    m_job->incrementCurrentActionProgress(1);
    if (result.outcome == FilesDownloader::Result::Downloaded && m_job->isCanceled()) {
        // Abandons the download under way and those still waiting.
        endPassWithError(QString());
    }
}

void ZoteroApiSync::attachDownloadedFile(const FilesDownloader::Result &result)
{
    const DataStore::Transaction transaction(m_store.data());
    QList<ZoteroAttachment> downloaded;
    for (const ZoteroAttachment &attachment : qAsConst(m_pendingDownloads)) {
        if (attachment.url == result.url)
            downloaded.append(attachment);
    }
    const FileDownloader::FileInfo &info = result.fileInfo;
    // The downloader checked the first attachment's digest; another
    // attachment of the same address may list other bytes.
    QString md5 = result.md5;
    bool refused = false;
    const QUrl localFile = QUrl::fromLocalFile(info.filePath);
    bool kept = false;
    const QHash<QString, int> documentIds = documentIdsOf(parentKeys(downloaded));
    for (const ZoteroAttachment &attachment : qAsConst(downloaded)) {
        if (!attachment.md5.isEmpty() && md5.isEmpty())
            md5 = SecureHash(QCryptographicHash::Md5).fileHash(info.filePath);
        if (!attachment.md5.isEmpty() && attachment.md5.compare(md5, Qt::CaseInsensitive) != 0) {
            refused = true;
            continue;
        }
        const int id = documentIds.value(attachment.parentKey, 0);
        const Document::Pointer document
                = id > 0 ? m_store->documentFromId(id) : Document::Pointer();
        if (!document) {
            LOG << "ZoteroApiSync: a file for a document that no longer exists has been "
                   "downloaded";
            continue;
        }
        addFileToDocument(document, localFile, info.hash, m_downloadOrder.value(result.url, -1));
        const QList<DocumentFile> files = document->files();
        kept = kept || std::any_of(files.begin(), files.end(), [&](const DocumentFile &file) {
                   return file.localFile() == localFile;
               });
        m_mapper->insertOrUpdateFileInformation(id, attachment.parentKey, attachment.version);
    }
    // A file this download brought that no document took stays nowhere.
    if (!kept && info.newlyStored)
        QFile::remove(info.filePath);
    if (refused) {
        LOG << "ZoteroApiSync: refused a downloaded Zotero file whose MD5 is not the listed one"
            << result.url.toString(QUrl::RemoveQuery);
        noteFailedDownload(result.url.toString(QUrl::RemoveQuery),
                           tr("its bytes are not the listed ones (their MD5 differs)"));
    }
}

void ZoteroApiSync::noteFailedDownload(const QString &shownUrl, const QString &cause)
{
    m_failedDownloads.append(shownUrl);
    if (!cause.isEmpty() && !m_downloadFailureCauses.contains(cause))
        m_downloadFailureCauses.append(cause);
}

void ZoteroApiSync::endPassWithError(const QString &message)
{
    m_downloader.reset();
    m_running = false;
    if (message.isEmpty()) {
        emit error(QSharedPointer<SyncNotification>(new SyncNotification(
                SyncNotification::Unknown, tr("User Cancelled"), QString(),
                SyncNotification::UserWarning, SyncNotification::ZoteroProvider)));
        return;
    }
    LOG << "ZoteroApiSync:" << message;
    const ApiError apiError(ApiError::CommandFailed, message);
    emit error(QSharedPointer<SyncNotification>(
            new SyncNotification(SyncError(apiError), SyncNotification::ZoteroProvider)));
}

void ZoteroApiSync::filesDownloadFinished()
{
    if (m_incremental)
        processDeleted(m_deleted);
    else
        m_deletedRequest->deletedItems(0);
}

void ZoteroApiSync::processDeleted(const ZoteroApiDeleted &deleted)
{
    if (!m_listing) {
        m_deleted = deleted;
        m_incremental = onlyLinkedDocumentsDeleted(deleted);
        if (!m_incremental)
            LOG << "ZoteroApiSync: Zotero objects deleted that are no documents here, reading the "
                   "whole library";
        startListing();
        return;
    }
    removeWhatTheListingLacks(deleted);
    // Needed no more: freeing the keys of a large library takes a while,
    // better spent here than before the next pass's first request.
    m_listedCollectionKeys = QSet<QString>();
    m_listedDocumentKeys = QSet<QString>();
    QStringList problems;
    if (!m_failedDownloads.isEmpty()) {
        // What the user can act on: the causes, the first few of them.
        const int shown = 3;
        QStringList causes = m_downloadFailureCauses.mid(0, shown);
        if (m_downloadFailureCauses.size() > shown)
            causes.append(QStringLiteral("…"));
        problems.append(tr("%n file(s) could not be downloaded from the Zotero API (%1); the "
                           "next sync fetches them again.",
                           "", m_failedDownloads.size())
                                .arg(causes.join(QLatin1String("; "))));
    }
    if (!m_limitedDownloads.isEmpty())
        problems.append(tr("%n Zotero file(s) were stopped at a download limit (sent too "
                           "slowly); the next sync tries again.",
                           "", m_limitedDownloads.size()));
    const QStringList lasting = lastingProblems();
    if (!problems.isEmpty()) {
        // Without these files the pass is no success: its version is not
        // stored, so the next pass lists their attachments again.
        endPassWithError((problems + lasting).join(QLatin1Char(' ')));
        return;
    }
    m_running = false;
    if (!lasting.isEmpty()) {
        // Asking again would bring the same: the pass stores its version
        // and says so once, instead of failing every pass after it.
        const QString text = lasting.join(QLatin1Char(' '));
        LOG << "ZoteroApiSync:" << text;
        emit warning(QSharedPointer<SyncNotification>(new SyncNotification(
                SyncNotification::Unknown, text, QString(), SyncNotification::UserWarningNotFatal,
                SyncNotification::ZoteroProvider)));
    }
    emit success();
}

QStringList ZoteroApiSync::lastingProblems() const
{
    // Named, so that the user can tell a file of theirs from a stranger's.
    const auto named = [](const QStringList &paths) {
        const int shown = 5;
        QStringList names = paths.mid(0, shown);
        if (paths.size() > shown)
            names.append(QStringLiteral("…"));
        return names.join(QLatin1String(", "));
    };
    QStringList problems;
    if (!m_refusedDownloads.isEmpty())
        problems.append(tr("%n Zotero file(s) were refused: their download address is not https.",
                           "", m_refusedDownloads.size()));
    if (!m_tooLargeDownloads.isEmpty())
        problems.append(tr("%n Zotero file(s) were not downloaded, as they are larger than the "
                           "limit of %1 MB: %2",
                           "", m_tooLargeDownloads.size())
                                .arg(NetworkReply::requestLimits().fileBytes / (1024 * 1024))
                                .arg(named(m_tooLargeDownloads)));
    if (!m_refusedLinkedFiles.isEmpty())
        problems.append(tr("%n linked Zotero file(s) were not attached, as only regular files "
                           "in the folder for linked attachments are: %1",
                           "", m_refusedLinkedFiles.size())
                                .arg(named(m_refusedLinkedFiles)));
    if (!m_missingLinkedFiles.isEmpty())
        problems.append(tr("%n linked Zotero file(s) were not attached, as they are not on this "
                           "computer: %1",
                           "", m_missingLinkedFiles.size())
                                .arg(named(m_missingLinkedFiles)));
    return problems;
}

bool ZoteroApiSync::onlyLinkedDocumentsDeleted(const ZoteroApiDeleted &deleted)
{
    // A deleted note or attachment changes a document whose item the
    // listing of changes does not name.
    if (deleted.items().isEmpty())
        return true;
    const ZoteroApiDeleted::ItemsList items = deleted.items();
    const QHash<QString, int> documentIds
            = documentIdsOf(QSet<QString>(items.begin(), items.end()));
    for (const QString &key : items) {
        if (!documentIds.contains(key))
            return false;
    }
    return true;
}

void ZoteroApiSync::removeWhatTheListingLacks(const ZoteroApiDeleted &deleted)
{
    // The deleted listing of a pass of changes names exactly what went.
    if (!m_incremental && m_listingVersions.size() > 1) {
        // Paging by offset over a library that changed meanwhile can skip
        // objects; the next pass, over a quiet library, removes what is gone.
        LOG << "ZoteroApiSync: the Zotero library changed while it was read, removals wait for "
               "the next pass";
        return;
    }
    const ZoteroApiDeleted::ItemsList items = deleted.items();
    const ZoteroApiDeleted::CollectionsList collections = deleted.collections();
    if (m_incremental && items.isEmpty() && collections.isEmpty())
        return;
    const DataStore::Transaction transaction(m_store.data());
    const QSet<QString> deletedItems(items.begin(), items.end());
    const QSet<QString> deletedCollections(collections.begin(), collections.end());

    // A pass of changes removes only what the deleted listing names.
    const QHash<QString, int> documentIds = m_incremental
            ? documentIdsOf(deletedItems)
            : m_mapper->allCorvantaZoteroDocumentKeys();
    QList<Document::Pointer> documents;
    for (auto it = documentIds.constBegin(); it != documentIds.constEnd(); ++it) {
        const bool listed = m_incremental || m_listedDocumentKeys.contains(it.key());
        if (listed && !deletedItems.contains(it.key()))
            continue;
        if (const Document::Pointer document = m_store->documentFromId(it.value())) {
            if (document->group() == m_group)
                documents.append(document);
        }
        m_mapper->removeDocument(it.value());
    }
    Group::removeFromParentGroup(documents);

    const QHash<QString, int> folderIds = m_mapper->allCorvantaZoteroFolderKeys();
    QHash<Folder *, int> idsOfFolders;
    for (auto it = folderIds.constBegin(); it != folderIds.constEnd(); ++it) {
        if (Folder *folder = m_store->folderFromId(it.value()))
            idsOfFolders.insert(folder, it.value());
    }
    for (auto it = folderIds.constBegin(); it != folderIds.constEnd(); ++it) {
        const bool listed = m_incremental || m_listedCollectionKeys.contains(it.key());
        if (listed && !deletedCollections.contains(it.key()))
            continue;
        m_mapper->removeFolder(it.value());
        Folder *folder = m_store->folderFromId(it.value());
        if (!folder)
            continue;
        // Its sub-folders go with it, and their rows with them.
        QList<Folder *> below {folder};
        for (int i = 0; i < below.size(); ++i)
            below += below.at(i)->childFolders();
        for (Folder *gone : qAsConst(below))
            m_mapper->removeFolder(idsOfFolders.value(gone));
        Filter::removeAndDeleteFilter(folder);
    }
}

QString ZoteroApiSync::linkedFolderMark()
{
    // Marked, so that the home folder (an empty setting) is a value too.
    return QLatin1Char('=')
            + Settings::global()->value(Settings::Zotero_LinkedAttachmentsFolder).toString();
}

void ZoteroApiSync::cancel()
{
    // Ends the pass at whatever step it is: a listing or a download may
    // take long, or never end. Their requests go with their objects, which
    // aborts them; answers still queued belong to an ended pass.
    if (!m_running)
        return;
    m_itemsPaginator.reset();
    m_collectionsPaginator.reset();
    m_deletedRequest.reset();
    endPassWithError(QString());
}

void ZoteroApiSync::syncFinishedSuccess()
{
    m_job->syncFinished();
    if (m_listingVersions.size() > 1) {
        // The library changed while it was read: a page may have skipped an
        // object, so the next pass asks again from the version of this one.
        LOG << "ZoteroApiSync: the Zotero library changed while it was read, its version is "
               "kept";
    } else {
        // Every answer was made at the same library version, so everything
        // up to it was read; a removal newer than the newest item must not
        // be asked for again at every later pass.
        const int read
                = m_listingVersions.isEmpty() ? 0 : m_listingVersions.values().first().toInt();
        const int version = qMax(read, m_latestVersion);
        m_mapper->setCurrentVersion(m_incremental ? qMax(m_sinceVersion, version) : version);
        // A pass of changes judged only the linked files it listed.
        if (!m_refusedLinkedFiles.isEmpty())
            m_store->writeSetting(Settings::Zotero_LinkedFolderOfRefusals, linkedFolderMark());
        else if (!m_incremental)
            m_store->writeSetting(Settings::Zotero_LinkedFolderOfRefusals, QVariant());
    }
    if (EventLog *log = zoteroSyncEventLog())
        EventUtils::recordZoteroImportSucceeded(log);
    emit synchronising(false, ZoteroApiSyncJob::Pointer());
}

void ZoteroApiSync::syncFinishedError()
{
    m_job->syncFinished();
    emit synchronising(false, ZoteroApiSyncJob::Pointer());
}

void ZoteroApiSync::stepFailed(const ApiError &apiError, const QString &message)
{
    LOG << message << apiError.toString();
    m_running = false;
    emit error(QSharedPointer<SyncNotification>(
            new SyncNotification(SyncError(apiError), SyncNotification::ZoteroProvider)));
}

void ZoteroApiSync::callFailed(const ApiError &apiError, const QString &resource,
                               const QString &message)
{
    if (EventLog *log = zoteroSyncEventLog()) {
        const int status = apiError.httpStatus().hasValue() ? apiError.httpStatus().value() : 0;
        const QUrl address = ZoteroApiQueryFactory::createRequestUrl(resource.arg(m_userId));
        EventUtils::recordZoteroApiCallFailed(log, status, 200, address.toString(),
                                              apiError.errorMessage());
    }
    stepFailed(apiError, message);
}

void ZoteroApiSync::collectionsFailed(const ApiError &apiError)
{
    callFailed(apiError, QStringLiteral("/users/%1/collections"),
               QStringLiteral("Error downloading collections from Zotero"));
}

void ZoteroApiSync::itemsFailed(const ApiError &apiError)
{
    callFailed(apiError, QStringLiteral("/users/%1/items"),
               QStringLiteral("Error downloading items from Zotero"));
}

void ZoteroApiSync::deletedFailed(const ApiError &apiError)
{
    callFailed(apiError, QStringLiteral("/users/%1/deleted"),
               QStringLiteral("Error downloading deleted items and collections from Zotero"));
}
