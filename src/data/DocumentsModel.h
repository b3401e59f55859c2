#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QVector>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QSet>

#include "data/Document.h"
#include "data/DocumentIconProvider.h"
#include "data/DocumentObserver.h"

class CitationKeyIndex;
class DataStore;
class Group;
class QMimeData;
class QueuedObserverHandOver;
class RecentlyReadService;

// The flat table of every document of the open library: one row per
// document of every group of the store, one column per field. Follows the
// store's groups and the documents' changes, gives each cell its display,
// edit and sort values, lets four columns be edited, and defines the
// in-process drag format for lists of documents.
class DocumentsModel : public QAbstractTableModel, public DocumentObserver
{
    Q_OBJECT

public:
    enum Roles {
        DocumentRole = Qt::UserRole,
        SortRole = Qt::UserRole + 1,
        FieldRole = Qt::UserRole + 2,
        DisplayHintsRole = 721864852
    };

    explicit DocumentsModel(DataStore *store, QObject *parent = nullptr);
    ~DocumentsModel() override;

    // Lets a generated citation key pass over the keys already in use.
    void setCitationKeyIndex(const CitationKeyIndex *index);
    void setRecentlyReadService(const QSharedPointer<RecentlyReadService> &service);

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;

    // The caller owns the data; its formats are produced when asked for.
    virtual QMimeData *mimeData(const QList<Document::Pointer> &documents) const;
    // Invalid for a format this model does not produce.
    virtual QVariant createMimeData(const QString &format,
                                    const QList<Document::Pointer> &documents) const;

    // The document at the index of this model, or the DocumentRole value of
    // an index of a model over it.
    static Document::Pointer document(const QModelIndex &index);
    // Exact uuid text, braces included; null when no row holds it.
    Document::Pointer documentFromUuid(const QString &uuid) const;
    QList<Document::Pointer> documentsFromContentHash(const QString &hash) const;
    // -1 when the field is no column.
    int columnForField(DocumentEnums::Field field) const;
    // The SortRole values of these rows in one column, for a whole sort at
    // once; invalid for a row the model lacks.
    QVector<QVariant> sortValues(const QVector<int> &rows, int column) const;

    void setCitationHeader(const QString &header);
    QString citationHeader() const { return m_citationHeader; }
    static QVariant headerDescription(DocumentEnums::Field field, const QString &citationHeader);

    // Cell changes between the outermost start and end reach the views as
    // one change of their bounding rectangle.
    void startBulkChange();
    void endBulkChange();

    static QString mimeFormatTemporaryDocumentList();
    // The documents of a list written by this process; empty for data of
    // another process or without the format. Items naming no document of a
    // live documents model are left out.
    static QList<Document::Pointer> documentListFromMimeData(const QMimeData *data);

    // "\cite{key1,key2}"; documents without a key get a generated one stored.
    QString createLatexCitation(const QList<Document::Pointer> &documents);
    QString generateCitationKey(const Document::Pointer &document) const;

    void documentAboutToBeModified(const Document::Pointer &document, DocumentEnums::Field field,
                                   const QVariant &value) override;
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;

public slots:
    void groupsAdded(const QList<Group *> &groups);
    void groupsRemoved(const QList<Group *> &groups);
    void documentsAdded(const QList<Document::Pointer> &newDocuments);
    void documentsRemoved(const QList<Document::Pointer> &removedDocuments);

private:
    void connectGroup(Group *group);
    void follow(int row);
    // The row of an observed document, found through its uuid; -1 when the
    // model lists it nowhere.
    int rowOf(const Document::Pointer &document) const;
    QVariant displayValue(const Document::Pointer &document, DocumentEnums::Field field,
                          int role) const;
    QVariant sortValue(const QModelIndex &index, const Document::Pointer &document,
                       DocumentEnums::Field field) const;
    // The display value of the field is this class's own, no subclass's.
    bool ownsDisplayValue(DocumentEnums::Field field) const;
    bool sortValueFromDocumentAlone(DocumentEnums::Field field) const;
    QDateTime lastReadTime(const Document::Pointer &document) const;
    // The sort key of a document never read.
    QDateTime sortNow() const;
    DocumentEnums::Field fieldOfColumn(int column) const;
    static QString uuidOf(const Document::Pointer &document);

    static const QSet<DocumentEnums::Field> m_rightAlignedFields;

    DataStore *m_dataStore = nullptr;
    const CitationKeyIndex *m_citationKeyIndex = nullptr;
    QList<Document::Pointer> m_documents;
    QList<DocumentEnums::Field> m_columns;
    // The row of each uuid: finds a changed document's row without a
    // search, and a document by its uuid, for no more than a map to the
    // documents themselves would cost.
    QHash<QString, int> m_rowsByUuid;
    QString m_citationHeader;
    QModelIndex m_bulkTopLeft;
    QModelIndex m_bulkBottomRight;
    int m_bulkChangeDepth = 0;
    DocumentIconProvider m_iconProvider;
    QIcon m_favouriteHeaderIcon;
    QIcon m_readHeaderIcon;
    QIcon m_attachmentHeaderIcon;
    QIcon m_addedShortHeaderIcon;
    QIcon m_favouriteIcon;
    QIcon m_notFavouriteIcon;
    QIcon m_readIcon;
    QIcon m_unreadIcon;
    QIcon m_inLibraryIcon;
    QIcon m_notInLibraryIcon;
    QSharedPointer<RecentlyReadService> m_recentlyReadService;
    mutable QDateTime m_sortNow;
    QScopedPointer<QueuedObserverHandOver> m_handOver;
};
