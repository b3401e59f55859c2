#pragma once

#include <QList>
#include <QSet>

#include "data/Document.h"

class MergeDataMapper;

// Drops every repeated item of the list in place, keeping first occurrences
// in their order.
template<typename Container>
void removeDuplicates(Container &list)
{
    using Item = typename Container::value_type;
    QSet<Item> seen;
    seen.reserve(list.size());
    for (auto it = list.begin(); it != list.end();) {
        if (seen.contains(*it)) {
            it = list.erase(it);
        } else {
            seen.insert(*it);
            ++it;
        }
    }
}

// Three-way merge of two sets: keeps what both sides hold and what one side
// added, drops what one side removed. The order of base, local and server
// is kept; nothing is sorted.
template<typename Container>
Container mergeSets(const Container &base, const Container &local, const Container &server)
{
    Container merged = base;
    merged.append(local);
    merged.append(server);
    removeDuplicates(merged);
    for (auto it = merged.begin(); it != merged.end();) {
        const bool inLocal = local.contains(*it);
        const bool inServer = server.contains(*it);
        const bool keep = (inLocal && inServer) || ((inLocal || inServer) && !base.contains(*it));
        it = keep ? it + 1 : merged.erase(it);
    }
    return merged;
}

// Merges a server version of a document into the library's version, field
// by field, against the base values recorded at the last sync: an untouched
// field takes the server value, a field changed on one side keeps that
// change, and a field changed differently on both sides is a conflict whose
// server value is stored for the user.
class DocumentMerger
{
public:
    struct MergeResult
    {
        // The local document holds values the server lacks.
        bool needsUpload = false;
        bool documentChanged = false;
        // In field order.
        QList<DocumentEnums::Field> conflicts;
    };

    explicit DocumentMerger(MergeDataMapper *mapper);

    // Changes local in place; server is only read.
    MergeResult merge(int documentId, Document::Pointer local, Document::Pointer server);
    QList<int> mergeFolderLinks(int documentId, const QList<int> &localFolderIds,
                                const QList<int> &serverFolderIds);

private:
    MergeDataMapper *m_mapper;
};
