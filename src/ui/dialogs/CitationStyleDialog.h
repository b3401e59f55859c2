#pragma once

#include <QMetaType>

// The citation style dialog. Only the page vocabulary is here so far: the
// menus ask the main window to open the dialog on one of its pages.
class CitationStyleDialog
{
public:
    enum Tab { InstalledTab = 0, GetMoreStylesTab = 1, AbbreviationsTab = 2, AboutTab = 3 };
};

Q_DECLARE_METATYPE(CitationStyleDialog::Tab)
