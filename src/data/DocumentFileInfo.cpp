#include "DocumentFileInfo.h"

#include <utility>

namespace {

// The first attachment, in list order, that is not unlinked and whose
// state (local or remote) is Set.
DocumentFile firstLinkedFileInState(const QList<DocumentFile> &files,
                                    DocumentFile::FileState (DocumentFile::*state)() const)
{
    for (const DocumentFile &file : files) {
        if ((file.*state)() == DocumentFile::Set && !file.isUnlinked())
            return file;
    }
    return DocumentFile();
}

} // namespace

DocumentFileInfo::DocumentFileInfo(Document::Pointer document)
    : m_document(std::move(document))
{ }

DocumentFile DocumentFileInfo::primaryLocalFile() const
{
    return firstLinkedFileInState(m_document->files(), &DocumentFile::localFileState);
}

QString DocumentFileInfo::primaryLocalFilePath() const
{
    return primaryLocalFile().localFilePath();
}

DocumentFile DocumentFileInfo::primaryRemoteFile() const
{
    return firstLinkedFileInState(m_document->files(), &DocumentFile::remoteFileState);
}

bool DocumentFileInfo::hasLocalFiles() const
{
    // Asked of every selected document at each change of the selection: one
    // without attachments has no files field, and no list or path is made
    // for it. A file whose state is Set has a path (the state says it exists).
    return m_document->fieldHasValue(DocumentEnums::FilesField)
            && primaryLocalFile().localFileState() == DocumentFile::Set;
}

bool DocumentFileInfo::hasLocalFiles(const QList<Document::Pointer> &documents)
{
    for (const Document::Pointer &document : documents) {
        if (DocumentFileInfo(document).hasLocalFiles())
            return true;
    }
    return false;
}

bool DocumentFileInfo::hasRemoteFiles() const
{
    return primaryRemoteFile().remoteFileState() == DocumentFile::Set;
}

bool DocumentFileInfo::hasFiles() const
{
    return hasLocalFiles() || hasRemoteFiles();
}
