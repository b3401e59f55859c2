#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include "localData/Annotation.h"
#include "remote/RemoteGroup.h"

// An annotation with its identity and revision on the web service, as the
// conversions, the annotations service and the annotation sync pass it on.
class RemoteAnnotation
{
public:
    // The revision of a record the server has not dated.
    static constexpr quint64 UnsetRevision = 0xFFFFFFFFu;

    // Out of line, so that every user links the meta type registration.
    RemoteAnnotation();

    Annotation::Pointer annotation;
    QString documentRemoteId;
    QString groupUuid = RemoteGroup::UnsetGroupUuid;
    // Last change on the server, in milliseconds since the epoch.
    quint64 revision = UnsetRevision;
    // After a create: the uuid the annotation was sent under, before the
    // server gave it its own id.
    QString sentUuid;

    bool hasValidRemoteId() const { return !documentRemoteId.isEmpty(); }
    bool hasValidRevisionNumber() const { return revision != UnsetRevision; }
};

Q_DECLARE_METATYPE(RemoteAnnotation)
