#pragma once

#include "data/Document.h"
#include "openapi/ZoteroApiItem.h"

// Turns one regular item of a Zotero web library into a new, read-only
// library document; the item's key and version are the caller's business.
class ZoteroApiConversionUtils
{
public:
    static Document::Pointer zoteroDocumentItemToCorvanta(const ZoteroApiItem &item);
    // The same from the item's data, for a caller that read it out already.
    static Document::Pointer zoteroDocumentItemToCorvanta(const ZoteroApiItemData &data);
    // The fields a conversion sets, which a document made for the same item
    // before takes over from a new conversion (its links apart).
    static const QList<DocumentEnums::Field> &convertedFields();
};
