/*
 * Presents sets of duplicate documents as a two-level Qt tree and keeps the suggested merge of
 * fields for each set's preview. Clusters enter through the setDuplicates slot or the append and
 * add methods, and views read them back through the QAbstractItemModel overrides. Being a
 * DocumentObserver as well, the model hears of edits and removals of the documents it shows. Its
 * removal paths share the row count per document, the flag for its own unregistering and the
 * removal depth.
 */
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QScopedPointer>
#include <QSharedPointer>

#include "data/DeduplicationItem.h"
#include "data/DocumentIconProvider.h"
#include "data/DocumentObserver.h"
#include "data/DocumentsMerger.h"

class DuplicateDocumentsFinder;
class LocalDataStore;
class SavedNotDuplicatesManager;

// The duplicates view's tree: one row per duplicate set standing for its
// merge preview, and under it one row per library document of the set.
// Follows the documents it shows and drops them when they go.
class DeduplicationTreeModel : public QAbstractItemModel, public DocumentObserver
{
    Q_OBJECT

public:
    // The values are column numbers counted from 0, so ArrowColumn is 0 and ConfidenceColumn is 4.
    // An entry put in the middle shifts the columns after it.
    enum ColumnNames { ArrowColumn, FileColumn, AuthorsColumn, TitleColumn, ConfidenceColumn };

    explicit DeduplicationTreeModel(QObject *parent = nullptr);
    // Declared here and defined where SavedNotDuplicatesManager is a complete type: QScopedPointer
    // deletes its object in this destructor, and the header has just a forward declaration of it.
    ~DeduplicationTreeModel() override;

    void setLocalDataStore(LocalDataStore *store);
    void setDuplicateDocumentsFinder(QSharedPointer<DuplicateDocumentsFinder> finder);

    void
    appendDuplicate(const Document::Pointer &preview, const QList<Document::Pointer> &documents,
                    const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &mergedFields);
    void addDuplicate(const Document::Pointer &preview, const QList<Document::Pointer> &documents,
                      const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &mergedFields,
                      bool notify);
    void updateSimilarities(const QModelIndex &index);
    // Takes floats and answers with an int, so a fraction of the average cannot survive in the
    // result.
    static int averageSimilarity(const QList<float> &similarities);
    void setEditSource(const QModelIndex &index, DocumentEnums::Field field,
                       DocumentEnums::FieldSource source);
    void mergeAllDocumentFiles();
    void mergeDocumentFiles(const QModelIndex &setIndex);

    static QStringList cleanTagsKeywords(const QStringList &values);
    static QHash<DocumentEnums::Field, DocumentsMerger::MergedField>
    adaptMerge(const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &suggestion);
    static QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation>
    prepareSources(const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &suggestion);
    static void
    setupMergeProposal(const Document::Pointer &preview,
                       const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &suggestion);
    static QStringList hashesFromDocument(const Document::Pointer &document);

    static DeduplicationItem::Information
    informationFromDocument(const Document::Pointer &document);
    DeduplicationItem::Information informationFromUuid(const QString &uuid) const;
    QList<Document::Pointer> getDocumentsFromUuids(const QStringList &uuids) const;
    QHash<DocumentEnums::Field, DocumentsMerger::MergedField>
    getMergedFields(const Document::Pointer &preview) const;

    // Static, so it answers from the index alone and cannot look at this model's members.
    static Document::Pointer document(const QModelIndex &index);
    int childCount(const QModelIndex &index) const;
    QList<Document::Pointer> documentsOfChildren(const QModelIndex &index) const;

    void deleteModelIndex(const QModelIndex &index);
    void removeItem(const QModelIndex &index, DeduplicationItem *parent, DeduplicationItem *item);
    void removeDocument(const Document::Pointer &document);

    void notADuplicateUsed(const QString &uuid, const QStringList &uuids);
    void undoneUsed(int documentCount);
    void redoneUsed(int documentCount);

    // Has to agree with parent(): Qt's views walk down with one and up with the other, and a
    // mismatch breaks selections and expanded rows.
    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void onDocumentRemoved(const Document::Pointer &document) override;
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;

public slots:
    // Each inner list is one cluster. Document::initClass registers QList<QStringList> by name,
    // which a queued connection to this slot relies on.
    void setDuplicates(const QList<QStringList> &clusters, bool manual);

signals:
    void undoTriggered(int documentCount);
    void redoTriggered(int documentCount);
    void documentRemovedFromModel(Document::Pointer document);

private:
    DeduplicationItem *itemOf(const QModelIndex &index) const;
    QList<float> similarities(const Document::Pointer &preview,
                              const QList<Document::Pointer> &documents) const;
    // Stands for one row, so each call needs one matching unobserveRow. A document in two sets
    // counts 2; when one of its rows goes, the count is 1 and the observation has to stay.
    void observeRow(const Document::Pointer &document);
    void unobserveRow(const Document::Pointer &document);
    void endRemoval();

    // Has no initialiser here, so the constructor must set it before another method reads it.
    DeduplicationItem *m_rootItem;
    // A plain pointer, null until a store is set. It does not keep the store alive.
    LocalDataStore *m_localDataStore = nullptr;
    // The key is a counted pointer: an entry left behind keeps its preview document alive. The
    // keys of m_observedRows are plain pointers and keep nothing alive.
    QHash<Document::Pointer, QHash<DocumentEnums::Field, DocumentsMerger::MergedField>>
            m_mergedFieldsByPreview;
    QSharedPointer<DuplicateDocumentsFinder> m_duplicateDocumentsFinder;
    QIcon m_headerIcon;
    DocumentIconProvider m_iconProvider;
    QScopedPointer<SavedNotDuplicatesManager> m_notDuplicatesManager;
    // Rows per observed document: a document shown in two sets stays
    // observed until its last row goes.
    QHash<Document *, int> m_observedRows;
    // Set while the model unregisters itself: the call-back that follows is
    // its own doing, not a removal from the library.
    bool m_unobserving = false;
    // A count and not a flag, so that an inner removal can be told from the outermost one; 0 means
    // that none is running.
    int m_removalDepth = 0;
    // Plain pointers: clearing the list deletes none of the items.
    QList<DeduplicationItem *> m_removedItems;
};
