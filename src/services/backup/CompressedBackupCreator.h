#pragma once

#include <memory>

#include "services/backup/BackupCreator.h"

namespace Corvanta {
class QZipWriter;
}

// Writes a backup as one zip archive (the user's own backup file).
class CompressedBackupCreator : public BackupCreator
{
public:
    explicit CompressedBackupCreator(const QString &path);
    ~CompressedBackupCreator() override;

protected:
    bool open(const QString &path) override;
    bool close() override;
    bool addFile(const QString &name, QIODevice *device) override;
    bool addBlob(const QString &name, QByteArray data) override;

private:
    std::unique_ptr<Corvanta::QZipWriter> m_writer;
};
