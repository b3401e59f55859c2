#pragma once

class DocumentSimpleActionPanel;

// Fills the details pane's action panel of a list of documents that are not
// in the library: how many of the selected documents still need saving and
// the button that saves them (hidden once none does).
void fillDocumentActionPanel(DocumentSimpleActionPanel *panel, int selectedCount,
                             int notInLibraryCount, bool allHaveFiles, bool noneHaveFiles);
