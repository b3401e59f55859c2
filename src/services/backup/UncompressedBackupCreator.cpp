/*
 * Puts each backup entry in its own file under the folder that open() stores; addFile() reads a
 * device and leaves the writing to addBlob().
 */
#include "UncompressedBackupCreator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

UncompressedBackupCreator::UncompressedBackupCreator(const QString &path)
    : BackupCreator(path)
{ }

bool UncompressedBackupCreator::open(const QString &path)
{
    m_folder = path;
    return QDir().mkpath(path);
}

bool UncompressedBackupCreator::close()
{
    return true;
}

bool UncompressedBackupCreator::addFile(const QString &name, QIODevice *device)
{
    if (!device)
        return false;
    // A device that arrives open is read from its current position and stays open; one opened here
    // is closed again.
    const bool opened = !device->isOpen();
    if (opened && !device->open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = device->readAll();
    if (opened)
        device->close();
    return addBlob(name, data);
}

bool UncompressedBackupCreator::addBlob(const QString &name, QByteArray data)
{
    const QString target = QDir(m_folder).filePath(name);
    // For "a/b.txt" the folder "a" must exist before the file can be opened.
    if (name.contains(QLatin1Char('/')))
        QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}
