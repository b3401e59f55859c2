#pragma once

#include <QString>

#include "data/Document.h"

class PdfViewer;

// What the viewer needs of the window's tabs to take the user to an
// annotation: find the tab of a document's file, open it and select it. The
// main window's tab controller provides it.
class ViewerTabs
{
public:
    virtual ~ViewerTabs() = default;

    // The tab showing the document's file of that hash; -1 when none.
    virtual int viewerTabForDocument(const Document::Pointer &document,
                                     const QString &fileHash) const = 0;
    // Asks for the document's file of that hash to be opened in a tab.
    virtual void createTabForDocument(const Document::Pointer &document,
                                      const QString &fileHash) = 0;
    // Null for a tab without a viewer.
    virtual PdfViewer *viewerTab(int index) const = 0;
    virtual void selectViewerTab(const Document::Pointer &document, const QString &fileHash) = 0;
};
