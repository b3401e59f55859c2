#include "organizer/FindUnusedFilesJob.h"

#include <algorithm>

#include "libCorvanta/FileSystemUtils.h"
#include "organizer/Organizer.h"

FindUnusedFilesJob::FindUnusedFilesJob(const QString &folder, const QString &excludedPath,
                                       const QSet<QString> &knownFiles)
    : ScanFolderJob(folder, Recursive)
    , m_excludedPath(excludedPath)
    , m_knownFiles(knownFiles)
{ }

QSet<QString> normalizePaths(const QSet<QString> &paths)
{
    QSet<QString> result;
    for (const QString &path : paths) {
        const QString canonical = FileSystemUtils::canonicalPath(path);
        if (!canonical.isEmpty())
            result.insert(canonical);
    }
    return result;
}

void FindUnusedFilesJob::run()
{
    m_knownFiles = normalizePaths(m_knownFiles);
    m_excludedPath = FileSystemUtils::canonicalPath(m_excludedPath);
    m_canonicalFolder = FileSystemUtils::canonicalPath(directory());
    ScanFolderJob::run();
}

bool FindUnusedFilesJob::acceptFile(const QFileInfo &entry, QVariant *) const
{
    const QString path = FileSystemUtils::canonicalPath(entry.absoluteFilePath());
    if (path.isEmpty())
        return false;
    // What is reported may be archived: an entry that resolves outside the
    // folder (a link) is never the organiser's to tidy.
    if (!Organizer::isInsideFolder(path, m_canonicalFolder))
        return false;
    // Prefixes are compared with a separator after them: Archive2 beside
    // Archive, or a file in Smithson beside Smith, are unrelated.
    if (!m_excludedPath.isEmpty()
        && (path == m_excludedPath || path.startsWith(m_excludedPath + QLatin1Char('/'))))
        return false;
    if (entry.isDir()) {
        const QString prefix = path + QLatin1Char('/');
        return std::none_of(m_knownFiles.cbegin(), m_knownFiles.cend(),
                            [&](const QString &known) { return known.startsWith(prefix); });
    }
    return !m_knownFiles.contains(path);
}

#include "moc_FindUnusedFilesJob.cpp"
