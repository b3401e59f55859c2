#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

#include "data/Document.h"

namespace Corvanta {
class Uuid;
}

// One attached file on both sides of a sync: where it lies on disk, its
// content hash, its local document and the web service's ids of the file,
// its document, the document's group and, for catalogue files, the catalogue
// document. The same content on the same server document is the same file.
class RemoteFile
{
public:
    QUrl url;
    QString hash; // SHA-1 of the content, hexadecimal
    Document::Pointer document;

    QString remoteFileUuid() const { return m_remoteFileUuid; }
    void setRemoteFileUuid(const QString &uuid) { m_remoteFileUuid = uuid; }
    // In the bare form the web service uses.
    void setRemoteFileUuid(const Corvanta::Uuid &uuid);

    QString remoteDocumentUuid() const { return m_remoteDocumentUuid; }
    void setRemoteDocumentUuid(const QString &uuid) { m_remoteDocumentUuid = uuid; }

    QString remoteDocumentGroupUuid() const { return m_remoteDocumentGroupUuid; }
    void setRemoteDocumentGroupUuid(const QString &uuid) { m_remoteDocumentGroupUuid = uuid; }

    QString catalogDocumentId() const { return m_catalogDocumentId; }
    void setCatalogDocumentId(const QString &id) { m_catalogDocumentId = id; }

    // Hash and server document only.
    bool operator==(const RemoteFile &other) const;
    bool operator!=(const RemoteFile &other) const { return !(*this == other); }

private:
    QString m_remoteFileUuid;
    QString m_remoteDocumentUuid;
    QString m_remoteDocumentGroupUuid;
    QString m_catalogDocumentId;
};

Q_DECLARE_METATYPE(RemoteFile)
