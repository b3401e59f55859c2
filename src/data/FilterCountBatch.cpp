#include "data/FilterCountBatch.h"

#include "data/Folder.h"
#include "data/LoadSlicer.h"

FilterCountBatch::FilterCountBatch(const QList<Document::Pointer> &documents,
                                   const QList<QPair<Document *, Folder *>> &leftFolders)
    : m_documents(documents)
    , m_tracksIndexed(!leftFolders.isEmpty())
{
    QHash<Document *, Document::Pointer> byAddress;
    for (int at = 0; at < documents.size(); ++at) {
        const Document::Pointer &document = documents.at(at);
        Document::prefetchAhead(documents, at);
        // A library's first count indexes all its documents: the load's
        // event loop rounds come between them.
        LoadSlicer::step();
        if (!document)
            continue;
        if (m_tracksIndexed)
            byAddress.insert(document.data(), document);
        document->forEachFolder(
                [&](Folder *folder) { indexFolderAndAncestors(document, folder); });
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
        QList<Document::Pointer> &concerning = m_folderDocuments[f];
        // A document's folders are indexed one after the other: the last
        // entry tells whether this folder (and those above) has it already.
        if (!concerning.isEmpty() && concerning.constLast() == document)
            break;
        if (m_tracksIndexed) {
            // Folders left come after all the documents: only a set knows.
            const QPair<const Folder *, Document *> key(f, document.data());
            if (m_indexed.contains(key))
                break;
            m_indexed.insert(key);
        }
        concerning.append(document);
    }
}
