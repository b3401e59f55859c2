#pragma once

#include "importExport/ScanFolderJob.h"
#include "shared/utils/FileTypeDetector.h"
#include "shared/utils/SecureHash.h"

// Finds the PDFs of a folder by their content, whatever their names, each
// with the SHA-1 of its content, so that they can be compared with the
// library's files.
class ScanFolderForNewPdfsJob : public ScanFolderJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<ScanFolderForNewPdfsJob>;

    ScanFolderForNewPdfsJob(const QString &path, RecursionMode mode);

    static Pointer create(const QString &path, RecursionMode mode);

protected:
    bool acceptFile(const QFileInfo &entry, QVariant *data) const override;

private:
    FileTypeDetector m_detector;
    SecureHash m_hasher;
};
