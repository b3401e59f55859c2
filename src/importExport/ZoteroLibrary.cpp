/*
 * Gives the ZoteroLibrary interface its fixed folder name and out-of-line destructor.
 */
#include "importExport/ZoteroLibrary.h"

QString ZoteroLibrary::libraryFolderName()
{
    return QStringLiteral("Zotero - Zotero Library");
}

ZoteroLibrary::~ZoteroLibrary() = default;
