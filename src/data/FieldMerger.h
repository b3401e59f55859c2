#pragma once

#include <QStringList>
#include <QVariant>

#include "data/Document.h"

// Merges one document field three ways during synchronisation: takes the
// server's value, leaves the field, or reports a conflict; tag and keyword
// lists it merges itself.
class FieldMerger
{
public:
    // The codes the three-way document merge acts on.
    enum MergeOutcome {
        NothingToDo = 0, // a file list, or a boolean both sides changed alike
        TakeRemote = 2, // a boolean only the server changed
        Resolved = 3, // the server left it alone, or it was merged here
        Conflict = 4,
    };

    // Decides one field of a document; tag and keyword lists are merged
    // into the document here.
    int mergeField(Document::Pointer document, DocumentEnums::Field field, const QVariant &base,
                   const QVariant &local, const QVariant &remote);

    // Keeps what both sides kept and what one side added; drops what one
    // side deleted. The result is sorted (case-sensitive). Returns 3.
    int mergeTagList(const QVariant &base, const QVariant &local, const QVariant &remote,
                     QStringList *result);
};
