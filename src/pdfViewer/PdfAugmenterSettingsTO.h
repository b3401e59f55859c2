#pragma once

namespace PdfAugmenter {

// Which passes an annotated copy runs: a plain value of six flags.
class PdfAugmenterSettingsTO
{
public:
    PdfAugmenterSettingsTO() { setDefaultOptions(); }

    void setDefaultOptions()
    {
        noteReferences = true;
        highlights = true;
        ghostNotes = true;
        pdfPages = true;
        notePages = true;
        noteAnnotations = false;
    }

    // Numbered references in the left margin of pages holding entries.
    bool noteReferences;
    // Highlights as annotations; also asks for the note content pages.
    bool highlights;
    // Within the notes pass, a note icon at every entry's position.
    bool ghostNotes;
    // The result starts as a copy of the file's pages, else empty.
    bool pdfPages;
    // Note content pages at the end.
    bool notePages;
    // A text annotation for every entry.
    bool noteAnnotations;
};

} // namespace PdfAugmenter
