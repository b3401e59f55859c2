#include "data/FilterCountBatch.h"

#include "data/Folder.h"

FilterCountBatch::FilterCountBatch(const QList<Document::Pointer> &documents,
                                   const QList<QPair<Document *, Folder *>> &leftFolders)
    : m_documents(documents)
{
    QHash<Document *, Document::Pointer> byAddress;
    for (const Document::Pointer &document : documents) {
        if (!document)
            continue;
        byAddress.insert(document.data(), document);
        for (Folder *folder : document->folders())
            indexFolderAndAncestors(document, folder);
    }
    for (const auto &left : leftFolders) {
        const Document::Pointer document = byAddress.value(left.first);
        if (document)
            indexFolderAndAncestors(document, left.second);
    }
}

QList<Document::Pointer> FilterCountBatch::documentsConcerning(const Folder *folder) const
{
    return m_folderDocuments.value(folder);
}

void FilterCountBatch::indexFolderAndAncestors(const Document::Pointer &document, Folder *folder)
{
    for (const Folder *f = folder; f; f = f->parentFolder()) {
        const QPair<const Folder *, Document *> key(f, document.data());
        if (m_indexed.contains(key))
            break; // the ancestors above were indexed with it
        m_indexed.insert(key);
        m_folderDocuments[f].append(document);
    }
}
