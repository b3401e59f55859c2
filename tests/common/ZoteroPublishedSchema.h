#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The item types of the Zotero web library's published schema that the
// export to Zotero writes, with each type's fields and creator types, as
// the public web API reports them. The stand-in library serves them on
// request (ZoteroWebLibrary::servePublishedSchema).
struct ZoteroPublishedItemType
{
    QString itemType;
    QStringList fields;
    QStringList creatorTypes;
};

const QList<ZoteroPublishedItemType> &zoteroPublishedSchema();
