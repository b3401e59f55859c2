#pragma once

#include <QDebug>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "data/Document.h"
#include "remote/RemoteEnums.h"
#include "remote/RemoteGroup.h"

// A document's identity on the web service and what happened to it since
// the last sync, as the synced store and the document sync exchange it.
class RemoteDocument
{
public:
    int localId = 0;
    QString remoteUuid;
    bool trashed = false;
    // A removal only: the answer to the last trash move was lost, so the
    // server may hold the document on either side of the trash; `trashed`
    // names the side the move was sent to.
    bool trashStateUnconfirmed = false;
    Document::Pointer document;
    QString remoteGroupUuid = RemoteGroup::UnsetGroupUuid;
    QStringList texts;
    RemoteEnums::RemoteStatusType status = RemoteEnums::ObjectUnchanged;
    // The server's last change (or creation) in milliseconds since the epoch.
    qint64 version = 0;
    // What a change sends: the keys of the fields changed since the last
    // exchange, as the server takes them.
    QVariantMap payload;

    // Whether the local and remote ids fit the status: a created document
    // has no remote id yet, a removed one no local id any more.
    bool isValid() const;
    bool groupIsValid() const { return remoteGroupUuid != RemoteGroup::UnsetGroupUuid; }

    // Same remote uuid, else same local id; two records without either
    // identity are equal too.
    bool operator==(const RemoteDocument &other) const;
};

QDebug operator<<(QDebug debug, const RemoteDocument &document);
