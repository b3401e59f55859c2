/*
 * Serves the duplicates tree to Qt views: each top-level row is a set, represented by a merge
 * preview, and its children are the library documents it was merged from. setDuplicates takes
 * clusters of uuids through filtering, lookup and merge suggestion to new rows, while
 * appendDuplicate adds one prepared set. The model observes the documents of the child rows, so
 * that a removed one drops out of its sets. Row removals go through deleteModelIndex, which also
 * dissolves a set left with one document and puts off destroying items by means of a shared depth
 * counter.
 */
#include "data/DeduplicationTreeModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

#include "data/DocumentModelHelper.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/LocalDataStore.h"
#include "data/search/SavedNotDuplicatesManager.h"

DeduplicationTreeModel::DeduplicationTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_rootItem(DeduplicationItem::DeduplicationRootItem())
    , m_headerIcon(QStringLiteral(":/icons/16x16/actions/table-view-header-document.png"))
{
    // Queued signals need the type registered at run time under its name.
    qRegisterMetaType<DeduplicationItem::Information>("DeduplicationItem::Information");
}

DeduplicationTreeModel::~DeduplicationTreeModel()
{
    // Stays set from here on, so that onDocumentRemoved does nothing if it is called while the
    // observers are taken off.
    m_unobserving = true;
    unobserveAll();
    // Removed items are no longer in the tree, so deleting the root would not reach them.
    qDeleteAll(m_removedItems);
    delete m_rootItem;
}

void DeduplicationTreeModel::setLocalDataStore(LocalDataStore *store)
{
    m_localDataStore = store;
    // Built on the store's mapper, so it has to change together with the store. A null store
    // leaves no manager, and clusters are then not filtered.
    m_notDuplicatesManager.reset(store ? new SavedNotDuplicatesManager(store->notDuplicatesMapper())
                                       : nullptr);
}

void DeduplicationTreeModel::setDuplicateDocumentsFinder(
        QSharedPointer<DuplicateDocumentsFinder> finder)
{
    m_duplicateDocumentsFinder = finder;
}

// Runs inside a model reset, which is why addDuplicate is told not to announce rows. A manual call
// bypasses the filter of saved non-duplicates, so its clusters are shown whatever was saved about
// them.
void DeduplicationTreeModel::setDuplicates(const QList<QStringList> &clusters, bool manual)
{
    beginResetModel();
    for (QStringList cluster : clusters) {
        if (!manual && m_notDuplicatesManager) {
            cluster = m_notDuplicatesManager->filterCluster(cluster);
            // Filtering may leave a single uuid, which is no longer a set of duplicates.
            if (cluster.size() < 2)
                continue;
        }
        const QList<Document::Pointer> documents = getDocumentsFromUuids(cluster);
        if (documents.isEmpty())
            continue;
        const Document::Pointer preview = Document::create();
        // Set before the proposal is applied, so a suggested value for this field would replace
        // it.
        preview->setFieldValue(DocumentEnums::ConfirmedField, true);
        const DocumentsMerger *merger = DocumentsMerger::buildDefault(this);
        const auto suggestion = adaptMerge(merger->suggestMerge(documents));
        setupMergeProposal(preview, suggestion);
        addDuplicate(preview, documents, suggestion, false);
    }
    // Reads the files of the child rows, so it has to wait until the sets are in the tree.
    mergeAllDocumentFiles();
    endResetModel();
}

// Treats commas and semicolons alike as separators, also inside one value: "b, a" and "a" are
// joined to "b, a;a", split into three parts, and come out as "a", "b".
QStringList DeduplicationTreeModel::cleanTagsKeywords(const QStringList &values)
{
    QString text = values.join(QLatin1Char(';'));
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    QStringList parts;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString trimmed = part.trimmed();
        if (!parts.contains(trimmed))
            parts.append(trimmed);
    }
    // Sorting and the test for repeats both heed case: "Zoo" comes before "apple", and "Zoo" and
    // "zoo" both stay.
    parts.sort(Qt::CaseSensitive);
    return parts;
}

QHash<DocumentEnums::Field, DocumentsMerger::MergedField> DeduplicationTreeModel::adaptMerge(
        const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &suggestion)
{
    QHash<DocumentEnums::Field, DocumentsMerger::MergedField> adapted = suggestion;
    for (const DocumentEnums::Field field :
         {DocumentEnums::KeywordsField, DocumentEnums::TagsField}) {
        // Looked up with find, as operator[] would add an empty entry that setupMergeProposal
        // would then write to the preview.
        auto entry = adapted.find(field);
        if (entry != adapted.end())
            entry->value = cleanTagsKeywords(entry->value.toStringList());
    }
    return adapted;
}

// Every field starts out as suggested by the merge; setEditSource changes the source later.
QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation>
DeduplicationTreeModel::prepareSources(
        const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &suggestion)
{
    QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation> sources;
    for (auto it = suggestion.cbegin(); it != suggestion.cend(); ++it) {
        DeduplicationItem::FieldInformation information;
        information.source = DocumentEnums::MergeSuggestedSource;
        if (it.key() == DocumentEnums::AuthorsField || it.key() == DocumentEnums::EditorsField
            || it.key() == DocumentEnums::TranslatorsField) {
            // Each person is a list of name parts. The people (John, Smith) and (Jane, Roe) become
            // "John Smith,Jane Roe", with no blank after the comma.
            QString text;
            for (const QStringList &person : it->value.value<QList<QStringList>>()) {
                if (!text.isEmpty())
                    text += QLatin1Char(',');
                text += person.join(QLatin1Char(' '));
            }
            information.value = text;
        } else {
            information.value = it->value;
        }
        sources.insert(it.key(), information);
    }
    return sources;
}

void DeduplicationTreeModel::setupMergeProposal(
        const Document::Pointer &preview,
        const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &suggestion)
{
    QList<DocumentEnums::Field> fields = suggestion.keys();
    // A QHash has no dependable order, so the fields are sorted to be set in the same sequence
    // each time, should setting one affect another.
    std::sort(fields.begin(), fields.end());
    for (const DocumentEnums::Field field : qAsConst(fields))
        preview->setFieldValue(field, suggestion.value(field).value);
}

QStringList DeduplicationTreeModel::hashesFromDocument(const Document::Pointer &document)
{
    QStringList hashes;
    for (const DocumentFile &file : document->files())
        hashes.append(file.hash());
    return hashes;
}

// Without a finder the list is empty. The callers read it with value(i), which gives 0 past the
// end, so all similarities are then 0.
QList<float> DeduplicationTreeModel::similarities(const Document::Pointer &preview,
                                                  const QList<Document::Pointer> &documents) const
{
    if (m_duplicateDocumentsFinder)
        return m_duplicateDocumentsFinder->similarity(preview, documents);
    return QList<float>();
}

void DeduplicationTreeModel::appendDuplicate(
        const Document::Pointer &preview, const QList<Document::Pointer> &documents,
        const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &mergedFields)
{
    addDuplicate(preview, documents, mergedFields, true);
}

// The set's row goes in first and its documents follow one at a time, since announcing a child
// needs the valid index of a parent already in the tree. With notify false the caller must be
// inside a model reset, as no row signals are sent.
void DeduplicationTreeModel::addDuplicate(
        const Document::Pointer &preview, const QList<Document::Pointer> &documents,
        const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &mergedFields, bool notify)
{
    m_mergedFieldsByPreview.insert(preview, mergedFields);
    const QList<float> values = similarities(preview, documents);

    DeduplicationItem::Information setInformation;
    setInformation.document = preview;
    setInformation.similarity = averageSimilarity(values);
    setInformation.fieldSources = prepareSources(mergedFields);
    setInformation.fileHashes = hashesFromDocument(preview);
    auto *set = new DeduplicationItem(setInformation, m_rootItem);
    const int setRow = m_rootItem->childCount();
    if (notify)
        beginInsertRows(QModelIndex(), setRow, setRow);
    m_rootItem->appendChild(set);
    if (notify)
        endInsertRows();
    const QModelIndex setIndex = notify ? index(setRow, 0) : QModelIndex();

    for (int i = 0; i < documents.size(); ++i) {
        DeduplicationItem::Information information;
        information.document = documents.at(i);
        // Cut off, not rounded: 0.875 becomes 87.
        information.similarity = static_cast<int>(values.value(i) * 100.0f);
        const int row = set->childCount();
        if (notify)
            beginInsertRows(setIndex, row, row);
        set->appendChild(new DeduplicationItem(information, set));
        if (notify)
            endInsertRows();
        // Only the library documents are observed, once per row; the preview is not.
        observeRow(documents.at(i));
    }
}

int DeduplicationTreeModel::averageSimilarity(const QList<float> &similarities)
{
    if (similarities.isEmpty())
        return 0;
    int sum = 0;
    for (const float s : similarities)
        sum = static_cast<int>(static_cast<double>(sum) + static_cast<double>(s) * 100.0);
    return sum / similarities.size();
}

// Compares the preview as it now stands with its documents again. The row is taken as that of a
// set, so the index must be a top-level one.
void DeduplicationTreeModel::updateSimilarities(const QModelIndex &index)
{
    DeduplicationItem *set = m_rootItem->child(index.row());
    if (!set)
        return;
    QList<Document::Pointer> documents;
    for (DeduplicationItem *child : set->childItems())
        documents.append(child->information().document);
    const QList<float> values = similarities(set->information().document, documents);
    const QList<DeduplicationItem *> children = set->childItems();
    // childItems returns a copy of the list, but its pointers are the real items and information()
    // gives a reference, so this writes into the tree.
    for (int i = 0; i < children.size(); ++i)
        children.at(i)->information().similarity = static_cast<int>(values.value(i) * 100.0f);
    set->information().similarity = averageSimilarity(values);
    emit dataChanged(index, index);
}

void DeduplicationTreeModel::setEditSource(const QModelIndex &index, DocumentEnums::Field field,
                                           DocumentEnums::FieldSource source)
{
    DeduplicationItem *set = m_rootItem->child(index.row());
    // A field without an entry gets one here, with a null value.
    if (set)
        set->information().fieldSources[field].source = source;
}

void DeduplicationTreeModel::mergeAllDocumentFiles()
{
    // index() is invalid past the last row, which ends the loop.
    for (int row = 0; index(row, 0).isValid(); ++row)
        mergeDocumentFiles(index(row, 0));
}

// Collects, for each file of the preview, the files with the same hash from all documents of the
// set, and has each group merged by itself. With preview files A and B and child files A, A and B,
// the merger gets (A, A) and then (B).
void DeduplicationTreeModel::mergeDocumentFiles(const QModelIndex &setIndex)
{
    DeduplicationItem *set = itemOf(setIndex);
    if (!set)
        return;
    const Document::Pointer preview = set->information().document;
    QList<DocumentFile> result;
    for (const DocumentFile &previewFile : preview->files()) {
        QList<DocumentFile> collected;
        for (DeduplicationItem *child : set->childItems()) {
            for (const DocumentFile &file : child->information().document->files()) {
                if (file.hash() == previewFile.hash())
                    collected.append(file);
            }
        }
        result.append(DocumentsMerger::getMergedDocumentFiles(collected));
    }
    // Written back after the loop, so that the matching works on the preview's earlier files
    // throughout.
    preview->setFiles(result);
}

DeduplicationItem::Information
DeduplicationTreeModel::informationFromDocument(const Document::Pointer &document)
{
    DeduplicationItem::Information information;
    information.document = document;
    return information;
}

DeduplicationItem::Information
DeduplicationTreeModel::informationFromUuid(const QString &uuid) const
{
    const Document::Pointer document
            = m_localDataStore ? m_localDataStore->documentFromUuid(uuid) : Document::Pointer();
    // An unknown uuid, or a missing store, yields a newly created document in place of a null
    // pointer.
    return informationFromDocument(document ? document : Document::create());
}

QList<Document::Pointer>
DeduplicationTreeModel::getDocumentsFromUuids(const QStringList &uuids) const
{
    QList<Document::Pointer> documents;
    if (!m_localDataStore)
        return documents;
    for (const QString &uuid : uuids) {
        // A uuid the library no longer holds is left out of the set.
        const Document::Pointer document = m_localDataStore->documentFromUuid(uuid);
        if (document)
            documents.append(document);
    }
    return documents;
}

QHash<DocumentEnums::Field, DocumentsMerger::MergedField>
DeduplicationTreeModel::getMergedFields(const Document::Pointer &preview) const
{
    return m_mergedFieldsByPreview.value(preview);
}

// Also takes an index of another model, such as a proxy over this one. Its internal pointer is not
// an item of this tree, so the document is asked for through the role that data() answers with it.
Document::Pointer DeduplicationTreeModel::document(const QModelIndex &index)
{
    if (const auto *model = qobject_cast<const DeduplicationTreeModel *>(index.model())) {
        DeduplicationItem *item = model->itemOf(index);
        return item ? item->information().document : Document::Pointer();
    }
    return index.data(Qt::UserRole + 1).value<Document::Pointer>();
}

int DeduplicationTreeModel::childCount(const QModelIndex &index) const
{
    DeduplicationItem *item = itemOf(index);
    return item ? item->childCount() : 0;
}

QList<Document::Pointer> DeduplicationTreeModel::documentsOfChildren(const QModelIndex &index) const
{
    QList<Document::Pointer> documents;
    DeduplicationItem *item = itemOf(index);
    if (!item)
        return documents;
    for (DeduplicationItem *child : item->childItems())
        documents.append(child->information().document);
    return documents;
}

void DeduplicationTreeModel::removeItem(const QModelIndex &index, DeduplicationItem *parent,
                                        DeduplicationItem *item)
{
    // The index must still describe the item's present place. The signal goes out while the item
    // is in its parent's list, and it is sent for a set too, with the preview as the document. The
    // item is then parked in m_removedItems, not deleted, as callers further up may still use it.
    beginRemoveRows(index.parent(), index.row(), index.row());
    emit documentRemovedFromModel(item->information().document);
    parent->deleteChild(item);
    m_removedItems.append(item);
    endRemoveRows();
}

// Removes a document row, or a set with all its documents. The two cases call each other: a
// document's removal may take its set along, and a set's removal goes through its documents so
// that each is announced and no longer observed. A valid parent index tells a document from a set.
void DeduplicationTreeModel::deleteModelIndex(const QModelIndex &index)
{
    DeduplicationItem *item = itemOf(index);
    if (!item)
        return;
    ++m_removalDepth;
    const QModelIndex setIndex = index.parent();
    if (setIndex.isValid()) {
        DeduplicationItem *set = itemOf(setIndex);
        const Document::Pointer document = item->information().document;
        removeItem(index, set, item);
        // One document alone has no duplicate, so its set goes as well. The nested call removes
        // that last document first and then the set.
        if (set->childCount() == 1)
            deleteModelIndex(this->index(set->row(), 0));
        unobserveRow(document);
    } else {
        // With two documents, removing the first leaves one, so the nested call takes the second
        // and the set itself. item->row() is then -1, which ends the loop. Row 0 is used each time
        // because the rows below move up.
        while (item->row() >= 0 && item->childCount() > 0)
            deleteModelIndex(this->index(0, 0, this->index(item->row(), 0)));
        // The removal of the second-last row may have taken the set already.
        if (item->row() >= 0)
            removeItem(this->index(item->row(), 0), m_rootItem, item);
    }
    endRemoval();
}

void DeduplicationTreeModel::endRemoval()
{
    // Removed items stay alive until the outermost removal is done: nested
    // removals may still look at them.
    if (--m_removalDepth == 0)
        qDeleteAll(std::exchange(m_removedItems, {}));
}

// A document may be in several sets, so the whole tree is searched.
void DeduplicationTreeModel::removeDocument(const Document::Pointer &document)
{
    // Keeps the set alive through the inner loop, which still asks for its row after
    // deleteModelIndex may have removed it.
    ++m_removalDepth;
    int setRow = 0;
    while (DeduplicationItem *set = m_rootItem->child(setRow)) {
        bool removed = false;
        int row = 0;
        // A row of -1 means the set was dissolved, so its remaining children need no search.
        while (set->row() >= 0 && row < set->childCount()) {
            if (set->child(row)->information().document == document) {
                deleteModelIndex(index(row, 0, index(setRow, 0)));
                removed = true;
            } else {
                ++row;
            }
        }
        // After a removal another set may have moved to this row, so the same row is looked at
        // again; a set that remained is then searched once more without a match and passed.
        if (!removed)
            ++setRow;
    }
    endRemoval();
}

// Counts the rows per document and registers the model once only. A document in two sets has a
// count of 2, and the observer stays until both rows are gone.
void DeduplicationTreeModel::observeRow(const Document::Pointer &document)
{
    if (!document)
        return;
    if (m_observedRows[document.data()]++ == 0)
        document->addObserver(this);
}

void DeduplicationTreeModel::unobserveRow(const Document::Pointer &document)
{
    if (!document)
        return;
    auto count = m_observedRows.find(document.data());
    // The condition itself lowers the count; only the last row gets past it.
    if (count == m_observedRows.end() || --count.value() > 0)
        return;
    m_observedRows.erase(count);
    // Makes onDocumentRemoved ignore a call that arrives while the observer is taken off.
    m_unobserving = true;
    document->removeObserver(this);
    m_unobserving = false;
}

// Only saves the decision and leaves the rows as they are; later calls of setDuplicates that are
// not manual filter by it.
void DeduplicationTreeModel::notADuplicateUsed(const QString &uuid, const QStringList &uuids)
{
    if (m_notDuplicatesManager)
        m_notDuplicatesManager->save(uuid, uuids);
}

void DeduplicationTreeModel::undoneUsed(int documentCount)
{
    emit undoTriggered(documentCount);
}

void DeduplicationTreeModel::redoneUsed(int documentCount)
{
    emit redoTriggered(documentCount);
}

// Null for an invalid index or one of another model, whose internal pointer must not be cast to an
// item.
DeduplicationItem *DeduplicationTreeModel::itemOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<DeduplicationItem *>(index.internalPointer());
}

QModelIndex DeduplicationTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checks row and column against rowCount and columnCount, so negative and too large values end
    // here. The child's address stored below is what itemOf reads back.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    DeduplicationItem *parentItem = parent.isValid() ? itemOf(parent) : m_rootItem;
    DeduplicationItem *child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex DeduplicationTreeModel::parent(const QModelIndex &index) const
{
    DeduplicationItem *item = itemOf(index);
    if (!item)
        return QModelIndex();
    DeduplicationItem *parentItem = item->parentItem();
    // The root has no index of its own, so a set's parent is the invalid index. deleteModelIndex
    // relies on this.
    if (!parentItem || parentItem == m_rootItem)
        return QModelIndex();
    // Parents are given in column 0, the only column under which rowCount reports children.
    return createIndex(parentItem->row(), 0, parentItem);
}

int DeduplicationTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    DeduplicationItem *item = parent.isValid() ? itemOf(parent) : m_rootItem;
    return item ? item->childCount() : 0;
}

int DeduplicationTreeModel::columnCount(const QModelIndex &) const
{
    return 5;
}

// Besides the display texts there are three roles of its own: Qt::UserRole gives the value to sort
// by, the next one the document, and the one after that the whole record, which setData accepts
// back.
QVariant DeduplicationTreeModel::data(const QModelIndex &index, int role) const
{
    DeduplicationItem *item = itemOf(index);
    if (!item)
        return QVariant();
    const DeduplicationItem::Information &information = item->information();
    if (role == Qt::UserRole + 1)
        return QVariant::fromValue(information.document);
    if (role == Qt::UserRole + 2)
        return QVariant::fromValue(information);
    // The qualified name calls this class's own version, even if a subclass overrides data().
    const Document::Pointer document
            = DeduplicationTreeModel::data(index, Qt::UserRole + 1).value<Document::Pointer>();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case FileColumn:
            return document ? m_iconProvider.documentIcon(document) : QVariant();
        case AuthorsColumn:
            return document ? DocumentModelHelper::peopleSingleLine(document) : QVariant();
        case TitleColumn:
            return document ? document->fieldValue<QString>(DocumentEnums::TitleField) : QVariant();
        case ConfidenceColumn:
            return information.similarity;
        default:
            return QVariant();
        }
    case Qt::UserRole:
        switch (index.column()) {
        case ArrowColumn:
        case ConfidenceColumn:
            // Turned round so that an ascending sort puts the most similar first: 90 sorts as 10
            // and 40 as 60.
            return 100 - information.similarity;
        case FileColumn:
            return document ? DocumentModelHelper::dataSortRoleAttachment(document) : QVariant();
        case AuthorsColumn:
            return document ? document->peopleLine() : QVariant();
        case TitleColumn:
            return document ? document->fieldValue<QString>(DocumentEnums::TitleField) : QVariant();
        default:
            return QVariant();
        }
    case Qt::ToolTipRole:
        if (index.column() != ConfidenceColumn)
            return QVariant();
        // Only a document row has a valid parent, so this tells it from a set's row.
        return index.parent().isValid() ? tr("Similarity of this document to merge preview")
                                        : tr("Similarity of documents in this group");
    default:
        return QVariant();
    }
}

// Replaces the whole record of the row, not a single field, so a caller should start from the
// record that data() returned.
bool DeduplicationTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    DeduplicationItem *item = itemOf(index);
    if (role != Qt::UserRole + 2 || !item)
        return false;
    item->setInformation(value.value<DeduplicationItem::Information>());
    emit dataChanged(index, index);
    return true;
}

QVariant DeduplicationTreeModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        switch (section) {
        case AuthorsColumn:
            return tr("Authors");
        case TitleColumn:
            return tr("Title");
        case ConfidenceColumn:
            return tr("Confidence");
        default:
            return QString();
        }
    }
    if (role == Qt::DecorationRole && section == FileColumn)
        return m_headerIcon;
    return QVariant();
}

Qt::ItemFlags DeduplicationTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// Does nothing while the model itself is taking its observer off, or the removal would start again
// from within.
void DeduplicationTreeModel::onDocumentRemoved(const Document::Pointer &document)
{
    if (m_unobserving)
        return;
    removeDocument(document);
}

void DeduplicationTreeModel::onDocumentModified(const Document::Pointer &document,
                                                DocumentEnums::Field field, const QVariant &value)
{
    // The document is asked for its current state, so clearing the mark removes nothing.
    Q_UNUSED(value)
    if (field == DocumentEnums::DeletionPendingField
        && document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
        removeDocument(document);
}

#include "moc_DeduplicationTreeModel.cpp"
