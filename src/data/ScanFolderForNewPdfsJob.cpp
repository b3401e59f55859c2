/*
 * Decides which entries of a folder scan count as PDFs and hands the digest of each back through
 * data.
 */
#include "data/ScanFolderForNewPdfsJob.h"

ScanFolderForNewPdfsJob::ScanFolderForNewPdfsJob(const QString &path, RecursionMode mode)
    : ScanFolderJob(path, mode)
    , m_hasher(QCryptographicHash::Sha1)
{ }

ScanFolderForNewPdfsJob::Pointer ScanFolderForNewPdfsJob::create(const QString &path,
                                                                 RecursionMode mode)
{
    return Pointer(new ScanFolderForNewPdfsJob(path, mode));
}

bool ScanFolderForNewPdfsJob::acceptFile(const QFileInfo &entry, QVariant *data) const
{
    if (entry.isDir())
        return false;
    const QString path = entry.absoluteFilePath();
    // Detection comes before hashing, so that files of other types are not hashed.
    if (m_detector.detectFileType(path) != FileTypeDetector::Pdf)
        return false;
    const QString digest = m_hasher.fileHash(path);
    // Without a digest the file could not be compared, so it is left out.
    if (digest.isNull())
        return false;
    *data = digest;
    return true;
}

#include "moc_ScanFolderForNewPdfsJob.cpp"
