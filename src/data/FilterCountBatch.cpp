#include "data/FilterCountBatch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "data/Folder.h"
#include "data/LoadSlicer.h"

FilterCountBatch::FilterCountBatch(const QList<Document::Pointer> &documents,
                                   const QList<QPair<Document *, Folder *>> &leftFolders)
    : m_documents(documents)
    , m_tracksIndexed(!leftFolders.isEmpty())
{
    keepFirstOfEach(&m_documents);
    QHash<Document *, Document::Pointer> byAddress;
    for (int at = 0; at < m_documents.size(); ++at) {
        const Document::Pointer &document = m_documents.at(at);
        Document::prefetchAhead(m_documents, at);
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

void FilterCountBatch::keepFirstOfEach(QList<Document::Pointer> *documents)
{
    // Most recounts are of one document.
    if (documents->size() < 2)
        return;
    std::vector<std::pair<const Document *, int>> byAddress;
    byAddress.reserve(size_t(documents->size()));
    for (int at = 0; at < documents->size(); ++at)
        byAddress.emplace_back(documents->at(at).data(), at);
    // Among entries of one record, the first is the earliest.
    std::sort(byAddress.begin(), byAddress.end());
    std::vector<bool> repeated;
    for (size_t at = 1; at < byAddress.size(); ++at) {
        if (byAddress[at].first != byAddress[at - 1].first)
            continue;
        if (repeated.empty())
            repeated.resize(byAddress.size());
        repeated[size_t(byAddress[at].second)] = true;
    }
    if (repeated.empty())
        return;
    QList<Document::Pointer> kept;
    kept.reserve(documents->size());
    for (int at = 0; at < documents->size(); ++at) {
        if (!repeated[size_t(at)])
            kept.append(documents->at(at));
    }
    documents->swap(kept);
}
