#include "data/search/CheckFilesIndexedTask.h"

#include <QDateTime>
#include <QFileInfo>

#include <utility>

#include "shared/jobs/HandOverOrder.h"
#include "textExtraction/SqliteFullTextIndex.h"

CheckFilesIndexedTask::CheckFilesIndexedTask(SqliteFullTextIndex *index,
                                             const QSet<QString> &knownFiles)
    : m_index(index)
    , m_knownFiles(knownFiles)
{ }

void CheckFilesIndexedTask::run()
{
    for (int id : m_index->fileIds()) {
        if (isCanceled())
            return;
        if (!m_knownFiles.contains(m_index->path(id)))
            m_index->removePath(id);
    }

    QStringList outOfDate;
    for (const QString &path : m_knownFiles) {
        if (isCanceled())
            return;
        const unsigned int indexed = m_index->fileTimestamp(m_index->fileId(path));
        const QDateTime modified = QFileInfo(path).lastModified();
        if (modified.isValid() && modified.toSecsSinceEpoch() > qint64(indexed))
            outOfDate.append(path);
    }
    // Receivers on the thread the task lives on connect with the task as the
    // context of their call. The list moves into the call, so this thread
    // keeps no reference to drop after the receiver may have freed it.
    HandOverOrder::post(this, [&] { emit filesNeedIndexing(std::move(outOfDate)); });
}

#include "moc_CheckFilesIndexedTask.cpp"
