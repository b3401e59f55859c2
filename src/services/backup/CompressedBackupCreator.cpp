/*
 * Passes each backup entry to a zip writer that open() creates and close() destroys, turning the
 * writer's status after each step into success or failure.
 */
#include "CompressedBackupCreator.h"

#include "libCorvanta/QZipWriter.h"

CompressedBackupCreator::CompressedBackupCreator(const QString &path)
    : BackupCreator(path)
{ }

// Defined here, where QZipWriter is complete: unique_ptr cannot delete the type the header only
// forward-declares.
CompressedBackupCreator::~CompressedBackupCreator() = default;

bool CompressedBackupCreator::open(const QString &path)
{
    // A file already at the path is emptied.
    m_writer = std::make_unique<Corvanta::QZipWriter>(path,
                                                      QIODevice::WriteOnly | QIODevice::Truncate);
    return m_writer->isWritable() && m_writer->status() == Corvanta::QZipWriter::NoError;
}

bool CompressedBackupCreator::close()
{
    if (!m_writer)
        return false;
    m_writer->close();
    // Read after close(), so that an error in finishing the archive counts, and before reset()
    // destroys the writer.
    const bool written = m_writer->status() == Corvanta::QZipWriter::NoError;
    m_writer.reset();
    return written;
}

bool CompressedBackupCreator::addFile(const QString &name, QIODevice *device)
{
    if (!m_writer || !device)
        return false;
    m_writer->addFile(name, device);
    return m_writer->status() == Corvanta::QZipWriter::NoError;
}

bool CompressedBackupCreator::addBlob(const QString &name, QByteArray data)
{
    if (!m_writer)
        return false;
    m_writer->addFile(name, data);
    return m_writer->status() == Corvanta::QZipWriter::NoError;
}
