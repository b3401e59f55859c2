#include "remote/RemoteFile.h"

#include "libCorvanta/Uuid.h"

void RemoteFile::setRemoteFileUuid(const Corvanta::Uuid &uuid)
{
    m_remoteFileUuid = uuid.toString(Corvanta::Uuid::WithoutCurlyBrackets);
}

bool RemoteFile::operator==(const RemoteFile &other) const
{
    return hash == other.hash && m_remoteDocumentUuid == other.m_remoteDocumentUuid;
}
