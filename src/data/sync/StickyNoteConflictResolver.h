#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "data/Document.h"
#include "localData/PdfNote.h"

// What the answerer of a sticky-note conflict request sees: the notes that
// were changed both here and on the server, and which of them it resolved.
// Valid only during the request; the answerer writes the chosen version into
// the local note and then marks its uuid resolved.
class StickyNoteConflictResolver
{
public:
    struct ConflictData
    {
        PdfNote::Pointer localNote;
        PdfNote::Pointer remoteNote;
        Document::Pointer document;
    };

    virtual ~StickyNoteConflictResolver();

    virtual QStringList conflictingUuids() const = 0;
    // Three null pointers for a uuid without conflict.
    virtual ConflictData conflictData(const QString &uuid) const = 0;
    virtual void setResolved(const QString &uuid) = 0;
    virtual int unresolvedConflicts() const = 0;
    virtual QSet<QString> resolvedConflicts() const = 0;
};
