#pragma once

#include <QList>

#include "data/SyncedFilter.h"

// A user-made collection inside a group. Folders nest; a folder shows every
// document that is in it or in a folder below it. A folder hangs in two
// trees kept in step: the folder tree (parent and child folders) and the
// collections tree of filters.
class Folder : public SyncedFilter
{
    Q_OBJECT

public:
    Folder(QObject *parent, DataStore *store, bool isFromZoteroApi);
    // Hangs the folder under parentFilter; the name is not made unique.
    Folder(const QString &name, Filter *parentFilter, QObject *parent, DataStore *store,
           bool isFromZoteroApi);
    // Leaves the folder tree, so no folder keeps a pointer to this one.
    ~Folder() override;

    QString name() const;
    // Keeps at most 255 characters.
    void setName(const QString &name);
    // Refuses an empty name.
    bool rename(const QString &name) override;
    // Made unique among the siblings under the current parent; may exceed
    // 255 characters by the suffix.
    void setUniqueName(const QString &name);

    Folder *parentFolder() const;
    QList<Folder *> childFolders() const;
    QList<Folder *> siblings() const;
    // False when parent is this folder or lies below it.
    bool setParentFolder(Folder *parent);
    bool addChild(Folder *child);
    void removeChild(Folder *child);
    // Makes the name unique among the new siblings, then moves.
    void setParentFilter(Filter *parent) override;
    // Moves without touching the name.
    void setParentGroupFilter(Filter *parent);

    bool isReadOnly() const;
    bool canRename() const override;
    bool canRemove() const override;
    bool canAddChildFolder() const override;
    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    bool separateUploadDownloadPolicy() const override;

    bool accepts(const Document::Pointer &document) const override;
    void accept(const QList<Document::Pointer> &documents) override;
    void stopAccepting(const QList<Document::Pointer> &documents) override;
    // Called back by Document::addToFolder and removeFromFolder.
    void addDocument(Document::Pointer document);
    void removeDocument(Document::Pointer document);
    // What addDocument's call-back does for documents filed into this folder
    // with Document::addToFolderQuietly, for all of them in one pass; they
    // are announced in one documentsAdded.
    void addLoadedDocuments(const QList<Document::Pointer> &documents);

    QVariant data(int role) const override;

signals:
    void renamed(QString newName);
    void childAdded(Folder *child);
    void childRemoved(Folder *child);
    void parentChanged(Folder *newParent);

protected:
    QList<Document::Pointer> countCandidates(const FilterCountBatch &batch) const override;

private slots:
    void childFolderRemoved();
    void handleChildFilterAdded(Filter *filter);
    void handleChildFilterRemoved(Filter *filter);

private:
    void init(Filter *parentFilter);
    // What addDocument and removeDocument do once the record's own list of
    // folders has changed.
    void documentsEntered(const QList<Document::Pointer> &documents);
    void documentLeft(const Document::Pointer &document);

    Folder *m_parentFolder = nullptr;
    QList<Folder *> m_childFolders;
    QString m_name;
    bool m_busy = false;
};

// The child folders of a folder, the top-level folders of a group, else none.
QList<Folder *> childFoldersOfFilter(Filter *filter);
// name, or name numbered until no other sibling has it (ignoring case).
QString uniqueNameAmongstSiblings(Folder *folder, const QString &name,
                                  const QList<Folder *> &siblings);
