#pragma once

#include "data/Document.h"

// A proposed replacement of a cited document by a library document.
struct DuplicateDocumentPair
{
    // Null when no similar library document was found.
    Document::Pointer existingDocument;
    // The cited document: one to import, or one lying in the trash.
    Document::Pointer importedDocument;
    // The duplicate finder's similarity of the two, 0 to 1.
    float similarity = 0.0f;
};
