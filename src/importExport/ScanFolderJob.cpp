#include "importExport/ScanFolderJob.h"

#include <QDir>

#include "shared/log/ApplicationLog.h"

ScanFolderJob::ScanFolderJob(const QString &folder, RecursionMode mode)
    : m_folder(folder)
    , m_mode(mode)
{
    qRegisterMetaType<ScanFolderJob::FileList>("ScanFolderJob::FileList");
    setProgress(0, 0);
}

bool ScanFolderJob::acceptFile(const QFileInfo &entry, QVariant *) const
{
    return entry.isFile();
}

void ScanFolderJob::run()
{
    QElapsedTimer elapsed;
    elapsed.start();
    m_sinceProgress.start();
    FileList found;
    scan(m_folder, &found);
    if (isCanceled())
        LOG << "Scanning" << m_folder << "canceled after" << elapsed.elapsed() << "ms";
    if (!isCanceled() || m_emitResultsOnCancel) {
        QStringList paths;
        for (const auto &file : qAsConst(found))
            paths.append(file.first);
        emit foundFiles(found);
        emit foundFiles(paths);
    }
    emit finished();
}

void ScanFolderJob::scan(const QString &folder, FileList *found)
{
    emit scanningDirectory(folder);
    const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (isCanceled())
            return;
        QVariant data;
        if (acceptFile(entry, &data))
            found->append(qMakePair(entry.absoluteFilePath(), data));
        if (m_sinceProgress.elapsed() >= 500) {
            setProgress(found->size(), 0);
            m_sinceProgress.restart();
        }
        if (m_mode == Recursive && entry.isDir() && !entry.isSymLink())
            scan(entry.absoluteFilePath(), found);
    }
}

#include "moc_ScanFolderJob.cpp"
