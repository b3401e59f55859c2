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
    if (Locations::portableMode() && url.isLocalFile())
        m_localFile = QUrl::fromLocalFile(QDir().relativeFilePath(url.toLocalFile()));
    else
        m_localFile = url;
}

void DocumentFile::updateStatus()
{
    const QString path = localFilePath();
    m_exists = !path.isEmpty() && QFile::exists(path);
}

DocumentFile::FileState DocumentFile::localFileState() const
{
    if (m_localFile.isEmpty())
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
    DocumentFile copy(m_hash, m_localFile);
    copy.m_catalogDocumentId = m_catalogDocumentId;
    copy.m_unlinked = m_unlinked;
    copy.m_downloadRestricted = m_downloadRestricted;
    copy.m_remoteFileUuid = m_remoteFileUuid;
    return copy;
}

DocumentFile DocumentFile::localCopy() const
{
    DocumentFile copy(m_hash, m_localFile);
    copy.m_catalogDocumentId = m_catalogDocumentId;
    return copy;
}

bool DocumentFile::operator==(const DocumentFile &other) const
{
    return m_hash == other.m_hash && m_localFile == other.m_localFile
            && m_remoteFileUuid == other.m_remoteFileUuid && m_unlinked == other.m_unlinked
            && localFileState() == other.localFileState();
}

uint qHash(const DocumentFile::Id &id, uint seed)
{
    return uint(id.documentId) ^ qHash(id.hash, seed);
}
