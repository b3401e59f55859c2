#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSet>

#include "data/Document.h"

class DataStore;
class DeletedFilter;
class DocumentCopyMovePolicy;
class Filter;
class FilterCollection;
class Folder;
class Group;
class QMimeData;
class QSignalMapper;
class ServicesFilter;
class SpacerEntry;
class UpdateTimer;

// The collections tree of the main window's left pane: the personal library
// with its standard filters and folders, the external library, the shared
// groups and the trash, one row per Filter (the row's internal pointer).
// Follows the tree through the filters' signals, renames collections and
// takes drops of documents (through the copy/move policy) and of folders.
class FiltersModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        FilterRole = Qt::UserRole,
        CountRole = Qt::UserRole + 1,
        UnreadCountRole = Qt::UserRole + 2,
        CollapsibleRole = Qt::UserRole + 3,
        ModelRole = Qt::UserRole + 4,
        HighlightRole = Qt::UserRole + 5,
        HeaderTextRole = 9256,
        SmallFontRole = 9257,
        PreferredWidthRole = 721864854,
        SizeHintPaddingRole = 721864855
    };

    FiltersModel(DataStore *dataStore, DocumentCopyMovePolicy *copyMovePolicy,
                 QObject *parent = nullptr);
    ~FiltersModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The filter of an index of this model or of a proxy over it.
    static Filter *filter(const QModelIndex &index);
    QModelIndex index(const Filter *filter) const;
    bool isFilterInModel(const Filter *filter) const;
    QList<Filter *> topLevelFilters() const { return m_topLevelFilters; }
    Filter *allDocumentsFilter() const;
    ServicesFilter *servicesFilter() const { return m_servicesFilter; }
    DataStore *dataStore() const { return m_dataStore; }
    // Takes the groups of the old store out of the tree (their rows are
    // removed) and those of the new one in. Given none before a store is
    // deleted, so that no row points at a group it takes with it.
    void setDataStore(DataStore *dataStore);
    FilterCollection *filterCollectionForGroup(Group *group) const;
    QModelIndex indexFromPath(const QString &path) const;
    Qt::DropAction dropAction(Filter *target, const QMimeData *data) const;

    QList<Document::Pointer> pendingDocuments() const { return m_pendingDocuments; }
    void dontAcceptPendingDocuments() { m_acceptPendingDocuments = false; }

    void setSelectedDocument(const Document::Pointer &document);
    QModelIndexList highlightFilters(Filter *root) const;
    bool showHighlight(Filter *filter) const;

    static QString folderMimeFormat();
    // The folders of the drag data that are in this tree, in their order.
    QList<Folder *> decodeFolderList(const QMimeData *data) const;
    static QList<int> decodeFolderIds(const QByteArray &data);

public slots:
    void reset();
    void filterCountChanged(QObject *object);
    void aboutToAddFilter(Filter *child);
    void filterAdded(Filter *child);
    void aboutToRemoveFilter(Filter *child);
    void filterRemoved(Filter *child);
    void groupsAdded(const QList<Group *> &groups);
    void groupsRemoved(const QList<Group *> &groups);
    void filterDataChanged();
    void emitCountDataChanged();
    void groupSortingChanged();

signals:
    void aboutToAddDocuments(Filter *filter);
    void afterDocumentsAdded(QHash<Document::Pointer, Document::Pointer> sourceToDestMap,
                             Filter *filter);
    void attachmentCopyRequested(QHash<Document::Pointer, Document::Pointer> files);
    void filterDropped(Filter *filter);
    void newFilterRequested(QString text);
    void extraDataChanged(QModelIndex index, int role);
    void filterVisibilityChanged();

private:
    void connectFilter(Filter *filter, bool connect);
    void connectGroup(Group *group);
    void groupAdded(Group *group);
    void groupRemoved(Group *group);
    void rebuildTopLevelList();
    Folder *findFolder(int id) const;
    Folder *findFolder(Filter *root, Folder *wanted) const;
    Folder *dropSourceFolder(Filter *target, const QMimeData *data) const;
    void dropFolder(const QMimeData *data, const QModelIndex &parentIndex);
    bool dropDocuments(const QMimeData *data, const QModelIndex &parentIndex);
    void copyDownloadableAttachments(QHash<Document::Pointer, Document::Pointer> map);
    void collectHighlights(Filter *root, QModelIndexList *indexes) const;
    static QPixmap invisibleIcon();

    DataStore *m_dataStore = nullptr;
    DocumentCopyMovePolicy *m_copyMovePolicy = nullptr;
    QList<Filter *> m_topLevelFilters;
    QList<Filter *> m_libraryGroups;
    QList<Filter *> m_externalGroups;
    FilterCollection *m_groupsCollection = nullptr;
    SpacerEntry *m_spacer = nullptr;
    DeletedFilter *m_trash = nullptr;
    ServicesFilter *m_servicesFilter = nullptr;
    QList<Document::Pointer> m_pendingDocuments;
    bool m_acceptPendingDocuments = true;
    bool m_macStyling = false;
    QSignalMapper *m_countMapper = nullptr;
    UpdateTimer *m_countUpdateTimer = nullptr;
    QSet<QPersistentModelIndex> m_changedCountRows;
    Document::Pointer m_selectedDocument;
    // Whether each removal under way began a row removal (nested removals
    // of filters outside the tree begin none).
    QList<bool> m_removingRows;
};
