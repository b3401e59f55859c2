#pragma once

// poppler keeps its parameters (fonts, encodings) in one process-wide object.
// Its Qt binding creates that object when its first document opens and
// deletes it when its last one closes; code that uses poppler's core
// directly, on another thread (text extraction for search and import), would
// lose it in the middle of a page. Every user of poppler takes this hold
// first: it opens one small document of the binding's and never closes it,
// so the object is created once and stays for the life of the process.
class PdfnetLibraryHold
{
public:
    // Safe from any thread; false only if the binding could not open even
    // the built-in document (the caller then manages the parameters itself).
    static bool ensure();
};
