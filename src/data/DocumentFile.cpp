/*
 * Holds an attachment's local location as one text plus a flag telling whether it is a plain path
 * or an encoded URL. setLocalFile() picks the form and the readers undo it by the flag. A newly
 * set location counts as existing until updateStatus() looks at the disk, and the file states are
 * worked out from that remembered answer.
 */
#include "DocumentFile.h"

#include <QDir>
#include <QFile>

#include "libCorvanta/Uuid.h"
#include "shared/settings/Locations.h"

DocumentFile::DocumentFile(const QString &hash, const QUrl &localFile)
    : m_hash(hash)
{
    setLocalFile(localFile);
}

void DocumentFile::setLocalFile(const QUrl &url)
{
    m_exists = true;
    QUrl local = url;
    if (Locations::portableMode() && url.isLocalFile())
        local = QUrl::fromLocalFile(QDir().relativeFilePath(url.toLocalFile()));
    m_localIsPath = false;
    if (local.isLocalFile()) {
        // A file URL ending in a.pdf#p2 gives a path without the fragment, so the URL rebuilt from
        // it differs and the encoded form is kept instead.
        const QString path = local.toLocalFile();
        // Only where the path gives back the very same URL.
        if (QUrl::fromLocalFile(path) == local) {
            m_localText = path;
            // Decoding leaves spare room, paid for as long as the record.
            m_localText.squeeze();
            m_localIsPath = true;
            return;
        }
    }
    // The encoded form is plain ASCII, so Latin-1 loses nothing. An empty URL becomes an empty
    // text, which localFileState() reports as NotSet.
    m_localText = QString::fromLatin1(local.toEncoded());
}

QUrl DocumentFile::localFile() const
{
    if (m_localIsPath)
        return QUrl::fromLocalFile(m_localText);
    return QUrl::fromEncoded(m_localText.toLatin1());
}

QString DocumentFile::localFilePath() const
{
    return m_localIsPath ? m_localText : localFile().toLocalFile();
}

void DocumentFile::updateStatus()
{
    const QString path = localFilePath();
    m_exists = !path.isEmpty() && QFile::exists(path);
}

DocumentFile::FileState DocumentFile::localFileState() const
{
    // Tested before m_exists, which starts out true even without a location.
    if (m_localText.isEmpty())
        return NotSet;
    return m_exists ? Set : Broken;
}

DocumentFile::FileState DocumentFile::remoteFileState() const
{
    return m_remoteFileUuid.isEmpty() && m_catalogDocumentId.isEmpty() ? NotSet : Set;
}

void DocumentFile::setRemoteFileUuid(const Corvanta::Uuid &uuid)
{
    m_remoteFileUuid = uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets);
}

DocumentFile DocumentFile::clone() const
{
    DocumentFile copy = localCopy();
    copy.m_unlinked = m_unlinked;
    copy.m_downloadRestricted = m_downloadRestricted;
    copy.m_remoteFileUuid = m_remoteFileUuid;
    return copy;
}

DocumentFile DocumentFile::localCopy() const
{
    DocumentFile copy(m_hash);
    // Text and flag must be copied together, as the flag decides how the text is read.
    copy.m_localText = m_localText;
    copy.m_localIsPath = m_localIsPath;
    copy.m_catalogDocumentId = m_catalogDocumentId;
    return copy;
}

bool DocumentFile::operator==(const DocumentFile &other) const
{
    // States are compared rather than m_exists, which may differ between two files without a
    // location.
    return m_hash == other.m_hash && m_localIsPath == other.m_localIsPath
            && m_localText == other.m_localText && m_remoteFileUuid == other.m_remoteFileUuid
            && m_catalogDocumentId == other.m_catalogDocumentId && m_unlinked == other.m_unlinked
            && localFileState() == other.localFileState();
}

uint qHash(const DocumentFile::Id &id, uint seed)
{
    return uint(id.documentId) ^ qHash(id.hash, seed);
}

#include "moc_DocumentFile.cpp"
