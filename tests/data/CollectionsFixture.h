#pragma once

#include "data/TestLibraryStore.h"

#include "data/DocumentsModel.h"
#include "data/FiltersModel.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/SharedGroup.h"

#include <QMimeData>
#include <QModelIndex>
#include <QScopedPointer>

// A real library store with its personal library, a shared group joined the
// way the synced store announces groups, and the documents model whose drag
// data the collections take.
class CollectionsFixture
{
public:
    CollectionsFixture()
        : library(qobject_cast<LibraryGroup *>(store->groupFromId(0)))
        , shared(new SharedGroup(QStringLiteral("Lab"), library, nullptr, store.store.data()))
        , documents(new DocumentsModel(store.store.data()))
    {
        shared->setName(QStringLiteral("Lab"));
    }

    ~CollectionsFixture()
    {
        documents.reset();
        if (shared && joined)
            emit store->groupsRemoved({shared.data()});
    }

    // Announces the shared group, as the synced store does once the models
    // of the window exist.
    void joinSharedGroup()
    {
        joined = true;
        emit store->groupsAdded({shared.data()});
    }

    static Document::Pointer document(const QString &title)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        return document;
    }

    Folder *addFolder(Group *group, const QString &name, Folder *parent = nullptr)
    {
        auto *folder = new Folder(name, parent, group, nullptr, false);
        group->addFolders({folder});
        return folder;
    }

    QMimeData *dragData(const QList<Document::Pointer> &dragged) const
    {
        return documents->mimeData(dragged);
    }

    static QModelIndex find(const QAbstractItemModel &model, const Filter *filter,
                            const QModelIndex &parent = QModelIndex())
    {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (FiltersModel::filter(index) == filter)
                return index;
            const QModelIndex below = find(model, filter, index);
            if (below.isValid())
                return below;
        }
        return {};
    }

    TestLibraryStore store;
    LibraryGroup *library;
    QScopedPointer<SharedGroup> shared;
    QScopedPointer<DocumentsModel> documents;
    bool joined = false;
};
