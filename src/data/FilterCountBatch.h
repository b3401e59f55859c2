#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include "data/Document.h"

class Filter;
class Folder;

// The documents of one re-count of a filter subtree, with an index of the
// folders each one is in (or below, or just left), built once for the batch
// so that a folder looks only at the documents that concern it.
class FilterCountBatch
{
public:
    explicit FilterCountBatch(const QList<Document::Pointer> &documents,
                              const QList<QPair<Document *, Folder *>> &leftFolders = {});

    // The documents in the order they first came, each once.
    const QList<Document::Pointer> &documents() const { return m_documents; }
    // Keeps the first of each document's entries, in their order. A batch
    // most often holds each once (a library's load collects all of it, each
    // record once): sorting the addresses shows that for a fraction of what
    // a set of them costs to fill and to free.
    static void keepFirstOfEach(QList<Document::Pointer> *documents);
    // The documents of the batch in the folder or below it, or that left it
    // or a folder below it during the batch.
    QList<Document::Pointer> documentsConcerning(const Folder *folder) const;

private:
    void indexFolderAndAncestors(const Document::Pointer &document, Folder *folder);

    QList<Document::Pointer> m_documents;
    QHash<const Folder *, QList<Document::Pointer>> m_folderDocuments;
    // Which folder has which document, kept only when folders left are
    // indexed after the documents.
    QSet<QPair<const Folder *, Document *>> m_indexed;
    bool m_tracksIndexed = false;
};
