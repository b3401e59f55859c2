#pragma once

#include "services/backup/BackupCreator.h"

// Writes a backup as plain files into a folder (the rotating slots).
class UncompressedBackupCreator : public BackupCreator
{
public:
    explicit UncompressedBackupCreator(const QString &path);

protected:
    bool open(const QString &path) override;
    bool close() override;
    bool addFile(const QString &name, QIODevice *device) override;
    bool addBlob(const QString &name, QByteArray data) override;

private:
    QString m_folder;
};
