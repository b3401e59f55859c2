#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

namespace Corvanta {
class Uuid;
}

// One attachment of a document: the file named by the SHA-1 of its content,
// where it lies on this computer, and its copy on the web service if any.
class DocumentFile
{
    Q_GADGET

public:
    enum FileState { NotSet = 0, Set = 1, Broken = 2 };
    Q_ENUM(FileState)

    // One attachment of one stored document.
    struct Id
    {
        Id() = default;
        Id(int documentId, const QString &hash)
            : documentId(documentId)
            , hash(hash)
        { }

        bool operator==(const Id &other) const
        {
            return documentId == other.documentId && hash == other.hash;
        }
        bool operator!=(const Id &other) const { return !(*this == other); }

        int documentId = 0;
        QString hash;
    };

    DocumentFile(const QString &hash = QString(), const QUrl &localFile = QUrl());

    void setHash(const QString &hash) { m_hash = hash; }
    QString hash() const { return m_hash; }

    // In portable mode a local file is kept relative to the working folder,
    // so the library moves with the program.
    void setLocalFile(const QUrl &url);
    QUrl localFile() const;
    QString localFilePath() const;
    // Whether the local file is kept as a path, which localFilePath() then
    // gives as it is, the same as localFile().toLocalFile().
    bool localFileIsPath() const { return m_localIsPath; }

    // Checks whether the local file is there; the states below report the
    // last check.
    void updateStatus();
    FileState localFileState() const;
    FileState remoteFileState() const;

    bool isValid() const { return !m_hash.isEmpty(); }

    void setUnlinked(bool unlinked) { m_unlinked = unlinked; }
    bool isUnlinked() const { return m_unlinked; }
    void setDownloadRestricted(bool restricted) { m_downloadRestricted = restricted; }
    bool isDownloadRestricted() const { return m_downloadRestricted; }

    void setRemoteFileUuid(const QString &uuid) { m_remoteFileUuid = uuid; }
    // Stored without braces, the form the web service uses.
    void setRemoteFileUuid(const Corvanta::Uuid &uuid);
    QString remoteFileUuid() const { return m_remoteFileUuid; }

    void setCatalogDocumentId(const QString &id) { m_catalogDocumentId = id; }
    QString catalogDocumentId() const { return m_catalogDocumentId; }

    // The same attachment with its existence unchecked again.
    DocumentFile clone() const;
    // The same file and catalog id, without the web service's state.
    DocumentFile localCopy() const;

    bool operator<(const DocumentFile &other) const { return m_hash < other.m_hash; }
    // The download restriction is not compared. The catalog id is: a list
    // that gains one is a change to store, or it would be lost on reopen.
    bool operator==(const DocumentFile &other) const;
    bool operator!=(const DocumentFile &other) const { return !(*this == other); }

private:
    QString m_hash;
    // A library holds a file per record or more: a plain path costs one text
    // where a URL costs its private block and a copy of the scheme besides.
    // Other URLs are kept in their encoded form.
    QString m_localText;
    bool m_localIsPath = false;
    bool m_unlinked = false;
    bool m_downloadRestricted = false;
    bool m_exists = true;
    QString m_remoteFileUuid;
    QString m_catalogDocumentId;
};

uint qHash(const DocumentFile::Id &id, uint seed = 0);

Q_DECLARE_METATYPE(DocumentFile)
Q_DECLARE_METATYPE(DocumentFile::Id)
